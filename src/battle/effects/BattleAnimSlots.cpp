// The battle's running animations and effect markers, and the map objects' animations: battle
// state, filled, advanced and freed in the battle's tick, so that how long they hold up the
// visual queues and what they leave in a saved battle is the same with and without a window.
#include "battle/effects/BattleEffects.h"

#include "battle/BattleDisplay.h"

#include "battle/effects/BattleAnimRegistry.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"

#include <cstdio>

namespace {

constexpr std::int32_t kTicksPerSecond = BATTLE_TICKS_PER_SECOND;
constexpr std::uint8_t kNoAnimation = 255;
constexpr std::uint8_t kObjectAnimationLoops = 64;

// The longest a model animates, in ticks (a frame a tick).
constexpr float kMaxSlotTicks = 65536.0f;

// A slot's time in whole ticks (it only ever holds whole ticks; one read from a file may hold
// anything, and is kept within a model's length).
std::int32_t SlotTicks(const TBattleAnimSlot& slot) {
  const float ticks = slot.time * static_cast<float>(kTicksPerSecond) + 0.5f;
  if (!(ticks >= 0.0f)) return 0;
  return static_cast<std::int32_t>(ticks < kMaxSlotTicks ? ticks : kMaxSlotTicks);
}

void SetSlotTicks(TBattleAnimSlot& slot, std::int32_t ticks) {
  slot.time = static_cast<float>(ticks) / static_cast<float>(kTicksPerSecond);
}

}  // namespace

// The registry the battle plays its animations from (null: none); every slot is freed and the
// registry's effects are defined in the battle's effect state.
void CBattleEffects::SetBattleAnims(const CBattleAnimRegistry* anims) {
  mAnims = anims;
  for (TBattleAnimSlot& slot : mState.mAnimSlots) slot = TBattleAnimSlot();
  mAnimSlotsEnd = 0;
  DefineAnimEffects();
}

// The registry's effects defined in the battle's effect state, numbered per effect slot.
void CBattleEffects::DefineAnimEffects() {
  mEffectSlots.clear();
  if (!mBattle.mParticles || !mAnims) return;
  // The game's own effects, defined before, stay slot 0's.
  mEffectSlots.push_back({0, static_cast<std::int32_t>(mBattle.mParticles->GetEffectDefCount())});
  for (std::int32_t slot = 1; slot < mAnims->GetNextEffectSlot(); ++slot) {
    const std::vector<TBattleEffectDef>& defs = mAnims->GetEffectDefs(slot);
    TEffectSlotRange range;
    range.first = static_cast<std::int32_t>(mBattle.mParticles->GetEffectDefCount());
    range.count = static_cast<std::int32_t>(defs.size());
    for (const TBattleEffectDef& def : defs) mBattle.mParticles->AddEffect(def);
    mEffectSlots.push_back(range);
  }
}

// The effect of an effect slot's file as the battle's effect state numbers it; -1 none.
std::int32_t CBattleEffects::EffectOfSlot(std::int32_t slot, std::int32_t effect) const {
  // Without a registry every effect defined is the game's own.
  if (slot == 0 && mEffectSlots.empty() && mBattle.mParticles) {
    return effect >= 0 && effect < static_cast<std::int32_t>(mBattle.mParticles->GetEffectDefCount()) ? effect : -1;
  }
  if (slot < 0 || slot >= static_cast<std::int32_t>(mEffectSlots.size())) return -1;
  const TEffectSlotRange& range = mEffectSlots[static_cast<std::size_t>(slot)];
  return effect >= 0 && effect < range.count ? range.first + effect : -1;
}

// Plays the registry's animation of that name at (x, y) in tiles with effect `effect` of the
// animation's effect file (-1 none): false, with the visual step finished at once, when no
// animation has the name, no slot is free or the effect does not start.
bool CBattleEffects::PlayBattleAnim(float x, float y, const char* name, std::int32_t effect, std::int32_t finishTime,
                                    std::uint32_t sequenceId, std::int32_t loop, std::int32_t side,
                                    std::uint32_t minimapColour, std::int32_t heading) {
  const std::int32_t anim = mAnims ? mAnims->Find(name) : -1;
  if (anim < 0) {
    if (!mState.mEditorMode) {
      KernelWarning("**WARNING:  Could not find animation %s.  Is it in the campaign ANIM folder?", name ? name : "");
    }
    mBattle.Viz().FinishVizItem(sequenceId);
    return false;
  }
  const TBattleAnimEntry& entry = mAnims->GetEntry(static_cast<std::uint32_t>(anim));
  return PlaceEffectMarker(x, y, entry.effect < 0 ? 0 : entry.effect, effect, finishTime, sequenceId, loop, anim,
                           entry.dollar, side, minimapColour, static_cast<std::int16_t>(heading)) >= 0;
}

