#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "world/units/SquadTemplate.h"
#include "world/content/TerrainTypes.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace worldtest;

constexpr std::uint8_t kBlocks = 1;       // an edge that blocks sight
constexpr std::uint8_t kCover = 2;        // an edge that only gives cover
constexpr std::uint8_t Level(int cover) { return static_cast<std::uint8_t>((cover / 5) << 3); }

// Hand-made maps: edges, blocking tiles, walls and heights are written directly, and no
// rebuild runs, so what a test draws is what the trace sees.
class BattleMapSightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTerrainText(kSmallTerrain);
    ASSERT_TRUE(map.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
  }
  std::uint8_t Sight(int x, int y, int side = 0) { return (map.GetTile(x, y).sight >> (8 * side)) & 0xFF; }
  // Sets the four corners of a tile in grid A to a height in 1/256 level.
  void RaiseTile(int x, int y, std::int16_t h) {
    for (int cy = y; cy <= y + 1; ++cy)
      for (int cx = x; cx <= x + 1; ++cx) map.SetCorner(cx, cy, h);
  }

  CBattleMap map;
};

TEST_F(BattleMapSightTest, EdgesAcrossTheLineBlockItByMode) {
  EXPECT_FALSE(map.TraceSight(20, 20, 20, 20, 1));   // the source is never tested
  EXPECT_FALSE(map.TraceSight(20, 20, 30, 27, 1));

  map.VerticalEdge(22, 20) = kCover | Level(50);
  EXPECT_FALSE(map.TraceSight(20, 20, 24, 20, 1));   // mode 1: sight-blocking edges only
  EXPECT_TRUE(map.TraceSight(20, 20, 24, 20, 0));    // mode 0: every edge
  EXPECT_EQ(map.GetLastBlockingEdge(), kCover | Level(50));
  EXPECT_TRUE(map.TraceSight(24, 20, 20, 20, 0));    // from either side
  EXPECT_FALSE(map.TraceSight(20, 20, 21, 20, 0));   // short of it
  EXPECT_TRUE(map.TraceSight(20, 20, 22, 20, 0));    // the target's own near edge counts

  map.VerticalEdge(22, 20) = kBlocks | Level(40);
  EXPECT_TRUE(map.TraceSight(20, 20, 24, 20, 1));
  EXPECT_FALSE(map.HasLineOfSight(20, 20, 24, 20, 0, 1));
  // Opening the source tile: a unit sees out of its own walled tile, and the wall is back after.
  EXPECT_TRUE(map.HasLineOfSight(21, 20, 24, 20, 1, 1));
  EXPECT_FALSE(map.HasLineOfSight(21, 20, 24, 20, 0, 1));
  EXPECT_EQ(map.VerticalEdge(22, 20), kBlocks | Level(40));
  // The trace that failed last leaves its edge for the cover queries.
  map.ClearLastBlockingEdge();
  EXPECT_FALSE(map.TraceSight(20, 25, 24, 25, 1));
  EXPECT_EQ(map.GetLastBlockingEdge(), 0);
}

TEST_F(BattleMapSightTest, GrazedWallEndsBlockOnlyFromBothSides) {
  // The diagonal from (20, 20) to (24, 24) passes exactly through the corner (22, 22).
  // A wall ending there on one side of the line does not block it, from either end.
  map.VerticalEdge(22, 21) = kBlocks;   // from corner (22, 21) to (22, 22): below the line
  EXPECT_FALSE(map.TraceSight(20, 20, 24, 24, 1));
  EXPECT_FALSE(map.TraceSight(24, 24, 20, 20, 1));
  map.VerticalEdge(22, 21) = 0;
  map.VerticalEdge(22, 22) = kBlocks;   // from (22, 22) to (22, 23): above the line
  EXPECT_FALSE(map.TraceSight(20, 20, 24, 24, 1));

  // Both: a straight wall through the corner squeezes the line between them.
  map.VerticalEdge(22, 21) = kBlocks | Level(25);
  EXPECT_TRUE(map.TraceSight(20, 20, 24, 24, 1));
  EXPECT_TRUE(map.TraceSight(24, 24, 20, 20, 1));

  // A corner squeeze: two walls meeting at the corner, one on each side of the line, both
  // edges of the one tile (22, 22).
  map.VerticalEdge(22, 21) = 0;
  map.VerticalEdge(22, 22) = 0;
  map.HorizontalEdge(22, 22) = kBlocks;   // (22, 22)-(23, 22): below
  EXPECT_FALSE(map.TraceSight(20, 20, 24, 24, 1));
  map.VerticalEdge(22, 22) = kCover | Level(60);   // (22, 22)-(22, 23): above, cover only
  EXPECT_FALSE(map.TraceSight(20, 20, 24, 24, 1));
  EXPECT_TRUE(map.TraceSight(20, 20, 24, 24, 0));
  // An L-shaped pair beside the corner (each wall on its own side) leaves a gap the line can
  // pass when both walls lie on the same side.
  map.VerticalEdge(22, 22) = 0;
  map.VerticalEdge(23, 22) = kBlocks;   // (23, 22)-(23, 23), away from the corner
  EXPECT_FALSE(map.TraceSight(20, 20, 24, 24, 1));
}

TEST_F(BattleMapSightTest, BlockingObjectsCloseTheirTileExceptAtTheEnds) {
  map.GetTile(22, 20).blocking = 1;
  EXPECT_TRUE(map.TraceSight(20, 20, 24, 20, 1));
  EXPECT_FALSE(map.TraceSight(20, 20, 22, 20, 1));   // the target itself may hold one
  map.GetTile(22, 20).blocking = 0;
  // Between neighbours a blocking object does not close a tile: the diagonal step from
  // (20, 20) to (21, 21) tests the side tile (21, 20).
  map.GetTile(21, 20).blocking = 1;
  EXPECT_FALSE(map.TraceSight(20, 20, 21, 21, 1));
  // Further on, the line only grazes that tile's corner, with both its walls on one side.
  EXPECT_FALSE(map.TraceSight(20, 20, 22, 22, 1));
  map.GetTile(21, 20).blocking = 0;
  map.GetTile(21, 21).blocking = 1;
  EXPECT_TRUE(map.TraceSight(20, 20, 22, 22, 1));
}

