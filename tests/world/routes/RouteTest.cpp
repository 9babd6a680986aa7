#include "world/UnitFixture.h"

#include "world/routes/AStar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <utility>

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

// A search asked again from the same tile to the same goal is answered from the last one only
// where nothing it read has changed: after each change to what a route search reads (terrain,
// threat, an edge, a unit stepping in or out of sight, the same-cost switch, another occupancy
// rule, another threat map, another unit on the start tile) or none, the route and its cost are
// those of a search over a map filled whole, which always runs.
TEST_F(RouteTest, ASearchAskedAgainIsTheSearchOverTheMapAsItIsNow) {
  ASSERT_TRUE(map.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
  combat->InitRouteGrid(&map);
  std::mt19937 draw(88);
  auto below = [&draw](std::uint32_t n) { return static_cast<std::int32_t>(draw() % n); };
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      MapTile& tile = map.GetTile(x, y);
      tile.terrain = static_cast<std::uint8_t>(below(5) == 0 ? 1 : 0);
      tile.threat[0] = 16;
      tile.threat[1] = static_cast<std::uint8_t>(8 + below(30));
    }
  CUnit& unit = Make(0, 0, 8, 8, 1);
  CUnit& other = Make(1, 0, 30, 30, 1);
  CUnit& wheels = Make(0, 1, 40, 40, 1, 1);
  const std::int32_t goals[][2] = {{38, 35}, {12, 40}, {20, 9}};
  std::vector<TStep> last;
  std::int32_t moved = 0;
  for (int round = 0; round < 300; ++round) {
    const auto& goal = goals[round / 100];
    std::int32_t threat = 0, occupancy = OCCUPANCY_BLOCK;
    CUnit* mover = &unit;
    // A tile near the straight way from the start to the goal.
    const std::int32_t t = below(9);
    const std::int32_t x = std::clamp(8 + (goal[0] - 8) * t / 8 + below(5) - 2, 4, 43);
    const std::int32_t y = std::clamp(8 + (goal[1] - 8) * t / 8 + below(5) - 2, 4, 43);
    MapTile& tile = map.GetTile(x, y);
    switch (below(10)) {
      case 0: tile.terrain ^= 1; break;
      case 1: tile.threat[0] = static_cast<std::uint8_t>(below(64)); break;
      case 2: tile.mark = static_cast<std::uint8_t>(below(16) << 4); break;
      case 3:
        if (!tile.unit) {
          map.ClearUnitFromTile(&other);
          other.SetTile(x, y);
        }
        break;
      case 4: map.GetTile(other.mTileX, other.mTileY).sight ^= 0x01; break;
      case 5: combat->mFlatCosts = 1; break;
      case 6: occupancy = OCCUPANCY_AVOID; break;
      case 7: threat = 1; break;
      case 8:
        // The other squad stands where the unit stood.
        map.ClearUnitFromTile(&wheels);
        map.ClearUnitFromTile(&unit);
        wheels.SetTile(8, 8);
        mover = &wheels;
        break;
      default: break;
    }
    std::int32_t cost[2];
    std::vector<TStep> steps[2];
    for (int whole = 0; whole < 2; ++whole) {
      if (whole) {
        combat->mCostMapFreeze = COST_MAP_FREEZE_NEXT;
        combat->BuildCostMap(*mover, goal, threat, occupancy, false);
      }
      cost[whole] = combat->SetRoute(*mover, goal[0], goal[1], false, true, threat, occupancy, false, REACT_MODE_NORMAL);
      steps[whole] = Steps(combat->mQueryList);
      combat->mCostMapFreeze = COST_MAP_LIVE;
    }
    EXPECT_EQ(cost[0], cost[1]) << "round " << round;
    EXPECT_EQ(steps[0], steps[1]) << "round " << round;
    if (round % 100 > 0 && steps[1] != last) ++moved;
    last = steps[1];
    combat->mFlatCosts = 0;
    if (mover == &wheels) {
      map.ClearUnitFromTile(&wheels);
      wheels.SetTile(40, 40);
      unit.SetTile(8, 8);
    }
  }
  // The changes moved the route often enough for a stale answer to show.
  EXPECT_GT(moved, 30);
}

