// The battle's particle effects as the battle sees them: which running effect follows which
// man, and stopping them with their unit.
#include "battle/effects/BattleEffects.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattlePresenter.h"
#include "world/map/BattleMap.h"

CBattleEffectState* CBattleEffects::GetParticles() const { return mBattle.mParticles.get(); }

void CBattleEffects::CreateParticleManager() {
  mBattle.mParticles = std::make_unique<CBattleEffectState>();
  if (mBattle.mMap) mBattle.mMap->SetEffectLinks(mBattle.mParticles.get());
}

// Stops every running effect that follows a man of the unit.
void CBattleEffects::StopUnitEffects(const CUnit& unit) {
  if (!mBattle.mParticles) return;
  for (std::uint32_t i = 0; i < mBattle.mParticles->GetInstanceCount(); ++i) {
    const TBattleEffectInstance& instance = mBattle.mParticles->GetInstance(i);
    if (instance.effect == EFFECT_FREE || instance.anchor.kind != EBattleEffectAnchor::Man) continue;
    if (instance.anchor.side == unit.mSide && instance.anchor.index == unit.mIndex) mBattle.mParticles->StopEffect(i);
  }
}