TEST_F(BattleMapSightTest, RidgesHideWhatLiesBelowTheHorizon) {
  // A ridge two levels high across column 23; its slopes fill columns 22 and 24.
  for (int y = 10; y < 30; ++y) RaiseTile(23, y, 512);
  ASSERT_EQ(map.GetSightHeight(22 * 256 + 128, 20 * 256 + 128), 256);

  EXPECT_TRUE(map.TraceSight(20, 20, 26, 20, 1));    // the far foot of the ridge is hidden
  EXPECT_TRUE(map.TraceSight(20, 20, 27, 20, 1));
  EXPECT_FALSE(map.TraceSight(20, 20, 23, 20, 1));   // its crest is not
  EXPECT_TRUE(map.TraceSight(20, 20, 24, 20, 1));    // the far slope lies in its shadow
  EXPECT_FALSE(map.TraceSight(20, 20, 22, 20, 1));   // the near slope does not
  EXPECT_FALSE(map.TraceSight(23, 20, 27, 20, 1));   // from the crest both sides show
  EXPECT_FALSE(map.TraceSight(23, 20, 18, 20, 1));
  EXPECT_FALSE(map.TraceSight(27, 20, 23, 20, 1));   // and the crest shows from both sides
  EXPECT_TRUE(map.TraceSight(27, 20, 22, 20, 1));
  // Across the slope, along the ridge, nothing is in the way.
  EXPECT_FALSE(map.TraceSight(22, 12, 22, 28, 1));

  // A higher hill behind the ridge shows over it.
  for (int y = 10; y < 30; ++y) RaiseTile(28, y, 768);
  EXPECT_FALSE(map.TraceSight(20, 20, 28, 20, 1));
  // Lower ground between a viewer on a rise and its target is no obstacle.
  for (int y = 18; y < 23; ++y) RaiseTile(17, y, 512);
  EXPECT_FALSE(map.TraceSight(17, 20, 23, 20, 1));
  EXPECT_TRUE(map.TraceSight(17, 20, 25, 20, 1));    // but the ridge still shades its far side
}

TEST_F(BattleMapSightTest, SweepsWriteTheirSidesSightBytes) {
  map.SetAllTilesVisibility(0);
  // Range 55: dx and dy run -5..5; (5, 0) is in since 2500 <= 3025, (4, 4) out since 3200.
  map.UpdateSightFrom(1, 24, 24, 55, 0, 0);
  EXPECT_EQ(Sight(29, 24, 1), 1);
  EXPECT_EQ(Sight(29, 25, 1), 1);
  EXPECT_EQ(Sight(28, 28, 1), 0);
  EXPECT_EQ(Sight(30, 24, 1), 0);
  EXPECT_EQ(Sight(29, 24, 0), 0);   // only the sweeping side's byte
  int seen = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) seen += Sight(x, y, 1) == 1;
  EXPECT_EQ(seen, 97);   // tiles with dx^2 + dy^2 <= 30

  // Tiles outside the playable area are never seen, whatever they held.
  map.SetAllTilesVisibility(0x01010101);
  map.UpdateSightFrom(0, 18, 24, 50, 0, 0);
  EXPECT_EQ(Sight(15, 24, 0), 0);
  EXPECT_EQ(Sight(15, 24, 1), 1);
  EXPECT_EQ(Sight(16, 24, 0), 1);

  // Blocked tiles keep their byte; a force-visible occupant counts as seen already.
  map.SetAllTilesVisibility(0x02);
  map.VerticalEdge(26, 24) = kBlocks;
  CUnit spotted;
  spotted.mForceVisible = 1;
  map.GetTile(24, 27).unit = &spotted;
  map.UpdateSightFrom(0, 24, 24, 40, 40, 0);
  EXPECT_EQ(Sight(27, 24), 2);
  EXPECT_EQ(Sight(25, 24), 1);
  EXPECT_EQ(Sight(24, 27), 2);
  EXPECT_EQ(Sight(24, 26), 1);
  map.GetTile(24, 27).unit = nullptr;
}

TEST_F(BattleMapSightTest, CoverHidesUnitsBeyondTheCoverRange) {
  const std::uint8_t woods = static_cast<std::uint8_t>(FindTerrainType("WOODS"));
  map.GetTile(30, 24).terrain = woods;
  map.GetTile(26, 24).terrain = woods;
  map.GetTile(24, 30).objectFlags = 2;   // a walled tile
  map.SetAllTilesVisibility(0);
  map.UpdateSightFrom(0, 24, 24, 100, 30, 0);
  EXPECT_EQ(Sight(31, 24), 1);   // open, beyond the cover range
  EXPECT_EQ(Sight(30, 24), 2);   // cover terrain beyond it
  EXPECT_EQ(Sight(26, 24), 1);   // cover terrain within it
  EXPECT_EQ(Sight(24, 30), 2);   // behind walls, seen from outside any

  // From one walled tile to another: hidden only when a line counting every edge is stopped.
  map.SetAllTilesVisibility(0);
  map.GetTile(24, 24).objectFlags = 2;
  map.UpdateSightFrom(0, 24, 24, 100, 30, 0);
  EXPECT_EQ(Sight(24, 30), 1);
  map.HorizontalEdge(24, 30) = kCover | Level(50);   // the wall on the side facing the viewer
  map.SetAllTilesVisibility(0);
  map.UpdateSightFrom(0, 24, 24, 100, 30, 0);
  EXPECT_EQ(Sight(24, 30), 2);
  EXPECT_EQ(Sight(24, 29), 1);
}

