// The battle's calls into its scripts outside orders and reactions: the chains run at the
// start of a turn and after each line-of-sight pass, the selected unit's hooks, a unit
// script's set-up, the score and the achievements, and the back ends of the built-ins that
// call scenario and bonus scripts by name.
#include "battle/BattleDisplay.h"

#include "battle/SyncSeedGuard.h"
#include "battle/seams/GameContext.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"
#include "world/routes/AStar.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs every FUNCTION of the instance whose name begins with the prefix, in script order.
void RunPrefixed(CScriptInstance* script, const char* prefix, const TScriptNamedValue* values) {
  if (!script) return;
  const CCScript& compiled = *script->GetScript();
  for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
    if (KernelHasPrefix(compiled.GetFunction(f).name, prefix)) script->CallFunctionNamedAt(f, values);
  }
}

}  // namespace

// The one calling convention: the FUNCTION of that name (without regard to case) in the instance,
// each named value bound to the first parameter of its name; 0 and *found false when the instance
// is null or lacks the FUNCTION. `values` ends with an empty name, or is null.
std::int32_t CBattleDisplay::CallScriptFunction(const char* name, CScriptInstance* script,
                                                const TScriptNamedValue* values, bool* found) {
  if (found) *found = false;
  if (!script) return 0;
  return script->CallFunctionNamed(name, values, found);
}

// MOUSE_CLICK_HANDLER of the helpers script with the tile (ACTION 0); true when it took the click.
// The local player's click: it must leave the synchronised generator alone.
bool CBattleDisplay::HelpersTakeClick(std::int32_t tileX, std::int32_t tileY) {
  const TScriptNamedValue values[] = {{"ACTION", 0}, {"TILEX", tileX}, {"TILEY", tileY}, {"", 0}};
  CSyncSeedGuard guard("MOUSE_CLICK_HANDLER");
  return CallScriptFunction("MOUSE_CLICK_HANDLER", mHelpersScript, values) != 0;
}

// The start of a side's turn: the side's bonus scripts' STARTTURN_ FUNCTIONs, then STARTTURN of the
// plug-ins, the core rules and the scenario, then the map objects' turn FUNCTIONs.
void CBattleDisplay::StartTurnScripts(std::int32_t side) {
  if (IsPreviewOrEditor()) return;
  const TScriptNamedValue values[] = {{"SIDE", side}, {"MODE", Game().GetGameMode()}, {"", 0}};
  if (side >= 0 && side < static_cast<std::int32_t>(MAX_BATTLE_SIDES)) {
    for (std::uint32_t i = 0; i < mBonusScriptCount[side]; ++i) RunPrefixed(mBonusScripts[side][i], "STARTTURN_", values);
  }
  for (const TBattlePlugin& plugin : mPlugins) CallScriptFunction("STARTTURN", plugin.script, values);
  CallScriptFunction("STARTTURN", mCoreScript, values);
  CallScriptFunction("STARTTURN", mScenarioScript, values);

  // Map objects hear only which object they are and their user value.
  if (!mMap || !gObjectManager) return;
  for (std::uint32_t i = 0; i < mMap->GetObjectCount(); ++i) {
    const MapObject& object = mMap->GetObject(i);
    if (!object.def || object.def->scriptEntry == OBJECT_NO_SCRIPT_ENTRY) continue;
    const TObjectScriptEntry* entry = gObjectManager->GetScriptEntry(object.def->scriptEntry);
    if (!entry || entry->turn < 0) continue;
    CScriptInstance* script = gObjectManager->GetObjectSet(object.def).script;
    if (!script) continue;
    const TScriptNamedValue objectValues[] = {
        {"OBJECTID", static_cast<std::int32_t>(object.id)}, {"USER", entry->userValue}, {"", 0}};
    script->CallFunctionNamedAt(entry->turn, objectValues);
  }
}

