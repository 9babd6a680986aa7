#include "world/UnitFixture.h"

#include "world/routes/AStar.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace worldtest;

using TStep = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::uint32_t>;

std::vector<TStep> Steps(const CKArray<TRouteStep>& list) {
  std::vector<TStep> steps;
  for (const TRouteStep& s : list) steps.emplace_back(s.x, s.y, s.cost, s.cumulative);
  return steps;
}

std::vector<TStep> Steps(const CUnit& unit) {
  std::vector<TStep> steps;
  for (std::uint32_t i = 0; i < unit.mRouteCount; ++i) {
    const TRouteStep& s = unit.mRoute[i];
    steps.emplace_back(s.x, s.y, s.cost, s.cumulative);
  }
  return steps;
}

class RouteTest : public UnitFixture {
 protected:
  std::int32_t Route(CUnit& unit, std::int32_t x, std::int32_t y, bool reverse = false, bool costOnly = false) {
    return combat->SetRoute(unit, x, y, reverse, costOnly, -1, OCCUPANCY_BLOCK, false, 1);
  }
};

TEST_F(RouteTest, RoutesChargeTheTerrainAndHalfAgainForDiagonals) {
  CUnit& unit = Make(0, 0, 18, 18, 1);
  EXPECT_EQ(Route(unit, 21, 18), 12);
  EXPECT_EQ(Steps(unit), (std::vector<TStep>{{18, 18, 0, 0}, {19, 18, 4, 4}, {20, 18, 4, 8}, {21, 18, 4, 12}}));
  EXPECT_EQ(Steps(combat->mRouteList), Steps(unit));
  EXPECT_EQ(unit.mDestX, 21);
  EXPECT_EQ(unit.mReactMode, 1);

  EXPECT_EQ(Route(unit, 20, 20), 12);
  EXPECT_EQ(Steps(unit), (std::vector<TStep>{{18, 18, 0, 0}, {19, 19, 6, 6}, {20, 20, 6, 12}}));

  // Equal routes: the straight step is tried before the diagonal one and keeps its node.
  EXPECT_EQ(Route(unit, 20, 19), 10);
  EXPECT_EQ(Steps(unit), (std::vector<TStep>{{18, 18, 0, 0}, {19, 18, 4, 4}, {20, 19, 6, 10}}));

  // Seasonal woods (6 for a man on foot) cost SeasonalMultiplier 150 %: 9, diagonally 13.
  map.GetTile(19, 19).terrain = 1;
  map.GetTile(19, 18).terrain = 1;
  map.GetTile(18, 19).terrain = 1;
  EXPECT_EQ(Route(unit, 19, 19, false, true), 13);
  EXPECT_EQ(Steps(combat->mQueryList), (std::vector<TStep>{{18, 18, 0, 0}, {19, 19, 13, 13}}));
  EXPECT_EQ(Steps(unit), (std::vector<TStep>{{18, 18, 0, 0}, {19, 18, 4, 4}, {20, 19, 6, 10}})) << "cost-only";
}

TEST_F(RouteTest, ReverseRoutesMarkEveryStepAfterTheFirst) {
  CUnit& unit = Make(0, 0, 18, 18, 1);
  EXPECT_EQ(Route(unit, 20, 18, true), 8);
  EXPECT_EQ(Steps(unit),
            (std::vector<TStep>{{18, 18, 0, 0}, {19, 18, 4, 4 | 0x80000000u}, {20, 18, 4, 8 | 0x80000000u}}));
  // Walking a reverse route, the men face away from where they go.
  combat->mIdle = 1;
  for (int i = 0; i < 3; ++i) unit.Update();
  EXPECT_EQ(unit.mMen[0].heading, 270);
}

