// The replay of a turn's orders: the other player's turn from a received file, or in the local
// mode the turn just played. Each record runs at the turn tick it was given with the seed the
// sender had, and the seed it left is checked, so that both machines go through the same
// battle. A received record names the code it runs, so each kind is checked before it runs:
// a file from another player may only do what that player's own turn could have done.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "kernel/KernelReport.h"
#include "kernel/KernelText.h"
#include "kernel/KernelVersion.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "script/ScriptTrace.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <algorithm>

namespace {

// The wind-down after the last record: the position rises from here to -3, one a call.
constexpr std::int32_t kWindDownStart = -45;
constexpr std::int32_t kWindDownEnd = -3;

// The FUNCTIONs a unit's orders are: what the battle offers a unit against a tile.
constexpr const char* kUnitOrderPrefixes[] = {"UNIT_", "TILE_", "ALL_"};
// Hooks the battle calls by name: no order may run them.
constexpr const char* kReservedPrefixes[] = {"STARTTURN", "AI_", "ACHIEVEMENT_", "PLUGIN_"};
constexpr const char* kReservedNames[] = {"TICK", "POSTLOSACTIONS"};

bool HasAnyPrefix(const char* name, const char* const* prefixes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (KernelHasPrefix(name, prefixes[i])) return true;
  }
  return false;
}

bool IsReservedHook(const char* name) {
  if (HasAnyPrefix(name, kReservedPrefixes, std::size(kReservedPrefixes))) return true;
  for (const char* reserved : kReservedNames) {
    if (KernelStricmp(name, reserved) == 0) return true;
  }
  return false;
}

}  // namespace

void CBattleDisplay::ReportOutOfStep() {
  if (mOutOfStep) return;
  if (mSenderVersion != GetGameVersion()) {
    UI().ShowError(gStringStore ? gStringStore->GetString("IDS_MP_VERSIONWARNING") : u"");
  }
  mOutOfStep = 1;
}

CScriptInstance* CBattleDisplay::ReplayScript(const TOrderRecord& record, bool& refused) {
  refused = false;
  const std::int32_t side = mSideToMove & 1;
  switch (record.kind) {
    case ORDER_KIND_UNIT: {
      CUnit* unit = GetUnit(record.owner);
      if (!unit) {
        KernelWarning("A unit replay without a unit??");
        return nullptr;
      }
      refused = !record.name[0] || unit->mSide != side || unit->mDead || unit->mRemoved || unit->IsCarried() || !unit->mScript ||
                !HasAnyPrefix(record.name, kUnitOrderPrefixes, std::size(kUnitOrderPrefixes));
      if (refused) return nullptr;
      mSelectedUnit = unit->mIndex;
      return unit->mScript;
    }
    case ORDER_KIND_BONUS: {
      const std::int32_t owner = record.owner >> 8;
      const std::int32_t index = record.owner & 255;
      if (owner < 0 || owner >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) ||
          index >= static_cast<std::int32_t>(mBonusScriptCount[owner]) || !mBonusScripts[owner][index]) {
        KernelWarning("Invalid bonus index found in replay: %X", static_cast<std::uint32_t>(record.owner));
        return nullptr;
      }
      refused = !record.name[0] || owner != side;
      return refused ? nullptr : mBonusScripts[owner][index];
    }
    case ORDER_KIND_CUSTOM: {
      CScriptInstance* script = mScripts.FindInstanceById(static_cast<std::uint32_t>(record.owner));
      refused = !record.name[0] || !script || !IsReplayableScript(*script) || IsReservedHook(record.name);
      if (refused) return nullptr;
      // An order into a unit's own script is that unit's order, and selects it as a unit order
      // does: the computer gives its units' orders so, its acting unit selected, and the
      // selection decides whose walk a newly seen enemy stops.
      const CSide& own = mSides[side];
      for (std::uint32_t i = 0; i < own.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
        const CUnit& unit = own.mUnits[i];
        if (unit.mScript == script && !unit.mDead && !unit.mRemoved && !unit.IsCarried()) mSelectedUnit = unit.mIndex;
      }
      return script;
    }
    default:
      return nullptr;
  }
}

