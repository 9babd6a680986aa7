// The replay of a turn's orders: the other player's turn from a received file, or in the local
// mode the turn just played. Each record runs at the turn tick it was given with the seed the
// sender had, and the seed it left is checked, so that both machines go through the same
// battle. A received record names the code it runs, so each kind is checked before it runs:
// a file from another player may only do what that player's own turn could have done.
#include "battle/turns/BattleTurnFiles.h"

#include "battle/BattleDisplay.h"

#include "battle/SyncSeedGuard.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/KernelVersion.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "script/ScriptTrace.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The wind-down after the last record: the position rises from here to -3, one a call.
constexpr std::int32_t kWindDownStart = -45;
constexpr std::int32_t kWindDownEnd = -3;
// After an end record the battle stands still, ticking no more, from here up to -100, one a
// frame (CBattleDisplay::RunUpdateTick), so that the player sees where the turn ended.
constexpr std::int32_t kEndHoldStart = -142;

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

// The argument a record gives the FUNCTION's first parameter of that name (as the game binds
// named values); false when the FUNCTION has no such parameter.
bool ParamValue(const TScriptFunction& function, const TOrderRecord& record, const char* name, std::int32_t& value) {
  for (std::int32_t p = 0; p < function.paramCount && p < ORDER_ARG_COUNT; ++p) {
    if (KernelStricmp(function.paramNames[p], name) != 0) continue;
    value = record.args[p];
    return true;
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

// A received record that cannot be what the sender's game did, or a seed that differs: the battle
// is out of step. Once a battle; the version warning only when the sender's version is not ours.
void CBattleTurnFiles::ReportOutOfStep() {
  if (mState.mOutOfStep) return;
  // A received turn that went out of step (forged, or played by a game that differs) is told to
  // the player: what he sees next is not what the sender saw. The local mode's hand-over only
  // replays this machine's own turn.
  if (mState.mSenderVersion != GetGameVersion()) {
    mBattle.UI().ShowError(gStringStore ? gStringStore->GetString("IDS_MP_VERSIONWARNING") : u"");
  } else if (mBattle.Game().GetGameMode() != GAME_MODE_LOCAL) {
    mBattle.UI().ShowError(gStringStore ? gStringStore->GetString("IDS_MP_REPLAY_OUT_OF_STEP") : u"");
  }
  mState.mOutOfStep = 1;
}

// Parts of the replay. The script a received record of a unit, a bonus card or a script runs in, or
// null; `expected` says what the record should have been when it names what the replayed side could
// not have run (empty otherwise).
CScriptInstance* CBattleTurnFiles::VouchUnitRecord(const TOrderRecord& record, std::string& expected) {
  const std::int32_t side = mState.mSideToMove & 1;
  CUnit* unit = mBattle.GetUnit(record.owner);
  if (!unit) {
    KernelWarning("A unit replay without a unit??");
    return nullptr;
  }
  if (unit->mSide != side) {
    expected = "a unit of side " + std::to_string(side);
  } else if (unit->mDead || unit->mRemoved || unit->IsCarried() || unit->mCannotControl || !unit->mScript) {
    expected = "a unit that takes orders";
  } else if (!HasAnyPrefix(record.name, kUnitOrderPrefixes, std::size(kUnitOrderPrefixes))) {
    expected = "a unit's order";
  }
  if (!expected.empty()) return nullptr;
  // The order's check runs as the sender's did, with the unit selected.
  const std::int32_t selected = mState.mSelectedUnit;
  mState.mSelectedUnit = unit->mIndex;
  if (!CheckUnitOrderRecord(record, expected)) {
    mState.mSelectedUnit = selected;
    return nullptr;
  }
  return unit->mScript;
}

CScriptInstance* CBattleTurnFiles::VouchBonusRecord(const TOrderRecord& record, std::string& expected) {
  const std::int32_t side = mState.mSideToMove & 1;
  const std::int32_t owner = record.owner >> 8;
  const std::int32_t index = record.owner & 255;
  if (owner < 0 || owner >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) ||
      index >= static_cast<std::int32_t>(mState.mBonusScriptCount[owner]) || !mState.mBonusScripts[owner][index]) {
    KernelWarning("Invalid bonus index found in replay: %X", static_cast<std::uint32_t>(record.owner));
    return nullptr;
  }
  if (owner != side) expected = "a bonus card of side " + std::to_string(side);
  if (expected.empty()) CheckOrderArguments(record, *mState.mBonusScripts[owner][index], nullptr, expected);
  return expected.empty() ? mState.mBonusScripts[owner][index] : nullptr;
}

CScriptInstance* CBattleTurnFiles::VouchCustomRecord(const TOrderRecord& record, std::string& expected) {
  const std::int32_t side = mState.mSideToMove & 1;
  CScriptInstance* script = mBattle.GetScriptManager().FindInstanceById(static_cast<std::uint32_t>(record.owner));
  if (!script || !IsReplayableScript(*script, side)) {
    expected = "a battle script or one of side " + std::to_string(side);
  } else if (IsReservedHook(record.name)) {
    expected = "an order, not a hook";
  }
  if (!expected.empty()) return nullptr;
  // An order into a unit's own script is that unit's order, and selects it as a unit order
  // does: the computer gives its units' orders so, its acting unit selected, and the
  // selection decides whose walk a newly seen enemy stops.
  const CSide& own = Sides()[side];
  const CUnit* owner = nullptr;
  for (std::uint32_t i = 0; i < own.mUnitCount && i < MAX_UNITS_PER_SIDE && !owner; ++i)
    if (own.mUnits[i].mScript == script) owner = &own.mUnits[i];
  if (!CheckOrderArguments(record, *script, owner, expected)) return nullptr;
  const std::int32_t selected = mState.mSelectedUnit;
  if (owner && !owner->mDead && !owner->mRemoved && !owner->IsCarried()) mState.mSelectedUnit = owner->mIndex;
  if (!CheckCustomOrderRecord(record, *script, owner, expected)) {
    mState.mSelectedUnit = selected;
    return nullptr;
  }
  return script;
}

// Whether a unit order's record (kind 0) is one the order buttons could have issued on the battle
// as it is now: its FUNCTION takes a target tile on the map, its arguments are those the issue
// binds for that tile and unit, and its CHECK_ (DEPLOYCHECK_ while deploying) FUNCTION allows it
// within the unit's action points. False with what was expected.
bool CBattleTurnFiles::CheckUnitOrderRecord(const TOrderRecord& record, std::string& expected) {
  CUnit* unit = mBattle.GetUnit(record.owner);
  if (!unit || !unit->mScript || !Map()) {
    expected = "a unit with its script";
    return false;
  }
  CScriptInstance& script = *unit->mScript;
  std::int32_t params = 0;
  const std::int32_t function = script.FindFunction(record.name, params);
  // A FUNCTION the script lacks runs nothing: the replay warns of it.
  if (function < 0) return true;

  // The target is what the issue bound to the order's TILEX and TILEY; the other values it
  // binds follow from the tile and the unit, and every argument the issue leaves is 0.
  const TScriptFunction& order = script.GetScript()->GetFunction(function);
  std::int32_t x = 0, y = 0;
  if (!ParamValue(order, record, "TILEX", x) || !ParamValue(order, record, "TILEY", y)) {
    expected = std::string(record.name) + " to take its target tile";
    return false;
  }
  if (!CheckOrderArguments(record, script, unit, expected)) return false;
  const TScriptNamedValue values[] = {
      {"TILEX", x}, {"TILEY", y}, {"UNIT", mBattle.Orders().TargetTileUnit(x, y)}, {"ME", unit->GetId()}, {"", 0}};
  std::int32_t args[SCRIPT_MAX_PARAMS];
  script.BindNamedValues(function, values, args);
  static_assert(SCRIPT_MAX_PARAMS == ORDER_ARG_COUNT);
  if (!std::equal(args, args + ORDER_ARG_COUNT, record.args)) {
    expected = "the values an order on " + std::to_string(x) + ", " + std::to_string(y) + " binds";
    return false;
  }

  // The order's check, as the order buttons run it for the side to move; it draws nothing and
  // changes nothing the battle keeps.
  const std::string check =
      std::string(mState.mPhase == BATTLE_PHASE_DEPLOYMENT ? "DEPLOYCHECK_" : "CHECK_") + record.name;
  return RunOrderCheck(script, script.FindFunction(check.c_str(), params), values, check, unit->GetSquadDef(esaAP),
                       expected);
}

// The cost an order's check gives on the battle as it stands, for the side to move: it draws
// nothing and changes nothing the battle keeps. False, with what was expected, for a cost outside 0
// to `limit`.
bool CBattleTurnFiles::RunOrderCheck(CScriptInstance& script, std::int32_t checkFunction,
                                     const TScriptNamedValue* values, const std::string& check, std::int32_t limit,
                                     std::string& expected) {
  if (checkFunction < 0) {
    expected = check + " to allow it";
    return false;
  }
  const std::uint32_t seed = CombatSeed();
  const std::uint8_t iconMask = mState.mIconMask;
  const std::int32_t viewing = mState.mViewingSide, replayViewer = mState.mReplayViewer;
  mState.mViewingSide = mState.mSideToMove;
  mState.mReplayViewer = -1;
  mState.mIconMask = 0;
  std::int32_t cost = 0;
  {
    CSyncSeedGuard guard("CHECK_");
    cost = script.CallFunctionNamedAt(checkFunction, values);
  }
  mState.mViewingSide = viewing;
  mState.mReplayViewer = replayViewer;
  mState.mIconMask = iconMask;
  if (CCombat* combat = mBattle.GetCombat()) combat->mSeed = seed;
  if (cost < 0 || cost > limit) {
    expected = check + " to allow it, not " + std::to_string(cost) + " of " + std::to_string(limit) + " action points";
    return false;
  }
  return true;
}

// Whether a custom order's record is one the replayed side could have given: the same record this
// machine's scripts issued at that tick as the replay ran (taken from mReplayIssued), or else one
// its CHECK_ FUNCTION, run on the record's own arguments, allows within the owning unit's action
// points (the computer's and the hot keys' orders). False with what was expected.
bool CBattleTurnFiles::CheckCustomOrderRecord(const TOrderRecord& record, CScriptInstance& script, const CUnit* owner,
                                              std::string& expected) {
  std::int32_t params = 0;
  const std::int32_t function = script.FindFunction(record.name, params);
  // A FUNCTION the script lacks runs nothing: the replay warns of it.
  if (function < 0) return true;

  // An order a script issued as the battle ran (from another order, a reaction, a hook) was
  // issued here too, as the same scripts ran the same battle: that record is this machine's
  // own.
  const auto issued =
      std::find_if(mState.mReplayIssued.begin(), mState.mReplayIssued.end(), [&](const TOrderRecord& each) {
        return each.tick == record.tick && each.owner == record.owner && each.function == function &&
               std::equal(each.args, each.args + ORDER_ARG_COUNT, record.args);
      });
  if (issued != mState.mReplayIssued.end()) {
    mState.mReplayIssued.erase(issued);
    return true;
  }

  // Otherwise it came from outside the battle's scripts, as the computer's and the hot keys'
  // orders do, each asking the order's check first with the arguments it then gives the order:
  // so the check, run on the record's own arguments by the order's parameter names, must allow
  // it within the owning unit's action points, as it allowed it where the turn was played.
  const TScriptFunction& order = script.GetScript()->GetFunction(function);
  TScriptNamedValue values[SCRIPT_MAX_PARAMS + 1] = {};
  for (std::int32_t p = 0; p < order.paramCount && p < SCRIPT_MAX_PARAMS; ++p) {
    std::snprintf(values[p].name, sizeof values[p].name, "%s", order.paramNames[p]);
    values[p].value = record.args[p];
  }
  const std::string check = std::string("CHECK_") + record.name;
  const std::int32_t limit = owner ? owner->GetSquadDef(esaAP) : INT32_MAX;
  return RunOrderCheck(script, script.FindFunction(check.c_str(), params), values, check, limit, expected);
}

// Whether the record's arguments a FUNCTION of the script names TILEX and TILEY lie on the map,
// and, for a unit's own script (`unit`), whether its ME is that unit. False with what was expected.
bool CBattleTurnFiles::CheckOrderArguments(const TOrderRecord& record, const CScriptInstance& script, const CUnit* unit,
                                           std::string& expected) {
  std::int32_t params = 0;
  const std::int32_t function = script.FindFunction(record.name, params);
  // A FUNCTION the script lacks runs nothing: the replay warns of it.
  if (function < 0) return true;
  const TScriptFunction& order = script.GetScript()->GetFunction(function);
  std::int32_t x = 0, y = 0, me = 0;
  const bool hasX = ParamValue(order, record, "TILEX", x), hasY = ParamValue(order, record, "TILEY", y);
  if ((hasX && (x < 0 || !Map() || x >= Map()->GetWidth())) || (hasY && (y < 0 || !Map() || y >= Map()->GetHeight()))) {
    expected = "a target on the map, not " + std::to_string(hasX ? x : 0) + ", " + std::to_string(hasY ? y : 0);
    return false;
  }
  if (unit && ParamValue(order, record, "ME", me) && me != unit->GetId()) {
    expected = "unit " + std::to_string(unit->GetId()) + " to act in its own script, not " + std::to_string(me);
    return false;
  }
  return true;
}

// Whether a custom order of `side` may run in the script: a battle script or the campaign's, the
// side's own units' and bonus cards', never a plug-in's.
bool CBattleTurnFiles::IsReplayableScript(const CScriptInstance& script, std::int32_t side) {
  for (const TBattlePlugin& plugin : mState.mPlugins) {
    if (plugin.script == &script) return false;
  }
  const CScriptInstance* fixed[] = {mState.mScenarioScript, mState.mCoreScript, mState.mAIScript, mState.mHelpersScript,
                                    mBattle.Game().GetCampaignScript()};
  for (const CScriptInstance* each : fixed) {
    if (each == &script) return true;
  }
  // A side's own computer script, bonus cards and units; never the other side's.
  const std::uint32_t s = static_cast<std::uint32_t>(side) & 1;
  if (mState.mSideAIScripts[s] == &script) return true;
  for (std::uint32_t n = 0; n < mState.mBonusScriptCount[s] && n < MAX_BONUS_SCRIPTS; ++n) {
    if (mState.mBonusScripts[s][n] == &script) return true;
  }
  for (std::uint32_t i = 0; i < Sides()[s].mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    if (Sides()[s].mUnits[i].mScript == &script) return true;
  }
  return false;
}

// A received record that is not run: the out-of-step event, logged once a battle.
void CBattleTurnFiles::RefuseReplayedRecord(const TOrderRecord& record, const std::string& expected) {
  // The first refusal of a battle is its out-of-step event, in the form of a differing seed.
  if (mState.mOutOfStep) {
    KernelDebugPrint("Refused order, expecting: %s (kind %d owner %d %s)", expected.c_str(), record.kind, record.owner,
                     record.name);
    return;
  }
  KernelDebugPrint("OOS at order, expecting: %s (kind %d owner %d %s)", expected.c_str(), record.kind, record.owner,
                   record.name);
  ReportOutOfStep();
}

void CBattleTurnFiles::ReplayScriptedRecord(TOrderRecord& record, CScriptInstance* script,
                                            const std::string& expected) {
  // A record without its script (no such unit or bonus card) was warned about: nothing runs.
  if (!script && expected.empty()) {
    ++mState.mReplayRecordsNotRun;
    return;
  }
  const std::uint32_t seed = CombatSeed();
  if (!mState.mOutOfStep && record.seedBefore != seed) {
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
      ++mState.mReplayRecordsNotRun;
    }
  }
  // The sender's seed, also for a record that does not run: the rest of the turn follows it.
  if (CCombat* combat = mBattle.GetCombat()) combat->mSeed = record.seedBefore;
  if (!expected.empty()) RefuseReplayedRecord(record, expected);
  if (runs) {
    record.scriptId = script->GetId();
    mBattle.Orders().ExecuteOrder(record, true);
  }
  const CCombat* combat = mBattle.GetCombat();
  if (!mState.mOutOfStep && combat && record.seedAfter != combat->mSeed) {
    KernelDebugPrint("OOS in prior order.");
    ReportOutOfStep();
  }
}