// STARTTURNPOST of the plug-ins, the core rules and the scenario.
void CBattleDisplay::StartTurnPostScripts(std::int32_t side) {
  if (IsPreviewOrEditor()) return;
  const TScriptNamedValue values[] = {{"SIDE", side}, {"MODE", Game().GetGameMode()}, {"", 0}};
  for (const TBattlePlugin& plugin : mPlugins) CallScriptFunction("STARTTURNPOST", plugin.script, values);
  CallScriptFunction("STARTTURNPOST", mCoreScript, values);
  CallScriptFunction("STARTTURNPOST", mScenarioScript, values);
}

// After a line-of-sight pass: POSTLOSACTIONS of the plug-ins and the scenario.
void CBattleDisplay::PostLOSActions() {
  if (IsPreviewOrEditor()) return;
  for (const TBattlePlugin& plugin : mPlugins) CallScriptFunction("POSTLOSACTIONS", plugin.script, nullptr);
  CallScriptFunction("POSTLOSACTIONS", mScenarioScript, nullptr);
}

// Whether the computer moves now: in single-player and co-operative play while side 1 is to move.
bool CBattleDisplay::IsAITurn() {
  if (mSideToMove < 0 || mSideToMove >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return false;
  return (Game().GetAISideMask() >> mSideToMove) & 1u;
}

// The selected unit of the side to move, or null.
CUnit* CBattleDisplay::GetSelectedUnit() {
  if (mSelectedUnit < 0 || mSideToMove < 0 || mSideToMove >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return nullptr;
  CSide& side = mSides[mSideToMove];
  if (mSelectedUnit >= static_cast<std::int32_t>(side.mUnitCount)) return nullptr;
  return &side.mUnits[mSelectedUnit];
}

// Once per tick: FLAG_TILES_CALLBACK of the selected unit that may act.
void CBattleDisplay::FlagTilesCallback() {
  CUnit* unit = GetSelectedUnit();
  if (!unit || IsAITurn()) return;
  if (unit->IsCarried() || unit->mRemoved) {
    mSelectedUnit = -1;
    return;
  }
  if (unit->mDead || unit->HasRoute() || unit->mCannotControl) return;
  const TScriptNamedValue values[] = {{"ME", unit->GetId()}, {"", 0}};
  CSyncSeedGuard guard("FLAG_TILES_CALLBACK");
  CallScriptFunction("FLAG_TILES_CALLBACK", unit->mScript, values);
}

// Selects unit `index` of the side to move, or nothing for -1 or an index beyond the side's units;
// outside the deployment phase the selection's move display follows (AfterLOS).
void CBattleDisplay::SetCurrentSelectedUnit(std::int32_t index) {
  bool valid = index >= 0 && mSideToMove >= 0 && mSideToMove < static_cast<std::int32_t>(MAX_BATTLE_SIDES) &&
               index < static_cast<std::int32_t>(mSides[mSideToMove].mUnitCount);
  mSelectedUnit = valid ? index : -1;
  if (mPhase != BATTLE_PHASE_DEPLOYMENT) AfterLOS();
}

// After a line-of-sight pass or a change of selection: the overlay marks, the move display of the
// selected unit, the marks of what its orders could target and the fog mask.
void CBattleDisplay::AfterLOS() {
  mZoneOverlay = 0;
  if (mMap) mMap->ClearTileFlags();
  CUnit* unit = GetSelectedUnit();
  if (unit && !IsAITurn()) {
    if (unit->mDead || unit->IsCarried() || unit->mRemoved) {
      mSelectedUnit = -1;
    } else if (!unit->HasRoute() && !unit->mCannotControl) {
      ShowMoveRange();
    }
  }
  // What the selection could now aim at, seen afresh.
  mOrders.CheckUnitOrders();
  BuildVisibilityMask();
}

// The fog mask of what the viewing side sees now (mVisibilityMask), for the fog texture.
void CBattleDisplay::BuildVisibilityMask() {
  if (!mMap) return;
  // The editor shows the whole map: no fog there.
  mVisibilityMask.Build(mMap->GetWidth(), mMap->GetHeight(), MAP_BORDER, !mEditorMode,
                        [this](std::int32_t x, std::int32_t y) { return IsTileSeenByViewer(x, y); });
}

// Marks the tiles the selected unit can reach (bit 0 of each tile's mark byte).
void CBattleDisplay::ShowMoveRange() {
  CUnit* unit = GetSelectedUnit();
  if (!unit || mSightHold || !mMap || !mCombat || !mCombat->GetPathFinder()) return;
  mCombat->mCostMapFreeze = COST_MAP_FREEZE_NEXT;
  mCombat->BuildCostMap(*unit, nullptr, -1, OCCUPANCY_BLOCK, false);
  CAStar& finder = *mCombat->GetPathFinder();
  finder.FillCostsFrom(unit->mTileX, unit->mTileY);

  std::int32_t budget = unit->GetSquadDef(esaAP);
  std::int32_t moveCost = unit->GetSquadDef(esaMoveCost);
  const TScriptNamedValue budgetValues[] = {{"ME", unit->GetId()}, {"AP", budget}, {"", 0}};
  {
    CSyncSeedGuard guard("MOVE_SHOW_CALLBACK");
    bool found = false;
    std::int32_t shown = CallScriptFunction("MOVE_SHOW_CALLBACK", unit->mScript, budgetValues, &found);
    if (found) budget = shown;
  }

  std::int32_t left = mMap->GetWidth(), top = mMap->GetHeight(), right = -1, bottom = -1;
  for (std::int32_t y = 0; y < finder.GetHeight(); ++y) {
    for (std::int32_t x = 0; x < finder.GetWidth(); ++x) {
      std::int32_t flooded = finder.GetNode(x, y).f;
      if (flooded == ASTAR_FLOOD_UNREACHED || flooded < 0) continue;
      std::int64_t cost = static_cast<std::int64_t>(flooded >> 8) * moveCost;
      if (cost > budget) continue;
      mMap->GetTile(x, y).mark |= 1;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }

  std::int32_t paramCount = 0;
  std::int32_t tileHook = unit->mScript ? unit->mScript->FindFunction("MOVE_SHOW_TILE_CALLBACK", paramCount) : -1;
  if (tileHook >= 0) {
    CSyncSeedGuard guard("MOVE_SHOW_TILE_CALLBACK");
    for (std::int32_t y = top; y <= bottom; ++y) {
      for (std::int32_t x = left; x <= right; ++x) {
        MapTile& tile = mMap->GetTile(x, y);
        if (!(tile.mark & 1)) continue;
        const TScriptNamedValue tileValues[] = {{"ME", unit->GetId()}, {"TILEX", x}, {"TILEY", y}, {"", 0}};
        if (unit->mScript->CallFunctionNamedAt(tileHook, tileValues) != 1) tile.mark &= static_cast<std::uint8_t>(~1u);
      }
    }
  }
  mCombat->mCostMapFreeze = COST_MAP_LIVE;
}

// A unit joins the battle: its turn and trigger FUNCTIONs are found, and with `runInit` its INIT_
// FUNCTIONs run. A unit script without STARTTURN is a fatal report.
void CBattleDisplay::SetupUnitScript(CUnit& unit, bool runInit) {
  unit.mTurnFunction = -1;
  unit.mTriggerFunction = -1;
  CScriptInstance* script = unit.mScript;
  if (!script) return;
  const CCScript& compiled = *script->GetScript();
  const TScriptNamedValue values[] = {{"ME", unit.GetId()}, {"", 0}};
  for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
    const char* name = compiled.GetFunction(f).name;
    if (KernelStricmp(name, "STARTTURN") == 0) unit.mTurnFunction = f;
    if (KernelStricmp(name, "CUSTOM_TRIGGER") == 0) unit.mTriggerFunction = f;
    if (runInit && KernelHasPrefix(name, "INIT_")) script->CallFunctionNamedAt(f, values);
  }
  if (unit.mTurnFunction < 0) {
    KernelFatalErrorF("Failed to find a StartTurn function for unit %s", SquadTemplateName(unit.mSquadTemplate));
  }
}

// A click at screen pixels (x, y) offered to the selected unit's script; true when taken.
bool CBattleDisplay::BlockClickCallback(std::int32_t kind, std::int32_t x, std::int32_t y) {
  CUnit* unit = GetSelectedUnit();
  if (!unit || !unit->mScript) return false;
  std::int32_t width = UIScreenWidth() > 0 ? UIScreenWidth() : UI_VIRTUAL_WIDTH;
  std::int32_t height = UIScreenHeight() > 0 ? UIScreenHeight() : UI_VIRTUAL_HEIGHT;
  const TScriptNamedValue values[] = {{"ME", unit->GetId()},
                                      {"TYPE", kind},
                                      {"X", x * UI_VIRTUAL_WIDTH / width},
                                      {"Y", y * UI_VIRTUAL_HEIGHT / height},
                                      {"", 0}};
  CSyncSeedGuard guard("UI_BLOCK_CLICK_CALLBACK");
  return CallScriptFunction("UI_BLOCK_CLICK_CALLBACK", unit->mScript, values) != 0;
}

// The battle's score for side 0, 0..100, kept in mScore.
std::int32_t CBattleDisplay::ScoreBattle() {
  bool found = false;
  std::int32_t hooked = CallScriptFunction("SCORE_BATTLE_CALLBACK", mScenarioScript, nullptr, &found);
  if (found && hooked != SCORE_HOOK_PASS) return mScore = hooked;

  std::int64_t share[MAX_BATTLE_SIDES] = {};
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    std::int64_t total = 0, survivors = 0;
    for (std::uint32_t i = 0; i < mSides[s].mUnitCount; ++i) {
      const CUnit& unit = mSides[s].mUnits[i];
      std::int64_t cost = gSideArena ? unit.GetSquadTemplate().mCost : 0;
      total += cost;
      if (!unit.mDead && !unit.mRemoved) survivors += cost;
    }
    share[s] = total != 0 ? survivors * 100 / total : 0;
  }
  std::int64_t both = share[0] + share[1];
  mScore = both == 0 ? 50 : static_cast<std::int32_t>(share[0] * 100 / both);
  return mScore;
}

// Runs the scenario's achievement FUNCTIONs not yet met.
void CBattleDisplay::CheckAchievements() {
  if (!mScenarioScript) return;
  for (std::uint32_t i = 0; i < mAchievementCount && i < MAX_SCENARIO_ACHIEVEMENTS; ++i) {
    if (mAchievementsMet & (1u << i)) continue;
    std::int32_t function = mAchievementFunctions[i];
    if (function < 0 || function >= mScenarioScript->GetScript()->GetFunctionCount()) continue;
    if (mScenarioScript->CallFunction(function, nullptr, 0) == 0) continue;
    mAchievementsMet |= 1u << i;
    char global[SCRIPT_FUNCTION_NAME_MAX + 2];
    std::snprintf(global, sizeof global, "g%s", mScenarioScript->GetScript()->GetFunction(function).name);
    KernelStrUpr(global + 1);
    mScenarioScript->GetGlobals().SetGlobal(global, 1);
  }
}

// The scenario's FUNCTION of that name, when it takes at most `count` values; else 0.
std::int32_t CBattleDisplay::TryToCallScenarioFunction(const char* name, const std::int32_t* args, std::int32_t count) {
  if (!mScenarioScript) return 0;
  std::int32_t paramCount = 0;
  std::int32_t function = mScenarioScript->FindFunction(name, paramCount);
  if (function < 0 || function >= mScenarioScript->GetScript()->GetFunctionCount() || paramCount > count) return 0;
  // Values past the FUNCTION's parameters are not passed.
  return mScenarioScript->CallFunction(function, args, paramCount);
}

// The FUNCTION in every bonus script of the side that has it; the last result, or
// BONUS_FUNCTION_MISSING.
std::int32_t CBattleDisplay::CallBonusFunction(const char* name, std::int32_t side, std::int32_t x, std::int32_t y,
                                               std::int32_t unit) {
  std::int32_t result = BONUS_FUNCTION_MISSING;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return result;
  const TScriptNamedValue values[] = {{"TILEX", x}, {"TILEY", y}, {"UNIT", unit}, {"SIDE", side}, {"", 0}};
  for (std::uint32_t i = 0; i < mBonusScriptCount[side]; ++i) {
    bool found = false;
    std::int32_t value = CallScriptFunction(name, mBonusScripts[side][i], values, &found);
    if (found) result = value;
  }
  return result;
}
