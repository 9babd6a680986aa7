#pragma once
// The battle screen's scripts: the fixed four, the plug-ins, the bonus cards, the universal
// variables and the score and achievements they keep.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/plugins/BattlePlugin.h"
#include "battle/seams/AchievementSlot.h"
#include "battle/state/BattleLimits.h"
#include "script/ScriptGlobals.h"

#include <cstdint>
#include <vector>

class CScriptInstance;

struct TBattleScriptState {
  std::uint8_t mInPluginCall = 0;
  // The script id the next unit gets.
  std::uint32_t mUnitScriptCounter = FIRST_UNIT_SCRIPT_ID;
  // Scripts: the fixed four, the plug-ins' and the bonus scripts of each side.
  CScriptInstance* mScenarioScript = nullptr;
  CScriptInstance* mHelpersScript = nullptr;
  CScriptInstance* mCoreScript = nullptr;
  CScriptInstance* mAIScript = nullptr;
  // A side's own computer script in place of mAIScript (the headless runner compares two);
  // its owner keeps it alive.
  CScriptInstance* mSideAIScripts[MAX_BATTLE_SIDES] = {};
  std::vector<TBattlePlugin> mPlugins;
  CScriptInstance* mBonusScripts[MAX_BATTLE_SIDES][MAX_BONUS_SCRIPTS] = {};
  std::uint32_t mBonusScriptCount[MAX_BATTLE_SIDES] = {};
  // The universal variables of the battle's scripts.
  CScriptGlobals mUniversalVars;
  CScriptGlobals mUniversalArrays[MAX_UNIVERSAL_ARRAYS];
  // The score, the scenario's achievement FUNCTIONs (indices in the scenario script) and the
  // mask of those met.
  std::int32_t mScore = 0;
  std::int32_t mAchievementFunctions[MAX_SCENARIO_ACHIEVEMENTS] = {};
  std::uint32_t mAchievementCount = 0;
  std::uint32_t mAchievementsMet = 0;
  // Raised before every unit turn FUNCTION call.
  std::uint32_t mScriptCallSerial = 0;
};
