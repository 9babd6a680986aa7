/*
 * Turns mouse, gamepad and hot key input into clicks and draws the button in its current state.
 * HandleMouse, Update and OnHotkey all end in Click, which runs the commands before it fires the
 * event, so the button may be gone when Click returns. The highlight counter ties the frame
 * methods together: Render switches it on or off from the button's state, and Update advances it
 * while it is on.
 */
#include "ui/widgets/UIButton.h"

#include "kernel/GamepadState.h"
#include "platform/os/WinMessages.h"
#include "ui/seams/UIClock.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UISound.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/seams/UIWindow.h"
#include "ui/widgets/UITextWrap.h"
#include "ui/widgets/UIWidgetDraw.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The pressed, hovered and normal tints reach the screen only on a single-image button; an atlas
// button shows these states by its cell.
constexpr uint32_t kPressedTint = 0xFFFFFFFFu;
constexpr uint32_t kHoveredTint = 0xFFF0F0F0u;
constexpr uint32_t kNormalTint = 0xFFEEEEEEu;
constexpr uint32_t kDisabledTint = 0xAA808080u;
// The gamepad icon: 32 units square, its top 20 percent of the button's height above its bottom.
constexpr int32_t kPadIconSize = 32;
// Shared by the gamepad icon and the always-shown tooltip; each takes this share of a height,
// measured up from a bottom edge.
constexpr int32_t kRaisePercent = 20;
constexpr int32_t kAlwaysTooltipBorder = 4;
constexpr const char* kPadIconFolder = "DATA/UI/TEXTURES/360";

// Windows sends a double-click message in place of the second button-down, so without those two a
// quick second click would be lost.
bool IsPress(uint32_t message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_RBUTTONDBLCLK;
}

}  // namespace

CUIButton::CUIButton(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file)
    : CUIObject(id, parent) {
  mTypeId = UI_TYPE_BUTTON;
  SetVirtualRect(rect, true);
  mHighlightTexture = UIFindTexture(UI_TEXTURE_FOLDER, "BUTTON_HI.TGA");
  mImage = UIFindTexture(UI_TEXTURE_FOLDER, file);
}

// A hover left from before would otherwise still light the button when it is drawn again.
void CUIButton::OnActivate(int32_t value) {
  (void)value;
  mHovered = false;
}

void CUIButton::SetText(const char16_t* text) { mCaption = text ? text : u""; }
void CUIButton::GetText(CKString& out) { out = mCaption; }
// Counts as a left click (event 0). Flag 1 leaves out the sound only: the radio group, tutorial
// check and commands still run.
void CUIButton::OnHotkey() { Click(0, 1); }
bool CUIButton::IsFocusable() { return true; }
void CUIButton::SetImageByName(const char* name) { mImage = UIFindTexture(UI_TEXTURE_FOLDER, name); }

// Clicks.

bool CUIButton::HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) {
  (void)wParam;
  (void)lParam;
  CUIManager* manager = GetUIManager();
  if (!IsVisible() || !manager) return false;
  if (IsPress(message)) {
    if (!IsEnabled() || !HitTest(x, y)) return false;
    // A button that is not pressable still takes the message and the focus, but with mPressed
    // unset its release does not click.
    if (!mNotPressable) {
      mPressed = true;
      const uint32_t now = manager->GetContext().clock ? manager->GetContext().clock->GetTimeMs() : 0;
      // A clock reading of 0, or no clock at all, is stored as 1, because 0 stands for not
      // pressed.
      mPressTime = now != 0 ? now : 1;
    }
    manager->Window().CaptureMouse();
    if (manager->mFocus != this) manager->SetFocus(this);
    return true;
  }
  if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
    if (!IsEnabled() || !mPressed) return false;
    // Cleared before the click, whose commands may remove this button, and also when the mouse has
    // left the button, which cancels the click.
    mPressed = false;
    // Releases the focus, and the mouse with it.
    StopDragging();
    if (HitTest(x, y)) Click(message == WM_RBUTTONUP ? 1 : 0, 0);
    return true;
  }
  return false;
}

void CUIButton::Click(int32_t eventCode, int32_t flags) {
  CUIManager* manager = GetUIManager();
  // Copied now, because the lookup and the event after the commands must not read it from a button
  // that may be gone.
  UIObjectId id = GetId();
  if (manager && mRadioGroup != 0) manager->PressRadioButton(this);
  // A command may reach game code that removes this button's screen; the click then ends
  // with the commands.
  bool findable = manager && manager->FindObjectById(id) == this;
  // The tutorial may close its popup or show one; the click goes on either way.
  if (manager) manager->TutorialCheck(id, 1);
  ExecuteCommands();
  // The check uses the saved id and compares pointers, so it reads nothing from a removed button.
  // A button the lookup did not find beforehand, for example because another object answers to its
  // id, proves nothing by being missing now, and its click goes on.
  if (findable && manager->FindObjectById(id) != this) return;
  if (manager && mClickSound >= 0 && (flags & 1) == 0) manager->Sound().PlaySound(mClickSound, 0);
  FireEvent(id, eventCode, 0);
}