void CBattleTurnFiles::ReplayRecord(TOrderRecord& record, bool last) {
  const TOrderKind* kind = FindOrderKind(record.kind);
  if (kind && kind->play) {
    (this->*kind->play)(record, last);
    return;
  }
  // A record of a kind no order has is one the sender's game could not have given (a forged
  // turn, or another program's): refused as any such record is, at its place in the list.
  std::string expected;
  CScriptInstance* script = nullptr;
  if (!kind) {
    expected = "an order of a known kind, not kind " + std::to_string(record.kind);
  } else if (!record.name[0]) {
    expected = "a FUNCTION to run";
  } else {
    script = (this->*kind->vouch)(record, expected);
  }
  ReplayScriptedRecord(record, script, expected);
}

// The records the battle plays itself: a surrender or a co-operative end of turn, and an end of
// deployment or a placement.
void CBattleTurnFiles::PlayTurnControlRecord(TOrderRecord& record, bool last) {
  const std::int32_t mode = mBattle.Game().GetGameMode();
  if (record.function == ORDER_TURN_CONTROL_SURRENDER) {
    // The replayed side gives up: the record names the other side as the winner.
    const std::int32_t winner = (mState.mSideToMove + 1) & 1;
    if (record.owner != winner) {
      RefuseReplayedRecord(record, "side " + std::to_string(winner) + " to win the surrender");
    } else if (mode == GAME_MODE_COOP && !mState.mCoopResigned) {
      mState.mCoopResigned = 1;
      mState.mLocalCoopSlot = mBattle.GetCoopPhase();
    } else {
      mState.mResigned = 1;
      mState.mWinner = NO_WINNER;
      mBattle.EndBattle(winner, -1);
    }
  } else if (record.function == ORDER_TURN_CONTROL_COOP_END) {
    const std::uint32_t seed = CombatSeed();
    KernelDebugPrint("%d: CoopEndTurn : %X (%X)", mState.mTurnTick, record.seedBefore, seed);
    if (!mState.mOutOfStep && record.seedBefore != seed) {
      KernelDebugPrint("OOS at order.");
      ReportOutOfStep();
    }
    // The round's last partner's phase (the second's, or the first's when the second has
    // left) ends where it ended as played, and the computer's phase it handed over to
    // replays from the records after this one (the machine that sent the turn played it),
    // its ticks counted from 0 again. Nothing else would ever end it.
    const bool lastPartner = mState.mCoopPhase == 1 || (mState.mCoopPhase == 0 && mState.mDepartedCoopPlayer == 1);
    if (mode != GAME_MODE_COOP || !lastPartner) {
      RefuseReplayedRecord(record, "the last partner's end of turn");
    } else {
      if (!last) KernelDebugPrint("end of turn is not last order: the computer's phase follows");
      mBattle.EndTurn();
    }
  } else if (record.function == ORDER_TURN_CONTROL_TURN_END) {
    if (mode != GAME_MODE_VERSUS || !last) {
      RefuseReplayedRecord(record, "the end of a turn by mail as its last record");
      return;
    }
    if (!mState.mOutOfStep && record.seedBefore != CombatSeed()) {
      KernelDebugPrint("OOS at end of turn, expecting: %X vs %X", record.seedBefore, CombatSeed());
      ReportOutOfStep();
    }
    mState.mReplayPosition = kEndHoldStart;
  } else {
    RefuseReplayedRecord(record, "a surrender, a co-operative end of turn or the end of a turn by mail, not turn control " +
                                     std::to_string(record.function));
  }
}

