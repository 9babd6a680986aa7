/*
 * Lets an outside loop drive computer-played sides: GoesOn is its condition, BeforeInput ends a
 * computer's deployment once no orders are pending, and EndAtWinner follows the loop.
 */
#include "battle/ComputerSides.h"

#include "battle/BattleDisplay.h"

#include <utility>

CComputerSides::CComputerSides(CBattleDisplay& battle, std::uint32_t aiSides, std::function<bool()> answerYes)
    : mBattle(battle), mAISides(aiSides), mAnswerYes(std::move(answerYes)) {}

bool CComputerSides::GoesOn() const {
  // Bits 0 and 1 are sides 0 and 1: mask 3 leaves no player, while with mask 2 a winner alone does
  // not stop the loop.
  const bool noPlayer = (mAISides & 3u) == 3u;
  return !mBattle.State().mBattleEnded && !(noPlayer && mBattle.State().mWinner != NO_WINNER);
}

bool CComputerSides::BeforeInput() {
  const std::int32_t side = mBattle.State().mSideToMove & 1;
  const bool computer = (mAISides >> side) & 1u;
  if (computer && mBattle.State().mPhase == BATTLE_PHASE_DEPLOYMENT && mBattle.State().mPendingOrders.empty()) PressEndTurn();
  return computer;
}

bool CComputerSides::PressEndTurn() {
  mBattle.OnEndTurnButton();
  return mAnswerYes && mAnswerYes();
}

void CComputerSides::EndAtWinner() {
  if (mBattle.State().mWinner != NO_WINNER) mBattle.OnBattleEnded();
}
