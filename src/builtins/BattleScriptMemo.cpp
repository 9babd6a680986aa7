// A call the program makes every tick (the victory rules) mostly reads a battle in which nothing
// it reads has changed: its last answer stands then, and the script is not run again. A call
// runs as a pure function of its values, the script's variables, its instance's globals, the
// work arrays and what its built-ins give; when all of these are as they were, it would make the
// same built-in calls in the same order and give the same answer.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "script/CScript.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptInstance.h"
#include "script/ScriptProfiler.h"
#include "script/ScriptRunState.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <algorithm>
#include <cstring>

namespace {

const int32_t* VariablesOf(const CCScript& code) { return code.GetHelper().Variables().Values(); }

std::size_t VariableCount(const CCScript& code) {
  return static_cast<std::size_t>(code.GetHelper().Variables().Count());
}

// What WalkSnapshot gives for each unit: its death, its template and the template's cost.
constexpr std::size_t kSnapshotValuesPerUnit = 3;

// How many numbers WalkSnapshot gives for the battle: the turn, then each side's count and its
// units' values.
std::size_t SnapshotLength(const CBattleDisplay* battle) {
  if (!battle) return 0;
  std::size_t length = 1;
  for (uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side)
    length += 1 + kSnapshotValuesPerUnit * battle->GetSide(side).mUnitCount;
  return length;
}

}  // namespace

bool CBattleScriptHandler::MemoStateHolds(const TCallMemo& memo, const CScriptInstance& script) const {
  const CCScript& code = *script.GetScript();
  if (memo.variables.size() != VariableCount(code) ||
      !std::equal(memo.variables.begin(), memo.variables.end(), VariablesOf(code))) {
    return false;
  }
  if (std::memcmp(memo.globals.data(), &script.GetGlobals().GetSlot(0), memo.globals.size() * sizeof(TScriptGlobal)) != 0)
    return false;
  return std::memcmp(memo.workArrays.data(), &mWorkArrays[0][0], memo.workArrays.size() * sizeof(int32_t)) == 0;
}

void CBattleScriptHandler::TakeMemoState(TCallMemo& memo, const CScriptInstance& script) const {
  const CCScript& code = *script.GetScript();
  memo.variables.assign(VariablesOf(code), VariablesOf(code) + VariableCount(code));
  const TScriptGlobal* globals = &script.GetGlobals().GetSlot(0);
  memo.globals.assign(globals, globals + SCRIPT_GLOBAL_SLOTS);
  memo.workArrays.assign(&mWorkArrays[0][0], &mWorkArrays[0][0] + BUILTIN_WORK_ARRAYS * BUILTIN_WORK_ARRAY_SIZE);
}

// Everything GetTurn, GetUnitCount, GetUnitID, GetUnitDead and GetUnitCost read besides their
// values (with the battle and the templates' arena, kept beside): checking these once a tick
// costs far less than making those calls again, one to three for every unit each tick.
template <class Visit>
bool CBattleScriptHandler::WalkSnapshot(Visit&& visit) {
  const CBattleDisplay* battle = Battle();
  if (!battle) return true;
  if (!visit(battle->State().mHalfTurn)) return false;
  for (uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
    const CSide& units = battle->GetSide(side);
    if (!visit(static_cast<int32_t>(units.mUnitCount))) return false;
    for (uint32_t u = 0; u < units.mUnitCount; ++u) {
      const CUnit& unit = units.mUnits[u];
      // A template outside the arena has no cost to read: asking for it is fatal.
      const bool priced = gSideArena && unit.mSquadTemplate < gSideArena->mNumSquadTemplates;
      static_assert(kSnapshotValuesPerUnit == 3);
      if (!visit(unit.mDead) || !visit(static_cast<int32_t>(unit.mSquadTemplate)) ||
          !visit(priced ? unit.GetSquadTemplate().mCost : 0)) {
        return false;
      }
    }
  }
  return true;
}

void CBattleScriptHandler::TakeSnapshot(TCallMemo& memo) const {
  memo.battle = Battle();
  memo.arena = gSideArena;
  memo.snapshot.clear();
  WalkSnapshot([&memo](int32_t value) {
    memo.snapshot.push_back(value);
    return true;
  });
}