// What the battle asks of the route finder is answered the same whatever the screen asked in
// between: the move range of a unit shown over a frozen build, routes priced under the cursor,
// the battle's own starts and goals priced under other rules (its memory of them then holding
// other cells), and more searches than the memory keeps. The battle's searches move units and
// change the ground between them, and every search answered from memory runs as well, a
// difference stopping the test.
TEST_F(RouteTest, SearchesMadeBetweenTheBattlesOwnChangeNoneOfItsRoutes) {
  ASSERT_TRUE(map.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
  combat->InitRouteGrid(&map);
  struct TChecked {
    ~TChecked() { CRouteFinder::sCheckMemo = false; }
  } checked;
  CUnit* units[] = {&Make(0, 0, 8, 8, 1), &Make(0, 1, 10, 30, 1), &Make(1, 0, 38, 12, 1), &Make(1, 1, 30, 36, 1, 1)};
  const std::int32_t starts[][2] = {{8, 8}, {10, 30}, {38, 12}, {30, 36}};
  const std::int32_t goals[][2] = {{38, 35}, {12, 40}, {20, 9}, {30, 24}, {6, 20}};
  using TAnswer = std::tuple<std::int32_t, std::vector<TStep>, std::vector<TStep>>;
  std::int32_t answeredFromMemory = 0;
  // The battle, with the screen's searches of `pattern` between its own; a search answered from
  // memory leaves the path finder's stamp as it was, unless it is run as well.
  auto play = [&](int pattern, bool check) {
    CRouteFinder::sCheckMemo = check;
    std::mt19937 ground(88);
    auto groundBelow = [&ground](std::uint32_t n) { return static_cast<std::int32_t>(ground() % n); };
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        MapTile& tile = map.GetTile(x, y);
        tile.terrain = static_cast<std::uint8_t>(groundBelow(5) == 0 ? 1 : 0);
        tile.threat[0] = static_cast<std::uint8_t>(8 + groundBelow(30));
        tile.mark = 0;
      }
    for (std::size_t u = 0; u < std::size(units); ++u) {
      map.ClearUnitFromTile(units[u]);
      units[u]->SetTile(starts[u][0], starts[u][1]);
    }
    std::mt19937 draw(881), screen(static_cast<std::uint32_t>(882 + pattern));
    auto below = [&draw](std::uint32_t n) { return static_cast<std::int32_t>(draw() % n); };
    auto screenBelow = [&screen](std::uint32_t n) { return static_cast<std::int32_t>(screen() % n); };
    combat->mQueryList.mArrayCount = 0;
    combat->mRouteList.mArrayCount = 0;
    std::vector<TAnswer> answers;
    std::vector<TStep> way;   // the battle's last query
    for (int round = 0; round < 400; ++round) {
      CUnit& mover = *units[below(4)];
      const auto& goal = goals[below(5)];
      const std::uint8_t stamp = combat->GetPathFinder()->GetStamp();
      std::int32_t answer = 0;
      bool walked = false;
      switch (below(6)) {
        case 0:
        case 1:
          answer = combat->SetRoute(mover, goal[0], goal[1], false, true, -1, OCCUPANCY_BLOCK, false, REACT_MODE_NORMAL);
          if (answer > 0 && combat->GetPathFinder()->GetStamp() == stamp) {
            ++answeredFromMemory;
          }
          break;
        case 2:
          answer = combat->SetRouteWithCost(mover, goal[0], goal[1], 60 + below(200), OCCUPANCY_BLOCK, below(2) - 1, false, 2);
          break;
        case 3: {
          // The unit walks a few steps of its way, or a tile changes near it.
          walked = true;
          if (way.size() > 3 && !map.GetTile(std::get<0>(way[2]), std::get<1>(way[2])).unit) {
            map.ClearUnitFromTile(&mover);
            mover.SetTile(std::get<0>(way[2]), std::get<1>(way[2]));
          }
          MapTile& tile = map.GetTile(std::clamp(mover.mTileX + below(9) - 4, 4, 43), std::clamp(mover.mTileY + below(9) - 4, 4, 43));
          if (below(2)) {
            tile.terrain ^= 1;
          } else {
            tile.threat[0] = static_cast<std::uint8_t>(below(64));
          }
          break;
        }
        default:
          answer = combat->SetRoute(mover, goal[0], goal[1], false, true, 0, OCCUPANCY_AVOID, false, REACT_MODE_NORMAL);
          break;
      }
      // A walk asks nothing: the screen's searches may have written the lists since.
      if (!walked) way = Steps(combat->mQueryList);
      answers.emplace_back(answer, way, walked ? std::vector<TStep>{} : Steps(combat->mRouteList));
      if (pattern == 1) {
        // The selected unit's move range, then routes priced over the frozen build.
        CUnit& selected = *units[screenBelow(4)];
        combat->mCostMapFreeze = COST_MAP_FREEZE_NEXT;
        combat->BuildCostMap(selected, nullptr, -1, OCCUPANCY_BLOCK, false);
        combat->GetPathFinder()->FillCostsFrom(selected.mTileX, selected.mTileY);
        for (int i = 0; i < 3; ++i) {
          combat->SetRoute(selected, screenBelow(48), screenBelow(48), false, true, -1, OCCUPANCY_BLOCK, false, REACT_MODE_NORMAL);
        }
        combat->mCostMapFreeze = COST_MAP_LIVE;
      } else if (pattern == 2 && round % 3 == 0) {
        // The cursor over the battle's goals under other rules, then over enough tiles to
        // crowd every kept search out.
        for (const auto& g : goals) {
          combat->SetRoute(*units[screenBelow(4)], g[0], g[1], false, true, screenBelow(3) - 1, screenBelow(4), true, REACT_MODE_NORMAL);
        }
        const std::int32_t many = round % 2 ? 70 : 10;
        for (int i = 0; i < many; ++i) {
          combat->SetRoute(*units[screenBelow(4)], screenBelow(48), screenBelow(48), false, true, -1, OCCUPANCY_BLOCK, false, REACT_MODE_NORMAL);
        }
      }
    }
    return answers;
  };
  const std::vector<TAnswer> alone = play(0, false);
  // Enough of the battle's searches were answered from memory for a wrong answer to show.
  EXPECT_GT(answeredFromMemory, 20);
  for (int pattern : {0, 1, 2}) {
    const std::vector<TAnswer> between = play(pattern, true);
    ASSERT_EQ(between.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(between[i], alone[i]) << "pattern " << pattern << " round " << i;
  }
}

// Goals walled into pockets (single walled tiles, rooms of a few tiles, the closed border band,
// a seen unit's tile) are refused before the search runs: on random maps of walls, rooms and
// units, under every occupancy rule, a route is refused exactly where the search itself finds
// none, and found routes are the search's.
TEST_F(RouteTest, AGoalWalledOffIsRefusedExactlyWhereTheSearchFindsNoRoute) {
  ASSERT_TRUE(map.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
  combat->InitRouteGrid(&map);
  std::mt19937 draw(46);
  auto below = [&draw](std::uint32_t n) { return static_cast<std::int32_t>(draw() % n); };
  std::int32_t refused = 0, found = 0, walledOff = 0;
  for (int round = 0; round < 40; ++round) {
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        MapTile& tile = map.GetTile(x, y);
        tile.terrain = static_cast<std::uint8_t>(below(4) == 0 ? 1 : 0);
        tile.mark = below(6) == 0 ? static_cast<std::uint8_t>(below(16) << 4) : 0;
        tile.sight = 0;
      }
    // Rooms: rectangles of 1 x 1 to 4 x 3 tiles with walls on their outer edges, some with a door.
    std::vector<std::array<std::int32_t, 4>> rooms;
    for (int room = 0; room < 12; ++room) {
      const std::int32_t x0 = 4 + below(36), y0 = 4 + below(36), w = 1 + below(4), h = 1 + below(3);
      rooms.push_back({x0, y0, w, h});
      for (std::int32_t y = y0; y < y0 + h; ++y)
        for (std::int32_t x = x0; x < x0 + w; ++x) {
          std::uint32_t walls = (y == y0 ? 1u : 0u) | (x == x0 + w - 1 ? 2u : 0u) | (y == y0 + h - 1 ? 4u : 0u) |
                                (x == x0 ? 8u : 0u);
          map.GetTile(x, y).mark = static_cast<std::uint8_t>(walls << 4);
        }
      if (room > 0 && below(3) == 0) map.GetTile(x0, y0).mark = 0;
    }
    // Every other round the unit stands shut in the first room.
    const auto inRoom = [&](const std::array<std::int32_t, 4>& r) {
      return std::array<std::int32_t, 2>{r[0] + below(static_cast<std::uint32_t>(r[2])),
                                         r[1] + below(static_cast<std::uint32_t>(r[3]))};
    };
    const std::array<std::int32_t, 2> at = round % 2 ? inRoom(rooms[0]) : std::array<std::int32_t, 2>{4 + below(40), 4 + below(40)};
    for (CSide& side : sides) {
      for (std::uint32_t i = 0; i < side.mUnitCount; ++i) map.ClearUnitFromTile(&side.mUnits[i]);
      side.mUnitCount = 0;
    }
    CUnit& unit = Make(0, 0, at[0], at[1], 1);
    for (int i = 0; i < 6; ++i) {
      const std::int32_t x = 4 + below(40), y = 4 + below(40);
      if (map.GetTile(x, y).unit) continue;
      CUnit& other = Make(i % 2, 1 + i, x, y, 1);
      other.mTeam = below(2);
      if (below(2)) map.GetTile(x, y).sight = 0x01;
    }
    for (int query = 0; query < 40; ++query) {
      std::int32_t x = below(48), y = below(48);
      if (query % 3 == 0) {
        const std::array<std::int32_t, 2> tile = inRoom(rooms[static_cast<std::size_t>(below(4))]);
        x = tile[0];
        y = tile[1];
      }
      const std::int32_t occupancy = below(4);
      const std::int32_t got =
          combat->SetRoute(unit, x, y, false, true, -1, occupancy, false, REACT_MODE_NORMAL);
      if (x == unit.mTileX && y == unit.mTileY) continue;
      const std::vector<TStep> steps = Steps(combat->mQueryList);
      const std::int32_t target[2] = {x, y};
      combat->BuildCostMap(unit, target, -1, occupancy, false);
      CAStar& search = *combat->GetPathFinder();
      walledOff += search.IsWalledOff(unit.mTileX, unit.mTileY, x, y, 64) ? 1 : 0;
      const bool routed = search.FindPath(unit.mTileX, unit.mTileY, x, y);
      ASSERT_EQ(got == ROUTE_NOT_FOUND, !routed)
          << "round " << round << " from " << unit.mTileX << "," << unit.mTileY << " to " << x << "," << y
          << " occupancy " << occupancy;
      if (routed) {
        std::vector<TStep> back;
        for (const TAStarNode* node = search.GetFoundNode(); node->dx || node->dy;
             node = &search.GetNode(node->x - node->dx, node->y - node->dy))
          back.emplace_back(node->x, node->y, 0, 0);
        ASSERT_EQ(steps.size(), back.size() + 1);
        for (std::size_t i = 0; i < back.size(); ++i) {
          EXPECT_EQ(std::get<0>(steps[steps.size() - 1 - i]), std::get<0>(back[i]));
          EXPECT_EQ(std::get<1>(steps[steps.size() - 1 - i]), std::get<1>(back[i]));
        }
      } else {
        EXPECT_TRUE(steps.empty());
      }
      (routed ? found : refused) += 1;
    }
  }
  // The maps give both answers, and pockets small enough to be told without a search.
  EXPECT_GT(found, 300);
  EXPECT_GT(refused, 300);
  EXPECT_GT(walledOff, 300);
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

// Whether a route exists, told from the regions the walls make, against the search itself: on
// random maps of walls and rooms, units inside and outside play (the band closed or not),
// under every occupancy rule and with walls changing between rounds (through the tiles, or
// behind the map's back and noted whole), the sign is the search's, and the route owed to the
// query list is, once worked out, the very route the search leaves there.
TEST_F(RouteTest, TheSignOfARouteIsTheSearchsAndTheRouteOwedIsItsRoute) {
  ASSERT_TRUE(map.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
  combat->InitRouteGrid(&map);
  std::mt19937 draw(81);
  auto below = [&draw](std::uint32_t n) { return static_cast<std::int32_t>(draw() % n); };
  std::int32_t counted[2][4] = {};
  for (int round = 0; round < 60; ++round) {
    const bool behindTheMapsBack = round % 5 == 4;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        MapTile& tile = behindTheMapsBack ? const_cast<MapTile&>(std::as_const(map).GetTile(x, y)) : map.GetTile(x, y);
        tile.terrain = static_cast<std::uint8_t>(below(4) == 0 ? 1 : 0);
        tile.mark = below(4) == 0 ? static_cast<std::uint8_t>(below(16) << 4) : 0;
        tile.sight = below(3) == 0 ? 0x01 : 0;
      }
    // Long walls across the map cut it into parts; rooms shut tiles in.
    for (int wall = 0; wall < 3; ++wall) {
      const std::int32_t at = 2 + below(44), gap = below(3) == 0 ? below(48) : -1;
      for (std::int32_t i = 0; i < 48; ++i) {
        if (i == gap) continue;
        MapTile& tile = wall % 2 ? map.GetTile(at, i) : map.GetTile(i, at);
        tile.mark = static_cast<std::uint8_t>(tile.mark | ((wall % 2 ? 2u : 4u) << 4));
      }
    }
    for (int room = 0; room < 8; ++room) {
      const std::int32_t x0 = 2 + below(42), y0 = 2 + below(42);
      map.GetTile(x0, y0).mark = 0xF0;
    }
    if (behindTheMapsBack) map.NoteAllTiles();
    for (CSide& side : sides) {
      for (std::uint32_t i = 0; i < side.mUnitCount; ++i) map.ClearUnitFromTile(&side.mUnits[i]);
      side.mUnitCount = 0;
    }
    CUnit& unit = Make(0, 0, below(48), below(48), 1);
    for (int i = 0; i < 12; ++i) {
      const std::int32_t x = below(48), y = below(48);
      if (map.GetTile(x, y).unit) continue;
      Make(i % 2, 1 + i, x, y, 1).mTeam = below(2);
    }
    for (int query = 0; query < 60; ++query) {
      const std::int32_t x = below(48), y = below(48), occupancy = below(4);
      combat->mFlatCosts = static_cast<std::uint8_t>(below(2));
      const std::int32_t sign = combat->RouteSign(unit, x, y, occupancy);
      const bool owed = combat->OwesQuery();
      combat->SettleQuery();
      const std::vector<TStep> settled = Steps(combat->mQueryList);
      const std::int32_t searched = combat->SetRoute(unit, x, y, false, true, -1, occupancy, false, REACT_MODE_NORMAL);
      ASSERT_EQ(sign, searched == ROUTE_NOT_FOUND ? -1 : 0)
          << "round " << round << " from " << unit.mTileX << "," << unit.mTileY << " to " << x << "," << y
          << " occupancy " << occupancy;
      EXPECT_EQ(settled, Steps(combat->mQueryList)) << "round " << round << " query " << query;
      EXPECT_EQ(&combat->GetCheckRoute(), &combat->mQueryList);
      counted[sign < 0 ? 0 : 1][occupancy] += 1;
      EXPECT_TRUE(!owed || occupancy == OCCUPANCY_AVOID || occupancy == OCCUPANCY_IGNORE);
    }
    combat->mFlatCosts = 0;
  }
  // Both answers under every rule.
  for (int occupancy = 0; occupancy < 4; ++occupancy) {
    EXPECT_GT(counted[0][occupancy], 50) << occupancy;
    EXPECT_GT(counted[1][occupancy], 50) << occupancy;
  }
}

// An owed route waits through searches that write over it and is worked out by any search
// that gives a unit its route, before the unit's own list changes.
TEST_F(RouteTest, AnOwedRouteIsDroppedByTheNextQueryAndWorkedOutBeforeAMove) {
  CUnit& unit = Make(0, 0, 18, 18, 1);
  ASSERT_EQ(combat->RouteSign(unit, 21, 18, OCCUPANCY_AVOID), 0);
  EXPECT_TRUE(combat->OwesQuery());
  EXPECT_EQ(combat->mQueryList.mArrayCount, 0u);
  EXPECT_EQ(Route(unit, 20, 20, false, true), 12);
  EXPECT_FALSE(combat->OwesQuery());

  ASSERT_EQ(combat->RouteSign(unit, 21, 18, OCCUPANCY_IGNORE), 0);
  EXPECT_EQ(Route(unit, 20, 20), 12);
  EXPECT_FALSE(combat->OwesQuery());
  EXPECT_EQ(Steps(combat->mQueryList), (std::vector<TStep>{{18, 18, 0, 0}, {19, 18, 4, 4}, {20, 18, 4, 8}, {21, 18, 4, 12}}));

  // The own tile is answered as the search answers it: 0, an empty list, nothing owed.
  for (std::int32_t occupancy : {OCCUPANCY_BLOCK, OCCUPANCY_AVOID}) {
    EXPECT_EQ(combat->RouteSign(unit, 18, 18, occupancy), 0);
    EXPECT_EQ(combat->mQueryList.mArrayCount, 0u);
    EXPECT_FALSE(combat->OwesQuery());
  }
}
