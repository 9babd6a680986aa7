/*
 * Places UI objects round a circle that a gamepad stick turns, one of them being current. Update
 * steps a running change of lists first, which holds back buttons and stick; otherwise it fires
 * button events for the current item and turns the wheel. Render converts the angles into item
 * rectangles. During a change the angles are as drawn; afterwards they are absolute and, unless
 * fixed, Render subtracts the offset.
 */
#include "ui/widgets/UIWheel.h"

#include "kernel/GamepadState.h"
#include "kernel/maths/KernelFastMath.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <algorithm>

namespace {

constexpr float kPi = 3.1415927f;
// Degrees the wheel turns per frame of 33.333 ms: with the stick full over, or when it eases
// back onto the current item.
constexpr float kTurnPerFrame = 6.0f;
constexpr float kFrameMs = 33.333f;
// Progress units per update at the least, so even at high frame rates each half of a change, 10
// units long, takes at most 5 updates.
constexpr float kLeastChangeStep = 2.0f;
constexpr float kChangeEnd = 10.0f;
constexpr int32_t kStickControl = 0;

// Into -180..180.
float FoldSigned(float degrees) {
  // One correction is enough for the difference of two angles in 0..360: 10 - 350 = -340 becomes
  // 20, the short way round.
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

// Into 0..360.
float FoldTurn(float degrees) {
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees;
}

// Scales movement by elapsed time: a frame of 50 ms counts as about 1.5 steps, or 9 degrees of
// turn.
float FrameSteps() {
  CUIManager* manager = GetUIManager();
  return static_cast<float>(manager ? manager->Frame().frameLength : UI_TICK_MS) / kFrameMs;
}

}  // namespace

CUIWheel::CUIWheel(UIObjectId id, CUIObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                   const char* file)
    : CUIObject(id, parent) {
  mTypeId = UI_TYPE_WHEEL;
  ScalePointToScreen(x, y);
  // The rectangle serves as the anchor point; Render reads its left and top.
  SetRect(KernelRect{x, y, x + 1, y + 1});
  // Must be set before SetGeometry, which multiplies the radius by it. The smaller factor keeps
  // the circle round: at 1920 x 1080 it is 1.40625, so radius 100 becomes about 141 pixels.
  mScreenScale = std::min(static_cast<float>(UIScreenWidth()) / UI_VIRTUAL_WIDTH,
                          static_cast<float>(UIScreenHeight()) / UI_VIRTUAL_HEIGHT);
  mTexture = UIFindTexture(UI_TEXTURE_FOLDER, file);
  SetGeometry(10.0f, width, height);
}

void CUIWheel::SetGeometry(float radius, int32_t width, int32_t height) {
  mRadius = radius * mScreenScale;
  mItemWidth = width * UIScreenWidth() / UI_VIRTUAL_WIDTH;
  mItemHeight = height * UIScreenHeight() / UI_VIRTUAL_HEIGHT;
}

void CUIWheel::ActivateItem(uint32_t index, int32_t event) {
  if (index < mItems.size()) FireEvent(mItems[index].object->GetId(), event, 0);
}

void CUIWheel::ChangeItems(const std::vector<TUIWheelItem>& items, float offset) {
  // A change still running ends first, so that its leaving items are not lost.
  if (mChanging) EndChange();
  // From here the wheel owns the old objects and deletes them in EndChange, so callers must not
  // keep using them after the change.
  mOutgoing = std::move(mItems);
  mItems = items;
  mNextOffset = offset;
  mCurrent = 0;
  mChanging = true;
  mProgress = UI_WHEEL_CHANGE_START;
}

bool CUIWheel::Selectable(const TUIWheelItem& item) { return mDisabledSelectable || item.object->IsEnabled(); }

void CUIWheel::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  const float steps = FrameSteps();
  // Stepped before the active and enabled tests, so a change also finishes on an inactive or
  // disabled wheel.
  if (mChanging) {
    StepChange(steps);
    return;
  }
  if (!active || !IsEnabled()) return;
  CUIManager* manager = GetUIManager();
  const bool settled = !manager || !manager->IsTransitionRunning();
  if (settled && mButton10Allowed && gGamepadState.ButtonPressed(UI_WHEEL_BUTTON_ACTION) && mCurrent < mItems.size() &&
      mItems[mCurrent].object->IsEnabled()) {
    ActivateItem(mCurrent, 0);
  }
  if (settled && mButton11Allowed && gGamepadState.ButtonPressed(UI_WHEEL_BUTTON_ALTERNATE) &&
      mCurrent < mItems.size() && mItems[mCurrent].object->IsEnabled()) {
    ActivateItem(mCurrent, 1);
  }
  StepTurn(steps);
}

