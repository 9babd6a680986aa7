#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "world/units/Side.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace worldtest;

class CostMapTest : public ::testing::Test, protected TBattleWorld {
 protected:
  void SetUp() override {
    BuildBattle("costmap", std::string("squads\nType,Name,ID,MadeBy,") + kRequiredColumns + "\n" +
                               "FOOT,WALKER,1,ALPHA," + kRequiredValues + "\n" + "WHEELS,TRUCK,2,BRAVO," +
                               kRequiredValues + "\n");
    sides[0].mUnitCount = sides[1].mUnitCount = 4;
  }

  CUnit& Place(int side, int index, int x, int y, int squad = 0, int team = 0) {
    CUnit& unit = sides[side].mUnits[index];
    unit.mSide = side;
    unit.mIndex = index;
    unit.mTeam = team;
    unit.mSquadTemplate = static_cast<std::uint32_t>(squad);
    unit.mTileX = x;
    unit.mTileY = y;
    unit.SetSquadDef(esaSeasonalMultiplier, 150);
    map.PlaceUnit(&unit);
    return unit;
  }

  std::uint32_t Flags(int x, int y) const { return CostCellFlags(combat->GetCostCell(x, y)); }
  std::uint32_t Cost(int x, int y) const { return CostCellCost(combat->GetCostCell(x, y)); }
};

TEST_F(CostMapTest, CostsComeFromTheTerrainOfEachTileForTheSquadType) {
  map.GetTile(20, 20).terrain = 1;     // WOODS, seasonal
  map.GetTile(21, 20).terrain = 2;     // WATER
  map.GetTile(22, 20).mark = 0x50;     // top and bottom edges block sight
  map.GetTile(23, 20).terrain = 255;   // no row of the table
  CUnit& walker = Place(0, 0, 18, 18);
  combat->BuildCostMap(walker, nullptr, -1, OCCUPANCY_BLOCK, false);
  EXPECT_EQ(Cost(19, 19), 4u);
  EXPECT_EQ(Cost(20, 20), 6u * 150 / 100);
  EXPECT_EQ(Cost(21, 20), 9998u);
  EXPECT_EQ(Flags(22, 20), 5u);
  EXPECT_EQ(Cost(23, 20), 0xFFFFu);

  map.GetTile(19, 19).threat[1] = 40;
  map.GetTile(20, 20).threat[1] = 32;
  combat->BuildCostMap(walker, nullptr, 1, OCCUPANCY_BLOCK, false);
  EXPECT_EQ(Cost(19, 19), (4u * 40) >> 4);
  EXPECT_EQ(Cost(20, 20), (6u * 150 / 100 * 32) >> 4);   // the season first, then the threat
  EXPECT_EQ(Cost(19, 20), 0u);   // threat 0 frees the tile
  EXPECT_EQ(Cost(23, 20), 0xFFFFu);   // but not ground without a row

  combat->mFlatCosts = 1;
  combat->BuildCostMap(walker, nullptr, -1, OCCUPANCY_BLOCK, false);
  EXPECT_EQ(Cost(21, 20), 32u);
}

TEST_F(CostMapTest, CostsSaturateInsteadOfWrapping) {
  map.GetTile(20, 20).terrain = 2;   // WATER, 9998
  map.GetTile(20, 20).threat[0] = 255;
  CUnit& walker = Place(0, 0, 18, 18);
  combat->BuildCostMap(walker, nullptr, 0, OCCUPANCY_BLOCK, false);
  EXPECT_EQ(Cost(20, 20), 0xFFFFu);
}

TEST_F(CostMapTest, TheBorderBandIsClosedOnlyToUnitsInPlay) {
  CUnit& walker = Place(0, 0, 18, 18);
  combat->BuildCostMap(walker, nullptr, -1, OCCUPANCY_BLOCK, false);
  const std::pair<int, int> band[] = {{0, 0}, {15, 20}, {24, 20}, {20, 15}, {20, 24}, {39, 39}};
  for (auto [x, y] : band) EXPECT_EQ(Flags(x, y), COST_BLOCKED) << x << "," << y;
  EXPECT_EQ(Flags(16, 16), 0u);
  EXPECT_EQ(Flags(23, 23), 0u);

  CUnit& outside = Place(0, 1, 3, 20);
  combat->BuildCostMap(outside, nullptr, -1, OCCUPANCY_BLOCK, false);
  for (auto [x, y] : band) EXPECT_EQ(Flags(x, y), 0u) << x << "," << y;
  EXPECT_EQ(Cost(0, 0), 4u);
}

// Cells are worked out a run of a row at a time: on maps whose band edges fall inside runs and
// whose rows end in a short run, each tile is closed exactly when it lies out of play, whether
// read on demand or filled whole.
TEST_F(CostMapTest, TheBorderBandClosesEveryTileOutOfPlayOnMapsOfAnySize) {
  const std::pair<int, int> sizes[] = {{50, 37}, {33, 40}, {70, 53}};
  for (auto [w, h] : sizes) {
    ASSERT_TRUE(map.ResizeMap(w, h, 0, 0, nullptr, false, 0));
    combat->InitRouteGrid(&map);
    CUnit& walker = Place(0, 0, MAP_BORDER, MAP_BORDER);
    for (int frozen = 0; frozen < 2; ++frozen) {
      if (frozen) combat->mCostMapFreeze = COST_MAP_FREEZE_NEXT;
      combat->BuildCostMap(walker, nullptr, -1, OCCUPANCY_BLOCK, false);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          EXPECT_EQ(Flags(x, y), map.IsPlayable(x, y) ? 0u : COST_BLOCKED)
              << w << " x " << h << " at " << x << "," << y << (frozen ? " filled whole" : "");
        }
      }
      combat->mCostMapFreeze = COST_MAP_LIVE;
    }
    map.ClearUnitFromTile(&walker);
  }
}

