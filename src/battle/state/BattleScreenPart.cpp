/*
 * Ties a part to its battle at construction, then fetches map, sides and seed afresh on each call.
 */
#include "battle/state/BattleScreenPart.h"

#include "battle/state/BattleStateAccess.h"
#include "world/combat/Combat.h"

CBattleScreenPart::CBattleScreenPart(CBattleDisplay& battle) : mBattle(battle), mState(ScreenState(battle)) {}

CBattleMap* CBattleScreenPart::Map() const { return mBattle.GetMap(); }

// The array decays to a pointer to side 0; valid indices stay below MAX_BATTLE_SIDES.
CSide* CBattleScreenPart::Sides() const { return TBattleStateAccess::Sides(mBattle); }

std::uint32_t CBattleScreenPart::CombatSeed() const {
  const CCombat* combat = mBattle.GetCombat();
  return combat ? combat->mSeed : 0;
}
