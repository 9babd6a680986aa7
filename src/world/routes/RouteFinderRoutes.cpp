// Route searches over the cost map: the route a unit is given, the cost-only queries that
// scripts ask, and the cost-limited route.
#include "world/routes/RouteFinder.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/routes/AStar.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/units/Unit.h"

#include <algorithm>

namespace {

// What stepping onto the node's tile costs the unit: the terrain's move cost for its squad
// type, scaled on seasonal ground, and half as much again for a diagonal step.
std::int32_t RouteStepCost(const CBattleMap& map, const CUnit& unit, const TAStarNode& node) {
  std::uint8_t terrain = map.GetTile(node.x, node.y).terrain;
  if (terrain >= MAX_TERRAIN_ROWS) return 0;
  const TTerrainType& row = gTerrain.rows[terrain];
  std::uint32_t squadType = std::min<std::uint32_t>(unit.GetSquadTemplate().mSquadType, MAX_TERRAIN_SQUAD_TYPES - 1);
  std::int32_t cost = row.moveCost[squadType];
  if (row.seasonal) {
    cost = static_cast<std::int32_t>(static_cast<std::int64_t>(cost) * unit.GetSquadDef(esaSeasonalMultiplier) / 100);
  }
  if (node.dx != 0 && node.dy != 0) cost += cost / 2;
  return cost;
}

}  // namespace

std::int32_t CRouteFinder::SetRoute(CUnit& unit, std::int32_t x, std::int32_t y, bool reverse, bool costOnly,
                                    std::int32_t threat, std::int32_t occupancy, bool ignoreTarget,
                                    std::uint8_t reactMode) {
  // A cost-only search writes the query list over whatever route was owed to it.
  if (costOnly) {
    mOwed = {};
  } else {
    SettleQuery();
  }
  if (!costOnly && (unit.mDead || unit.IsCarried() || unit.mRemoved)) return 0;
  CKArray<TRouteStep>& list = costOnly ? mQueryList : mRouteList;
  list.mArrayCount = 0;
  SetCheckRoute(list);
  if (x == unit.mTileX && y == unit.mTileY) return 0;

  KASSERT(mMap != nullptr && mPathFinder != nullptr);
  const std::int32_t target[2] = {x, y};
  BuildCostMap(unit, target, threat, occupancy, ignoreTarget);
  const CRouteMemo::TSearch& search = Search(unit.mTileX, unit.mTileY, x, y);
  if (!search.found) return ROUTE_NOT_FOUND;

  // The route runs from the goal back to the start: the list is turned round after.
  std::uint32_t total = 0;
  for (const TAStarNode& node : search.path) {
    const bool start = node.dx == 0 && node.dy == 0;
    std::int32_t cost = start ? 0 : RouteStepCost(*mMap, unit, node);
    list.add(TRouteStep{node.x, node.y, cost, 0});
    total += static_cast<std::uint32_t>(cost);
  }
  std::reverse(list.begin(), list.end());
  std::uint32_t running = 0;
  for (std::uint32_t i = 0; i < list.mArrayCount; ++i) {
    running += static_cast<std::uint32_t>(list[i].cost);
    list[i].cumulative = (running & ROUTE_CUMULATIVE_MASK) | (reverse && i > 0 ? ROUTE_REVERSE_BIT : 0);
  }

  if (!costOnly) {
    unit.SetRoute(list.mArray, list.mArrayCount);
    unit.mDestX = x;
    unit.mDestY = y;
    unit.mReactMode = reactMode;
  }
  return std::max(static_cast<std::int32_t>(total), 0);
}

std::int32_t CRouteFinder::SetRouteWithCost(CUnit& unit, std::int32_t x, std::int32_t y, std::int32_t limit,
                                            std::int32_t occupancy, std::int32_t threat, bool reverse,
                                            std::int32_t minSteps) {
  std::int32_t found = SetRoute(unit, x, y, reverse, true, threat, occupancy, true, REACT_MODE_NORMAL);
  if (mDisplayedRoute) {
    mDisplayedRoute->mArrayCount = 0;
    for (const TRouteStep& step : mQueryList) mDisplayedRoute->add(step);
  }
  if (found == ROUTE_NOT_FOUND) return -1;

  std::int32_t cut = -1;
  for (std::uint32_t i = 0; i < mQueryList.mArrayCount; ++i) {
    if ((mQueryList[i].cumulative & ROUTE_CUMULATIVE_MASK) <= static_cast<std::uint32_t>(std::max(limit, 0))) {
      cut = static_cast<std::int32_t>(i);
    }
  }
  // Stop short of a step into a threat more than twice that of the tile before. Only the
  // three threat maps a tile keeps count; another index stops nothing.
  if (threat >= 0 && threat <= 2 && minSteps != -1) {
    while (cut > minSteps && cut > 0) {
      const TRouteStep& step = mQueryList[static_cast<std::uint32_t>(cut)];
      const TRouteStep& before = mQueryList[static_cast<std::uint32_t>(cut - 1)];
      std::uint32_t here = mMap->GetTile(step.x, step.y).threat[threat];
      std::uint32_t previous = mMap->GetTile(before.x, before.y).threat[threat];
      if (here <= 2 * previous) break;
      --cut;
    }
  }
  if (cut < 1) return -1;
  const TRouteStep& target = mQueryList[static_cast<std::uint32_t>(cut)];
  return SetRoute(unit, target.x, target.y, reverse, false, threat, occupancy, true, REACT_MODE_NORMAL);
}

std::int32_t CRouteFinder::TestQueryStepCosts(const CUnit& unit) const {
  const std::int32_t ap = unit.GetBaseSquadDef(esaAP);
  for (const TRouteStep& step : mQueryList) {
    if (step.cost >= ap) return ROUTE_NOT_FOUND;
  }
  return 0;
}

std::int32_t CRouteFinder::RouteSign(CUnit& unit, std::int32_t x, std::int32_t y, std::int32_t occupancy) {
  const bool searchItself = mCostMapFreeze != COST_MAP_LIVE || !mMap || !mMap->IsOnMap(x, y) ||
                            !mMap->IsOnMap(unit.mTileX, unit.mTileY) || (x == unit.mTileX && y == unit.mTileY);
  if (!searchItself) {
    mOwed = {};
    mQueryList.mArrayCount = 0;
    SetCheckRoute(mQueryList);
    if (!mReach.Joined(*mMap, mMap->IsPlayable(unit.mTileX, unit.mTileY), unit.mTileX, unit.mTileY, x, y)) {
      return -1;
    }
    // Units that only cost more, or do not count, close no tile: the walls have decided.
    if (occupancy == OCCUPANCY_AVOID || occupancy == OCCUPANCY_IGNORE) {
      mOwed = TOwedQuery{&unit, x, y, occupancy, mFlatCosts};
      return 0;
    }
  }
  return SetRoute(unit, x, y, false, true, -1, occupancy, false, REACT_MODE_NORMAL) == ROUTE_NOT_FOUND ? -1 : 0;
}

void CRouteFinder::SettleQuery() {
  if (!mOwed.unit) return;
  const TOwedQuery owed = mOwed;
  const std::uint8_t flat = mFlatCosts;
  mFlatCosts = owed.flat;
  SetRoute(*owed.unit, owed.x, owed.y, false, true, -1, owed.occupancy, false, REACT_MODE_NORMAL);
  mFlatCosts = flat;
}
