// The battle state read back: the writer's blocks (battle/state/BattleStateLayout.h) in the
// writer's order. A state may come from another player's save or turn, so every count is
// bounded before anything is read for it, every name is terminated within its field, and
// every reference is checked before it becomes a link; a store in the refusing mode that
// runs short ends the read with a failure.
#include "battle/state/BattleStateStore.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateLayout.h"
#include "battle/state/UnitRecord.h"
#include "data/Tweak.h"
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

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kGlobalRecordSize = 68;
// Distinct repeating FUNCTION names: at most one a unit.
constexpr std::uint32_t kMaxFunctionNames = MAX_BATTLE_SIDES * MAX_UNITS_PER_SIDE;

std::uint32_t ReadU32(BattleState& store) {
  std::uint8_t bytes[4];
  store.Read(bytes, 4);
  return KernelReadLE32(bytes);
}

// A name field's text, ending at its first zero or one byte before the field's end.
std::string FieldText(const std::uint8_t* field, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, size - 1));
}

void ReadGlobals(BattleState& store, CScriptGlobals& globals) {
  std::uint8_t bytes[SCRIPT_GLOBAL_SLOTS * kGlobalRecordSize];
  store.Read(bytes, sizeof bytes);
  if (store.HasFailed()) return;
  CRecordReader r(bytes);
  globals.Clear();
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) {
    std::uint8_t name[sizeof(TScriptGlobal::name)];
    r.Bytes(name, sizeof name);
    std::int32_t value = r.I32();
    std::string text = FieldText(name, sizeof name);
    if (!text.empty()) globals.SetSlot(i, text.c_str(), value);
  }
}

// The counts and indices of a unit read from elsewhere, brought within its arrays; false when
// the unit cannot be kept (a squad template this battle does not have, a place or counter no
// battle on this map reaches).
bool CheckUnit(CUnit& unit, std::uint32_t side, std::uint32_t index, const CBattleMap* map) {
  unit.mSide = static_cast<std::int32_t>(side);
  unit.mIndex = static_cast<std::int32_t>(index);
  if (!gSideArena || unit.mSquadTemplate >= gSideArena->mNumSquadTemplates) {
    KernelWarning("Unit %u of side %u has squad template %u, which this battle does not have", index, side,
                  unit.mSquadTemplate);
    return false;
  }
  unit.mManCount = std::min(unit.mManCount, MAX_UNIT_MEN);
  unit.mRouteCount = std::min(unit.mRouteCount, MAX_ROUTE_STEPS);
  unit.mPendingArgCount = std::clamp<std::int32_t>(unit.mPendingArgCount, 0, static_cast<std::int32_t>(MAX_PENDING_ARGS));
  // The carrier is still its stored reference: 0 none.
  const bool carried = unit.mCarrier != 0 && unit.mCarrier != -1;
  std::string why;
  if (map && !CheckReadUnit(unit, carried, map->GetWidth(), map->GetHeight(), why)) {
    KernelWarning("Unit %u of side %u cannot be in this battle: %s", index, side, why.c_str());
    return false;
  }
  return true;
}

// Whether a unit is carried, however deep, by a unit that it carries itself: such units never
// reach the map again and their side counts them lost.
bool CarriesItsCarrier(const CSide& side, std::uint32_t index) {
  std::int32_t carrier = side.mUnits[index].mCarrier;
  for (std::uint32_t step = 0; carrier >= 0 && step < side.mUnitCount; ++step) {
    if (static_cast<std::uint32_t>(carrier) == index) return true;
    carrier = side.mUnits[carrier].mCarrier;
  }
  return carrier >= 0;
}

// A FUNCTION index the unit's script has, else -1.
std::int32_t ScriptFunction(const CUnit& unit, std::int32_t index) {
  if (!unit.mScript || index < 0 || index >= unit.mScript->GetScript()->GetFunctionCount()) return -1;
  return index;
}

}  // namespace