void CBattleTurnFiles::PlayNoFunctionRecord(TOrderRecord& record, bool) {
  if (record.owner == -1) {
    const std::int32_t mode = mBattle.Game().GetGameMode();
    if (mode == GAME_MODE_COOP && mState.mCoopPhase == 0) {
      mState.mCoopHandOver = static_cast<std::uint8_t>(mState.mCoopHandOver | 1);
    } else if (!(Map() && Map()->mDeployment == 2 && mState.mSideToMove == 0) || mode == GAME_MODE_SINGLE) {
      mBattle.EndDeployment();
    }
    return;
  }
  ReplayPlacement(record);
}

void CBattleTurnFiles::ReplayPlacement(const TOrderRecord& record) {
  // Only the replayed side's own living units move, only while it deploys and only onto a
  // tile of the playable map that they may stand on.
  CUnit* unit = mBattle.GetUnit(record.owner);
  const std::int32_t x = record.args[0];
  const std::int32_t y = record.args[1];
  if (!unit || !Map() || unit->mSide != (mState.mSideToMove & 1) || unit->mDead || unit->mRemoved ||
      unit->IsCarried()) {
    RefuseReplayedRecord(record, "a unit of side " + std::to_string(mState.mSideToMove & 1) + " to deploy");
  } else if (mState.mPhase != BATTLE_PHASE_DEPLOYMENT) {
    RefuseReplayedRecord(record, "a placement while the side deploys");
  } else if (!Map()->IsPlayable(x, y) || mBattle.IsTileBlocked(unit->mSquadTemplate, x, y)) {
    RefuseReplayedRecord(record, "a free tile of the map, not " + std::to_string(x) + ", " + std::to_string(y));
  } else {
    mBattle.Orders().MoveDeployedUnit(*unit, x, y);
  }
}

