// Deployment placement: a unit dragged to a tile before the battle proper. The move is no
// order (no FUNCTION runs), but the other machine must see it: in the deployment phase it goes
// straight into the replay list as a record of the unit and the tile.
#include "battle/orders/BattleOrders.h"

#include "battle/BattleDisplay.h"

#include "battle/SyncSeedGuard.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

namespace {

// The unit script's FUNCTIONs that may refuse a deployment tile.
constexpr const char* kDeployChecks[] = {"DEPLOYCHECK_ALL_MOVE", "DEPLOYCHECK_TILE_MOVE"};

}  // namespace

// Moves the unit being deployed to tile (x, y), or with x below 0 to the last tile it was offered,
// when the unit may stand there, its action points pay for the terrain and its DEPLOYCHECK_ALL_MOVE
// and DEPLOYCHECK_TILE_MOVE FUNCTIONs agree (without a script: the side to move sees the tile; the
// editor asks neither). A move in the deployment phase outside the editor is recorded in the replay
// list. True when the unit was moved.
bool CBattleOrders::PlaceDeployingUnit(std::int32_t unitId, std::int32_t x, std::int32_t y) {
  CUnit* unit = mBattle.GetUnit(unitId);
  if (!unit || !Map()) return false;
  if (x >= 0 && Map()->IsOnMap(x, y)) {
    mState.mDeployTile[0] = x;
    mState.mDeployTile[1] = y;
  } else {
    x = mState.mDeployTile[0];
    y = mState.mDeployTile[1];
  }
  if (!Map()->IsOnMap(x, y)) return false;
  if (mBattle.IsTileBlocked(unit->mSquadTemplate, x, y)) return false;
  if (mBattle.TerrainMoveCost(unit->mSquadTemplate, x, y) > unit->mAttribs[esaAP]) return false;

  if (!mState.mEditorMode) {
    if (unit->mScript) {
      const CCScript& compiled = *unit->mScript->GetScript();
      const TScriptNamedValue values[] = {{"TILEX", x}, {"TILEY", y}, {"UNIT", -1}, {"ME", unitId}, {"", 0}};
      CSyncSeedGuard guard("DEPLOYCHECK_");
      for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
        const char* name = compiled.GetFunction(f).name;
        bool check = false;
        for (const char* each : kDeployChecks) check = check || KernelStricmp(name, each) == 0;
        if (check && unit->mScript->CallFunctionNamedAt(f, values) < 0) return false;
      }
    } else if (((Map()->GetTile(x, y).sight >> (8 * (mState.mSideToMove & 1))) & 0xFF) != 1) {
      return false;
    }
  }

  MoveDeployedUnit(*unit, x, y);

  if (mState.mPhase == BATTLE_PHASE_DEPLOYMENT && !mState.mEditorMode) {
    TOrderRecord record;
    record.kind = ORDER_KIND_NO_FUNCTION;
    record.tick = mState.mTurnTick;
    record.owner = unitId;
    record.seedBefore = record.seedAfter = mBattle.GetCombat() ? mBattle.GetCombat()->mSeed : 0;
    record.args[0] = x;
    record.args[1] = y;
    mState.mReplayOrders.push_back(record);
  }
  // A unit moved about its deployment zone uncovers nothing: the sight pass waits for the battle.
  if (!mState.mEditorMode && mBattle.GetCombat()) mBattle.GetCombat()->mLosRequest = 0;
  return true;
}

// The deployed unit, its placement entry and a unit loaded on it to tile (x, y); the tile is the
// caller's to check.
void CBattleOrders::MoveDeployedUnit(CUnit& unit, std::int32_t x, std::int32_t y) {
  // The unit's placement entry follows it, so that the map keeps where it was deployed.
  const std::uint32_t side = static_cast<std::uint32_t>(unit.mSide) & 1;
  for (std::uint32_t i = 0; i < Map()->mPlacementCount[side]; ++i) {
    MapUnitPlacement& placement = Map()->mPlacements[side][i];
    if (placement.squadTemplate != unit.mSquadTemplate || placement.x != unit.mTileX || placement.y != unit.mTileY)
      continue;
    placement.x = x;
    placement.y = y;
    break;
  }
  unit.SetTile(x, y);
  // What it carries goes with it, without taking the tile from it.
  if (CUnit* loaded = mBattle.FindLoadedUnit(unit)) {
    loaded->mTileX = x;
    loaded->mTileY = y;
  }
}