// The state back from the store, or from the battle's own store when none is given: the units
// relinked (with `withVisuals` their models and scripts made again), their visual chains empty, the
// tiles' occupants rebuilt, the winner none and "!gRangeDisplay" this player's option. The
// current version is read, and the one before it (which differs in the data checks alone).
// False, with a warning, for a state that is refused or ends early (a store in the refusing
// mode); the battle is then partly overwritten, so callers read states they do not trust into a
// scratch battle.
bool CBattleStateStore::ReadBattleState(BattleState* source, bool withVisuals) {
  ++mState.mStateReads;
  BattleState& store = source ? *source : *mStore;
  if (store.GetVersion() != BATTLE_STATE_VERSION && store.GetVersion() != BATTLE_STATE_VERSION_COUNTS_ONLY) {
    KernelWarning("Battle state of version %u: only versions %u and %u are read", store.GetVersion(),
                  BATTLE_STATE_VERSION_COUNTS_ONLY, BATTLE_STATE_VERSION);
    return false;
  }
  auto failed = [&]() {
    if (store.HasFailed()) KernelWarning("The battle state ended early");
    return store.HasFailed();
  };
  mState.mDataMismatch = 0;

  // 1, 2.
  ReadU32(store);
  std::uint32_t seed = ReadU32(store);
  if (mBattle.mCombat) mBattle.mCombat->mSeed = seed;

  // 3.
  std::uint32_t nameCount = ReadU32(store);
  if (nameCount > kMaxFunctionNames) {
    KernelWarning("Too many unit FUNCTION names in the battle state: %u, max is %u", nameCount, kMaxFunctionNames);
    return false;
  }
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < nameCount; ++i) {
    std::uint8_t entry[STATE_FUNCTION_NAME_SIZE];
    store.Read(entry, sizeof entry);
    names.push_back(FieldText(entry, sizeof entry));
  }
  if (failed()) return false;

  // 4.
  {
    // The scripts of the units there are now; those of units the state does not have (made
    // after it was taken) go below, or a unit made again would find its old script's id taken.
    std::vector<CScriptInstance*> held;
    for (const CSide& side : mBattle.mSides)
      for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i)
        if (side.mUnits[i].mScript) held.push_back(side.mUnits[i].mScript);
    std::uint8_t* const block = SideUnitRecords();
    for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
      store.Read(block, MAX_UNITS_PER_SIDE * UNIT_RECORD_SIZE);
      std::uint32_t count = ReadU32(store);
      if (failed()) return false;
      if (count > MAX_UNITS_PER_SIDE) {
        KernelWarning("Too many units of side %u in the battle state: %u, max is %u", s, count, MAX_UNITS_PER_SIDE);
        return false;
      }
      CSide& side = mBattle.mSides[s];
      for (std::uint32_t i = 0; i < MAX_UNITS_PER_SIDE; ++i) {
        CUnit& unit = side.mUnits[i];
        if (i >= count) {
          unit = CUnit();
          continue;
        }
        ReadUnitRecord(unit, block + static_cast<std::size_t>(i) * UNIT_RECORD_SIZE);
        unit.mTextureName[0] = '\0';
        if (!CheckUnit(unit, s, i, mBattle.mMap.get())) return false;
      }
      side.mUnitCount = count;
    }
    // In the order the battle made the units (their script ids rise with each unit made): a
    // unit whose script is made here again takes its place among the scripts, whose globals
    // the state lists in that order.
    std::vector<CUnit*> made;
    for (CSide& side : mBattle.mSides)
      for (std::uint32_t i = 0; i < side.mUnitCount; ++i) made.push_back(&side.mUnits[i]);
    std::stable_sort(made.begin(), made.end(),
                     [](const CUnit* a, const CUnit* b) { return a->mScriptId < b->mScriptId; });
    for (CUnit* each : made) {
      CUnit& unit = *each;
      const std::int32_t stored = unit.mPendingFunction;
      mBattle.RelinkUnit(unit, withVisuals);
      unit.mTurnFunction = ScriptFunction(unit, unit.mTurnFunction);
      unit.mTriggerFunction = ScriptFunction(unit, unit.mTriggerFunction);
      unit.mPendingFunction = -1;
      if (stored < 0 || !unit.mScript) continue;
      if (static_cast<std::uint32_t>(stored) >= names.size()) {
        KernelDebugPrint("Bad check fn index: %d vs %d", stored, static_cast<int>(names.size()));
        continue;
      }
      std::int32_t params = 0;
      unit.mPendingFunction = unit.mScript->FindFunction(names[stored].c_str(), params);
      if (unit.mPendingFunction < 0) KernelWarning("Failed to find a unit check fn: %s", names[stored].c_str());
    }
    for (const CSide& side : mBattle.mSides) {
      for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
        if (!CarriesItsCarrier(side, i)) continue;
        KernelWarning("Unit %u of side %d is carried by a unit it carries", i, side.mUnits[i].mSide);
        return false;
      }
    }
    for (CScriptInstance* script : held) {
      bool kept = false;
      for (const CSide& side : mBattle.mSides)
        for (std::uint32_t i = 0; i < side.mUnitCount && !kept; ++i) kept = side.mUnits[i].mScript == script;
      if (!kept) mBattle.mScripts.RemoveInstance(script);
    }
  }

  // 5: the map's tiles find their units again through the battle.
  // A store from elsewhere: what would stop the game in the map's reader refuses the state.
  std::string why;
  if (mBattle.mMap && store.IsRefusing() && !mBattle.mMap->ReadUntrustedState(store, why)) {
    KernelWarning("Battle state refused: %s", why.c_str());
    return false;
  }
  if (mBattle.mMap && !store.IsRefusing()) mBattle.mMap->ReadState(store);
  if (failed()) return false;
  mBattle.RebuildTileOccupancy();
  mBattle.mViz.ListTileTimers();

  // 6.
  {
    std::vector<std::uint32_t> references;
    CBattleEffectState scratch(0);
    CBattleEffectState& particles = mBattle.mParticles ? *mBattle.mParticles : scratch;
    if (!particles.ReadState(store, references) || failed()) return false;
    RelinkEmitterAttachments(references);
  }

  // 7.
  for (CSide& side : mBattle.mSides) {
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
      std::uint8_t field[STATE_TEXTURE_NAME_SIZE];
      store.Read(field, sizeof field);
      std::string name = FieldText(field, sizeof field);
      std::replace(name.begin(), name.end(), '\\', '/');
      CUnit& unit = side.mUnits[i];
      if (name.empty() || KernelStricmp(name.c_str(), STATE_NO_TEXTURE) == 0) continue;
      if (withVisuals) {
        mBattle.SetUnitTexture(unit, name.c_str(), nullptr);
      } else {
        std::snprintf(unit.mTextureName, sizeof unit.mTextureName, "%s", name.c_str());
      }
    }
  }
  if (failed()) return false;

  // 8.
  mState.mGlobalsMismatch = mBattle.mScripts.LoadGlobals(store) ? 1 : 0;
  if (failed()) return false;
  for (TBattlePlugin& plugin : mState.mPlugins) {
    // Reading a missing global would create it: ask first.
    CScriptGlobals* globals = plugin.script ? &plugin.script->GetGlobals() : nullptr;
    if (globals && (!globals->HasGlobal("PLUGIN_INIT") || globals->GetGlobal("PLUGIN_INIT") == 0))
      mBattle.CallScriptFunction("PLUGIN_INIT", plugin.script, nullptr);
  }

  // 9.
  for (TBattleAnimSlot& slot : mState.mAnimSlots) {
    std::uint8_t name[BATTLE_ANIM_NAME_SIZE];
    store.Read(name, sizeof name);
    std::uint8_t record[BATTLE_ANIM_SLOT_RECORD_SIZE];
    store.Read(record, sizeof record);
    CRecordReader r(record);
    slot = TBattleAnimSlot();
    std::snprintf(slot.name, sizeof slot.name, "%s", FieldText(name, sizeof name).c_str());
    for (float& c : slot.position) c = r.F32();
    slot.id = r.I32();
    r.Skip(4);  // skin block
    slot.time = r.F32();
    r.Skip(4);  // model instance
    slot.finishTime = r.I32();
    slot.sequenceId = r.U32();
    slot.loop = r.I32();
    slot.minimapColour = r.U32();
    slot.heading = static_cast<std::int16_t>(r.U16());
    slot.sideFilter = r.U8();
    slot.billboard = r.U8();
  }
  mBattle.Effects().CountAnimSlots();
  if (failed()) return false;
  mBattle.Effects().BindAnimSlots();

  // 10.
  if (mBattle.mCombat) {
    mBattle.mCombat->ReadState(store);
  } else {
    CCombat(0).ReadState(store);
  }
  if (failed()) return false;

  // 11, then 12 and 13.
  ReadBattleStateMisc(store);
  if (failed()) return false;
  {
    CBattleTextManager scratch;
    CBattleTextManager& texts = mBattle.mTextManager ? *mBattle.mTextManager : scratch;
    if (store.IsRefusing() && !texts.ReadUntrustedState(store, why)) {
      KernelWarning("Battle state refused: %s", why.c_str());
      return false;
    }
    if (!store.IsRefusing()) texts.ReadState(store);
  }
  if (failed()) return false;
  if (!ReadBattleStateNames(store)) return false;

  // 14.
  ReadGlobals(store, mState.mUniversalVars);
  for (CScriptGlobals& array : mState.mUniversalArrays) ReadGlobals(store, array);
  if (failed()) return false;

  // A state from elsewhere that leaves no slot for it is refused; the battle's own keeps going.
  return FollowRangeDisplayOption() || !store.IsRefusing();
}