// The frame.

void CUIButton::FollowParent() {
  CUIObject* parent = GetParent();
  if (!parent) return;
  const int32_t left = parent->GetX() + mOffsetX, top = parent->GetY() + mOffsetY;
  SetRect(KernelRect{left, top, left + GetWidth(), top + GetHeight()});
}

void CUIButton::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  if (mFollowParent) FollowParent();
  // Release code need not reset the time: the next update does it.
  if (!mPressed) mPressTime = 0;
  if (animate && mHighlightCounter >= 0) ++mHighlightCounter;
  CUIManager* manager = GetUIManager();
  if (!manager || !active || !IsVisible() || !IsEnabled() || IsHiddenByGamepad()) return;
  // The range check comes first so that an unassigned control (below 0) never indexes the gamepad
  // state. Presses during a screen transition are ignored.
  const auto pressed = [&](int32_t control) {
    return control >= 0 && control < GAMEPAD_CONTROL_COUNT && gGamepadState.ButtonPressed(control) &&
           !manager->IsTransitionRunning();
  };
  // A click may take the button away: nothing of it is touched after one.
  if (pressed(mGamepadControl[0])) {
    // Control 0 acts as the left mouse button and control 1 as the right one, at most one of them
    // per update.
    Click(0, 0);
  } else if (pressed(mGamepadControl[1])) {
    Click(1, 0);
  }
}

void CUIButton::GetHighlightCell(float& u0, float& v0, float& u1, float& v1) const {
  u0 = v0 = 0.0f;
  u1 = v1 = 1.0f;
  // The sign only chooses between looping and holding the last frame; the size is the frame count.
  // Counts of 0 and 1 use the whole texture.
  const int32_t n = std::abs(mHighlightFrames);
  if (n <= 1) return;
  // The frames fill a g x g grid: g the smallest power of two from 2 up with g x g >= n.
  int32_t g = 2;
  while (g * g < n) g *= 2;
  // The counter is -1 when an always-highlighted button is idle, which shows frame 0.
  int32_t frame = std::max(mHighlightCounter, 0);
  // With 6 frames the grid is 4 x 4. At counter 7 a looping highlight shows frame 1 (u 0.25, v 0),
  // while one set to -6 holds frame 5 (u 0.25, v 0.25).
  if (frame >= n) frame = mHighlightFrames < 0 ? n - 1 : frame % n;
  const float cell = 1.0f / static_cast<float>(g);
  u0 = static_cast<float>(frame % g) * cell;
  v0 = static_cast<float>(frame / g) * cell;
  u1 = u0 + cell;
  v1 = v0 + cell;
}

void CUIButton::DrawHighlight() {
  CUIManager* manager = GetUIManager();
  const int32_t width = GetWidth(), height = GetHeight();
  // The glow is a square sized by the longer side: a 100 x 40 button at size 2 gets half = 100, a
  // square of 200 pixels round its centre.
  const int32_t half = UIRoundToInt(std::max(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f) *
                                    mHighlightSize);
  const int32_t cx = mRect.left + width / 2, cy = mRect.top + height / 2;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  GetHighlightCell(u0, v0, u1, v1);
  // The angle follows the global tick count and not the button's counter, so the spin does not
  // start over with each glow.
  const float angle = static_cast<float>(UITickCount()) * mHighlightSpin * 1.5f;
  manager->DrawQuad(KernelRect{cx - half, cy - half, cx + half, cy + half}, mHighlightTexture, u0, v0, u1, v1,
                    mHighlightColour, angle, mHighlightAdditive);
}

