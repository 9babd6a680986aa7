/*
 * Checks how a battle ties units and wrecks to map tiles. IsTileBlocked answers whether a squad
 * template may enter a tile, and RebuildTileOccupancy derives the tiles' unit and wreck links
 * again from the units themselves. Each test places units through the fixture, changes them and
 * then reads the answers or the map.
 */
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

namespace battletest {
namespace {

class TileOperationsTest : public UnitsFixture {};

TEST_F(TileOperationsTest, AWreckBlocksOnlyTemplatesThatMayNotShareItsTile) {
  CUnit& tank = Made(1, "TANK", 20, 20);
  EXPECT_TRUE(battle->IsTileBlocked(Template("SCOUT"), 20, 20));   // a unit stands there
  tank.KillMen(0xFF);
  ASSERT_EQ(battle->GetMap()->GetTile(20, 20).wreck, &tank);
  EXPECT_TRUE(battle->IsTileBlocked(Template("TANK"), 20, 20));     // Blocking 1
  EXPECT_FALSE(battle->IsTileBlocked(Template("SCOUT"), 20, 20));   // Blocking 0
  EXPECT_FALSE(battle->IsTileBlocked(Template("TANK"), 21, 20));
  // The tile is free, so only the template index can fail: 3 lies past the end of the fixture's
  // templates.
  EXPECT_FATAL(battle->IsTileBlocked(3, 21, 20), "index < mNumSquadTemplates");
}

TEST_F(TileOperationsTest, RebuildTileOccupancyPlacesUnitsAndWrecksAgain) {
  CUnit& walker = Made(0, "WALKER", 20, 20);
  CUnit& wreck = Made(1, "TANK", 22, 20);
  wreck.KillMen(0xFF);
  CUnit& onWreck = Made(0, "SCOUT", 22, 20);
  CUnit& carried = *battle->CreateUnit(1, Template("SCOUT"), 24, 20, 0, 0, -1, -1, 0);
  CUnit& carrier = Made(1, "TANK", 24, 20);
  // The carried scout has the carrier's coordinates and was created before it. Its mCarrier link
  // must keep it from claiming tile 24, 20 ahead of the tank.
  carried.mCarrier = carrier.mIndex;
  CUnit& gone = Made(0, "SCOUT", 26, 20);
  gone.Remove(1);
  CUnit& dead = Made(0, "SCOUT", 28, 20);   // not blocking: a dead one keeps its tile
  dead.KillMen(0xFF);

  CBattleMap& map = *battle->GetMap();
  map.GetTile(30, 30).unit = &walker;   // stale links the rebuild must drop
  map.GetTile(31, 30).wreck = &walker;
  ScreenState(battle).mSelectedUnit = 2;
  EXPECT_EQ(&battle->RebuildTileOccupancy(), battle);

  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_EQ(map.GetTile(20, 20).unit, &walker);
  EXPECT_EQ(map.GetTile(22, 20).unit, &onWreck);
  EXPECT_EQ(map.GetTile(22, 20).wreck, &wreck);
  EXPECT_EQ(map.GetTile(22, 20).terrain, map.GetTile(20, 20).terrain + 32);  // the wreck row
  EXPECT_EQ(map.GetTile(24, 20).unit, &carrier);
  EXPECT_EQ(map.GetTile(26, 20).unit, nullptr);
  EXPECT_EQ(map.GetTile(28, 20).unit, &dead);
  EXPECT_EQ(map.GetTile(30, 30).unit, nullptr);
  EXPECT_EQ(map.GetTile(31, 30).wreck, nullptr);
  EXPECT_EQ(wreck.mRemovalCountdown, 0);

  // Two units claiming one tile (a state from elsewhere): the first keeps it, with a warning.
  gone.mRemoved = 0;
  // Back in play with row 20 unchanged, this unit now claims walker's tile.
  gone.mTileX = 20;
  // Reading the log here discards earlier lines, so the search below sees only this rebuild's
  // warning.
  ui.NewLogLines();
  battle->RebuildTileOccupancy();
  EXPECT_EQ(map.GetTile(20, 20).unit, &walker);
  EXPECT_NE(ui.NewLogLines().find("both hold tile 20, 20"), std::string::npos);
}

}  // namespace
}  // namespace battletest
