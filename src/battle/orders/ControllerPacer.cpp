#include "battle/orders/ControllerPacer.h"

#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"

#include <utility>

namespace {

// How far ahead of the view's centre a tile is still well on the screen.
constexpr std::int32_t kNearReach = 12;

}  // namespace

void CControllerPacer::SetLines(std::int32_t side, std::vector<TControllerLine> lines) {
  if (side < 0 || side >= 2) return;
  mLines[side] = std::move(lines);
  mNext[side] = 0;
}

TControllerStep CControllerPacer::BeforeInput(CBattleDisplay& battle, bool player, bool holdEnd) {
  TControllerStep step;
  if (battle.State().mHalfTurn != mHalfTurn) {
    mHalfTurn = battle.State().mHalfTurn;
    mProgress = 0;
  }
  // A player acts on what a frame showed: the battle's first frame comes before any input.
  const bool shown = battle.State().mHalfTurn != 0 || battle.State().mTurnTick != 0;
  const bool takesInput =
      player && shown && battle.State().mWinner == NO_WINNER && !battle.IsInputBlocked() && battle.State().mPendingOrders.empty();
  if (!takesInput) {
    mProgress = 0;
    return step;
  }
  const std::int32_t side = battle.State().mSideToMove & 1;
  const std::vector<TControllerLine>& lines = mLines[side];
  std::size_t& next = mNext[side];
  while (next < lines.size() && lines[next].halfTurn < mHalfTurn) ++next;
  if (next < lines.size() && lines[next].halfTurn == mHalfTurn) {
    step.action = CONTROLLER_ORDER;
    step.line = &lines[next];
    step.frame = mProgress;
    step.give = mProgress >= mOrderFrames;
    step.look = mOrderFrames > 0 && mProgress == 0;
    step.select = mProgress == (mOrderFrames > 0 ? 1 : 0);
    if (step.give) {
      ++next;
      mProgress = 0;
    } else {
      ++mProgress;
    }
    return step;
  }
  // The end-turn key: in a deployment it ends the deployment first.
  if (battle.State().mPhase == BATTLE_PHASE_DEPLOYMENT || (battle.CanEndTurn() && !holdEnd)) step.action = CONTROLLER_END_TURN;
  return step;
}

bool CControllerPacer::LookTile(CBattleDisplay& battle, const TControllerLine& line, std::int32_t& x, std::int32_t& y) {
  const CUnit* unit = battle.GetUnit(line.unitId);
  if (!unit) return false;
  // The view reaches far ahead of its centre (some 13 tiles) and little behind it (2): the
  // centre goes a tile from the end nearer the eye towards the other, two for a far one, and
  // halfway between them across the view.
  // The axis the camera looks along, and which way, from the heading in whole quarter turns.
  std::int32_t quarter = static_cast<std::int32_t>((battle.State().mCameraHeading + 45.0f) / 90.0f);
  if (battle.State().mCameraHeading + 45.0f < 0.0f) --quarter;
  quarter = ((quarter % 4) + 4) % 4;
  const bool alongX = quarter % 2 == 0;
  const std::int32_t ahead = quarter < 2 ? 1 : -1;
  std::int32_t from[2] = {unit->mTileX, unit->mTileY};
  std::int32_t to[2] = {line.x, line.y};
  const std::int32_t depth = alongX ? 0 : 1, across = 1 - depth;
  if ((to[depth] - from[depth]) * ahead < 0) std::swap(from, to);
  std::int32_t look[2];
  look[across] = (from[across] + to[across]) / 2;
  const std::int32_t gap = (to[depth] - from[depth]) * ahead;
  look[depth] = from[depth] + ahead * (gap > kNearReach ? 2 : (gap >= 2 ? 1 : 0));
  x = look[0];
  y = look[1];
  return true;
}

void CControllerPacer::LookAt(CBattleDisplay& battle, std::int32_t x, std::int32_t y) {
  ScreenState(battle).mCameraTarget[0] = static_cast<float>(x) + 0.5f;
  ScreenState(battle).mCameraTarget[1] = static_cast<float>(y) + 0.5f;
  battle.CameraMoves().TakeCamera();
  ScreenState(battle).mTargetX = -1;
}