TEST_F(BattleMapSightTest, ViewFlagsOpenTheWalledSourceForTheSweep) {
  map.HorizontalEdge(24, 24) = kBlocks;
  map.VerticalEdge(25, 24) = kBlocks;
  map.HorizontalEdge(24, 25) = kBlocks;
  map.VerticalEdge(24, 24) = kBlocks;
  map.SetAllTilesVisibility(0);
  map.UpdateSightFrom(0, 24, 24, 50, 50, 0);
  EXPECT_EQ(Sight(27, 24), 0);
  EXPECT_EQ(Sight(24, 21), 0);
  map.UpdateSightFrom(0, 24, 24, 50, 50, 1);
  EXPECT_EQ(Sight(27, 24), 1);
  EXPECT_EQ(Sight(24, 21), 1);
  EXPECT_EQ(map.HorizontalEdge(24, 24), kBlocks);   // closed again
  EXPECT_EQ(map.VerticalEdge(25, 24), kBlocks);
}

TEST_F(BattleMapSightTest, CoverBetweenUnitsAndTileEdgeCover) {
  CUnit a, b;
  a.SetSquadDef(esaViewFlags, 0);
  auto at = [](CUnit& unit, int x, int y) {
    unit.mTileX = x;
    unit.mTileY = y;
  };
  at(a, 20, 20);
  at(b, 26, 20);
  EXPECT_EQ(map.GetCoverBetween(a, b), 100);   // open ground

  // A hedge (cover only) between them: a sees b, and b in the open gets nothing from it.
  map.VerticalEdge(23, 20) = kCover | Level(70);
  EXPECT_EQ(map.GetCoverBetween(a, b), 100);
  // Bocage blocks the line; the cover is the bocage's.
  map.VerticalEdge(23, 20) = kBlocks | Level(40);
  EXPECT_EQ(map.GetCoverBetween(a, b), 40);

  // b in a ruin with a stone wall (cover only) facing a: the wall counts, seen from b.
  map.VerticalEdge(23, 20) = 0;
  map.GetTile(26, 20).objectFlags = 2;
  map.VerticalEdge(26, 20) = kCover | Level(50);
  EXPECT_EQ(map.GetCoverBetween(a, b), 50);
  EXPECT_EQ(map.GetCoverBetween(b, a), 100);   // a stands in the open
  at(a, 26, 14);                               // from the north the wall is not in the way
  EXPECT_EQ(map.GetCoverBetween(a, b), 100);

  // A tile's best edge: blocking edges always, cover-only edges on walled tiles.
  EXPECT_EQ(map.GetTileEdgeCover(26, 20, false), 50);
  map.HorizontalEdge(26, 21) = kBlocks | Level(25);   // its bottom
  EXPECT_EQ(map.GetTileEdgeCover(26, 20, false), 25);
  EXPECT_EQ(map.GetTileEdgeCover(26, 21, false), 25);   // the tile below shares that edge
  EXPECT_EQ(map.GetTileEdgeCover(25, 20, false), 100);  // cover only, and not walled
  // A walled tile without cover of its own takes its neighbours' when asked to.
  map.GetTile(10, 10).objectFlags = 2;
  map.VerticalEdge(12, 10) = kBlocks | Level(30);   // the right edge of (11, 10)
  EXPECT_EQ(map.GetTileEdgeCover(10, 10, false), 100);
  EXPECT_EQ(map.GetTileEdgeCover(10, 10, true), 30);
  EXPECT_EQ(map.GetTileEdgeCover(-1, 10, true), 100);
}

TEST_F(BattleMapSightTest, EachMapKeepsItsOwnTrace) {
  CBattleMap other;
  ASSERT_TRUE(other.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
  map.VerticalEdge(22, 20) = kBlocks | Level(40);
  other.VerticalEdge(22, 20) = kBlocks | Level(10);
  EXPECT_TRUE(map.TraceSight(20, 20, 24, 20, 1));
  EXPECT_TRUE(other.TraceSight(20, 20, 24, 20, 1));
  EXPECT_FALSE(other.TraceSight(20, 21, 24, 21, 1));
  EXPECT_EQ(map.GetLastBlockingEdge(), kBlocks | Level(40));
  EXPECT_EQ(other.GetLastBlockingEdge(), kBlocks | Level(10));
}

TEST_F(BattleMapSightTest, TheTileLineFollowsTheTrace) {
  CCombat combat(worldtest::kTestSeed);
  ScopedBattleContext context;
  context.context.combat = &combat;
  map.TraceLineTiles(0, 0, 2, 2);
  std::vector<std::pair<int, int>> walk;
  for (const TRouteStep& step : combat.mRouteList) walk.emplace_back(step.x, step.y);
  std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 2}};
  EXPECT_EQ(walk, expected);
  map.TraceLineTiles(5, 5, 2, 4);
  walk.clear();
  for (const TRouteStep& step : combat.mRouteList) walk.emplace_back(step.x, step.y);
  expected = {{5, 5}, {4, 5}, {3, 5}, {4, 4}, {3, 4}, {2, 4}};
  EXPECT_EQ(walk, expected);
}

}  // namespace