// The universal variable "!gRangeDisplay" as this player's ShowRatings setting says; false (with a
// warning, nothing set) when the variables have no slot left for it.
bool CBattleStateStore::FollowRangeDisplayOption() {
  // Whatever the state's player chose. A missing global reads as 0, and is made only when the
  // option is on: a battle read back holds the slots it had, as a battle set up anew does.
  if (gTweak[TWEAK_SHOW_RATINGS]) {
    if (!mState.mUniversalVars.CanTake({"!gRangeDisplay"})) {
      KernelWarning("The universal variables have no slot left for !gRangeDisplay");
      return false;
    }
    mState.mUniversalVars.SetGlobal("!gRangeDisplay", 1);
  } else if (mState.mUniversalVars.HasGlobal("!gRangeDisplay")) {
    mState.mUniversalVars.SetGlobal("!gRangeDisplay", 0);
  }
  return true;
}

// What each running effect follows, from the references the state stored (one an instance): a man
// that exists, an animation slot, a map object; else nothing.
void CBattleStateStore::RelinkEmitterAttachments(const std::vector<std::uint32_t>& references) {
  if (!mBattle.mParticles) return;
  for (std::uint32_t i = 0; i < references.size() && i < mBattle.mParticles->GetInstanceCount(); ++i) {
    if (!mBattle.mParticles->IsRunning(static_cast<std::int32_t>(i))) continue;
    const std::uint32_t ref = references[i];
    TBattleEffectAnchor anchor;
    if (ref == 0) {
      KernelDebugPrint("Missing iterator...?");
    } else if (ref & EFFECT_REF_MAN) {
      const std::uint32_t side = ref >> 24 & 0x7F, index = ref >> 8 & 0xFFFF, man = ref & 0xFF;
      if (side < MAX_BATTLE_SIDES && index < mBattle.mSides[side].mUnitCount && man < mBattle.mSides[side].mUnits[index].mManCount) {
        anchor.kind = EBattleEffectAnchor::Man;
        anchor.side = static_cast<std::int32_t>(side);
        anchor.index = static_cast<std::int32_t>(index);
        anchor.man = static_cast<std::int32_t>(man);
      } else {
        KernelWarning("Bad flagged entry %X: no such man", ref);
      }
    } else if (ref & EFFECT_REF_ANIM_SLOT) {
      const std::uint32_t slot = ref & 0x3FFFFFFF;
      if (slot < BATTLE_ANIM_SLOTS) {
        anchor.kind = EBattleEffectAnchor::AnimSlot;
        anchor.index = static_cast<std::int32_t>(slot);
      }
    } else if (ref & EFFECT_REF_OBJECT) {
      const std::uint32_t object = ref & 0x1FFFFFFF;
      if (mBattle.mMap && object < mBattle.mMap->GetObjectCount()) {
        anchor.kind = EBattleEffectAnchor::Object;
        anchor.index = static_cast<std::int32_t>(object);
      }
    } else {
      KernelWarning("Bad flagged entry %X", ref);
    }
    mBattle.mParticles->SetAnchor(i, anchor);
  }
}
