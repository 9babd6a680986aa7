// The fog mask: four by four cells a tile over the playable map, fog where the viewing side
// does not see, thinned over two cells at the edge of what it sees; clear while fog is off;
// none for a map past 96 tiles a side.
#include "battle/view/FogMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The cells' distance from the square of cells (4..7, 4..7) of tile (1, 1), corners counting
// as one step.
std::int32_t RingOf(std::int32_t x, std::int32_t y) {
  auto away = [](std::int32_t v) { return v < 4 ? 4 - v : (v > 7 ? v - 7 : 0); };
  return std::max(away(x), away(y));
}

TEST(FogMaskTest, OneSeenTileClearsItsCellsAndTheFogThinsOverTwoRingsAroundIt) {
  CFogMask mask;
  mask.Build(3, 3, 0, true, [](std::int32_t x, std::int32_t y) { return x == 1 && y == 1; });
  ASSERT_EQ(mask.Width(), 12);
  ASSERT_EQ(mask.Height(), 12);
  // The first pass lowers the cells touching the clear ones to 128 (the clear ones stay 0);
  // the second lowers those to 1 and the next ring to 128.
  const std::uint8_t byRing[] = {0, 1, 128, 255, 255, 255};
  for (std::int32_t y = 0; y < 12; ++y) {
    for (std::int32_t x = 0; x < 12; ++x) {
      EXPECT_EQ(mask.At(x, y), byRing[RingOf(x, y)]) << "cell " << x << ", " << y;
    }
  }
}

TEST(FogMaskTest, TheMaskCoversThePlayableAreaAndFollowsTheFogSwitchAndTheSizeLimit) {
  struct TCase {
    const char* name;
    std::int32_t width, height;
    bool fogOn;
    std::int32_t cellsX, cellsY;  // 0: no mask
    std::uint8_t unseen;          // a cell far from what is seen
  };
  const TCase cases[] = {
      {"fog on", 40, 36, true, 32, 16, 255},
      {"fog off: all clear", 40, 36, false, 32, 16, 0},
      {"96 tiles a side", 96, 96, true, 256, 256, 255},
      {"97 tiles wide", 97, 40, true, 0, 0, 0},
      {"97 tiles tall", 40, 97, true, 0, 0, 0},
      {"no playable area", 32, 40, true, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFogMask mask;
    std::vector<std::pair<std::int32_t, std::int32_t>> asked;
    // Only the playable area's first tile is seen.
    mask.Build(c.width, c.height, 16, c.fogOn, [&](std::int32_t x, std::int32_t y) {
      asked.emplace_back(x, y);
      return x == 16 && y == 16;
    });
    EXPECT_EQ(mask.Width(), c.cellsX);
    EXPECT_EQ(mask.Height(), c.cellsY);
    EXPECT_EQ(mask.Empty(), c.cellsX == 0);
    if (mask.Empty()) continue;
    EXPECT_EQ(mask.At(0, 0), 0);
    EXPECT_EQ(mask.At(c.cellsX - 1, c.cellsY - 1), c.unseen);
    // Only playable tiles are asked about, and only with fog on.
    EXPECT_EQ(asked.empty(), !c.fogOn);
    for (const auto& [x, y] : asked) {
      EXPECT_TRUE(x >= 16 && y >= 16 && x < c.width - 16 && y < c.height - 16) << x << ", " << y;
    }
  }
}

TEST(FogMaskTest, EveryBuildIsANewRevisionEvenOfTheSameSight) {
  CFogMask mask;
  const auto none = [](std::int32_t, std::int32_t) { return false; };
  mask.Build(40, 40, 16, true, none);
  const std::uint32_t first = mask.Revision();
  mask.Build(40, 40, 16, true, none);
  EXPECT_NE(mask.Revision(), first);
  // A map too big still counts: its texture must go.
  mask.Build(100, 100, 16, true, none);
  EXPECT_TRUE(mask.Empty());
  EXPECT_EQ(mask.Revision(), first + 2);
}

}  // namespace

namespace {

TEST(FogMaskTest, ABuildOnTheSameMaskFollowsEachChangeOfSight) {
  CFogMask mask;
  const auto none = [](std::int32_t, std::int32_t) { return false; };
  const auto one = [](std::int32_t x, std::int32_t y) { return x == 20 && y == 20; };
  const auto cell = [&](std::int32_t tileX, std::int32_t tileY) { return mask.At((tileX - 16) * 4 + 1, (tileY - 16) * 4 + 1); };
  mask.Build(40, 40, 16, true, none);
  EXPECT_EQ(cell(20, 20), FOG_MASK_UNSEEN);
  mask.Build(40, 40, 16, true, one);
  EXPECT_EQ(cell(20, 20), 0);
  mask.Build(40, 40, 16, true, one);
  EXPECT_EQ(cell(20, 20), 0);
  mask.Build(40, 40, 16, false, none);
  EXPECT_EQ(cell(21, 21), 0) << "the fog off clears every cell";
  mask.Build(40, 40, 16, true, none);
  EXPECT_EQ(cell(20, 20), FOG_MASK_UNSEEN);
  // Another size of map is made afresh even when no tile is seen on either.
  mask.Build(42, 40, 16, true, none);
  EXPECT_EQ(mask.Width(), 10 * 4);
  EXPECT_EQ(cell(20, 20), FOG_MASK_UNSEEN);
}

}  // namespace