namespace {

// A busy 48 x 48 map drawn from a fixed hash: rolling heights, sight-blocking and cover edges,
// blocking objects, walled tiles and woods.
void Clutter(CBattleMap& map) {
  auto hash = [](std::uint32_t x, std::uint32_t y, std::uint32_t k) {
    std::uint32_t h = x * 0x85EBCA77u ^ y * 0xC2B2AE3Du ^ k * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
  };
  const std::uint8_t woods = static_cast<std::uint8_t>(FindTerrainType("WOODS"));
  for (std::int32_t cy = 0; cy <= 48; ++cy)
    for (std::int32_t cx = 0; cx <= 48; ++cx) map.SetCorner(cx, cy, static_cast<std::int16_t>((hash(cx / 5, cy / 5, 1) & 3) * 256));
  for (std::int32_t y = 0; y < 48; ++y)
    for (std::int32_t x = 0; x < 48; ++x) {
      std::uint32_t h = hash(x, y, 2);
      if (h % 9 == 0) map.HorizontalEdge(x, y) = kBlocks | Level(40);
      if (h % 11 == 0) map.VerticalEdge(x, y) = kCover | Level(60);
      if (h % 13 == 0) map.VerticalEdge(x, y) = kBlocks | Level(30);
      if (h % 23 == 0) map.GetTile(x, y).blocking = 1;
      if (h % 17 == 0) map.GetTile(x, y).objectFlags = 2;
      if (h % 7 == 0) map.GetTile(x, y).terrain = woods;
    }
}

}  // namespace

// A pass reads the map once for all its sweeps; what it writes is what sweeps on their own
// write, whether from nothing seen or over bytes earlier passes left.
TEST_F(BattleMapSightTest, APassGivesTheBytesOfSweepsOnTheirOwn) {
  Clutter(map);
  struct Viewer {
    std::uint32_t side;
    std::int32_t x, y;
    std::uint32_t flags;
  };
  const Viewer viewers[] = {{0, 20, 20, 1}, {0, 22, 31, 0}, {0, 30, 18, 3}, {1, 28, 28, 1}, {1, 17, 40, 2}, {1, 40, 25, 1}};
  auto sweep = [&](bool pass, std::int32_t shift) {
    if (pass) map.BeginSightPass();
    EXPECT_EQ(map.IsSightPassOpen(), pass);
    for (const Viewer& v : viewers) map.UpdateSightFrom(v.side, v.x + shift, v.y, 120, 40, v.flags);
    if (pass) map.EndSightPass();
    std::vector<std::uint32_t> bytes;
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 48; ++x) bytes.push_back(map.GetTile(x, y).sight);
    return bytes;
  };
  map.SetAllTilesVisibility(0);
  std::vector<std::uint32_t> alone = sweep(false, 0);
  std::vector<std::uint32_t> aloneAfterAStep = sweep(false, 1);
  map.SetAllTilesVisibility(0);
  EXPECT_EQ(sweep(true, 0), alone);
  EXPECT_EQ(sweep(true, 1), aloneAfterAStep);
  EXPECT_FALSE(map.IsSightPassOpen());
  std::size_t seen = 0, hidden = 0;
  for (std::uint32_t b : alone) {
    seen += (b & 0xFF) == 1;
    hidden += (b & 0xFF) == 2;
  }
  EXPECT_GT(seen, 100u);
  EXPECT_GT(hidden, 10u);
}

// The sweeps of a pass keep what they find until it ends, when the tiles take it; a pass
// left open gives it to them when the next begins, and nothing of it is lost.
TEST_F(BattleMapSightTest, APassLeftOpenGivesItsBytesWhenTheNextBegins) {
  Clutter(map);
  const CBattleMap& view = map;
  auto bytes = [&] {
    std::vector<std::uint32_t> all;
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 48; ++x) all.push_back(view.GetTile(x, y).sight);
    return all;
  };
  auto sweeps = [&] {
    map.UpdateSightFrom(0, 20, 20, 120, 40, 1);
    map.UpdateSightFrom(1, 30, 26, 120, 40, 0);
  };
  map.SetAllTilesVisibility(0);
  const std::vector<std::uint32_t> nothing = bytes();
  sweeps();
  const std::vector<std::uint32_t> alone = bytes();
  ASSERT_NE(alone, nothing);

  map.SetAllTilesVisibility(0);
  map.BeginSightPass();
  sweeps();
  map.BeginSightPass();
  EXPECT_EQ(bytes(), alone);
  map.EndSightPass();
  EXPECT_EQ(bytes(), alone);
  map.EndSightPass();   // a second end has nothing more to give
  EXPECT_EQ(bytes(), alone);
}

// A clear of every tile's sight after passes writes only the tiles whose word may differ from
// what the passes keep: whatever passes, sweeps on their own and writes through GetTile left,
// every word is the clear's value and no tile keeps a mark.
TEST_F(BattleMapSightTest, AClearAfterPassesReachesEveryTile) {
  Clutter(map);
  const CBattleMap& view = map;
  std::uint32_t seed = 99;
  auto draw = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>((seed >> 16) % n);
  };
  for (const std::uint32_t value : {0u, 0x0101u, 0u, 0x02000201u, 0u}) {
    SCOPED_TRACE(value);
    map.BeginSightPass();
    map.UpdateSightFrom(0, 10 + draw(28), 10 + draw(28), 120, 40, 1);
    map.UpdateSightFrom(1, 10 + draw(28), 10 + draw(28), 120, 40, 0);
    map.EndSightPass();
    map.UpdateSightFrom(static_cast<std::uint32_t>(draw(2)), 10 + draw(28), 10 + draw(28), 90, 40, 0);
    for (int m = 0; m < 30; ++m) {
      MapTile& tile = map.GetTile(draw(48), draw(48));
      tile.sight = static_cast<std::uint32_t>(draw(3)) << (8 * draw(4));
      tile.mark |= static_cast<std::uint8_t>(1 + draw(15));
    }
    map.SetAllTilesVisibility(value);
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 48; ++x) {
        ASSERT_EQ(view.GetTile(x, y).sight, value) << x << ", " << y;
        ASSERT_EQ(view.GetTile(x, y).mark & TILE_MARK_BITS, 0) << x << ", " << y;
      }
  }
}