bool CBattleScriptHandler::SnapshotHolds(const TCallMemo& memo) const {
  if (memo.battle != Battle() || memo.arena != gSideArena) return false;
  // The walk's length follows from the unit counts, each of which it compares before the
  // values it leads to: a snapshot of another length cannot hold, and one of this length is
  // never read past its end.
  if (memo.snapshot.size() != SnapshotLength(Battle())) return false;
  const int32_t* next = memo.snapshot.data();
  return WalkSnapshot([&next](int32_t value) { return *next++ == value; });
}

bool CBattleScriptHandler::MemoCallsHold(const TCallMemo& memo) {
  struct TQuiet {
    bool& quiet;
    ~TQuiet() { quiet = false; }
  } quiet{mQuiet};
  mQuiet = true;
  if (memo.readsSnapshot && !SnapshotHolds(memo)) return false;
  for (const uint32_t remade : memo.remade) {
    const TLoggedCall& logged = memo.calls[remade];
    if (!mLeavesRoutes[logged.row]) SettleRoutes();
    mCurrentFunction = logged.row;
    TBuiltinCall call{*this, logged.values, logged.count, logged.context};
    if (logged.function(call) != logged.result) return false;
  }
  // The built-in entered last, as making each call again would leave it.
  if (!memo.calls.empty()) mCurrentFunction = memo.calls.back().row;
  return true;
}

int32_t CBattleScriptHandler::CallRemembered(CScriptInstance* script, const char* name, const TScriptNamedValue* values,
                                             bool* found) {
  if (found) *found = false;
  if (!script) return 0;
  const int32_t function = script->FindNamedCall(name, found);
  if (function < 0) return 0;
  CCScript* code = script->GetScript();
  int32_t args[SCRIPT_MAX_PARAMS];
  const int32_t count = script->BindNamedValues(function, values, args);
  if (count < 0) return 0;
  // A profiled or watched script, or a call inside a remembered one, runs as it is.
  if (gScriptProfiling || code->FindDebugger() || mCallLog) return script->CallFunction(function, args, count);

  TCallMemo& memo = mMemo;
  if (memo.holds && memo.script == script && memo.code == code && memo.function == function && memo.count == count &&
      std::equal(args, args + count, memo.args) && MemoStateHolds(memo, *script) && MemoCallsHold(memo)) {
    // What the call itself leaves behind: its script running at its last statement, and an
    // owed route worked out.
    ScriptSetRunningScript(code);
    gScriptCurrentStatement = memo.statement;
    ProgramCallEnded();
    return memo.result;
  }

  memo.holds = false;
  memo.script = script;
  memo.code = code;
  memo.function = function;
  memo.count = count;
  std::copy(args, args + count, memo.args);
  TakeMemoState(memo, *script);
  TakeSnapshot(memo);
  memo.calls.clear();
  const uint32_t warnings = mWarningCount;
  struct TLogging {
    std::vector<TLoggedCall>*& log;
    ~TLogging() { log = nullptr; }
  } logging{mCallLog};
  mCallLog = &memo.calls;
  memo.result = script->CallFunction(function, args, count);
  mCallLog = nullptr;
  memo.statement = gScriptCurrentStatement;
  // A call of a built-in the snapshot covers gives its answer again while the snapshot holds.
  memo.readsSnapshot = false;
  memo.remade.clear();
  for (uint32_t i = 0; i < memo.calls.size(); ++i) {
    const TLoggedCall& logged = memo.calls[i];
    if (mSnapshotCovers[logged.row] && logged.function == mFunctions[logged.row]) {
      memo.readsSnapshot = true;
    } else {
      memo.remade.push_back(i);
    }
  }
  memo.holds = mWarningCount == warnings &&
               std::all_of(memo.calls.begin(), memo.calls.end(),
                           [this](const TLoggedCall& logged) {
                             return mReadsOnly[logged.row] && logged.count <= SCRIPT_MAX_PARAMS;
                           }) &&
               MemoStateHolds(memo, *script) && SnapshotHolds(memo);
  return memo.result;
}
