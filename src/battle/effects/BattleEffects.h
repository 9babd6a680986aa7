#pragma once
// CBattleEffects: the battle's running animations and effect markers, slot by slot, and its
// particle effects as the battle sees them: started, advanced a tick at a time, bound again to a
// loaded state and stopped with their unit.
#include "battle/effects/BattleAnimSlot.h"
#include "battle/state/BattleScreenPart.h"

#include <cstdint>
#include <vector>

class CBattleAnimRegistry;
class CBattleEffectState;
class CUnit;

class CBattleEffects : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // The particle effects (battle/effects/BattleEffects.cpp).
  CBattleEffectState* GetParticles() const;
  void CreateParticleManager();
  void StopUnitEffects(const CUnit& unit);

  // The running battle animations and effect markers (battle/effects/BattleAnimSlots.cpp).
  void SetBattleAnims(const CBattleAnimRegistry* anims);
  const CBattleAnimRegistry* GetBattleAnims() const { return mAnims; }
  void DefineAnimEffects();
  std::int32_t EffectOfSlot(std::int32_t slot, std::int32_t effect) const;
  bool PlayBattleAnim(float x, float y, const char* name, std::int32_t effect, std::int32_t finishTime,
                      std::uint32_t sequenceId, std::int32_t loop, std::int32_t side, std::uint32_t minimapColour,
                      std::int32_t heading);
  std::int32_t PlaceEffectMarker(float x, float y, std::int32_t effectSlot, std::int32_t effect,
                                 std::int32_t finishTime, std::uint32_t sequenceId, std::int32_t loop,
                                 std::int32_t anim, std::uint8_t billboard, std::int32_t side,
                                 std::uint32_t minimapColour, std::int16_t heading);
  bool IsSlotEffect(std::uint32_t index) const;
  void FreeAnimSlot(std::uint32_t index);
  void UpdateEffectMarkers();
  void HideAnimSlots(std::int32_t loop);
  void AdvanceEffects();
  void AnimateObject();
  void BindAnimSlots();
  const TBattleAnimSlot& GetAnimSlot(std::uint32_t index) const;
  // A slot put aside and back: the state a turn's hash covers leaves this player's own markers out.
  void SetAnimSlot(std::uint32_t index, const TBattleAnimSlot& slot);
  // The minimap's view of a slot: its colour (0 none) and whether the viewing side sees it.
  std::uint32_t GetAnimSlotMinimapColour(std::uint32_t index) const;
  bool IsAnimSlotSeenBy(std::uint32_t index, std::int32_t viewingSide) const;
  // One past the last slot that may be in use: every slot from there on is free, so the tick's
  // scans stop here. Whatever fills the slots other than through this class (the state reader)
  // counts them again after.
  std::uint32_t AnimSlotsEnd() const { return mAnimSlotsEnd; }
  void CountAnimSlots();

 private:
  // The battle animations by name (the assets' registry, null without one), where each effect
  // slot's effects start in the battle's effect state, and the effects that ended in a tick.
  const CBattleAnimRegistry* mAnims = nullptr;
  struct TEffectSlotRange {
    std::int32_t first = 0;
    std::int32_t count = 0;
  };
  std::vector<TEffectSlotRange> mEffectSlots;
  std::vector<std::int32_t> mEndedEffects;
  // Derived from the slots, never saved: raised by every slot filled, lowered past free slots
  // at the end of a tick's scan, recounted when the slots are read from a state.
  std::uint32_t mAnimSlotsEnd = 0;
  void UseAnimSlot(std::uint32_t index) {
    if (index >= mAnimSlotsEnd) mAnimSlotsEnd = index + 1;
  }
  void TrimAnimSlotsEnd();
};
