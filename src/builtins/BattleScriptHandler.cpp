#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleUI.h"
#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptProfiler.h"
#include "script/ScriptRunState.h"
#include "script/ScriptStrings.h"
#include "script/ScriptTrace.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/UnitBattle.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// Every row that no family claims.
int32_t NotImplemented(TBuiltinCall& call) {
  call.handler.Warning("not implemented");
  return 0;
}

}  // namespace

const char* TBuiltinCall::Text(int32_t i) const { return handler.Text(values[i]); }

CBattleScriptHandler::CBattleScriptHandler(const char* tableFile) {
  LoadBattleScriptTable(tableFile, mTable);
  for (int32_t i = 0; i < BUILTIN_WORK_STRINGS; ++i) mWorkStringHandles[i] = ScriptStringRegisterFixed(mWorkStrings[i]);
  if (gTweak[TWEAK_AUTO_DOCS]) WriteDocs();
  mNameIndex.Build(mTable, sizeof(TBattleScriptFunction), BATTLE_SCRIPT_FUNCTION_COUNT);
  for (uint32_t i = 0; i < BATTLE_SCRIPT_FUNCTION_COUNT; ++i) {
    if (mNameIndex.Find(mTable[i].name, mTable, sizeof(TBattleScriptFunction)) != static_cast<int32_t>(i))
      KernelFatalErrorF("Built-in %s is in the table twice", mTable[i].name);
  }
  BindFamilies();
}

CBattleScriptHandler::~CBattleScriptHandler() {
  for (uint32_t handle : mWorkStringHandles) ScriptStringRelease(handle);
  for (TBuiltinFromFile& entry : mFromFiles) delete entry.file;
}

void CBattleScriptHandler::BindFamilies() {
  for (BuiltinFunction& function : mFunctions) function = &NotImplemented;
  for (BuiltinFunction& function : mBelowZero) function = nullptr;
  const std::string_view belowZero = BUILTIN_BELOW_ZERO;
  for (uint32_t f = 0; f < GetBuiltinFamilyCount(); ++f) {
    uint32_t count;
    const TBuiltinBinding* bindings = GetBuiltinFamily(f, count);
    for (uint32_t b = 0; b < count; ++b) {
      std::string name = bindings[b].name;
      const bool below = name.size() > belowZero.size() && name.ends_with(belowZero);
      if (below) name.resize(name.size() - belowZero.size());
      int32_t index = mNameIndex.Find(name.c_str(), mTable, sizeof(TBattleScriptFunction));
      // A family naming a function the table lacks, or one another family has, is a fault
      // of the program, never of the data a player has.
      if (index < 0) KernelFatalErrorF("Built-in %s is not in the table", bindings[b].name);
      BuiltinFunction& slot = below ? mBelowZero[index] : mFunctions[index];
      if (slot != (below ? nullptr : &NotImplemented)) KernelFatalErrorF("Built-in %s is bound twice", bindings[b].name);
      slot = bindings[b].function;
    }
  }
  // Marks the rows of the names given in `rows`, every other row left unmarked.
  const auto mark = [this](bool (&rows)[BATTLE_SCRIPT_FUNCTION_COUNT], std::initializer_list<const char*> names) {
    for (bool& row : rows) row = false;
    for (const char* name : names) {
      const int32_t index = mNameIndex.Find(name, mTable, sizeof(TBattleScriptFunction));
      if (index < 0) KernelFatalErrorF("Built-in %s is not in the table", name);
      rows[index] = true;
    }
  };
  // Built-ins that neither read the query list nor change anything a route search reads (the
  // map, the units' places, sides, sight): a route owed to the query list may wait past them.
  // Every other built-in has it worked out first, while the battle is as it was when asked.
  // An owed route is priced without a threat map, so the threat maps' values are not read.
  mark(mLeavesRoutes, {
      "GetRouteCost",      "IsValidTile",         "IsTileWater",         "GetTileCost",        "IsTileBlocked",
      "GetUnitX",          "GetUnitY",            "GetUnitID",           "GetUnitTeam",        "GetUnitDead",
      "GetUnitCount",      "GetUnitDestinationX", "GetUnitDestinationY", "SetUnitDestination", "GetDistanceBetweenTiles",
      "GetArray",          "SetArray",            "GetUnitCost",         "GetTurn",            "GetUniversalVar",
      "GetThreatMapValue", "SetThreatMapValue",   "IsUnitSquadType",     "GetUniversalArray",  "GetTileEdgeCover",
      "GetTerrainCoverValue", "GetTeamData",      "GetAIPointX",         "GetAIPointY",        "FindDistanceFromTeam",
  });
  // Built-ins whose answer is the battle's as it stands, which change nothing and draw nothing:
  // a remembered call (CallRemembered) that made only these may stand for the next one.
  mark(mReadsOnly, {"GetTurn", "GetUnitCount", "GetUnitID", "GetUnitDead", "GetUnitCost", "GetUniversalVar"});
  // Of these, the ones whose answer is a function of their values and of what WalkSnapshot
  // (BattleScriptMemo.cpp) reads: the half-turn, the sides' unit counts, each unit's death and
  // cost. Each also leaves routes owed.
  mark(mSnapshotCovers, {"GetTurn", "GetUnitCount", "GetUnitID", "GetUnitDead", "GetUnitCost"});
  for (uint32_t row = 0; row < BATTLE_SCRIPT_FUNCTION_COUNT; ++row) {
    if (mSnapshotCovers[row] && (!mReadsOnly[row] || !mLeavesRoutes[row]))
      KernelFatalErrorF("Built-in %s reads more than the snapshot", mTable[row].name);
  }
}