bool CBattleDisplay::IsReplayableScript(const CScriptInstance& script) {
  for (const TBattlePlugin& plugin : mPlugins) {
    if (plugin.script == &script) return false;
  }
  const CScriptInstance* fixed[] = {mScenarioScript, mCoreScript, mAIScript, mHelpersScript,
                                    Game().GetCampaignScript()};
  for (const CScriptInstance* each : fixed) {
    if (each == &script) return true;
  }
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    for (std::uint32_t n = 0; n < mBonusScriptCount[s] && n < MAX_BONUS_SCRIPTS; ++n) {
      if (mBonusScripts[s][n] == &script) return true;
    }
    for (std::uint32_t i = 0; i < mSides[s].mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      if (mSides[s].mUnits[i].mScript == &script) return true;
    }
  }
  return false;
}

void CBattleDisplay::ReplayScriptedRecord(TOrderRecord& record, CScriptInstance* script, bool refused) {
  // A record without its script (no such unit or bonus card) was warned about: nothing runs.
  if (!script && !refused) return;
  const std::uint32_t seed = mCombat ? mCombat->mSeed : 0;
  if (!mOutOfStep && record.seedBefore != seed) {
    KernelDebugPrint("OOS at order, expecting: %X vs %X", record.seedBefore, seed);
    ReportOutOfStep();
  }
  bool runs = script != nullptr;
  if (runs) {
    std::int32_t params = 0;
    record.function = script->FindFunction(record.name, params);
    if (record.function < 0) {
      KernelWarning("Could not find a function to match up during replay: %s", record.name);
      runs = false;
    }
  }
  // The sender's seed, also for a record that does not run: the rest of the turn follows it.
  if (mCombat) mCombat->mSeed = record.seedBefore;
  if (refused) {
    KernelDebugPrint("OOS refused order: kind %d owner %d %s", record.kind, record.owner, record.name);
    ReportOutOfStep();
  }
  if (runs) {
    record.scriptId = script->GetId();
    ExecuteOrder(record, true);
  }
  if (!mOutOfStep && mCombat && record.seedAfter != mCombat->mSeed) {
    KernelDebugPrint("OOS in prior order.");
    ReportOutOfStep();
  }
}

void CBattleDisplay::ReplayRecord(TOrderRecord& record, bool last) {
  const std::int32_t mode = Game().GetGameMode();
  switch (record.kind) {
    case ORDER_KIND_UNIT:
    case ORDER_KIND_BONUS:
    case ORDER_KIND_CUSTOM: {
      bool refused = false;
      CScriptInstance* script = ReplayScript(record, refused);
      ReplayScriptedRecord(record, script, refused);
      return;
    }
    case ORDER_KIND_TURN_CONTROL:
      if (record.function == 0) {
        if (mode == GAME_MODE_COOP && !mCoopResigned) {
          mCoopResigned = 1;
          mLocalCoopSlot = GetCoopPhase();
        } else {
          mResigned = 1;
          mWinner = NO_WINNER;
          EndBattle(record.owner & 1, -1);
        }
      } else if (record.function == ORDER_TURN_CONTROL_COOP_END) {
        const std::uint32_t seed = mCombat ? mCombat->mSeed : 0;
        KernelDebugPrint("%d: CoopEndTurn : %X (%X)", mTurnTick, record.seedBefore, seed);
        if (!mOutOfStep && record.seedBefore != seed) {
          KernelDebugPrint("OOS at order.");
          ReportOutOfStep();
        }
        if (last) {
          mCoopHandOver = static_cast<std::uint8_t>(mCoopHandOver | 1);
        } else {
          KernelDebugPrint("end of turn is not last order?");
        }
      }
      return;
    case ORDER_KIND_NO_FUNCTION:
      if (record.owner == -1) {
        if (mode == GAME_MODE_COOP && mCoopPhase == 0) {
          mCoopHandOver = static_cast<std::uint8_t>(mCoopHandOver | 1);
        } else if (!(mMap && mMap->mDeployment == 2 && mSideToMove == 0) || mode == GAME_MODE_SINGLE) {
          EndDeployment();
        }
        return;
      }
      ReplayPlacement(record);
      return;
    default:
      return;
  }
}