// Whether an occupant is force-visible belongs to the unit, not its tile: a sweep leaves such
// a tile alone, and once the unit stops being one, the next pass writes the tile though
// nothing wrote the tile in between: whether it was force-visible when placed, or was made so
// where it stood while the viewer came into range.
TEST_F(BattleMapSightTest, AnOccupantNoLongerForceVisibleIsSweptThoughItsTileWasNotWritten) {
  const CBattleMap& view = map;
  for (const bool visibleWhenPlaced : {true, false}) {
    SCOPED_TRACE(visibleWhenPlaced);
    map.SetAllTilesVisibility(0);
    CUnit occupant;
    occupant.mForceVisible = visibleWhenPlaced ? 1 : 0;
    map.GetTile(30, 30).unit = &occupant;
    auto pass = [&](std::int32_t viewerX) {
      map.BeginSightPass();
      map.UpdateSightFrom(0, viewerX, 30, 120, 120, 0);
      map.EndSightPass();
      return view.GetTile(30, 30).sight & 0xFF;
    };
    EXPECT_EQ(pass(17), 0u);   // out of range
    occupant.mForceVisible = 1;
    EXPECT_EQ(pass(27), 0u);   // in range, left alone
    EXPECT_EQ(pass(27), 0u);
    occupant.mForceVisible = 0;
    EXPECT_EQ(pass(27), 1u);
    map.GetTile(30, 30).unit = nullptr;
  }
}

// Passes sweep again only the viewers that changed or whose surroundings did. After random
// steps, changes of range and view flags, smoke (blocking tiles), terrain damage (woods,
// walls, edges knocked down or raised, ground dug), bytes lowered or raised by others and a
// force-visible occupant coming and going or made so where it stands, a map swept by passes
// (or by a sweep on its own between passes) holds the bytes of a twin whose viewers all sweep
// every time. The bytes are read without handing tiles out for writing, so that passes see
// only the changes made.
TEST_F(BattleMapSightTest, PassesSweepingOnlyWhatChangedMatchFullSweeps) {
  CBattleMap twin;
  ASSERT_TRUE(twin.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
  Clutter(map);
  Clutter(twin);
  struct Viewer {
    std::uint32_t side;
    std::int32_t x, y, range;
    std::uint32_t flags;
  };
  std::vector<Viewer> viewers = {{0, 20, 20, 120, 1}, {0, 22, 31, 120, 0}, {0, 30, 18, 90, 3},
                                 {1, 28, 28, 120, 1}, {1, 17, 40, 150, 2}, {1, 40, 25, 120, 1}};
  std::uint32_t seed = 12345;
  auto draw = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  CUnit visible;
  visible.mForceVisible = 1;
  const std::uint8_t woods = static_cast<std::uint8_t>(FindTerrainType("WOODS"));
  std::int32_t visibleX = -1, visibleY = -1;
  auto both = [&](auto&& change) {
    change(map);
    change(twin);
  };
  for (int round = 0; round < 1000; ++round) {
    SCOPED_TRACE(round);
    for (std::uint32_t changes = draw(3); changes-- > 0;) {
      const std::int32_t x = 1 + static_cast<std::int32_t>(draw(46)), y = 1 + static_cast<std::int32_t>(draw(46));
      switch (draw(14)) {
        case 0: case 1: case 2: {   // a step
          Viewer& v = viewers[draw(static_cast<std::uint32_t>(viewers.size()))];
          v.x = std::clamp(v.x + static_cast<std::int32_t>(draw(3)) - 1, 0, 47);
          v.y = std::clamp(v.y + static_cast<std::int32_t>(draw(3)) - 1, 0, 47);
          break;
        }
        case 3: {   // men lost, or the unit turned its view
          Viewer& v = viewers[draw(static_cast<std::uint32_t>(viewers.size()))];
          if (draw(2)) v.range = 60 + 10 * static_cast<std::int32_t>(draw(10));
          else v.flags = draw(4);
          break;
        }
        case 4: both([&](CBattleMap& m) { m.GetTile(x, y).blocking ^= 1; }); break;   // smoke
        case 5: both([&](CBattleMap& m) { m.GetTile(x, y).terrain = woods; }); break;
        case 6: both([&](CBattleMap& m) { m.GetTile(x, y).objectFlags ^= 2; }); break;
        case 7: {
          const std::uint8_t edge = draw(2) ? 0 : kBlocks | Level(40);
          both([&](CBattleMap& m) { m.HorizontalEdge(x, y) = edge; });
          break;
        }
        case 8: both([&](CBattleMap& m) { m.VerticalEdge(x, y) ^= kBlocks; }); break;
        case 9: both([&](CBattleMap& m) { m.SetCorner(x, y, static_cast<std::int16_t>(m.GetCorner(false, x, y) - 256)); }); break;
        case 10: {   // others write bytes: lowered, raised, or all cleared
          const std::uint32_t what = draw(3);
          both([&](CBattleMap& m) {
            if (what == 2) m.SetAllTilesVisibility(0);
            else m.GetTile(x, y).sight = what == 0 ? 0 : 0x0101;
          });
          break;
        }
        case 11:   // the occupant made force-visible, or no longer, without leaving its tile
          visible.mForceVisible ^= 1;
          break;
        case 12: {   // a sweep on its own between passes (a hidden unit's look round)
          const Viewer& v = viewers[draw(static_cast<std::uint32_t>(viewers.size()))];
          both([&](CBattleMap& m) { m.UpdateSightFrom(1 - v.side, x, y, 80, 40, v.flags); });
          break;
        }
        default:   // a force-visible occupant comes or goes
          both([&](CBattleMap& m) {
            if (visibleX >= 0) m.GetTile(visibleX, visibleY).unit = nullptr;
            if (visibleX < 0) m.GetTile(x, y).unit = &visible;
          });
          if (visibleX >= 0) visibleX = visibleY = -1;
          else visibleX = x, visibleY = y;
          break;
      }
    }
    map.BeginSightPass();
    for (const Viewer& v : viewers) map.UpdateSightFrom(v.side, v.x, v.y, v.range, 40, v.flags);
    map.EndSightPass();
    for (const Viewer& v : viewers) twin.UpdateSightFrom(v.side, v.x, v.y, v.range, 40, v.flags);
    const CBattleMap& swept = map;
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 48; ++x)
        ASSERT_EQ(swept.GetTile(x, y).sight, twin.GetTile(x, y).sight) << x << ", " << y;
  }
  if (visibleX >= 0) {
    map.GetTile(visibleX, visibleY).unit = nullptr;
    twin.GetTile(visibleX, visibleY).unit = nullptr;
  }
}

