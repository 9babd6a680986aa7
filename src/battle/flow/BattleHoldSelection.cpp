// A press of the order button held on: past the hold time over a target the target is given up,
// and held as long again the player's unit under the pointer is chosen instead, the way a click
// of the selecting button would choose it.
#include "battle/BattleDisplay.h"

#include "battle/orders/BattleOrders.h"
#include "battle/seams/BattleClock.h"

bool CBattleDisplay::OnOrderButton(bool down) {
  const bool taken = mHoldStage != 0;
  mOrderButtonHeld = down ? 1 : 0;
  mOrderButtonSince = Clock().GetTimeMs();
  mHoldStage = 0;
  return !down && taken;
}

void CBattleDisplay::StepHoldSelection() {
  if (!mOrderButtonHeld || mHoldStage == 2) return;
  const std::uint32_t now = Clock().GetTimeMs();
  // A clock that went back measures from now.
  if (now < mOrderButtonSince) mOrderButtonSince = now;
  if (now - mOrderButtonSince <= mHoldTimeMs) return;
  if (mHoldStage == 0) {
    if (mSelectedBonus >= 0 || mTargetX < 0) return;
    Orders().ClearOrderTarget();
    mHoldStage = 1;
    mOrderButtonSince = now;
    return;
  }
  const std::int32_t unit = Orders().SelectableUnitOn(mPointerTile[0], mPointerTile[1]);
  if (unit >= 0) {
    SetCurrentSelectedUnit(unit % 1000);
    ++mSelectionFlashRestarts;
  }
  mHoldStage = 2;
}