// The headless runner's digest hears each turn's orders; a runner that sends turns wraps the
// observer it found, so it takes it out first.
void CBattleTurnFiles::SetTurnOrdersObserver(TTurnOrdersObserver observer) {
  mState.mTurnOrdersObserver = std::move(observer);
}

TTurnOrdersObserver CBattleTurnFiles::TakeTurnOrdersObserver() {
  return std::exchange(mState.mTurnOrdersObserver, nullptr);
}

// Flips bits of a received record's seed, as a damaged or forged turn carries it: the runner's
// check that the replay notices a battle out of step.
void CBattleTurnFiles::FlipReplaySeed(std::size_t index, std::uint32_t bits) {
  mState.mReplayOrders[index].seedBefore ^= bits;
}

// The trace compares the replayed draws with the received ones, numbered alike.
void CBattleTurnFiles::StartReplayTrace() {
  if (!mBattle.GetSyncTrace()) return;
  CKArray<TScriptTraceEntry>& draws = mBattle.GetSyncTrace()->GetEntries(0);
  CKArray<TScriptTraceStack>& stacks = mBattle.GetSyncTrace()->GetStacks(0);
  if (draws.mArrayCount == 0 && stacks.mArrayCount == 0) return;
  // The replayed draws are numbered from where the sender's turn began, and compared.
  std::uint32_t first = draws.mArrayCount ? draws[0].number : stacks[0].number;
  if (stacks.mArrayCount) first = std::min(first, stacks[0].number);
  mBattle.GetSyncTrace()->SetCount(first);
  mBattle.GetSyncTrace()->GetEntries(1).mArrayCount = 0;
  mBattle.GetSyncTrace()->GetStacks(1).mArrayCount = 0;
  mBattle.GetSyncTrace()->SetPhase(1);
}