// A pass compares the edges and heights with its copies only when something may have written
// them since the last: every way the map offers of writing them must tell it so. Each writer
// changes what the viewers see, and the next pass, keeping the sweeps it may, matches a twin
// whose viewers all sweep.
TEST_F(BattleMapSightTest, PassesSeeTheGroundEveryWriterChanged) {
  struct Writer {
    const char* what;
    void (*change)(CBattleMap&);
  };
  const Writer writers[] = {
      {"a wall of edge bytes",
       [](CBattleMap& m) {
         for (std::int32_t x = 14; x < 34; ++x) m.HorizontalEdge(x, 24) = kBlocks | Level(40);
       }},
      {"a wall of side edges",
       [](CBattleMap& m) {
         for (std::int32_t y = 14; y < 34; ++y) m.VerticalEdge(25, y) ^= kBlocks;
       }},
      {"a ridge of corners",
       [](CBattleMap& m) {
         for (std::int32_t cx = 10; cx <= 38; ++cx) m.SetCorner(cx, 23, 1024);
       }},
      {"a ridge written into grid A",
       [](CBattleMap& m) {
         std::int16_t* grid = m.GridA();
         for (std::int32_t cx = 10; cx <= 38; ++cx) grid[23 * 49 + cx] = 1024;
       }},
      {"the edges rebuilt from the map's (no) objects", [](CBattleMap& m) { m.RebuildTileFlags(); }},
  };
  const std::int32_t viewers[][4] = {{0, 20, 20, 1}, {0, 24, 30, 0}, {1, 28, 16, 1}, {1, 22, 27, 0}};
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.what);
    CBattleMap passes, twin;
    ASSERT_TRUE(passes.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
    ASSERT_TRUE(twin.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
    Clutter(passes);
    Clutter(twin);
    auto sweep = [&](CBattleMap& m, bool pass) {
      m.SetAllTilesVisibility(0);
      if (pass) m.BeginSightPass();
      for (const auto& v : viewers)
        m.UpdateSightFrom(static_cast<std::uint32_t>(v[0]), v[1], v[2], 150, 40, static_cast<std::uint32_t>(v[3]));
      if (pass) m.EndSightPass();
      std::vector<std::uint32_t> bytes;
      for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 48; ++x) bytes.push_back(std::as_const(m).GetTile(x, y).sight);
      return bytes;
    };
    // Two passes first: the second compares with the copies the first took.
    sweep(passes, true);
    const std::vector<std::uint32_t> before = sweep(passes, true);
    ASSERT_EQ(before, sweep(twin, false));
    writer.change(passes);
    writer.change(twin);
    const std::vector<std::uint32_t> after = sweep(twin, false);
    EXPECT_NE(after, before) << "the change must change what is seen";
    EXPECT_EQ(sweep(passes, true), after);
  }
}


// A sweep walks all its lines at once; each byte it writes is the one a line of its own
// gives, tile by tile. Viewers in the middle, at the map's edges and corners (lines leave
// the map there) and off it, on flat and hilly ground, with ranges from a tile to well past
// the map, in a pass and alone. The second ground is rough at the scale of the horizon's
// tests, seen by many viewers from its many heights.
TEST_F(BattleMapSightTest, ASweepWritesWhatEachLineOnItsOwnFinds) {
  Clutter(map);
  struct Viewer {
    std::int32_t x, y, range, coverRange;
    std::uint32_t flags;
  };
  std::vector<Viewer> viewers = {{24, 24, 120, 40, 1}, {24, 24, 300, 300, 0}, {0, 0, 200, 40, 1},  {47, 47, 300, 50, 2},
                                 {2, 30, 160, 0, 3},   {45, 3, 90, 90, 1},    {30, 46, 250, 60, 0}, {-1, 20, 150, 40, 0},
                                 {20, 20, 10, 40, 1},  {16, 31, 0, 0, 0},     {31, 16, 70, 20, 2}};
  std::size_t seen = 0, hidden = 0;
  for (const bool rough : {false, true}) {
    if (rough) {
      // Plateaus three corners wide, so that most tiles have one height, a 1/256 level either
      // side of the others' and of a quarter and half a level from them.
      constexpr std::int16_t kLevels[] = {0, 63, 64, 65, 127, 128, 129, 192, 256};
      for (std::int32_t cy = 0; cy <= 48; ++cy)
        for (std::int32_t cx = 0; cx <= 48; ++cx) map.SetCorner(cx, cy, kLevels[((cx / 3) * 5 + (cy / 3) * 3) % 9]);
      // Many viewers, each at its own height against the ground's.
      for (std::int32_t y = 1; y < 48; y += 3)
        for (std::int32_t x = 1; x < 48; x += 3) viewers.push_back(Viewer{x, y, 90, 40, 1});
    }
    for (const bool pass : {false, true})
      for (const Viewer& v : viewers) {
        SCOPED_TRACE(testing::Message() << "viewer " << v.x << ", " << v.y << " range " << v.range << (pass ? " in a pass" : "")
                                        << (rough ? " on rough ground" : ""));
        map.SetAllTilesVisibility(0);
        if (pass) map.BeginSightPass();
        map.UpdateSightFrom(0, v.x, v.y, v.range, v.coverRange, v.flags);
        if (pass) map.EndSightPass();
        const bool sourceWalled = map.IsOnMap(v.x, v.y) && (std::as_const(map).GetTile(v.x, v.y).objectFlags & 2);
        for (std::int32_t ty = 0; ty < 48; ++ty)
          for (std::int32_t tx = 0; tx < 48; ++tx) {
            const std::int64_t d2 = 100 * (std::int64_t{tx - v.x} * (tx - v.x) + std::int64_t{ty - v.y} * (ty - v.y));
            std::uint8_t expected = 0;
            const std::int32_t r = v.range / 10;
            if (std::abs(tx - v.x) <= r && std::abs(ty - v.y) <= r && d2 <= std::int64_t{v.range} * v.range &&
                map.IsPlayable(tx, ty) && map.HasLineOfSight(v.x, v.y, tx, ty, v.flags, 1)) {
              const MapTile& tile = std::as_const(map).GetTile(tx, ty);
              const bool beyondCover = d2 > std::int64_t{v.coverRange} * v.coverRange;
              const bool walled = (tile.objectFlags & 2) != 0;
              expected = 1;
              if (beyondCover && ((gTerrain.rows[tile.terrain].coverFlags & 1) || (walled && !sourceWalled))) {
                expected = 2;
              } else if (beyondCover && walled) {
                map.ClearLastBlockingEdge();
                if (!map.HasLineOfSight(v.x, v.y, tx, ty, v.flags, 0) && (map.GetLastBlockingEdge() & 3)) expected = 2;
              }
            }
            seen += expected == 1;
            hidden += expected == 2;
            ASSERT_EQ(Sight(tx, ty), expected) << tx << ", " << ty;
          }
      }
  }
  EXPECT_GT(seen, 100u);
  EXPECT_GT(hidden, 5u);
}

