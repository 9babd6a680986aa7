// The battle state: everything a battle needs to go on from this moment, written block by
// block into the battle byte store (battle/state/BattleStateLayout.h). It is taken at every
// turn start and for saves, and compared between machines, so it holds no address and no
// byte that depends on what memory held before: unused unit slots are written as new units.
#include "battle/state/BattleStateStore.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateLayout.h"
#include "battle/state/UnitRecord.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/state/BattleState.h"
#include "world/state/RecordBytes.h"
#include "world/units/SideArena.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kGlobalRecordSize = 68;
static_assert(SCRIPT_GLOBAL_SLOTS * kGlobalRecordSize == 4352);

void WriteU32(BattleState& store, std::uint32_t value) {
  std::uint8_t bytes[4];
  CRecordWriter(bytes).U32(value);
  store.Write(bytes, 4);
}

// A text cut to end inside a field of `size` bytes, the rest zero.
void WriteName(CRecordWriter& w, const char* text, std::size_t size) {
  std::size_t length = text ? strnlen(text, size - 1) : 0;
  w.Bytes(text, length);
  w.Zeros(size - length);
}

void WriteGlobals(BattleState& store, const CScriptGlobals& globals) {
  std::uint8_t bytes[SCRIPT_GLOBAL_SLOTS * kGlobalRecordSize];
  CRecordWriter w(bytes);
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) {
    const TScriptGlobal& slot = globals.GetSlot(i);
    WriteName(w, slot.name, sizeof slot.name);
    w.I32(slot.value);
  }
  store.Write(bytes, sizeof bytes);
}

// The repeating FUNCTION's name of a unit, or null.
const char* PendingName(const CUnit& unit) {
  if (unit.mPendingFunction < 0 || !unit.mScript) return nullptr;
  const CCScript& script = *unit.mScript->GetScript();
  if (unit.mPendingFunction >= script.GetFunctionCount()) return nullptr;
  return script.GetFunction(unit.mPendingFunction).name;
}

}  // namespace

BattleState& CBattleStateStore::GetStore() { return *mStore; }

// The battle written to a copy kept aside (to be read back), without the size log a save gets.
void CBattleStateStore::WriteBattleStateAside(BattleState& store) {
  const bool logSizes = std::exchange(mState.mLogStateSizes, false);
  WriteBattleState(&store);
  mState.mLogStateSizes = logSizes;
}

// The battle for a digest, which compares battles across machines and data builds: the data
// files' check values are left 0.
void CBattleStateStore::WriteBattleStateWithoutDataChecks(BattleState& store) {
  mWithoutDataChecks = true;
  WriteBattleState(&store);
  mWithoutDataChecks = false;
}