// One step of the replay of a turn's orders, run by the update
// while the replay position is not -1: at -2 it starts (restoring the turn's start state and
// beginning the turn unless `keepState`), then each record runs at the turn tick it was given, the
// synchronised seed forced before it and checked after it; 42 idle calls after the last record the
// replayed side's turn ends. StartReplay sets it to start.
void CBattleTurnFiles::StartReplay() { mState.mReplayPosition = -2; }

// A turn by mail replays as the player's own side sees it: his side's sight, and the camera over
// his own units rather than where the sender's file left it.
void CBattleTurnFiles::ViewReplayFromOwnSide() {
  const std::int32_t mode = mBattle.Game().GetGameMode();
  if (mode != GAME_MODE_VERSUS && mode != GAME_MODE_COOP) return;
  // The file's viewing side is the one the sender's turn ran with.
  mState.mReplayViewer = mState.mViewingSide;
  if (mode == GAME_MODE_COOP) {
    mState.mViewingSide = mState.mPlayingAs;
  } else if (mode == GAME_MODE_VERSUS) {
    // Two players by name: each sees the other's turn from his own side. One name on both
    // sides (a game against oneself) passes the view on as the sides alternate.
    const char* first = mBattle.Lobby().GetPlayerName(0);
    const char* second = mBattle.Lobby().GetPlayerName(1);
    const bool twoPlayers = !mState.mSetup.sourceText.empty() && first && second && KernelStricmp(first, second) != 0;
    mState.mViewingSide = twoPlayers ? mState.mPlayingAs : (mState.mViewingSide + 1) % 2;
  }
  // The file's camera is where the sender looked, on his units or on what he found of ours.
  const std::int32_t side = mState.mViewingSide & 1;
  std::int32_t index = mState.mRememberedSelection[side];
  const CSide& own = Sides()[side];
  const auto standing = [&](std::int32_t i) {
    if (i < 0 || i >= static_cast<std::int32_t>(own.mUnitCount) || i >= static_cast<std::int32_t>(MAX_UNITS_PER_SIDE))
      return false;
    const CUnit& unit = own.mUnits[i];
    return !unit.mDead && !unit.mRemoved && !unit.IsCarried();
  };
  if (!standing(index)) index = mBattle.NextSelectableUnit(1, side, -1);
  if (!standing(index)) return;
  mState.mCameraTarget[0] = static_cast<float>(own.mUnits[index].mTileX) + 0.5f;
  mState.mCameraTarget[1] = static_cast<float>(own.mUnits[index].mTileY) + 0.5f;
}