void CUIButton::Render(float value) {
  (void)value;
  // The parent may have moved since Update placed the button.
  if (mFollowParent) FollowParent();
  CUIManager* manager = GetUIManager();
  if (!manager || !IsVisible() || IsHiddenByGamepad()) return;

  float uOffset = 0.0f, vOffset = 0.0f;
  uint32_t tint = kNormalTint;
  // The order of these tests sets the priority: disabled beats pressed, pressed beats hovered. The
  // offsets pick the atlas quarter: hovered is top right, pressed bottom left, disabled bottom
  // right.
  const bool disabled = !IsEnabled() || mDisabledLook;
  if (disabled) {
    uOffset = vOffset = 0.5f;
    tint = kDisabledTint;
    mHighlightCounter = -1;
  } else if (mPressed || mSelected || (manager->IsGamepadNavigating() && manager->mGamepadSelected == this)) {
    vOffset = 0.5f;
    tint = kPressedTint;
    // Started only when off, so going from hovered to pressed does not restart the animation.
    if (mHighlightCounter < 0) mHighlightCounter = 0;
  } else if (mHovered) {
    uOffset = 0.5f;
    tint = kHoveredTint;
    if (mHighlightCounter < 0) mHighlightCounter = 0;
  } else {
    mHighlightCounter = -1;
  }

  // Drawn before the image, so the glow lies beneath it.
  if (mHighlightColour != 0 && (mHighlightCounter >= 0 || mAlwaysHighlight)) DrawHighlight();

  if (mSingleImage) {
    manager->DrawQuad(mRect, mImage, 0.0f, 0.0f, 1.0f, 1.0f, UIModulateColour(tint, mDrawColour));
  } else {
    float u0 = uOffset, v0 = vOffset, u1 = uOffset + mImageU, v1 = vOffset + mImageV;
    // Narrows the cell round its middle: a hovered cell (0.5 to 1) with scale 0.25 shows u 0.625
    // to 0.875.
    if (mIconScaleU > 0.0f) {
      const float middle = uOffset + mImageU / 2.0f;
      u0 = middle - mIconScaleU / 2.0f;
      u1 = middle + mIconScaleU / 2.0f;
    }
    if (mIconScaleV > 0.0f) {
      const float middle = vOffset + mImageV / 2.0f;
      v0 = middle - mIconScaleV / 2.0f;
      v1 = middle + mIconScaleV / 2.0f;
    }
    // The cell shows the state; only a disabled one is tinted as well.
    manager->DrawQuad(mRect, mImage, u0, v0, u1, v1, UIModulateColour(disabled ? tint : kWhite, mDrawColour));
  }

  if (!mCaption.IsEmpty()) {
    const int32_t lineHeight = UIFontHeight(mFont);
    // A button 60 high with a lift of 20 and a line of 16 puts the caption 12 pixels below its
    // top.
    const int32_t top = mRect.top + (GetHeight() - mCaptionLift - lineHeight) / 2;
    UIDrawBorderedText(mCaption.GetText(), KernelRect{mRect.left, top, mRect.right, top + lineHeight},
                       UI_TEXT_CENTRE, mFont, mCaptionColour, mUseSecondaryColour ? mSecondaryColour : mBorderColour,
                       1.0f);
  }

  const int32_t control = mGamepadControl[0];
  if (control >= 0 && control < GAMEPAD_CONTROL_COUNT && gGamepadState.AnyPadActive()) {
    const int32_t side = kPadIconSize * manager->GetScreenWidth() / UI_VIRTUAL_WIDTH;
    const int32_t left = mRect.left + (GetWidth() - side) / 2;
    // On a button 50 high the icon starts 10 pixels above the bottom edge, so most of it hangs
    // below the button.
    const int32_t top = mRect.bottom - GetHeight() * kRaisePercent / 100;
    const std::string name = std::string(gGamepadControlNames[control]) + ".tga";
    manager->DrawQuad(KernelRect{left, top, left + side, top + side}, UIFindTexture(kPadIconFolder, name.c_str()), 0.0f,
                      0.0f, 1.0f, 1.0f, kWhite);
  }

  if (mAlwaysTooltip && !GetTooltipText(0).IsEmpty()) DrawAlwaysTooltip();
  if (mDrawCallback) mDrawCallback(*this);
}

void CUIButton::DrawAlwaysTooltip() {
  CUIManager* manager = GetUIManager();
  const CKString& text = GetTooltipText(0);
  const int32_t font = GetTooltipFont(0) >= 0 ? GetTooltipFont(0) : manager->mTooltipFont;
  const TUITextSize size = manager->TextMeasurer().MeasureText(text.GetText(), font, 0);
  const KernelRect& client = GetClientRect();
  const int32_t clientHeight = client.bottom - client.top;
  const int32_t left = client.left + (client.right - client.left - size.width) / 2 + mAlwaysTooltipX;
  const int32_t top = client.bottom - clientHeight * kRaisePercent / 100 + mAlwaysTooltipY;
  const int32_t b = kAlwaysTooltipBorder;
  KernelRect box{left - b, top - b, left + size.width + b, top + size.height + b};
  // A box that would run off the bottom of the screen moves up as a whole and keeps its size; the
  // other edges are not checked.
  const int32_t excess = box.bottom - manager->GetScreenHeight();
  if (excess > 0) {
    box.top -= excess;
    box.bottom -= excess;
  }
  const TUITexture background = manager->GetTooltipTexture();
  manager->DrawFrame(box, &background, kWhite, b);
  manager->Renderer().DrawText(text.GetText(), KernelRect{box.left + b, box.top + b, box.right - b, box.bottom - b},
                               UI_TEXT_WORD_WRAP, font, GetTooltipColour(0), 1.0f);
}