void CUIWheel::StepTurn(float frameSteps) {
  const float delta = kTurnPerFrame * gGamepadState.GetControl(kStickControl) * frameSteps;
  if (delta != 0.0f) {
    const float offset = FoldTurn(mOffset + delta);
    int32_t best = -1;
    float bestSquare = 0.0f;
    for (size_t i = 0; i < mItems.size(); ++i) {
      if (!Selectable(mItems[i])) continue;
      // Measured from the new offset, so the next item becomes current as soon as the stick moves:
      // with items at 0 and 90 and the offset going from 0 to 6, the differences are -6 and 84,
      // and 90 is chosen.
      const float d = FoldSigned(mItems[i].angle - offset);
      const bool ahead = d == 0.0f || (delta < 0.0f ? d < 0.0f : d > 0.0f);
      if (ahead && (best < 0 || d * d < bestSquare)) {
        best = static_cast<int32_t>(i);
        bestSquare = d * d;
      }
    }
    // With no selectable item ahead in that direction the wheel stays where it is.
    if (best < 0) return;
    mCurrent = static_cast<uint32_t>(best);
    mOffset = offset;
    // Fired on each turning step, even when the current item has not changed.
    FireEvent(mItems[mCurrent].object->GetId(), UI_WHEEL_TURN_EVENT, 0);
    return;
  }
  if (mCurrent >= mItems.size()) return;
  const float most = kTurnPerFrame * frameSteps;
  const float gap = FoldSigned(mItems[mCurrent].angle - mOffset);
  // Snaps when the gap is within one step, so the wheel does not swing past the item. From 350 to
  // an item at 10, single steps give 356, 2, 8 and then 10.
  if (gap <= most && gap >= -most) {
    mOffset = mItems[mCurrent].angle;
  } else {
    mOffset = FoldTurn(mOffset + (gap > 0.0f ? most : -most));
  }
}

void CUIWheel::StepChange(float frameSteps) {
  const float step = std::max(frameSteps, kLeastChangeStep);
  if (mProgress < 0.0f) {
    mProgress += step;
    // Fewer than two old items need no folding, so the change goes straight to the new list. The
    // offset switches here, while the items are gathered at the top.
    if (mProgress >= 0.0f || mOutgoing.size() < 2) {
      mProgress = 0.0f;
      mOffset = mNextOffset;
    } else {
      for (TUIWheelItem& item : mOutgoing) {
        // Progress is negative here, so the factor falls from 1 to 0: an item 90 degrees from the
        // top stands at 72 when progress is -8.
        item.angle = -(mProgress / kChangeEnd) * FoldTurn(item.target - mOffset);
      }
      return;
    }
  } else {
    mProgress = std::min(mProgress + step, kChangeEnd);
  }
  for (TUIWheelItem& item : mItems) {
    // At full progress this equals the angle Render derives from the target once the change is
    // over, so the items do not jump when EndChange runs.
    item.angle = (mProgress / kChangeEnd) * (mFixedAngles ? item.target : item.target - mOffset);
    item.object->SetVisible(true, true);
  }
  for (TUIWheelItem& item : mOutgoing) item.object->SetVisible(false, true);
  if (mProgress >= kChangeEnd || mItems.size() < 2) EndChange();
}

void CUIWheel::EndChange() {
  for (TUIWheelItem& item : mItems) {
    item.angle = item.target;
    item.object->SetVisible(true, true);
  }
  for (TUIWheelItem& item : mOutgoing) delete item.object;
  mOutgoing.clear();
  mChanging = false;
  mProgress = 0.0f;
}

void CUIWheel::Render(float value) {
  (void)value;
  const bool folding = mChanging && mProgress < 0.0f;
  const std::vector<TUIWheelItem>& list = folding ? mOutgoing : mItems;
  const float anchorX = static_cast<float>(mRect.left), anchorY = static_cast<float>(mRect.top);
  for (const TUIWheelItem& item : list) {
    // While a change runs, StepChange has already taken the offset into account.
    const float a = mChanging || mFixedAngles ? item.angle : item.angle - mOffset;
    // Screen y grows downwards, so subtracting 90 degrees puts angle 0 above the anchor and 90 to
    // its right.
    const float r = (a - 90.0f) * kPi / 180.0f;
    const auto x = static_cast<int32_t>(anchorX + FastCos(r) * mRadius);
    const auto y = static_cast<int32_t>(anchorY + FastSin(r) * mRadius);
    const KernelRect rect{x - mItemWidth / 2, y - mItemHeight / 2, x - mItemWidth / 2 + mItemWidth,
                          y - mItemHeight / 2 + mItemHeight};
    item.object->SetRect(rect);
  }
}

bool CUIWheel::HandleEvent(const CUIEvent* event) {
  if (!event || !IsEnabled() || mIgnoreEvents) return true;
  for (size_t i = 0; i < mItems.size(); ++i) {
    if (mItems[i].object->GetId().value != event->ID) continue;
    auto* button = dynamic_cast<CUIButton*>(mItems[i].object);
    // A button with the disabled look cannot become current; objects that are not buttons can.
    if (!button || !button->mDisabledLook) mCurrent = static_cast<uint32_t>(i);
  }
  for (size_t i = 0; i < mItems.size(); ++i) {
    if (auto* button = dynamic_cast<CUIButton*>(mItems[i].object)) button->mSelected = i == mCurrent;
  }
  return true;
}
