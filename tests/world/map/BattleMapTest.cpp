/*
 * Exercises CBattleMap through gtest: tile access and marks, the object store, corner heights,
 * resizing and object snapping. The fixture publishes an object manager through a global and sizes
 * a 40 x 40 map before each test, so a test body starts with two definitions, TREE and HOUSE, and
 * an empty object store. Objects are addressed two ways, by a lasting id and by a record index
 * that shifts on deletion; effects refer to the record index and are kept in step through a fake
 * link table. Tile coordinates count from 0, and world coordinates are 32 units a tile with z
 * running negative.
 */
#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "world/content/ObjectManager.h"
#include "world/units/Side.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Effects of the battle as a plain table of links.
class FakeEffects : public CMapEffectLinks {
 public:
  std::uint32_t GetEffectCount() const override { return static_cast<std::uint32_t>(links.size()); }
  // Indexes the table unchecked, so the caller has to stay below GetEffectCount. The value is an
  // object's record index, or -1 for an effect without an object.
  std::int32_t GetObjectLink(std::uint32_t e) const override { return links[e]; }
  void SetObjectLink(std::uint32_t e, std::int32_t record) override { links[e] = record; }
  void StopEffect(std::uint32_t e) override { stopped.push_back(e); }
  std::vector<std::int32_t> links;
  // Effect numbers in the order they were stopped, so a test can tell a stopped effect from one
  // that merely lost its link.
  std::vector<std::uint32_t> stopped;
};

class BattleMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    objects = std::make_unique<CObjectManager>();
    gObjectManager = objects.get();
    // A definition goes into the set added last, so TREE lands in NATURE and HOUSE in BUILDINGS.
    // The name search below depends on this order.
    objects->AddSet("NATURE");
    tree = objects->AddDefinition("TREE");
    objects->AddSet("BUILDINGS");
    house = objects->AddDefinition("HOUSE");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a map of the
    // wrong size.
    ASSERT_TRUE(map.ResizeMap(40, 40, 0, 0, "TEMPERATE", false, 0));
  }
  // Runs before the fixture's members are destroyed, so the global does not outlive the manager it
  // points to.
  void TearDown() override { gObjectManager = nullptr; }

  std::unique_ptr<CObjectManager> objects;
  CObjectDef* tree = nullptr;
  CObjectDef* house = nullptr;
  CBattleMap map;
};

TEST_F(BattleMapTest, TilesOutsideTheMapFallBackToTheFirstTile) {
  map.GetTile(3, 4).damage = 7;
  // Compares addresses: a coordinate outside 0..39 yields tile (0, 0) itself and not a copy, so a
  // write through such a reference would land on the first tile.
  EXPECT_EQ(&map.GetTile(-1, 5), &map.GetTile(0, 0));
  EXPECT_EQ(&map.GetTile(40, 0), &map.GetTile(0, 0));
  EXPECT_EQ(map.GetTile(3, 4).damage, 7);

  map.GetTile(39, 0).vertexColour[2] = 0xFF123456;
  // Ids 0 to 4 are accepted. Here id 2 reads back vertexColour[2], and a tile off the map reads as
  // 0 rather than as tile (0, 0).
  EXPECT_EQ(map.GetTileData(2, 39, 0), 0xFF123456u);
  EXPECT_EQ(map.GetTileData(2, 40, 0), 0u);
  EXPECT_FATAL(map.GetTileData(5, 0, 0), "id<5");

  map.SetTileDataByte(5, 6, 3, 9);
  map.SetTileDataByte(5, 6, 4, 9);      // no slot 4
  map.SetTileDataByte(-1, 6, 0, 9);     // off the map: nothing changes, not even tile (0, 0)
  EXPECT_EQ(map.GetTileDataByte(5, 6, 3), 9);
  EXPECT_EQ(map.GetTileDataByte(0, 0, 0), 0);
}

