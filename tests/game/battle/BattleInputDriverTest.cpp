#include "game/battle/BattleInputDriver.h"

#include "battleview/input/InputFixture.h"

#include <gtest/gtest.h>

namespace {

using inputtest::InputFixture;

class BattleInputDriverTest : public InputFixture {
 protected:
  // The camera above the map moved north or south until the tile's centre lies on screen row `row`.
  bool CentreOnRow(std::int32_t tx, std::int32_t ty, std::int32_t row) {
    for (float y = 0.0f; y < 80.0f; y += 0.01f) {
      LookFromAbove(32.0f, y);
      std::int32_t px = 0, py = 0;
      Pixel(tx, ty, px, py);
      if (py == row) return true;
    }
    return false;
  }
};

// The input file's pointer rests where it points at a tile: never in the band along the
// screen's edge, where the map would pan by each frame's length and the next click miss. A tile
// (some 11 rows high here) that lies wholly in the band is not pointed at; one that reaches out
// of it is, from outside.
TEST_F(BattleInputDriverTest, ATileIsPointedAtFromOutsideTheBandThatPansTheMap) {
  struct TCase {
    std::int32_t centreRow;
    bool found;
  } cases[] = {{-3, false}, {2, true}, {40, true}};
  for (const TCase& c : cases) {
    ASSERT_TRUE(CentreOnRow(20, 20, c.centreRow)) << c.centreRow;
    std::int32_t x = -1, y = -1;
    EXPECT_EQ(CBattleInputDriver::TilePoint(*battle, Mouse(), 20, 20, x, y), c.found) << c.centreRow;
    if (!c.found) continue;
    EXPECT_FALSE(CBattleMouse::IsInEdgeBand(x, y)) << c.centreRow << ": " << x << "," << y;
    std::int32_t tx = -1, ty = -1;
    EXPECT_TRUE(Mouse().TileUnder(x, y, tx, ty));
    EXPECT_EQ(tx, 20);
    EXPECT_EQ(ty, 20) << c.centreRow;
  }
}

}  // namespace