namespace {

// One viewer of a sweep.
struct RandomViewer {
  std::uint32_t side;
  std::int32_t x, y, range, coverRange;
  std::uint32_t flags;
};

// The slow way to a sweep's bytes: every tile in range traced on its own with the public
// line-of-sight test, over the bytes the map already holds.
void SweepTileByTile(CBattleMap& map, const RandomViewer& v) {
  if (v.side >= 4) return;   // a tile holds the bytes of four sides
  const std::uint32_t shift = 8 * v.side;
  const CBattleMap& view = map;
  const bool sourceWalled = map.IsOnMap(v.x, v.y) && (view.GetTile(v.x, v.y).objectFlags & 2);
  const std::int32_t r = v.range / 10;
  for (std::int32_t ty = v.y - r; ty <= v.y + r; ++ty)
    for (std::int32_t tx = v.x - r; tx <= v.x + r; ++tx) {
      const std::int64_t d2 = 100 * (std::int64_t{tx - v.x} * (tx - v.x) + std::int64_t{ty - v.y} * (ty - v.y));
      if (v.range < 0 || d2 > std::int64_t{v.range} * v.range || !map.IsOnMap(tx, ty)) continue;
      const MapTile& tile = view.GetTile(tx, ty);
      std::uint32_t sight = tile.sight;
      if (!map.IsPlayable(tx, ty)) {
        sight &= ~(0xFFu << shift);
      } else {
        const std::uint32_t current = (tile.unit && tile.unit->mForceVisible) ? 1 : (sight >> shift) & 0xFF;
        const bool beyondCover = d2 > std::int64_t{v.coverRange} * v.coverRange;
        const bool walled = (tile.objectFlags & 2) != 0;
        const bool hidden = beyondCover && ((gTerrain.rows[tile.terrain].coverFlags & 1) || (walled && !sourceWalled));
        if (current == 1 || (hidden && current == 2) || !map.HasLineOfSight(v.x, v.y, tx, ty, v.flags, 1)) continue;
        std::uint32_t value = 1;
        if (hidden) {
          value = 2;
        } else if (beyondCover && walled) {
          map.ClearLastBlockingEdge();
          if (!map.HasLineOfSight(v.x, v.y, tx, ty, v.flags, 0) && (map.GetLastBlockingEdge() & 3)) value = 2;
        }
        sight = (sight & ~(0xFFu << shift)) | (value << shift);
      }
      if (sight != tile.sight) map.GetTile(tx, ty).sight = sight;
    }
}

}  // namespace