void CBattleScriptHandler::SettleRoutes() {
  // Asked before most built-ins, and mostly with nothing owed: the search is not called then.
  CCombat* combat = CombatOrNull();
  if (combat && combat->OwesQuery()) combat->SettleQuery();
}

void CBattleScriptHandler::ProgramCallEnded() { SettleRoutes(); }

int32_t CBattleScriptHandler::FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) {
  int32_t index = mNameIndex.Find(name, mTable, sizeof(TBattleScriptFunction));
  if (index < 0) return -1;
  minParams = mTable[index].minParams;
  maxParams = mTable[index].maxParams;
  return index;
}

int32_t CBattleScriptHandler::CallFunction(int32_t index, const int32_t* values, int32_t count,
                                           CScriptInstance* context) {
  // The index is checked before anything reads its row.
  uint32_t row = static_cast<uint32_t>(index);
  if (row >= BATTLE_SCRIPT_FUNCTION_COUNT)
    KernelFatalErrorF("Function %d is unknown or unhandled.  The max id is %d", index,
                      static_cast<int32_t>(BATTLE_SCRIPT_FUNCTION_COUNT));
  const TBattleScriptFunction& function = mTable[row];
  uint32_t passed = static_cast<uint32_t>(count);
  if (passed < function.minParams || passed > function.maxParams)
    KernelFatalErrorF("Calling function %d (%s) with incorrect param count (%d, must be [%d, %d])", index,
                      function.name, count, function.minParams, function.maxParams);
  return CallRow<false>(this, index, values, count, context);
}

ScriptCallEntry CBattleScriptHandler::ResolveBelowZeroCall(int32_t index, int32_t count) {
  uint32_t row = static_cast<uint32_t>(index);
  uint32_t passed = static_cast<uint32_t>(count);
  if (row >= BATTLE_SCRIPT_FUNCTION_COUNT || !mBelowZero[row] || passed < mTable[row].minParams ||
      passed > mTable[row].maxParams) {
    return nullptr;
  }
  return &CallRow<true>;
}

ScriptCallEntry CBattleScriptHandler::ResolveCall(int32_t index, int32_t count) {
  // A call this table cannot take keeps the checked way in, which stops the game when it is made.
  uint32_t row = static_cast<uint32_t>(index);
  uint32_t passed = static_cast<uint32_t>(count);
  if (row >= BATTLE_SCRIPT_FUNCTION_COUNT || passed < mTable[row].minParams || passed > mTable[row].maxParams)
    return CScriptFunctionHandler::ResolveCall(index, count);
  return &CallRow<false>;
}

TScriptArrayCall CBattleScriptHandler::ResolveArrayCall(int32_t index, int32_t count) {
  const uint32_t row = static_cast<uint32_t>(index);
  const uint32_t passed = static_cast<uint32_t>(count);
  if (row >= BATTLE_SCRIPT_FUNCTION_COUNT || passed < mTable[row].minParams || passed > mTable[row].maxParams) return {};
  TScriptArrayCall access{&mWorkArrays[0][0], BUILTIN_WORK_ARRAY_SIZE, BUILTIN_WORK_ARRAYS, -1, -1};
  if (std::strcmp(mTable[row].name, "GetArray") == 0) {
    access.arrayArg = count > 1 ? 1 : -1;
    return access;
  }
  if (std::strcmp(mTable[row].name, "SetArray") == 0) {
    access.valueArg = 1;
    access.arrayArg = count > 2 ? 2 : -1;
    return access;
  }
  return {};
}

template <bool BelowZero>
int32_t CBattleScriptHandler::CallRow(CScriptFunctionHandler* self, int32_t index, const int32_t* values,
                                      int32_t count, CScriptInstance* context) {
  CBattleScriptHandler& handler = *static_cast<CBattleScriptHandler*>(self);
  uint32_t row = static_cast<uint32_t>(index);
  if (!handler.mLeavesRoutes[row]) SettleRoutes();
  handler.mCurrentFunction = index;
  TBuiltinCall call{handler, values, count, context};
  const BuiltinFunction function = BelowZero ? handler.mBelowZero[row] : handler.mFunctions[row];
  if (handler.mCallLog) [[unlikely]] {
    TLoggedCall logged{function, context, index, count, {}, 0};
    for (int32_t i = 0; i < count && i < SCRIPT_MAX_PARAMS; ++i) logged.values[i] = values[i];
    logged.result = function(call);
    handler.mCallLog->push_back(logged);
    return logged.result;
  }
  if (!gScriptProfiling) return function(call);
  ScriptProfiler()->Begin(handler.mTable[row].name, SCRIPT_PROFILE_BUILTIN, row);
  int32_t result = function(call);
  ScriptProfiler()->End();
  return result;
}

