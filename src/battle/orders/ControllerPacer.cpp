#include "battle/orders/ControllerPacer.h"

#include "battle/BattleDisplay.h"

#include <utility>

void CControllerPacer::SetLines(std::int32_t side, std::vector<TControllerLine> lines) {
  if (side < 0 || side >= 2) return;
  mLines[side] = std::move(lines);
  mNext[side] = 0;
}

TControllerStep CControllerPacer::BeforeInput(CBattleDisplay& battle, bool player, bool holdEnd) {
  TControllerStep step;
  if (battle.mHalfTurn != mHalfTurn) {
    mHalfTurn = battle.mHalfTurn;
    mProgress = 0;
  }
  // A player acts on what a frame showed: the battle's first frame comes before any input.
  const bool shown = battle.mHalfTurn != 0 || battle.mTurnTick != 0;
  const bool takesInput =
      player && shown && battle.mWinner == NO_WINNER && !battle.IsInputBlocked() && battle.mPendingOrders.empty();
  if (!takesInput) {
    mProgress = 0;
    return step;
  }
  const std::int32_t side = battle.mSideToMove & 1;
  const std::vector<TControllerLine>& lines = mLines[side];
  std::size_t& next = mNext[side];
  while (next < lines.size() && lines[next].halfTurn < mHalfTurn) ++next;
  if (next < lines.size() && lines[next].halfTurn == mHalfTurn) {
    step.action = CONTROLLER_ORDER;
    step.line = &lines[next];
    step.frame = mProgress;
    step.give = mProgress >= mOrderFrames;
    if (step.give) {
      ++next;
      mProgress = 0;
    } else {
      ++mProgress;
    }
    return step;
  }
  // The end-turn key: in a deployment it ends the deployment first.
  if (battle.mPhase == BATTLE_PHASE_DEPLOYMENT || (battle.CanEndTurn() && !holdEnd)) step.action = CONTROLLER_END_TURN;
  return step;
}
