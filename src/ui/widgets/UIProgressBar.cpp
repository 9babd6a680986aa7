/*
 * Draws a percentage as a framed bar with a text over it, and reports where it is pressed.
 * SetValue and SetText only store what the next Render shows. A press fires an event with the
 * place pressed but leaves the value alone, so whoever receives it has to call SetValue for the
 * bar to move.
 */
#include "ui/widgets/UIProgressBar.h"

#include "platform/os/WinMessages.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/widgets/UITextWrap.h"
#include "ui/widgets/UIWidgetTextures.h"

namespace {

constexpr int32_t kFrameBorder = 8;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

}  // namespace

CUIProgressBar::CUIProgressBar(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file)
    : CUIObject(id, parent) {
  mTypeId = UI_TYPE_PROGRESSBAR;
  SetVirtualRect(rect, false);
  mBackground = UIFindTexture(UI_TEXTURE_FOLDER, file);
}

void CUIProgressBar::Update(bool active, bool animate) {
  (void)active;
  (void)animate;
}

void CUIProgressBar::SetText(const char16_t* text) { mText = text ? text : u""; }
void CUIProgressBar::GetText(CKString& out) { out = mText; }
bool CUIProgressBar::IsFocusable() { return true; }

void CUIProgressBar::SetValue(int32_t value) { mValue = value < 0 ? 0 : value > 100 ? 100 : value; }

bool CUIProgressBar::HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) {
  (void)wParam;
  (void)lParam;
  if (!IsVisible()) return false;
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK && message != WM_RBUTTONDOWN &&
      message != WM_RBUTTONDBLCLK) {
    return false;
  }
  if (!HitTest(x, y)) return false;
  // A bar box without width has no place to press.
  if (IsEnabled() && mBarBox.width > 0) {
    // With a left of 100 and a width of 200, a press at x = 150 gives 50 * 100 / 200 = 25.
    const int32_t percent = (x - mBarBox.left) * 100 / mBarBox.width;
    if (percent >= 0 && percent <= 100) FireEvent(GetId(), 0, percent);
  }
  return true;
}

void CUIProgressBar::Render(float value) {
  (void)value;
  CUIManager* manager = GetUIManager();
  if (!manager || !IsVisible()) return;
  manager->DrawFrame(mRect, &mBackground, kWhite, kFrameBorder);
  if (mValue > 0) {
    // The box holds a width but the frame needs a right edge: left 100, width 200 and value 25
    // give 150.
    const KernelRect bar{mBarBox.left, mBarBox.top, mBarBox.left + mValue * mBarBox.width / 100, mBarBox.bottom};
    manager->DrawFrame(bar, &mBarTexture, mColour, kFrameBorder);
  }
  if (!mText.IsEmpty()) {
    const int32_t lineHeight = UIFontHeight(mFont);
    // Centres one line: a rectangle from 10 to 50 and a line height of 20 give a top of 20.
    const int32_t top = mRect.top + (mRect.bottom - mRect.top - lineHeight) / 2;
    manager->Renderer().DrawText(mText.GetText(), KernelRect{mRect.left, top, mRect.right, top + lineHeight},
                                 UI_TEXT_CENTRE, mFont, kWhite, 1.0f);
  }
}