void CBattleScriptHandler::Warning(const char* format, ...) {
  // One buffer each, as the interpreter runs on the main thread only; both are cut to fit
  // and always terminated.
  static char message[BUILTIN_MESSAGE_SIZE];
  static char line[BUILTIN_MESSAGE_SIZE];
  if (mQuiet) return;
  ++mWarningCount;
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // A long message is cut, never refused.
  if (std::snprintf(line, sizeof line, "**WARNING**: %s %s", mTable[mCurrentFunction].name, message) < 0) return;
  LogLine(line);
  KernelDebugPrint("%s", line);
}

void CBattleScriptHandler::LogLine(const char* text) {
  CBattleDisplay* battle = Battle();
  if (battle) battle->AddLogRow(mDebugUIObjectName, text);
}

void CBattleScriptHandler::TraceSynchronisedDraw() {
  CUnitBattle* battle = UnitBattleOrNull();
  CCombat* combat = CombatOrNull();
  CScriptTrace* trace = battle ? battle->GetSyncTrace() : nullptr;
  if (!trace || !combat) return;
  trace->AddEntry(battle->GetTurnTick(), combat->mSeed, mCurrentFunction, mTable[mCurrentFunction].name,
                  ScriptGetRunningScript(), ScriptCurrentLineText(), static_cast<int32_t>(ScriptCurrentLine()), nullptr);
}

const char* CBattleScriptHandler::Text(int32_t handle) {
  if (const char* text = ScriptStringTextOrNull(static_cast<uint32_t>(handle))) return text;
  Warning("Invalid string reference: %d", handle);
  return "";
}

void CBattleScriptHandler::SetWorkString(int32_t index, const char* text) {
  std::snprintf(mWorkStrings[index], BUILTIN_WORK_STRING_SIZE, "%s", text);
}

CBattleDisplay* CBattleScriptHandler::Battle() { return GetBattleDisplay(); }

CUnit* CBattleScriptHandler::Unit(int32_t id) {
  CBattleDisplay* battle = GetBattleDisplay();
  return battle ? battle->GetUnit(id) : nullptr;
}

CBattleMap* CBattleScriptHandler::Map() { return BattleMapOrNull(); }

bool CBattleScriptHandler::IsTileInMap(int32_t x, int32_t y) {
  const CBattleMap* map = Map();
  return map && map->IsOnMap(x, y);
}

int32_t CBattleScriptHandler::ThreatMap(int32_t index) {
  if (index >= -1 && index <= 2) return index;
  Warning("Ignoring invalid threat map %d", index);
  return -1;
}

MapUnitPlacement* CBattleScriptHandler::GetMapUnit(int32_t id) {
  int32_t side = id / 1000;
  int32_t index = id % 1000;
  CBattleMap* map = Map();
  if (!map || (side != 0 && side != 1) || index < 0 || index >= static_cast<int32_t>(map->mPlacementCount[side])) {
    Warning("Invalid map unit id: %d", id);
    return nullptr;
  }
  return &map->mPlacements[side][index];
}

CParserChunk* CBattleScriptHandler::GetFromFileValue(int32_t handle, const char* key) {
  for (TBuiltinFromFile& entry : mFromFiles) {
    if (entry.handle != handle) continue;
    return key[0] ? entry.file->FindChunk(key) : entry.file->GetDefaultChunk();
  }
  return nullptr;
}

void CBattleScriptHandler::SortRows(int32_t (*rows)[4], int32_t count) {
  // Passes over the rows until one swaps nothing; each pass leaves its largest key last, so
  // the next stops one row earlier. Only a strictly greater key moves, which keeps the
  // sort stable.
  for (int32_t pass = 1; pass < count; ++pass) {
    bool swapped = false;
    for (int32_t j = 0; j < count - pass; ++j) {
      if (rows[j][0] > rows[j + 1][0]) {
        for (int32_t c = 0; c < 4; ++c) {
          int32_t t = rows[j][c];
          rows[j][c] = rows[j + 1][c];
          rows[j + 1][c] = t;
        }
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

CBattleScriptHandler::CScriptNesting::CScriptNesting(CBattleScriptHandler& handler)
    : mHandler(handler), mEntered(handler.mScriptNesting < BUILTIN_MAX_SCRIPT_NESTING) {
  if (mEntered) {
    ++mHandler.mScriptNesting;
  } else {
    mHandler.Warning("Script calls nested more than %d deep", BUILTIN_MAX_SCRIPT_NESTING);
  }
}

CBattleScriptHandler::CScriptNesting::~CScriptNesting() {
  if (mEntered) --mHandler.mScriptNesting;
}