// The whole battle state into the store, or into the battle's own store when none is given. Only
// the current version is written.
void CBattleStateStore::WriteBattleState(BattleState* target) {
  BattleState& store = target ? *target : *mStore;
  store.SetVersion(BATTLE_STATE_VERSION);
  std::int32_t mode = mBattle.Game().GetGameMode();
  if (mBattle.mCombat && (mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP)) mBattle.mCombat->mSyncLogging = 1;
  auto logSize = [&](const char* block) {
    // The record bytes so far: they are compressed only when the store is first used.
    if (mState.mLogStateSizes) KernelDebugPrint("%s: %d", block, static_cast<int>(store.GetPendingSize()));
  };

  // 1, 2.
  WriteU32(store, 0);
  WriteU32(store, CombatSeed());

  // 3: the distinct names of the units' repeating FUNCTIONs, in first-seen order.
  std::vector<const char*> names;
  std::int32_t pendingIndex[MAX_BATTLE_SIDES][MAX_UNITS_PER_SIDE];
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    for (std::uint32_t i = 0; i < MAX_UNITS_PER_SIDE; ++i) {
      pendingIndex[s][i] = -1;
      if (i >= mBattle.mSides[s].mUnitCount) continue;
      const char* name = PendingName(mBattle.mSides[s].mUnits[i]);
      if (!name) continue;
      std::size_t n = 0;
      while (n < names.size() && KernelStricmp(names[n], name) != 0) ++n;
      if (n == names.size()) names.push_back(name);
      pendingIndex[s][i] = static_cast<std::int32_t>(n);
    }
  }
  WriteU32(store, static_cast<std::uint32_t>(names.size()));
  for (const char* name : names) {
    std::uint8_t entry[STATE_FUNCTION_NAME_SIZE];
    CRecordWriter w(entry);
    WriteName(w, name, sizeof entry);
    store.Write(entry, sizeof entry);
  }

  // 4: each side's 64 unit records, then its count.
  {
    std::uint8_t* const block = SideUnitRecords();
    std::uint8_t unused[UNIT_RECORD_SIZE];
    WriteUnitRecord(CUnit(), 0, -1, unused);
    for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
      const CSide& side = mBattle.mSides[s];
      for (std::uint32_t i = 0; i < MAX_UNITS_PER_SIDE; ++i) {
        std::uint8_t* record = block + static_cast<std::size_t>(i) * UNIT_RECORD_SIZE;
        if (i < side.mUnitCount) {
          WriteUnitRecord(side.mUnits[i], mBattle.RemapCarrier(side.mUnits[i]), pendingIndex[s][i], record);
        } else {
          std::memcpy(record, unused, UNIT_RECORD_SIZE);
        }
      }
      store.Write(block, MAX_UNITS_PER_SIDE * UNIT_RECORD_SIZE);
      WriteU32(store, side.mUnitCount);
    }
  }
  logSize("UNITS");

  // 5.
  if (mBattle.mMap) {
    mBattle.mMap->WriteState(store);
  } else {
    CBattleMap().WriteState(store);
  }
  logSize("MAP");

  // 6.
  if (mBattle.mParticles) {
    mBattle.mParticles->WriteState(store);
  } else {
    CBattleEffectState(0).WriteState(store);
  }
  logSize("PARTS");

  // 7.
  for (const CSide& side : mBattle.mSides) {
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const char* texture = side.mUnits[i].mTextureName;
      std::uint8_t name[STATE_TEXTURE_NAME_SIZE];
      CRecordWriter w(name);
      WriteName(w, texture[0] ? texture : STATE_NO_TEXTURE, sizeof name);
      store.Write(name, sizeof name);
    }
  }
  logSize("TEX");

  // 8.
  mBattle.mScripts.SaveGlobals(store);
  logSize("SCR");

  // 9.
  for (const TBattleAnimSlot& slot : mState.mAnimSlots) {
    std::uint8_t name[BATTLE_ANIM_NAME_SIZE];
    CRecordWriter n(name);
    WriteName(n, slot.IsUsed() ? slot.name : "", sizeof name);
    store.Write(name, sizeof name);
    std::uint8_t record[BATTLE_ANIM_SLOT_RECORD_SIZE];
    CRecordWriter w(record);
    for (float c : slot.position) w.F32(c);
    w.I32(slot.id);
    w.U32(0);  // skin block
    w.F32(slot.time);
    w.U32(0);  // model instance
    w.I32(slot.finishTime);
    w.U32(slot.sequenceId);
    w.I32(slot.loop);
    w.U32(slot.minimapColour);
    w.U16(static_cast<std::uint16_t>(slot.heading));
    w.U8(slot.sideFilter);
    w.U8(slot.billboard);
    static_assert(3 * 4 + 8 * 4 + 2 + 1 + 1 == BATTLE_ANIM_SLOT_RECORD_SIZE);
    store.Write(record, sizeof record);
  }
  logSize("ANIM");

  // 10.
  if (mBattle.mCombat) {
    mBattle.mCombat->WriteState(store);
  } else {
    CCombat::WriteEmptyState(store);
  }
  logSize("COMBAT");

  // 11.
  {
    std::uint8_t values[MISC_VALUES_SIZE] = {};
    auto put = [&](std::uint32_t offset, std::uint32_t value) { KernelWriteLE32(values + offset, value); };
    put(MISC_TURN_TICK, static_cast<std::uint32_t>(mState.mTurnTick));
    put(MISC_HALF_TURN, static_cast<std::uint32_t>(mState.mHalfTurn));
    put(MISC_PHASE, static_cast<std::uint32_t>(mState.mPhase));
    put(MISC_WINNER, static_cast<std::uint32_t>(mState.mWinner));
    put(MISC_SELECTED_UNIT, static_cast<std::uint32_t>(mState.mSelectedUnit));
    put(MISC_SIDE_TO_MOVE, static_cast<std::uint32_t>(mState.mSideToMove));
    put(MISC_END_COUNTDOWN, static_cast<std::uint32_t>(mState.mEndCountdown));
    put(MISC_DEPLOYMENT, mBattle.mMap ? static_cast<std::uint32_t>(mBattle.mMap->mDeployment) : 0);
    put(MISC_WEATHER, static_cast<std::uint32_t>(mBattle.WeatherInForce()));
    put(MISC_COOP_PHASE, static_cast<std::uint32_t>(mState.mCoopPhase));
    put(MISC_ACHIEVEMENTS_MET, mState.mAchievementsMet);
    put(MISC_COOP_SLOT, static_cast<std::uint32_t>(mState.mLocalCoopSlot + 1) << 8 | (mState.mCoopHold ? 1u : 0u));
    put(MISC_TEMPLATE_COUNT, gSideArena ? gSideArena->mNumSquadTemplates : 0);
    put(MISC_UNIT_SCRIPT_COUNTER, mState.mUnitScriptCounter);
    put(MISC_VIZ_SEQUENCE_0, mBattle.mViz.GetVizQueue(0) ? mBattle.mViz.GetVizQueue(0)->GetLastSequenceId() : 0);
    put(MISC_VIZ_SEQUENCE_1, mBattle.mViz.GetVizQueue(1) ? mBattle.mViz.GetVizQueue(1)->GetLastSequenceId() : 0);
    put(MISC_OBJECT_COUNT, mBattle.mMap ? mBattle.mMap->GetObjectCount() : 0);
    store.Write(values, sizeof values);
    std::uint8_t checks[MISC_CHECKS_SIZE] = {};
    if (!mWithoutDataChecks) WriteDataChecks(checks);
    store.Write(checks, sizeof checks);
    std::uint8_t flags[MISC_FLAGS_SIZE] = {};
    flags[MISC_FLAG_DEPLOYMENT_TURN] = mState.mDeploymentTurn;
    flags[MISC_FLAG_SHOW_ALL] = mState.mShowAll;
    flags[MISC_FLAG_NO_STOP] = mState.mNoStop;
    store.Write(flags, sizeof flags);
  }
  logSize("MISC");

  // 12.
  if (mBattle.mTextManager) {
    mBattle.mTextManager->WriteState(store);
  } else {
    CBattleTextManager().WriteState(store);
  }
  logSize("TEXT");

  // 13: the lighting names of day, night and twilight.
  for (std::uint32_t text : {0u, 2u, 1u}) {
    const char* value = mBattle.mMap ? mBattle.mMap->mLighting[text] : "";
    std::uint32_t length = static_cast<std::uint32_t>(strnlen(value, sizeof mBattle.mMap->mLighting[text] - 1));
    WriteU32(store, length);
    if (length) store.Write(value, length);
  }
  logSize("TEXT");

  // 14.
  WriteGlobals(store, mState.mUniversalVars);
  for (const CScriptGlobals& array : mState.mUniversalArrays) WriteGlobals(store, array);
}

// A runner that writes the state many times a turn does not want its size in the log each time.
void CBattleStateStore::SetLogStateSizes(bool log) { mState.mLogStateSizes = log; }