// Fills the first free slot; its index, or -1 (the visual step then finished) when none is free or
// the effect (of effect slot `effectSlot`) does not start.
std::int32_t CBattleEffects::PlaceEffectMarker(float x, float y, std::int32_t effectSlot, std::int32_t effect,
                                               std::int32_t finishTime, std::uint32_t sequenceId, std::int32_t loop,
                                               std::int32_t anim, std::uint8_t billboard, std::int32_t side,
                                               std::uint32_t minimapColour, std::int16_t heading) {
  std::uint32_t index = 0;
  while (index < BATTLE_ANIM_SLOTS && mState.mAnimSlots[index].IsUsed()) ++index;
  if (index == BATTLE_ANIM_SLOTS) {
    mBattle.Viz().FinishVizItem(sequenceId);
    return -1;
  }
  std::int32_t id = BATTLE_ANIM_NO_EFFECT;
  if (effect != -1) {
    const std::uint32_t tag = index | BATTLE_ANIM_EFFECT_TAG;
    const std::int32_t defined = EffectOfSlot(effectSlot, effect);
    id = defined >= 0 && mBattle.mParticles ? mBattle.mParticles->StartEffect(defined, static_cast<std::int32_t>(tag)) : -1;
    if (id < 0) {
      mBattle.Viz().FinishVizItem(sequenceId);
      return -1;
    }
    TBattleEffectAnchor anchor;
    anchor.kind = EBattleEffectAnchor::AnimSlot;
    anchor.index = static_cast<std::int32_t>(index);
    mBattle.mParticles->SetAnchor(static_cast<std::uint32_t>(id), anchor);
  }
  TBattleAnimSlot& slot = mState.mAnimSlots[index];
  slot = TBattleAnimSlot();
  UseAnimSlot(index);
  if (anim >= 0 && mAnims) {
    std::snprintf(slot.name, sizeof slot.name, "%s", mAnims->GetEntry(static_cast<std::uint32_t>(anim)).name);
  }
  slot.anim = anim;
  slot.id = id;
  slot.finishTime = finishTime;
  slot.sequenceId = sequenceId;
  slot.loop = loop;
  slot.billboard = billboard;
  slot.minimapColour = minimapColour;
  slot.heading = heading;
  slot.sideFilter = side < 0 ? 0 : static_cast<std::uint8_t>(side + 1);
  const float height = mBattle.mMap ? mBattle.mMap->GetHeightAt(x, y) * MapHeightStep() : 0.0f;
  slot.position[0] = x * 32.0f;
  slot.position[1] = height;
  slot.position[2] = -(y * 32.0f);
  return static_cast<std::int32_t>(index);
}

// Whether the slot's id is a running effect that follows the slot.
bool CBattleEffects::IsSlotEffect(std::uint32_t index) const {
  const std::int32_t id = mState.mAnimSlots[index].id;
  if (id < 0 || !mBattle.mParticles || !mBattle.mParticles->IsRunning(id)) return false;
  const TBattleEffectAnchor& anchor = mBattle.mParticles->GetInstance(static_cast<std::uint32_t>(id)).anchor;
  return anchor.kind == EBattleEffectAnchor::AnimSlot && anchor.index == static_cast<std::int32_t>(index);
}

// Frees a slot and stops its effect.
void CBattleEffects::FreeAnimSlot(std::uint32_t index) {
  // A looping effect would otherwise run on, following a slot that is gone; an instance that
  // is no longer the slot's (the effects were cleared) is left alone.
  if (IsSlotEffect(index)) mBattle.mParticles->StopEffect(static_cast<std::uint32_t>(mState.mAnimSlots[index].id));
  mState.mAnimSlots[index] = TBattleAnimSlot();
}

// Per tick: the slots' animations, the running effects' time, the map objects' animations.
void CBattleEffects::UpdateEffectMarkers() {
  // The end is read again each slot: a step finished here may start the next one in a slot further on,
  // which then plays this tick too.
  for (std::uint32_t index = 0; index < mAnimSlotsEnd; ++index) {
    TBattleAnimSlot& slot = mState.mAnimSlots[index];
    if (!slot.IsUsed() || slot.anim < 0 || !mAnims) continue;
    const std::int32_t length = static_cast<std::int32_t>(mAnims->GetEntry(static_cast<std::uint32_t>(slot.anim)).frames);
    std::int32_t ticks = SlotTicks(slot);
    if (ticks >= length) {
      if (slot.loop >= 0) {
        const std::uint32_t sequenceId = slot.sequenceId;
        FreeAnimSlot(index);
        mBattle.Viz().FinishVizItem(sequenceId);
        continue;
      }
      ticks -= length;
    }
    // The step ends at its finish time, once; the marker plays on.
    if (slot.finishTime != -1 &&
        static_cast<std::int64_t>(ticks) * 1000 >= static_cast<std::int64_t>(slot.finishTime) * kTicksPerSecond) {
      slot.finishTime = -1;
      mBattle.Viz().FinishVizItem(slot.sequenceId);
    }
    SetSlotTicks(slot, ticks + 1);
  }
  TrimAnimSlotsEnd();
}