TEST_F(RouteTest, WhenThereIsNoRouteToSet) {
  CUnit& unit = Make(0, 0, 18, 18, 1);
  ASSERT_EQ(Route(unit, 20, 18), 8);
  // The own tile: 0, and the unit keeps its route.
  EXPECT_EQ(Route(unit, 18, 18), 0);
  EXPECT_EQ(unit.mRouteCount, 3u);
  EXPECT_EQ(combat->mRouteList.mArrayCount, 0u);

  // A seen unit on the only way in: no route, bit 31 and the cost 0.
  CUnit& other = Make(1, 0, 22, 22, 1);
  map.GetTile(22, 22).sight = 0x01;
  for (int y = 16; y < 24; ++y) {
    if (y != 22) map.GetTile(21, y).undamagedTerrain = map.GetTile(21, y).terrain = 0;
  }
  combat->mRouteList.mArrayCount = 0;
  map.GetTile(22, 22).unit = &other;
  EXPECT_EQ(Route(unit, 22, 22), ROUTE_NOT_FOUND);

  // Dead, carried or removed units do not move, though their costs can be asked.
  unit.mDead = 1;
  EXPECT_EQ(Route(unit, 20, 20), 0);
  EXPECT_EQ(Route(unit, 20, 20, false, true), 12);
  unit.mDead = 0;
  unit.mCarrier = 1;
  EXPECT_EQ(Route(unit, 20, 20), 0);
  unit.mCarrier = -1;
  unit.mRemoved = 1;
  EXPECT_EQ(Route(unit, 20, 20), 0);
}

TEST_F(RouteTest, AUnitKeeps32StepsOfALongerRoute) {
  ASSERT_TRUE(map.ResizeMap(80, 40, 0, 0, nullptr, false, 0));
  combat->InitRouteGrid(&map);
  CUnit& unit = Make(0, 0, 16, 20, 1);
  EXPECT_EQ(Route(unit, 60, 20), 44 * 4);
  EXPECT_EQ(combat->mRouteList.mArrayCount, 45u);
  EXPECT_EQ(unit.mRouteCount, 32u);
  EXPECT_EQ(unit.mRoute[31].x, 47);
  EXPECT_EQ(unit.mRoute[31].cumulative, 31u * 4);
}

TEST_F(RouteTest, CostLimitedRoutesStopWhereTheAPRunsOut) {
  CKArray<TRouteStep> shown;
  combat->mDisplayedRoute = &shown;
  CUnit& unit = Make(0, 0, 17, 20, 1);
  EXPECT_EQ(combat->SetRouteWithCost(unit, 22, 20, 10, OCCUPANCY_BLOCK, -1, false, -1), 8);
  EXPECT_EQ(Steps(unit), (std::vector<TStep>{{17, 20, 0, 0}, {18, 20, 4, 4}, {19, 20, 4, 8}}));
  EXPECT_EQ(shown.mArrayCount, 6u) << "the whole route is shown";
  EXPECT_EQ(unit.mReactMode, 255);

  EXPECT_EQ(combat->SetRouteWithCost(unit, 22, 20, 100, OCCUPANCY_BLOCK, -1, false, -1), 20);
  EXPECT_EQ(combat->SetRouteWithCost(unit, 22, 20, 3, OCCUPANCY_BLOCK, -1, false, -1), -1);
  EXPECT_EQ(combat->SetRouteWithCost(unit, 22, 20, 0, OCCUPANCY_BLOCK, -1, false, -1), -1);
  EXPECT_EQ(combat->SetRouteWithCost(unit, 30, 20, 100, OCCUPANCY_BLOCK, -1, false, -1), -1);
  EXPECT_EQ(shown.mArrayCount, 0u);
  combat->mDisplayedRoute = nullptr;
}

TEST_F(RouteTest, CostLimitedRoutesStopShortOfAJumpInThreat) {
  // The threat more than doubles at x = 23.
  for (int x = 16; x < 24; ++x) {
    for (int y = 16; y < 24; ++y) map.GetTile(x, y).threat[0] = x >= 23 ? 40 : 16;
  }
  CUnit& unit = Make(0, 0, 17, 20, 1);
  // The last step, onto x = 23, has threat 40 > 2 x 16: the route ends at x = 22.
  EXPECT_EQ(combat->SetRouteWithCost(unit, 23, 20, 100, OCCUPANCY_BLOCK, 0, false, 1), 20);
  EXPECT_EQ(unit.mRoute[unit.mRouteCount - 1].x, 22);
  // Not below the minimum step count, and not without a minimum.
  EXPECT_EQ(combat->SetRouteWithCost(unit, 23, 20, 100, OCCUPANCY_BLOCK, 0, false, 6), 24);
  EXPECT_EQ(combat->SetRouteWithCost(unit, 23, 20, 100, OCCUPANCY_BLOCK, 0, false, -1), 24);
  // A threat index no tile keeps stops nothing.
  EXPECT_EQ(combat->SetRouteWithCost(unit, 23, 20, 100, OCCUPANCY_BLOCK, 3, false, 1), 24);
}

