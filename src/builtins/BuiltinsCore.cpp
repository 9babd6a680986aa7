// Core built-ins: turn counters, the end of the battle, the two random generators, the sine
// table, logging, small arithmetic and the four shared work arrays.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"

#include <cstdio>

namespace {

// Entry i is the whole part of 100 x sin(i x pi / 200): a quarter turn in 100 steps.
constexpr int32_t kSinScale[101] = {
    0,  1,  3,  4,  6,  7,  9,  10, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30,
    32, 33, 35, 36, 38, 39, 41, 42, 43, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60,
    61, 62, 63, 64, 66, 67, 68, 69, 70, 71, 72, 73, 75, 76, 77, 78, 79, 79, 80, 81, 82,
    83, 84, 85, 86, 86, 87, 88, 89, 89, 90, 91, 91, 92, 92, 93, 94, 94, 95, 95, 96, 96,
    96, 97, 97, 97, 98, 98, 98, 99, 99, 99, 99, 99, 99, 99, 99, 99, 100};

// min + draw mod (max - min + 1), the range worked out in 32 bits with wrapping; a range
// below 1 counts as 1, so max below min gives min.
int32_t RangeFromDraw(uint32_t draw, int32_t min, int32_t max) {
  int32_t range = static_cast<int32_t>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u);
  if (range < 1) range = 1;
  return static_cast<int32_t>(draw % static_cast<uint32_t>(range) + static_cast<uint32_t>(min));
}

int32_t EndBattle(TBuiltinCall& call) {
  // Only a battle that is up has a result to set; the battle keeps the first winner.
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (battle && battle->HasBattle()) battle->EndBattle(call[0], -1);
  return 0;
}

int32_t Rand(TBuiltinCall& call) {
  // Outside a battle there is no synchronised generator to draw from: the range's minimum.
  CCombat* combat = CombatOrNull();
  if (!combat) return call[0];
  call.handler.TraceSynchronisedDraw();
  return RangeFromDraw(combat->Random(), call[0], call[1]);
}

int32_t FXRand(TBuiltinCall& call) {
  // The shared generator: looks only, never the battle's seed.
  return RangeFromDraw(static_cast<uint32_t>(RandomNumber()), call[0], call[1]);
}

int32_t SinScale(TBuiltinCall& call) {
  int32_t value = call[0];
  if (value < 0 || value > 100) {
    call.handler.Warning("Invalid value: %d (must be [0,100])", value);
    return value;
  }
  return kSinScale[value];
}

int32_t Log(TBuiltinCall& call) {
  static const char* const kFormats[] = {"%s", "%s: %d", "%s: %d %d", "%s: %d %d %d", "%s: %d %d %d %d"};
  int32_t v[4] = {};
  for (int32_t i = 1; i < call.count; ++i) v[i - 1] = call[i];
  char line[BUILTIN_MESSAGE_SIZE];
  // Cut to fit, never refused.
  if (std::snprintf(line, sizeof line, kFormats[call.count - 1], call.Text(0), v[0], v[1], v[2], v[3]) < 0) return 0;
  call.handler.LogLine(line);
  return 0;
}

int32_t DebugLog(TBuiltinCall& call) {
  KernelDebugPrint("SCRIPTDEBUG: %s", call.Text(0));
  return 0;
}

int32_t Min(TBuiltinCall& call) { return call[0] < call[1] ? call[0] : call[1]; }
int32_t Max(TBuiltinCall& call) { return call[0] > call[1] ? call[0] : call[1]; }
int32_t Not(TBuiltinCall& call) { return static_cast<int32_t>(~static_cast<uint32_t>(call[0])); }

// The work array numbered `array`, or null after the warning.
int32_t* WorkArray(TBuiltinCall& call, int32_t array) {
  if (array < 0 || array >= BUILTIN_WORK_ARRAYS) {
    call.handler.Warning("Invalid array: %d", array);
    return nullptr;
  }
  return call.handler.mWorkArrays[array];
}

// Entry `index` of the work array, or null after a warning; the array is checked first.
int32_t* WorkArrayEntry(TBuiltinCall& call, int32_t index, int32_t array) {
  int32_t* entries = WorkArray(call, array);
  if (!entries) return nullptr;
  if (index < 0 || index >= BUILTIN_WORK_ARRAY_SIZE) {
    call.handler.Warning("Invalid array index: %d", index);
    return nullptr;
  }
  return entries + index;
}

int32_t ClearArray(TBuiltinCall& call) {
  if (int32_t* entries = WorkArray(call, call.Has(1) ? call[1] : 0)) {
    for (int32_t i = 0; i < BUILTIN_WORK_ARRAY_SIZE; ++i) entries[i] = call[0];
  }
  return 0;
}

int32_t GetArray(TBuiltinCall& call) {
  const int32_t* entry = WorkArrayEntry(call, call[0], call.Has(1) ? call[1] : 0);
  return entry ? *entry : 0;
}

int32_t SetArray(TBuiltinCall& call) {
  if (int32_t* entry = WorkArrayEntry(call, call[0], call.Has(2) ? call[2] : 0)) *entry = call[1];
  return 0;
}

int32_t SortArray(TBuiltinCall& call) {
  int32_t count = call[0];
  if (count < 0 || count >= BUILTIN_WORK_ARRAY_SIZE) {
    call.handler.Warning("Invalid count value: %d", count);
    return 0;
  }
  // One row per entry: the key array's value first, then the other listed arrays'.
  int32_t rows[BUILTIN_WORK_ARRAY_SIZE][4] = {};
  int32_t columns = call.count - 1;
  for (int32_t c = 0; c < columns; ++c) {
    int32_t array = call[c + 1];
    if (array < 0 || array >= BUILTIN_WORK_ARRAYS) {
      call.handler.Warning("Invalid array used: %d", array);
      continue;
    }
    for (int32_t i = 0; i < count; ++i) rows[i][c] = call.handler.mWorkArrays[array][i];
  }
  CBattleScriptHandler::SortRows(rows, count);
  for (int32_t c = 0; c < columns; ++c) {
    int32_t array = call[c + 1];
    if (array < 0 || array >= BUILTIN_WORK_ARRAYS) continue;
    for (int32_t i = 0; i < count; ++i) call.handler.mWorkArrays[array][i] = rows[i][c];
  }
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"GetTurn", BuiltinBattleValue<&TBattleTurnState::mHalfTurn>},
    {"GetTurnTick", BuiltinBattleValue<&TBattleTurnState::mTurnTick>},
    {"EndBattle", EndBattle},
    {"Rand", Rand},
    {"FXRand", FXRand},
    {"SinScale", SinScale},
    {"Log", Log},
    {"DebugLog", DebugLog},
    {"Min", Min},
    {"Max", Max},
    {"Not", Not},
    {"ClearArray", ClearArray},
    {"GetArray", GetArray},
    {"SetArray", SetArray},
    {"SortArray", SortArray},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