void CBattleEffects::TrimAnimSlotsEnd() {
  while (mAnimSlotsEnd > 0 && !mState.mAnimSlots[mAnimSlotsEnd - 1].IsUsed()) --mAnimSlotsEnd;
}

void CBattleEffects::CountAnimSlots() {
  mAnimSlotsEnd = BATTLE_ANIM_SLOTS;
  TrimAnimSlotsEnd();
}

// Frees the effect markers (slots of no visual step) of that loop value, the marker's id.
// Only effect markers: a visual step's slot (loop value 0 too) ends with its step.
void CBattleEffects::HideAnimSlots(std::int32_t loop) {
  for (std::uint32_t index = 0; index < mAnimSlotsEnd; ++index) {
    const TBattleAnimSlot& slot = mState.mAnimSlots[index];
    if (slot.IsUsed() && slot.sequenceId == 0 && slot.loop == loop) FreeAnimSlot(index);
  }
}

void CBattleEffects::AdvanceEffects() {
  if (!mBattle.mParticles) return;
  mEndedEffects.clear();
  mBattle.mParticles->AdvanceTime(1.0f / static_cast<float>(kTicksPerSecond), mEndedEffects);
  for (std::int32_t callerValue : mEndedEffects) mBattle.OnEffectEnded(static_cast<std::uint32_t>(callerValue));
}

void CBattleEffects::AnimateObject() {
  if (!mBattle.mMap || !gObjectManager) return;
  for (std::uint32_t i = 0; i < mBattle.mMap->GetObjectCount(); ++i) {
    MapObject& object = mBattle.mMap->GetObject(i);
    if (object.animMode == kNoAnimation || !object.def) continue;
    const std::int32_t anim = object.animMode & (kObjectAnimationLoops - 1);
    const bool loops = (object.animMode & kObjectAnimationLoops) != 0;
    const std::int32_t next = gObjectManager->NextFrame(object.def, anim, object.animFrame, loops);
    // A play-once animation that has ended stops animating: its last frame's events would
    // otherwise fire every tick.
    if (next < 0) {
      object.animMode = kNoAnimation;
      continue;
    }
    if (next == object.animFrame) continue;
    object.animFrame = static_cast<std::uint16_t>(next);
    const TAnimRecord* record = gObjectManager->GetAnimation(object.def, anim);
    if (!record) continue;
    for (std::uint32_t t = 0; t < record->triggerCount && t < MAX_ANIM_TRIGGERS; ++t) {
      const TAnimTrigger& trigger = record->triggers[t];
      // Event frames count from the animation's first frame.
      if (trigger.kind != ANIM_TRIGGER_FX || trigger.frame + record->firstFrame != object.animFrame) continue;
      const std::int32_t effect = EffectOfSlot(0, trigger.values[0]);
      const std::int32_t instance = effect >= 0 && mBattle.mParticles ? mBattle.mParticles->StartEffect(effect, 0) : -1;
      if (instance < 0) continue;
      TBattleEffectAnchor anchor;
      anchor.kind = EBattleEffectAnchor::Object;
      anchor.index = static_cast<std::int32_t>(i);
      mBattle.mParticles->SetAnchor(static_cast<std::uint32_t>(instance), anchor);
    }
  }
}

// After a load: each used slot bound to the registry by name, or freed.
void CBattleEffects::BindAnimSlots() {
  for (std::uint32_t index = 0; index < BATTLE_ANIM_SLOTS; ++index) {
    TBattleAnimSlot& slot = mState.mAnimSlots[index];
    if (!slot.IsUsed()) continue;
    // The effect the slot names must be running, restored with the effects and following
    // this slot; else the slot plays on without one.
    if (slot.id >= 0) {
      if (!IsSlotEffect(index)) slot.id = BATTLE_ANIM_NO_EFFECT;
    } else if (slot.id < BATTLE_ANIM_NO_EFFECT) {
      slot.id = BATTLE_ANIM_NO_EFFECT;
    }
    slot.anim = slot.name[0] && mAnims ? mAnims->Find(slot.name) : -1;
    if (slot.anim < 0) FreeAnimSlot(index);
  }
}

const TBattleAnimSlot& CBattleEffects::GetAnimSlot(std::uint32_t index) const { return mState.mAnimSlots[index]; }

void CBattleEffects::SetAnimSlot(std::uint32_t index, const TBattleAnimSlot& slot) {
  mState.mAnimSlots[index] = slot;
  if (slot.IsUsed()) UseAnimSlot(index);
}

std::uint32_t CBattleEffects::GetAnimSlotMinimapColour(std::uint32_t index) const {
  return mState.mAnimSlots[index].minimapColour;
}

bool CBattleEffects::IsAnimSlotSeenBy(std::uint32_t index, std::int32_t viewingSide) const {
  return mState.mAnimSlots[index].IsUsed() && mState.mAnimSlots[index].IsSeenBy(viewingSide);
}