TEST_F(CostMapTest, OccupancyModes) {
  CUnit& walker = Place(0, 0, 18, 18, 0, 1);
  Place(0, 1, 19, 18, 0, 1);                 // same team
  Place(0, 2, 20, 18, 0, 2);                 // own side, other team
  Place(1, 0, 21, 18, 1);                    // enemy the side sees
  Place(1, 1, 22, 18, 1);                    // enemy the side does not see
  CUnit& forced = Place(1, 2, 23, 18, 1);    // unseen but forced visible
  forced.mForceVisible = 1;
  map.GetTile(21, 18).sight = 0x0201;        // side 0 sees it, side 1 sees terrain only
  map.GetTile(22, 18).sight = 0x0002;        // side 0: terrain only

  const struct {
    std::int32_t mode;
    std::uint32_t flags[6];   // tiles 18..23 of row 18
  } cases[] = {
      {OCCUPANCY_BLOCK, {0, 0, 0, COST_BLOCKED, 0, COST_BLOCKED}},
      {OCCUPANCY_AVOID, {0, COST_COSTLIER, COST_COSTLIER, COST_COSTLIER, COST_COSTLIER, COST_COSTLIER}},
      {OCCUPANCY_IGNORE, {0, 0, 0, 0, 0, 0}},
      {OCCUPANCY_OWN_TEAM, {0, COST_COSTLIER, COST_BLOCKED, COST_BLOCKED, COST_BLOCKED, COST_BLOCKED}},
  };
  for (const auto& c : cases) {
    combat->BuildCostMap(walker, nullptr, -1, c.mode, false);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Flags(18 + i, 18), c.flags[i]) << "mode " << c.mode << " tile " << 18 + i;
  }
  // Mode 0 also blocks the side's own units it sees.
  map.GetTile(19, 18).sight = 1;
  combat->BuildCostMap(walker, nullptr, -1, OCCUPANCY_BLOCK, false);
  EXPECT_EQ(Flags(19, 18), COST_BLOCKED);
  // The target tile counts as empty with the ignore-target flag.
  const std::int32_t target[2] = {21, 18};
  combat->BuildCostMap(walker, target, -1, OCCUPANCY_BLOCK, true);
  EXPECT_EQ(Flags(21, 18), 0u);
}

TEST_F(CostMapTest, AFrozenMapStaysForLaterSearches) {
  CUnit& walker = Place(0, 0, 18, 18);
  combat->mCostMapFreeze = COST_MAP_FREEZE_NEXT;
  combat->BuildCostMap(walker, nullptr, -1, OCCUPANCY_BLOCK, false);
  EXPECT_EQ(combat->mCostMapFreeze, COST_MAP_FROZEN);
  map.GetTile(19, 19).terrain = 1;
  combat->BuildCostMap(walker, nullptr, -1, OCCUPANCY_BLOCK, false);
  EXPECT_EQ(Cost(19, 19), 4u);
}

// Cells are worked out when first read: a cell last read for an earlier build, however many
// builds ago (past the 255 after which the build generation comes round again), reads as the
// current build makes it.
TEST_F(CostMapTest, ACellReadLateComesFromTheLatestBuild) {
  map.GetTile(20, 20).threat[0] = 48;
  CUnit& walker = Place(0, 0, 18, 18);
  CUnit& truck = Place(1, 0, 30, 30, 1);
  combat->BuildCostMap(walker, nullptr, 0, OCCUPANCY_BLOCK, false);
  ASSERT_EQ(Cost(20, 20), (4u * 48) >> 4);
  for (std::int32_t builds : {1, 254, 255, 256, 600}) {
    for (std::int32_t i = 0; i < builds; ++i) combat->BuildCostMap(truck, nullptr, -1, OCCUPANCY_BLOCK, false);
    EXPECT_EQ(Cost(20, 20), 2u) << builds << " builds on";   // the truck on open ground, no threat
    combat->BuildCostMap(walker, nullptr, 0, OCCUPANCY_BLOCK, false);
    EXPECT_EQ(Cost(20, 20), (4u * 48) >> 4) << builds << " builds on";
  }
}

TEST_F(CostMapTest, PlacingAUnitOnAnOccupiedTileIsFatal) {
  Place(0, 0, 18, 18);
  EXPECT_FATAL(Place(0, 1, 18, 18), "Trying to enter an occupied tile");
  combat->mLosRequest = 0;
  map.ClearUnitFromTile(&sides[0].mUnits[0]);
  EXPECT_EQ(map.GetTile(18, 18).unit, nullptr);
  EXPECT_EQ(combat->mLosRequest, 1);
}

}  // namespace