void CBattleDisplay::ReplayPlacement(const TOrderRecord& record) {
  // Only the replayed side's own living units move, and only onto the playable map.
  CUnit* unit = GetUnit(record.owner);
  const std::int32_t x = record.args[0];
  const std::int32_t y = record.args[1];
  if (!unit || !mMap || unit->mSide != (mSideToMove & 1) || unit->mDead || unit->mRemoved || unit->IsCarried() ||
      !mMap->IsPlayable(x, y)) {
    KernelDebugPrint("OOS refused placement: unit %d to %d %d", record.owner, x, y);
    ReportOutOfStep();
    return;
  }
  MoveDeployedUnit(*unit, x, y);
}

void CBattleDisplay::StartReplayTrace() {
  if (!mTrace) return;
  CKArray<TScriptTraceEntry>& draws = mTrace->GetEntries(0);
  CKArray<TScriptTraceStack>& stacks = mTrace->GetStacks(0);
  if (draws.mArrayCount == 0 && stacks.mArrayCount == 0) return;
  // The replayed draws are numbered from where the sender's turn began, and compared.
  std::uint32_t first = draws.mArrayCount ? draws[0].number : stacks[0].number;
  if (stacks.mArrayCount) first = std::min(first, stacks[0].number);
  mTrace->SetCount(first);
  mTrace->GetEntries(1).mArrayCount = 0;
  mTrace->GetStacks(1).mArrayCount = 0;
  mTrace->SetPhase(1);
}

void CBattleDisplay::ReplayTurn(bool keepState) {
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  if (mReplayPosition == -2) {
    if (multiplayer && mCombat) mCombat->mSyncLogging = 1;
    mReplayPosition = 0;
    if (!keepState) {
      StartReplayTrace();
      RestoreTurnStart();
      BeginTurn(mSideToMove);
      UpdateLineOfSight();
    }
  }
  if (mReplayPosition < -2) {
    if (IsInputBlocked()) return;
    if (mReplayPosition < kWindDownEnd) {
      ++mReplayPosition;
      return;
    }
    mReplayPosition = -1;
    if (mTrace) mTrace->SetPhase(0);
    if (mode == GAME_MODE_LOCAL) {
      KernelDebugPrint("SIDE 0");
      mTurnOrderCount = 0;
    }
    if (mOutOfStep && multiplayer) {
      Lobby().LogGameInfo();
      Metrics().UploadErrorLog();
    }
    if (mWinner == NO_WINNER) EndTurn();
    return;
  }
  if (mReplayPosition < 0) return;
  if (mReplayOrders.empty() || mReplayOrders.front().tick < mTurnTick) {
    mReplayPosition = kWindDownStart;
    return;
  }
  while (mReplayPosition >= 0 && !mReplayOrders.empty() && mReplayOrders.front().tick == mTurnTick) {
    TOrderRecord record = mReplayOrders.front();
    mReplayOrders.erase(mReplayOrders.begin());
    ReplayRecord(record, mReplayOrders.empty());
    if (mReplayOrders.empty()) mReplayPosition = kWindDownStart;
  }
}

void CBattleDisplay::RestoreTurnStart() {
  // The store was written by this program at the end of the last turn, or checked whole by
  // the load of the file that carried it.
  if (!ReadBattleState(mStore.get(), true)) KernelWarning("The turn's start state could not be read back");
}
