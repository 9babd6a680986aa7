// Route built-ins: routes given to units (forwards or reversing, with or without a threat
// map), routes priced without moving, single steps tested, tile costs, the check route the
// last search or tile line left, and a moving unit's next tile. Everything goes through the
// battle's route search.
//
// A unit id that names no unit, or a tile off the map, makes the route built-ins do nothing
// and give 0. The search's same-cost switch never outlives the built-in that set it.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <algorithm>

namespace {

constexpr int32_t kFlatCostsBit = 128;
constexpr int32_t kAvoidanceBits = 15;

// Clears the same-cost switch on every way out of a built-in that searches; Set turns it on
// for the search.
class CFlatCosts {
 public:
  CFlatCosts() : mCombat(CombatOrNull()) {}
  ~CFlatCosts() {
    if (mCombat) mCombat->mFlatCosts = 0;
  }
  void Set() {
    if (mCombat) mCombat->mFlatCosts = 1;
  }
  CFlatCosts(const CFlatCosts&) = delete;
  CFlatCosts& operator=(const CFlatCosts&) = delete;

 private:
  CCombat* mCombat;
};

// The unit and the tile a route built-in works on: null when either is missing.
CUnit* RouteUnit(TBuiltinCall& call) {
  CUnit* unit = CBattleScriptHandler::Unit(call[0]);
  if (!unit || !CombatOrNull() || !CBattleScriptHandler::IsTileInMap(call[1], call[2])) return nullptr;
  return unit;
}

// The search's cost as scripts see it: -1 for no route.
int32_t RouteCost(int32_t cost) { return cost < 0 ? -1 : cost; }

// Copies the check route to the route the battle screen shows.
void ShowCheckRoute(CCombat& combat) {
  if (!combat.mDisplayedRoute) return;
  combat.mDisplayedRoute->mArrayCount = 0;
  for (const TRouteStep& step : combat.GetCheckRoute()) combat.mDisplayedRoute->add(step);
}

uint8_t ReactMode(TBuiltinCall& call, int32_t argument) {
  if (!call.Has(argument)) return REACT_MODE_NORMAL;
  if (call[argument] == 0) return REACT_MODE_NONE;
  if (call[argument] == 2) return REACT_MODE_OBJECTS;
  return REACT_MODE_NORMAL;
}

template <bool Reverse>
int32_t SetRoute(TBuiltinCall& call) {
  CFlatCosts flat;
  if (CUnit* unit = RouteUnit(call)) {
    CombatOrNull()->SetRoute(*unit, call[1], call[2], Reverse, false, -1, OCCUPANCY_BLOCK, false, ReactMode(call, 3));
  }
  return 0;
}

int32_t SetRouteUsingThreat(TBuiltinCall& call) {
  CFlatCosts flat;
  CUnit* unit = RouteUnit(call);
  if (!unit) return 0;
  int32_t threat = call.handler.ThreatMap(call[3]);
  CombatOrNull()->SetRoute(*unit, call[1], call[2], false, false, threat, OCCUPANCY_BLOCK, false, REACT_MODE_NORMAL);
  return 0;
}

// BelowZero: the script only tests the result for being below 0, so -1 or 0 will do.
template <bool BelowZero>
int32_t GetRouteCost(TBuiltinCall& call) {
  int32_t avoidance = OCCUPANCY_BLOCK;
  bool flat = false;
  if (call.Has(4)) {
    int32_t value = call[4];
    if (value & kFlatCostsBit) {
      flat = true;
      value &= kAvoidanceBits;
    }
    if (value >= OCCUPANCY_BLOCK && value <= OCCUPANCY_IGNORE) avoidance = value;
  }
  CFlatCosts costs;
  CUnit* unit = RouteUnit(call);
  if (!unit) return 0;
  if (flat) costs.Set();
  CCombat& combat = *CombatOrNull();
  const bool shown = call.Has(3) && call[3] != 0;
  if (BelowZero && !shown) return combat.RouteSign(*unit, call[1], call[2], avoidance);
  int32_t cost = combat.SetRoute(*unit, call[1], call[2], false, true, -1, avoidance, false, REACT_MODE_NORMAL);
  if (shown) ShowCheckRoute(combat);
  return RouteCost(cost);
}

int32_t CheckTileStep(TBuiltinCall& call) {
  CFlatCosts costs;
  CUnit* unit = RouteUnit(call);
  if (!unit) return 0;
  // Only the unit's own tile and its neighbours are a step; nothing further is searched.
  int32_t dx = call[1] - unit->mTileX, dy = call[2] - unit->mTileY;
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return 0;
  costs.Set();
  CCombat& combat = *CombatOrNull();
  int32_t cost = combat.SetRoute(*unit, call[1], call[2], false, true, -1, OCCUPANCY_IGNORE, true, REACT_MODE_NORMAL);
  if (cost < 0) return 0;
  return combat.GetCheckRoute().mArrayCount == 2 ? 1 : 0;
}

// One body for both: the terrain in force, or (FromLOS) the terrain as the unit's side last
// saw it where the side does not see the tile now.
template <bool FromLOS>
int32_t GetTileCost(TBuiltinCall& call) {
  const CUnit* unit = CBattleScriptHandler::Unit(call[0]);
  if (!unit) {
    call.handler.Warning("Unknown unit: %d", call[0]);
    return 0;
  }
  const CBattleMap* map = CBattleScriptHandler::Map();
  if (!map || !map->IsOnMap(call[1], call[2])) {
    call.handler.Warning("Invalid tile: %d, %d", call[1], call[2]);
    return 0;
  }
  const MapTile& tile = map->GetTile(call[1], call[2]);
  uint32_t terrain = tile.terrain;
  if (FromLOS && ((tile.sight >> (8 * (static_cast<uint32_t>(unit->mSide) & 3))) & 0xFF) == 0) terrain = tile.shownTerrain;
  if (terrain >= MAX_TERRAIN_ROWS) return 0;
  const TTerrainType& row = gTerrain.rows[terrain];
  uint32_t squadType = std::min<uint32_t>(unit->GetSquadTemplate().mSquadType, MAX_TERRAIN_SQUAD_TYPES - 1);
  int32_t cost = row.moveCost[squadType];
  if (row.seasonal) cost = static_cast<int32_t>(int64_t{cost} * unit->GetSquadDef(esaSeasonalMultiplier) / 100);
  return cost;
}

int32_t GetRouteCostUsingThreat(TBuiltinCall& call) {
  CFlatCosts flat;
  CUnit* unit = RouteUnit(call);
  if (!unit) return 0;
  int32_t ignoreUnit = call[4];
  CCombat& combat = *CombatOrNull();
  int32_t cost = combat.SetRoute(*unit, call[1], call[2], false, true, call.handler.ThreatMap(call[5]),
                                 ignoreUnit == 2 ? OCCUPANCY_AVOID : OCCUPANCY_BLOCK, ignoreUnit >= 1, REACT_MODE_NORMAL);
  if (call[3] != 0) ShowCheckRoute(combat);
  return RouteCost(cost);
}

// Entry `index` of the check route, or null.
const TRouteStep* CheckRouteStep(int32_t index) {
  CCombat* combat = CombatOrNull();
  if (!combat || index < 0 || static_cast<uint32_t>(index) >= combat->GetCheckRoute().mArrayCount) return nullptr;
  return &combat->GetCheckRoute()[static_cast<uint32_t>(index)];
}

int32_t GetCheckRouteX(TBuiltinCall& call) {
  const TRouteStep* step = CheckRouteStep(call[0]);
  return step ? step->x : 0;
}

int32_t GetCheckRouteY(TBuiltinCall& call) {
  const TRouteStep* step = CheckRouteStep(call[0]);
  return step ? step->y : 0;
}

int32_t GetCheckRouteCost(TBuiltinCall& call) {
  const TRouteStep* step = CheckRouteStep(call[0]);
  return step ? step->cost : 0;
}

int32_t GetCheckRouteLength(TBuiltinCall&) {
  CCombat* combat = CombatOrNull();
  return combat ? static_cast<int32_t>(combat->GetCheckRoute().mArrayCount) : 0;
}

int32_t BuildTileLine(TBuiltinCall& call) {
  if (!CBattleScriptHandler::IsTileInMap(call[0], call[1]) || !CBattleScriptHandler::IsTileInMap(call[2], call[3])) {
    call.handler.Warning("Tile out of bounds (%d,%d)-(%d,%d)", call[0], call[1], call[2], call[3]);
    return 0;
  }
  CBattleScriptHandler::Map()->TraceLineTiles(call[0], call[1], call[2], call[3]);
  return 0;
}

template <bool Y>
int32_t GetRouteNext(TBuiltinCall& call) {
  const CUnit* unit = CBattleScriptHandler::Unit(call[0]);
  if (!unit) return 0;
  if (unit->HasRoute()) return Y ? unit->mRoute[0].y : unit->mRoute[0].x;
  return Y ? unit->mTileY : unit->mTileX;
}

const TBuiltinBinding kBindings[] = {
    {"SetRoute", SetRoute<false>},
    {"SetRouteReverse", SetRoute<true>},
    {"SetRouteUsingThreat", SetRouteUsingThreat},
    {"GetRouteCost", GetRouteCost<false>},
    {"GetRouteCost" BUILTIN_BELOW_ZERO, GetRouteCost<true>},
    {"CheckTileStep", CheckTileStep},
    {"GetTileCost", GetTileCost<false>},
    {"GetTileCostFromLOS", GetTileCost<true>},
    {"GetRouteCostUsingThreat", GetRouteCostUsingThreat},
    {"GetCheckRouteX", GetCheckRouteX},
    {"GetCheckRouteY", GetCheckRouteY},
    {"GetCheckRouteCost", GetCheckRouteCost},
    {"GetCheckRouteLength", GetCheckRouteLength},
    {"BuildTileLine", BuildTileLine},
    {"GetRouteNextX", GetRouteNext<false>},
    {"GetRouteNextY", GetRouteNext<true>},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
