#pragma once
// The battle screen's state to change directly, for the battle's own helpers that are not the
// screen (the hot keys' table, the controllers, the digest) and for tests that set a battle up.
// The rest of the program reads the state through CBattleDisplay::State() and changes it
// through the screen's named methods.
#include "battle/BattleDisplay.h"

#include <memory>

struct TBattleStateAccess {
  static TBattleScreenState& Of(CBattleDisplay& battle) { return battle; }
  static CSide (&Sides(CBattleDisplay& battle))[MAX_BATTLE_SIDES] { return battle.mSides; }
};

inline TBattleScreenState& ScreenState(CBattleDisplay& battle) { return TBattleStateAccess::Of(battle); }
inline TBattleScreenState& ScreenState(CBattleDisplay* battle) { return TBattleStateAccess::Of(*battle); }
inline TBattleScreenState& ScreenState(const std::unique_ptr<CBattleDisplay>& battle) {
  return TBattleStateAccess::Of(*battle);
}