TEST_F(RouteTest, AStepDearerThanTheBaseAPIsFlagged) {
  CUnit& unit = Make(0, 0, 17, 20, 1);
  ASSERT_EQ(Route(unit, 19, 20, false, true), 8);
  EXPECT_EQ(combat->TestQueryStepCosts(unit), 0);
  map.GetTile(18, 16).terrain = 2;
  for (int y = 16; y < 24; ++y) map.GetTile(18, y).terrain = 2;   // water, 9998
  ASSERT_EQ(Route(unit, 19, 20, false, true), 9998 + 4);
  EXPECT_EQ(combat->TestQueryStepCosts(unit), ROUTE_NOT_FOUND);
}

// A search fills the cells it reads as it goes; it finds the very routes a map filled in
// full before the search gives (a frozen map is filled so), on varied ground, around units and
// walls, with and without a threat map.
TEST_F(RouteTest, RoutesOverCellsFilledOnDemandAreThoseOverAFullMap) {
  ASSERT_TRUE(map.ResizeMap(64, 64, 0, 0, nullptr, false, 0));
  combat->InitRouteGrid(&map);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      MapTile& tile = map.GetTile(x, y);
      tile.terrain = static_cast<std::uint8_t>((x * 7 + y * 13) % 5 == 0 ? 1 : 0);
      tile.threat[0] = static_cast<std::uint8_t>(8 + (x * y) % 40);
      if ((x == 30 && y > 20 && y < 44) || (y == 36 && x > 24 && x < 31)) tile.mark = 0xF0;
    }
  }
  CUnit& unit = Make(0, 0, 20, 30, 1);
  Make(0, 1, 23, 30, 1);
  Make(1, 0, 22, 33, 1);
  const std::int32_t targets[][2] = {{44, 30}, {40, 40}, {23, 30}, {17, 47}, {47, 16}, {31, 36}};
  for (std::int32_t threat : {-1, 0}) {
    for (const auto& target : targets) {
      std::int32_t cost[2];
      std::vector<TStep> steps[2];
      for (int frozen = 0; frozen < 2; ++frozen) {
        if (frozen) {
          combat->mCostMapFreeze = COST_MAP_FREEZE_NEXT;
          combat->BuildCostMap(unit, target, threat, OCCUPANCY_AVOID, true);
        }
        cost[frozen] =
            combat->SetRoute(unit, target[0], target[1], false, true, threat, OCCUPANCY_AVOID, true, REACT_MODE_NORMAL);
        steps[frozen] = Steps(combat->mQueryList);
        combat->mCostMapFreeze = COST_MAP_LIVE;
      }
      EXPECT_EQ(cost[0], cost[1]) << target[0] << "," << target[1] << " threat " << threat;
      EXPECT_EQ(steps[0], steps[1]) << target[0] << "," << target[1] << " threat " << threat;
      EXPECT_GT(steps[0].size(), 1u);
    }
  }
}

TEST_F(RouteTest, TheFloodOverTheUnitsCostMap) {
  CUnit& unit = Make(0, 0, 18, 18, 1);
  map.GetTile(19, 18).terrain = 1;   // woods: 9 for this unit
  combat->BuildCostMap(unit, nullptr, -1, OCCUPANCY_BLOCK, false);
  CAStar& flood = *combat->GetPathFinder();
  flood.FillCostsFrom(18, 18);
  EXPECT_EQ(flood.GetNode(18, 18).f, 0);
  EXPECT_EQ(flood.GetNode(19, 18).f, 256 * 9);
  EXPECT_EQ(flood.GetNode(19, 19).f, 384 * 4);
  EXPECT_EQ(flood.GetNode(20, 18).f, 384 * 4 + 384 * 4);
  EXPECT_EQ(flood.GetNode(10, 10).f, ASTAR_FLOOD_UNREACHED);   // the closed border band
}

}  // namespace
