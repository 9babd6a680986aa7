#include "battle/state/BattleScreenPart.h"

#include "battle/state/BattleStateAccess.h"

CBattleScreenPart::CBattleScreenPart(CBattleDisplay& battle) : mBattle(battle), mState(ScreenState(battle)) {}

CBattleMap* CBattleScreenPart::Map() const { return mBattle.GetMap(); }

CSide* CBattleScreenPart::Sides() const { return TBattleStateAccess::Sides(mBattle); }
