// The battle's particle effects as the battle sees them: which running effect follows which
// man, and stopping them with their unit.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattlePresenter.h"
#include "world/map/BattleMap.h"

void CBattleDisplay::CreateParticleManager() {
  mParticles = std::make_unique<CBattleEffectState>();
  if (mMap) mMap->SetEffectLinks(mParticles.get());
}

// Stops every running effect that follows a man of the unit.
void CBattleDisplay::StopUnitEffects(const CUnit& unit) {
  if (!mParticles) return;
  for (std::uint32_t i = 0; i < mParticles->GetInstanceCount(); ++i) {
    const TBattleEffectInstance& instance = mParticles->GetInstance(i);
    if (instance.effect == EFFECT_FREE || instance.anchor.kind != EBattleEffectAnchor::Man) continue;
    if (instance.anchor.side == unit.mSide && instance.anchor.index == unit.mIndex) mParticles->StopEffect(i);
  }
}