void CBattleTurnFiles::ReplayTurn(bool keepState) {
  const std::int32_t mode = mBattle.Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  if (mState.mReplayPosition == -2) {
    CCombat* combat = mBattle.GetCombat();
    if (multiplayer && combat) combat->mSyncLogging = 1;
    mState.mReplayPosition = 0;
    // The replayed turn is the other machine's, sent already: its end sends nothing from here.
    mState.mSendAtTurnEnd = 0;
    if (!keepState) {
      // The turn begins again here: what its start issues is issued from now on. (A kept
      // state's turn was begun already, and the orders its start issued are kept.)
      mState.mReplayIssued.clear();
      StartReplayTrace();
      RestoreTurnStart();
      if (multiplayer) ViewReplayFromOwnSide();
      if (!mBattle.CoopPhaseContinuesTurn()) mBattle.BeginTurn(mState.mSideToMove);
      mBattle.UpdateLineOfSight();
    }
  }
  if (mState.mReplayPosition < -2) {
    if (mBattle.IsInputBlocked()) return;
    if (mState.mReplayPosition < kWindDownEnd) {
      ++mState.mReplayPosition;
      return;
    }
    FinishReplay();
    return;
  }
  if (mState.mReplayPosition < 0) return;
  if (mState.mReplayOrders.empty() || mState.mReplayOrders.front().tick < mState.mTurnTick) {
    mState.mReplayPosition = kWindDownStart;
    return;
  }
  // What this machine's scripts issued at an earlier tick vouches for no record any more.
  mState.mReplayIssued.erase(std::remove_if(mState.mReplayIssued.begin(), mState.mReplayIssued.end(),
                                            [&](const TOrderRecord& issued) { return issued.tick < mState.mTurnTick; }),
                             mState.mReplayIssued.end());
  while (mState.mReplayPosition >= 0 && !mState.mReplayOrders.empty() &&
         mState.mReplayOrders.front().tick == mState.mTurnTick) {
    TOrderRecord record = mState.mReplayOrders.front();
    mState.mReplayOrders.erase(mState.mReplayOrders.begin());
    ReplayRecord(record, mState.mReplayOrders.empty());
    if (mState.mReplayOrders.empty() && mState.mReplayPosition >= 0) mState.mReplayPosition = kWindDownStart;
    if (mState.mReplayPosition < kWindDownStart) return;
  }
}

// The replayed turn is over (its wind-down ran out, or its end record came): the turn ends here
// as it ended for its sender, unless the battle ended within it.
void CBattleTurnFiles::FinishReplay() {
  const std::int32_t mode = mBattle.Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  mState.mReplayPosition = -1;
  mState.mReplayViewer = -1;
  mState.mReplayIssued.clear();
  if (mBattle.GetSyncTrace()) mBattle.GetSyncTrace()->SetPhase(0);
  if (mode == GAME_MODE_LOCAL) {
    KernelDebugPrint("SIDE 0");
    mState.mTurnOrderCount = 0;
  }
  if (mState.mOutOfStep && multiplayer) {
    mBattle.Lobby().LogGameInfo();
    mBattle.Metrics().UploadErrorLog();
  }
  if (mState.mWinner == NO_WINNER) mBattle.EndTurn();
}

// The battle back to the state its turn started from (the main store).
void CBattleTurnFiles::RestoreTurnStart() {
  // The store was written by this program at the end of the last turn, or checked whole by
  // the load of the file that carried it.
  if (!mBattle.StateStore().ReadBattleState(&mBattle.StateStore().GetStore(), true))
    KernelWarning("The turn's start state could not be read back");
}