// What may change a tile counts as a tile write, on any map; what only reads does not: a memo of a
// tile's terrain holds while the count stands.
TEST_F(BattleMapTest, EveryWayOfWritingATileCountsAndReadingDoesNot) {
  // The const reference picks the overload of GetTile that does not count. The non-const one
  // counts as soon as it hands out a tile, whether or not the caller then writes to it.
  const CBattleMap& view = map;
  CBattleMap other;
  ASSERT_TRUE(other.ResizeMap(20, 20, 0, 0, "TEMPERATE", false, 0));
  const struct {
    const char* what;
    std::function<void()> step;
    bool writes;
  } steps[] = {
      {"a tile read", [&] { (void)view.GetTile(3, 4).terrain; }, false},
      {"a tile read off the map", [&] { (void)view.GetTile(-1, 4).terrain; }, false},
      {"a tile handed out", [&] { map.GetTile(3, 4).terrain = 1; }, true},
      {"a tile handed out off the map", [&] { (void)map.GetTile(40, 4); }, true},
      {"the same tile again", [&] { map.GetTile(3, 4).terrain = 0; }, true},
      {"every tile noted", [&] { map.NoteAllTiles(); }, true},
      {"the map made anew", [&] { ASSERT_TRUE(map.ResizeMap(40, 40, 0, 0, "TEMPERATE", false, 0)); }, true},
      {"a tile of another map", [&] { other.GetTile(1, 1).terrain = 1; }, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    // The counter is static and shared between maps, which is why the step on the other map moves
    // it too. The check is for a change and not for an amount, so a step may count more than once.
    const std::uint64_t before = CBattleMap::TileWrites();
    s.step();
    EXPECT_EQ(CBattleMap::TileWrites() != before, s.writes);
  }
}

TEST_F(BattleMapTest, PlayableAreaLeavesABandOfSixteenTiles) {
  // With 40 tiles a side and 16 left out at each end, the playable tiles run from 16 to 23 on both
  // axes.
  EXPECT_FALSE(map.IsPlayable(15, 20));
  EXPECT_TRUE(map.IsPlayable(16, 16));
  EXPECT_TRUE(map.IsPlayable(23, 23));
  EXPECT_FALSE(map.IsPlayable(24, 20));
  EXPECT_FALSE(map.IsPlayable(20, 24));
}

TEST_F(BattleMapTest, RectanglesAreClampedToTheMap) {
  struct Case {
    std::int32_t in[4];
    std::int32_t out[4];
  };
  // Each edge is clamped on one side: the low edges are raised to 0 and the high edges lowered to
  // 39. A rectangle wholly outside therefore ends with low above high, as 45..50 becomes 45..39,
  // and a loop from low to high visits nothing.
  const Case cases[] = {
      {{3, 4, 10, 12}, {3, 4, 10, 12}},       // inside: unchanged
      {{-2, -1, 41, 45}, {0, 0, 39, 39}},     // over every edge
      {{38, 38, 42, 42}, {38, 38, 39, 39}},   // a corner
      {{45, 2, 50, 3}, {45, 2, 39, 3}},       // wholly to the right: empty
      {{2, -9, 3, -4}, {2, 0, 3, -4}},        // wholly above: empty
  };
  for (const Case& c : cases) {
    std::int32_t r[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    map.ClampRectToMap(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(std::vector<std::int32_t>(r, r + 4), std::vector<std::int32_t>(c.out, c.out + 4)) << c.in[0];
  }
}

TEST_F(BattleMapTest, TileMarksAndVisibility) {
  // Clearing the marks drops bits 1 to 3 (0xFF to 0xF1); clearing the flags drops bit 0 as well
  // (0xF0). Both leave the high four bits alone.
  map.GetTile(1, 1).mark = 0xFF;
  map.ClearTileMarks();
  EXPECT_EQ(map.GetTile(1, 1).mark, 0xF1);   // bit 0 and the edge mask survive
  map.ClearTileFlags();
  EXPECT_EQ(map.GetTile(1, 1).mark, 0xF0);
  map.GetTile(1, 1).mark = 0x0F;
  map.SetAllTilesVisibility(0x0101);
  EXPECT_EQ(map.GetTile(1, 1).sight, 0x0101u);
  EXPECT_EQ(map.GetTile(1, 1).mark, 0);
}

// A clear of the flags goes through the tiles handed out since the last one: over rounds of
// marks on scattered tiles, some kept through a clear of the marks, every clear of the flags
// leaves no mark anywhere and every edge mask where it was.
TEST_F(BattleMapTest, EveryClearOfTheFlagsFindsEveryMark) {
  const CBattleMap& view = map;
  // The fixed seed gives the same draws on each run, so a failing round can be repeated. Unsigned
  // arithmetic wraps by definition, and the shift takes the result from the upper bits, which vary
  // better in this kind of generator.
  std::uint32_t seed = 7;
  auto draw = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>((seed >> 16) % n);
  };
  map.GetTile(5, 6).mark = 0xA0;   // an edge mask
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Adds a value from 1 to 15, so at least one low bit is set and the edge mask in the high bits
    // is not touched.
    for (int m = draw(40); m-- > 0;) map.GetTile(draw(40), draw(40)).mark |= static_cast<std::uint8_t>(1 + draw(15));
    // In some rounds the marks are cleared first. That leaves bit 0 standing, and the clear of the
    // flags must still find those tiles.
    if (draw(2)) map.ClearTileMarks();
    map.ClearTileFlags();
    // Reads through the const view. The non-const GetTile would hand out each tile of the map, and
    // the next clear would then find the marks even if its record of touched tiles were
    // incomplete.
    for (std::int32_t y = 0; y < 40; ++y)
      for (std::int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(view.GetTile(x, y).mark & TILE_MARK_BITS, 0) << x << ", " << y;
    ASSERT_EQ(view.GetTile(5, 6).mark & 0xF0, 0xA0);
  }
}

TEST_F(BattleMapTest, NewObjectsTakeTheLowestFreeId) {
  for (int i = 0; i < 4; ++i) ASSERT_NE(map.AddObject(20.5f, 20.5f, tree), nullptr);
  // The freed id is reused before a new one is opened: after this the ids are 0, 1, 3 and the next
  // object gets 2, not 4.
  map.DeleteObject(2);   // ids 0, 1, 3 remain
  EXPECT_EQ(map.AddObject(21.5f, 20.5f, tree)->id, 2u);
  map.DeleteObject(1);
  MapObject* again = map.AddObject(22.5f, 20.5f, house);
  EXPECT_EQ(again->id, 1u);
  EXPECT_EQ(map.FindObjectById(3)->def, tree);
  EXPECT_EQ(map.FindObjectById(9), nullptr);
}

TEST_F(BattleMapTest, DeleteObjectMovesLaterRecordsDownAndRenumbers) {
  FakeEffects effects;
  map.SetEffectLinks(&effects);
  for (int i = 0; i < 4; ++i) map.AddObject(20.5f + i, 20.5f, tree);
  // One effect on each record and a fifth on none. Deleting record 1 stops effect 1 and sets its
  // link to -1, while links 2 and 3 drop to 1 and 2 along with their objects.
  effects.links = {0, 1, 2, 3, -1};
  map.DeleteObject(1);
  ASSERT_EQ(map.GetObjectCount(), 3u);
  // GetObject takes a record index: record 1 now holds the object with id 2, because ids stay put
  // when records move.
  EXPECT_EQ(map.GetObject(1).id, 2u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(map.GetObject(i).recordIndex, static_cast<std::int32_t>(i));
  EXPECT_EQ(effects.links, (std::vector<std::int32_t>{0, -1, 1, 2, -1}));
  EXPECT_EQ(effects.stopped, (std::vector<std::uint32_t>{1}));

  // An id nobody holds still renumbers the records.
  map.GetObject(0).recordIndex = -1;
  map.DeleteObject(77);
  EXPECT_EQ(map.GetObject(0).recordIndex, 0);
  // The fake is a local that dies before the fixture's map, so the map must let go of it first.
  map.SetEffectLinks(nullptr);
}

TEST_F(BattleMapTest, ObjectStoreLimits) {
  for (std::uint32_t i = 0; i < MAX_MAP_OBJECTS; ++i) ASSERT_NE(map.AddObject(20.0f, 20.0f, tree), nullptr);
  // A full store is reported by a null result and not by a fatal error, so callers have to check
  // what they get.
  EXPECT_EQ(map.AddObject(20.0f, 20.0f, tree), nullptr);
  EXPECT_EQ(map.AddObject(20.0f, 20.0f, nullptr), nullptr);
  EXPECT_EQ(map.GetObject(MAX_MAP_OBJECTS - 1).id, MAX_MAP_OBJECTS - 1);
}

TEST_F(BattleMapTest, ObjectWhoseTerrainTheCampaignLacksIsFatal) {
  // The terrain is looked at when an object is placed, so changing the definition between two
  // calls changes the outcome.
  house->terrain = OBJECT_TERRAIN_UNKNOWN;
  EXPECT_FATAL(map.AddObject(20.0f, 20.0f, house), "Object has no terrain definition in this campaign: HOUSE");
  house->terrain = OBJECT_TERRAIN_NONE;   // "none" is an ordinary object
  EXPECT_NE(map.AddObject(20.0f, 20.0f, house), nullptr);
}

TEST_F(BattleMapTest, FindObjectsByNameAndTile) {
  map.AddObject(20.5f, 21.5f, tree);
  map.AddObject(22.5f, 21.5f, house);
  map.AddObject(23.5f, 21.5f, tree);
  // The last argument picks the match, counting from 0, and the result is a record index: the
  // second TREE is record 2 because HOUSE sits at 1. Case does not matter, and no match or a
  // negative count gives -1.
  EXPECT_EQ(map.FindObjectByName("", "tree", 1), 2);
  EXPECT_EQ(map.FindObjectByName("nature", "TREE", 0), 0);
  EXPECT_EQ(map.FindObjectByName("BUILDINGS", "TREE", 0), -1);
  EXPECT_EQ(map.FindObjectByName("", "TREE", -1), -1);

  std::string text;
  map.ListObjectsAt(22, 21, text);
  EXPECT_EQ(text, "\nHOUSE\n");
}

TEST_F(BattleMapTest, HeightsAreSampledAndAdjusted) {
  // Tile (2, 3) with corners 0, 256, 256, 512 has 256 at its middle.
  map.SetCorner(2, 3, 0);
  // Corners hold 256 units a level. GetSightHeight takes positions in 1/256 tile and answers in
  // corner units; GetHeightAt takes tiles and answers in levels, so the same point gives 256 and
  // 1.0.
  map.SetCorner(3, 3, 256);
  map.SetCorner(2, 4, 256);
  map.SetCorner(3, 4, 512);
  EXPECT_EQ(map.GetSightHeight((2 << 8) + 128, (3 << 8) + 128), 256);
  EXPECT_FLOAT_EQ(map.GetHeightAt(2.5f, 3.5f), 1.0f);

  // With false the amount is added to the highest corner, with true it is the level itself. Levels
  // are held to -3..3, so 0 + 5 stops at 3 and -9 at -3. Both corner grids receive the result.
  map.AdjustTileHeight(10, 10, 5, false);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(map.GetCorner(false, 10 + (c & 1), 10 + (c >> 1)), 3 * 256);
  EXPECT_EQ(map.GetCorner(true, 11, 11), 3 * 256);
  map.AdjustTileHeight(10, 10, -1, false);   // from the highest corner
  EXPECT_EQ(map.GetCorner(false, 10, 10), 2 * 256);
  map.AdjustTileHeight(10, 10, -9, true);
  EXPECT_EQ(map.GetCorner(false, 10, 10), -3 * 256);

  // Objects follow the ground, a level being HeightStep world units.
  worldtest::ScopedTweak step(TWEAK_HEIGHT_STEP, 7);
  MapObject* object = map.AddObject(10.5f, 10.5f, tree);
  // The object was placed on ground at level -3 and is lifted with it to level 2, which at 7 units
  // a level is 14.
  map.AdjustTileHeight(10, 10, 2, true);
  EXPECT_FLOAT_EQ(object->Height(), 2.0f * 7.0f);
}

TEST_F(BattleMapTest, SamplersNeverReadPastTheGridAtItsEdge) {
  // 40 tiles have 41 corners a side, so 40 is the last valid corner index and interpolating from
  // there would ask for corner 41.
  map.SetCorner(40, 40, 512);
  map.SetCorner(39, 40, 512);
  map.SetCorner(40, 39, 512);
  map.SetCorner(39, 39, 512);
  // Points on the last corner row and column, and beyond, take the edge corner.
  EXPECT_EQ(map.GetSightHeight(40 << 8, 40 << 8), 512);
  EXPECT_EQ(map.GetSightHeight((40 << 8) + 200, (40 << 8) + 200), 512);
  EXPECT_FLOAT_EQ(map.GetHeightAt(40.0f, 40.0f), 2.0f);
  EXPECT_FLOAT_EQ(map.GetHeightAt(40.9f, 39.5f), 2.0f);
  // No particular height is required off the map, but two reads must agree, and a NaN would fail
  // since it equals nothing.
  EXPECT_FLOAT_EQ(map.GetHeightAt(-3.5f, -7.25f), map.GetHeightAt(-3.5f, -7.25f));
}

TEST_F(BattleMapTest, SelectionValueKeepsTheOtherBits) {
  MapUnitPlacement p{};
  p.selection = 0x81;
  // The value sits in bits 1 and 2: 3 becomes 0x06, and 0x81 with it gives 0x87. Values outside
  // 0..3 would spill into neighbouring bits and are fatal.
  p.SetSelectionValue(3);
  EXPECT_EQ(p.selection, 0x87);
  p.SetSelectionValue(0);
  EXPECT_EQ(p.selection, 0x81);
  EXPECT_FATAL(p.SetSelectionValue(4), "value>=0 && value<=3 && \"SetSelectionValue\"");
}

TEST_F(BattleMapTest, ResizeWithoutKeepClearsTheScenario) {
  map.AddObject(20.5f, 20.5f, tree);
  map.mPlacementCount[0] = 1;
  map.mAIPoints[3] = {5, 6};
  map.mStartTime = 600;
  map.mPoints[0] = 900;
  map.GetTile(2, 2).damage = 5;
  // Without keep the old content is dropped, a null style leaves an empty one, and the last
  // argument fills the first layer of the new tiles, checked at the far corner.
  ASSERT_TRUE(map.ResizeMap(60, 50, 7, 7, nullptr, false, 0x00010000));
  EXPECT_EQ(map.GetWidth(), 60);
  EXPECT_EQ(map.GetHeight(), 50);
  EXPECT_EQ(map.GetObjectCount(), 0u);
  EXPECT_EQ(map.mPlacementCount[0], 0u);
  EXPECT_EQ(map.mAIPoints[3].x, 0);
  EXPECT_EQ(map.mAITeams[1][7].d[0], -1);
  EXPECT_EQ(map.mStartTime, 540);
  EXPECT_STREQ(map.mStyle, "");
  EXPECT_EQ(map.mPoints[0], 900);   // points stay
  EXPECT_EQ(map.GetTile(2, 2).damage, 0);
  EXPECT_EQ(map.GetTile(59, 49).layers[0], 0x00010000u);
}

TEST_F(BattleMapTest, ResizeWithKeepMovesTheContent) {
  FakeEffects effects;
  map.SetEffectLinks(&effects);
  map.GetTile(12, 13).damage = 9;
  map.SetCorner(12, 13, 256);
  map.AddObject(2.5f, 20.5f, tree);    // ends up off the map
  map.AddObject(30.5f, 20.5f, house);
  effects.links = {1};
  map.mPlacements[0][0] = MapUnitPlacement{1, 3, 20, 0, 0, -1, 0, 0, 0, 0};
  map.mPlacements[0][1] = MapUnitPlacement{2, 30, 20, 0, 0, -1, 0, 0, 0, 0};
  map.mPlacementCount[0] = 2;
  map.mAIPoints[0] = {39, 2};

  // The offsets are subtracted from tile coordinates: (12, 13) becomes (2, 8). Objects and
  // placements that fall off are dropped and later ones close up, whereas an AI point is clamped:
  // (39, 2) goes to (29, -3) and ends at (29, 0). The style passed in has no effect when content
  // is kept.
  ASSERT_TRUE(map.ResizeMap(30, 30, 10, 5, "IGNORED", true, 0));
  EXPECT_EQ(map.GetTile(2, 8).damage, 9);
  EXPECT_EQ(map.GetCorner(false, 2, 8), 256);
  EXPECT_EQ(map.GetCorner(true, 2, 8), 256);
  ASSERT_EQ(map.GetObjectCount(), 1u);
  EXPECT_EQ(map.GetObject(0).def, house);
  EXPECT_FLOAT_EQ(map.GetObject(0).X(), 32.0f * 20.5f);
  EXPECT_FLOAT_EQ(map.GetObject(0).Z(), -32.0f * 15.5f);
  EXPECT_EQ(map.GetObject(0).recordIndex, 0);
  EXPECT_EQ(effects.links[0], 0);   // followed its object down
  ASSERT_EQ(map.mPlacementCount[0], 1u);
  EXPECT_EQ(map.mPlacements[0][0].squadTemplate, 2u);
  EXPECT_EQ(map.mPlacements[0][0].x, 20);
  EXPECT_EQ(map.mAIPoints[0].x, 29);
  EXPECT_EQ(map.mAIPoints[0].y, 0);
  EXPECT_STREQ(map.mStyle, "TEMPERATE");
  map.SetEffectLinks(nullptr);
}

TEST_F(BattleMapTest, MapsOfMoreThan256TilesASideAreRefused) {
  const std::pair<int, int> bad[] = {{0, 10}, {10, 0}, {257, 10}, {10, 257}, {-4, 10}};
  for (auto [w, h] : bad) {
    EXPECT_FALSE(map.ResizeMap(w, h, 0, 0, nullptr, false, 0)) << w << " x " << h;
    // A refused size must leave the present map untouched, so the check comes before anything is
    // released.
    EXPECT_EQ(map.GetWidth(), 40);
  }
  EXPECT_TRUE(map.ResizeMap(256, 256, 0, 0, nullptr, false, 0));
  EXPECT_TRUE(map.ResizeMap(1, 1, 0, 0, nullptr, false, 0));
  // Allocate treats a bad size as fatal where ResizeMap returns false.
  EXPECT_FATAL_CONTAINS(map.Allocate(300, 2, false, 0, 0, 0), "Map size 300 x 2 is invalid");
}

TEST_F(BattleMapTest, SnappingToEdgesAndPlacementLimits) {
  CObjectDef* fence = objects->AddDefinition("FENCE");
  fence->flagsB = OBJECT_EDGE;
  // Within its tile the point is at (30, 10). The right edge is 2 units away and the nearest, so x
  // snaps to that edge, z goes to the edge's middle at 16, and the result 1 names the edge.
  float p[3] = {32.0f * 5 + 30.0f, 0.0f, -32.0f * 7 - 10.0f};   // near the right edge of (5, 7)
  EXPECT_EQ(map.SnapObjectPosition(fence, p), 1);
  EXPECT_FLOAT_EQ(p[0], 32.0f * 6);
  EXPECT_FLOAT_EQ(p[2], -32.0f * 7 - 16.0f);

  tree->placement = 64;   // two world units from the middle
  // Without the edge flag each axis is held within 2 units of the tile's middle at 16: 30 comes
  // down to 18 and 1 goes up to 14. The result -1 says no edge was used.
  float q[3] = {32.0f * 5 + 30.0f, 0.0f, -32.0f * 7 - 1.0f};
  EXPECT_EQ(map.SnapObjectPosition(tree, q), -1);
  EXPECT_FLOAT_EQ(q[0], 32.0f * 5 + 18.0f);
  EXPECT_FLOAT_EQ(q[2], -32.0f * 7 - 14.0f);
}

}  // namespace