// Random maps (heights rough and smooth, edges of every kind and level, smoke and blocking
// objects, walls, woods, force-visible occupants, bytes left by earlier passes) and random
// viewers of four sides, from inside, beside and off the map, of every range: a pass, and the
// same sweeps on their own, write the bytes of every tile traced on its own, bit for bit, then
// again after some of the viewers step and the ground changes under them.
TEST(BattleMapSightRandomTest, SweepsWriteTheBytesOfTracesTileByTile) {
  LoadTerrainText(kSmallTerrain);
  const std::uint8_t woods = static_cast<std::uint8_t>(FindTerrainType("WOODS"));
  std::uint32_t seed = 2024;
  auto draw = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  constexpr std::int32_t kSize = 64;
  constexpr std::int16_t kLevels[] = {0, 63, 64, 65, 127, 128, 129, 192, 256, 320, 512, 768};
  constexpr std::int32_t kRanges[] = {-10, 0, 10, 15, 55, 90, 120, 200, 300, 400};
  std::size_t seen = 0, hidden = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(testing::Message() << "map " << round);
    CBattleMap map;
    ASSERT_TRUE(map.ResizeMap(kSize, kSize, 0, 0, nullptr, false, 0));
    const std::int32_t scale = 1 + static_cast<std::int32_t>(draw(6));
    const std::uint32_t levels = 2 + draw(std::size(kLevels) - 1);
    std::vector<std::int16_t> patch(static_cast<std::size_t>((kSize / scale + 2) * (kSize / scale + 2)));
    for (std::int16_t& h : patch) h = kLevels[draw(levels)];
    for (std::int32_t cy = 0; cy <= kSize; ++cy)
      for (std::int32_t cx = 0; cx <= kSize; ++cx)
        map.SetCorner(cx, cy, patch[static_cast<std::size_t>((cy / scale) * (kSize / scale + 2) + cx / scale)]);
    const std::uint32_t edgeOdds = 3 + draw(20), tileOdds = 8 + draw(30);
    std::vector<std::unique_ptr<CUnit>> occupants;
    auto clutterTile = [&](std::int32_t x, std::int32_t y) {
      if (draw(edgeOdds) == 0) map.HorizontalEdge(x, y) = static_cast<std::uint8_t>(1 + draw(3) + (draw(20) << 3));
      if (draw(edgeOdds) == 0) map.VerticalEdge(x, y) = static_cast<std::uint8_t>(1 + draw(3) + (draw(20) << 3));
      MapTile& tile = map.GetTile(x, y);
      if (draw(tileOdds) == 0) tile.blocking = 1;
      if (draw(tileOdds) == 0) tile.objectFlags = 2;
      if (draw(6) == 0) tile.terrain = woods;
      tile.sight = draw(3) == 0 ? draw(3) | draw(3) << 8 | draw(3) << 16 | draw(3) << 24 : 0;
      if (draw(150) == 0) {
        occupants.push_back(std::make_unique<CUnit>());
        occupants.back()->mForceVisible = 1;
        tile.unit = occupants.back().get();
      }
    };
    for (std::int32_t y = 0; y < kSize; ++y)
      for (std::int32_t x = 0; x < kSize; ++x) clutterTile(x, y);
    std::vector<RandomViewer> viewers;
    for (std::uint32_t i = 0, n = 4 + draw(12); i < n; ++i) {
      const std::int32_t range = kRanges[draw(std::size(kRanges))];
      viewers.push_back(RandomViewer{draw(10) == 0 ? 2 + draw(3) : draw(2), static_cast<std::int32_t>(draw(kSize + 4)) - 2,
                                     static_cast<std::int32_t>(draw(kSize + 4)) - 2, range,
                                     static_cast<std::int32_t>(draw(static_cast<std::uint32_t>(std::max(range, 1)) + 20)),
                                     draw(4)});
      if (draw(3)) {   // most stand where there is something to see
        viewers.back().x = MAP_BORDER - 3 + static_cast<std::int32_t>(draw(kSize - 2 * MAP_BORDER + 6));
        viewers.back().y = MAP_BORDER - 3 + static_cast<std::int32_t>(draw(kSize - 2 * MAP_BORDER + 6));
      }
    }
    const CBattleMap& view = map;
    auto bytes = [&] {
      std::vector<std::uint32_t> all;
      for (std::int32_t y = 0; y < kSize; ++y)
        for (std::int32_t x = 0; x < kSize; ++x) all.push_back(view.GetTile(x, y).sight);
      return all;
    };
    auto setBytes = [&](const std::vector<std::uint32_t>& all) {
      for (std::int32_t y = 0; y < kSize; ++y)
        for (std::int32_t x = 0; x < kSize; ++x) map.GetTile(x, y).sight = all[static_cast<std::size_t>(y * kSize + x)];
    };
    for (int step = 0; step < 2; ++step) {
      SCOPED_TRACE(step);
      if (step == 1) {
        for (RandomViewer& v : viewers)
          if (draw(2)) v.x += static_cast<std::int32_t>(draw(3)) - 1, v.y += static_cast<std::int32_t>(draw(3)) - 1;
        for (std::uint32_t i = draw(6); i-- > 0;)
          clutterTile(static_cast<std::int32_t>(draw(kSize)), static_cast<std::int32_t>(draw(kSize)));
      }
      const std::vector<std::uint32_t> before = bytes();
      map.BeginSightPass();
      for (const RandomViewer& v : viewers) map.UpdateSightFrom(v.side, v.x, v.y, v.range, v.coverRange, v.flags);
      map.EndSightPass();
      const std::vector<std::uint32_t> pass = bytes();
      setBytes(before);
      for (const RandomViewer& v : viewers) map.UpdateSightFrom(v.side, v.x, v.y, v.range, v.coverRange, v.flags);
      const std::vector<std::uint32_t> alone = bytes();
      setBytes(before);
      for (const RandomViewer& v : viewers) SweepTileByTile(map, v);
      const std::vector<std::uint32_t> expected = bytes();
      for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(pass[i], expected[i]) << "in a pass, tile " << i % kSize << ", " << i / kSize;
        ASSERT_EQ(alone[i], expected[i]) << "alone, tile " << i % kSize << ", " << i / kSize;
        seen += (expected[i] & 0xFF) == 1 && (before[i] & 0xFF) != 1;
        hidden += (expected[i] & 0xFF) == 2 && (before[i] & 0xFF) != 2;
      }
    }
    for (std::int32_t y = 0; y < kSize; ++y)
      for (std::int32_t x = 0; x < kSize; ++x) map.GetTile(x, y).unit = nullptr;
  }
  // The maps leave plenty for a sweep to find, of both kinds.
  EXPECT_GT(seen, 2000u);
  EXPECT_GT(hidden, 200u);
}

// The fans of lines a sweep walks are built once a range for the whole process and shared by
// every map: what is kept must be, field for field, what a fresh build gives, whatever sweeps
// ran in between (the test above has swept with several ranges).
TEST(BattleMapSightFanTest, AKeptFanIsTheFanAFreshBuildGives) {
  for (std::int32_t range : {-1, 0, 9, 10, 55, 120, 305}) EXPECT_TRUE(CBattleMap::SightFanMatchesFreshBuild(range)) << range;
}
