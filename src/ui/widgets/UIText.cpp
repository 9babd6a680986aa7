#include "ui/widgets/UIText.h"

#include "platform/os/WinMessages.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/widgets/UIWidgetDraw.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kCornerTooltipMargin = 8;

bool IsNameCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// The length of the texture name of "{NAME}..." (the characters between the braces), or 0
// when the text does not begin with one. Texts come from other players and the server too:
// only a plain name of 1 to 31 characters counts, so no text reaches a path or fills the
// texture cache with placeholders of every odd name.
int32_t BackgroundNameLength(const char16_t* text) {
  if (!text || text[0] != u'{') return 0;
  int32_t length = 0;
  while (IsNameCharacter(text[1 + length])) {
    if (++length > UI_TEXT_BACKGROUND_NAME_MAX) return 0;
  }
  return length > 0 && text[1 + length] == u'}' ? length : 0;
}

// The alpha of an ARGB colour multiplied by alpha / 256.
uint32_t ScaleAlpha(uint32_t colour, int32_t alpha) {
  const uint32_t a = ((colour >> 24) * static_cast<uint32_t>(std::clamp(alpha, 0, 255))) / 256u;
  return (colour & 0x00FFFFFFu) | (a << 24);
}

}  // namespace

CUIText::CUIText(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_TEXT;
  SetVirtualRect(rect, false);
  mTextRect = mRect;
}

void CUIText::SetText(const char16_t* text) {
  mBackground = mDefaultBackground;
  mText = text ? text : u"";
  if (const int32_t length = BackgroundNameLength(mText.GetText())) {
    std::string name;
    for (int32_t i = 0; i < length; ++i) name += static_cast<char>(mText.GetText()[1 + i]);
    name += ".tga";
    mBackground = UIFindTexture(UI_TEXTURE_FOLDER, name.c_str());
    mText = mText.RightFrom(length + 2);
  }
  if (mRescale) Rescale(mText.GetText());
}

void CUIText::SetLiteralText(const char16_t* text) {
  mBackground = mDefaultBackground;
  mText = text ? text : u"";
  if (mRescale) Rescale(mText.GetText());
}

void CUIText::Rescale(const char16_t* text) {
  if (!mRecorded) {
    mRecordedTextRect = mTextRect;
    mRecordedRect = mRect;
    mRecorded = true;
  }
  CUIManager* manager = GetUIManager();
  if (!manager) return;
  const KernelRect& t = mRecordedTextRect;
  const KernelRect& r = mRecordedRect;
  const int32_t needed = manager->TextMeasurer().MeasureText(text, mFont, t.right - t.left).height;
  const int32_t excess = needed - (t.bottom - t.top);
  mTextRect = t;
  if (excess <= 0) {
    SetRect(r);
    return;
  }
  // The grown text rectangle stays centred on the recorded one.
  mTextRect.top -= excess / 2;
  mTextRect.bottom = mTextRect.top + needed;
  SetRect(KernelRect{mTextRect.left - (t.left - r.left), mTextRect.top - (t.top - r.top),
                     mTextRect.right + (r.right - t.right), mTextRect.bottom + (r.bottom - t.bottom)});
}

void CUIText::GetText(CKString& out) { out = mText; }

bool CUIText::HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) {
  (void)wParam;
  (void)lParam;
  if (!IsVisible() || !mFocusable) return false;
  int32_t event = -1;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) event = 0;
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) event = 1;
  if (event < 0 || !IsEnabled() || !HitTest(x, y)) return false;
  FireEvent(GetId(), event, 0);
  return true;
}

bool CUIText::OpaqueRect(KernelRect& rect) {
  CUIManager* manager = GetUIManager();
  if (!manager || !IsVisible() || IsHiddenByGamepad() || mTooltipMode || !mBackground.handle || mAlpha < 255) {
    return false;
  }
  // Drawn at full alpha the background still lets 1/255 of what lies under it through, which
  // moves no channel by more than one step.
  if (!manager->Textures().IsOpaque(mBackground.handle)) return false;
  rect = mRect;
  return true;
}

void CUIText::Render(float value) {
  (void)value;
  CUIManager* manager = GetUIManager();
  if (!manager || !IsVisible() || IsHiddenByGamepad()) return;
  if (mTooltipMode && !mText.IsEmpty()) {
    const KernelRect& t = mTextRect;
    if (mTooltipAtCorner) {
      const KernelRect bounds{0, 0, t.right + kCornerTooltipMargin, t.bottom};
      DrawTooltip(t.right, t.bottom, mText.GetText(), mFont, &bounds, t.right - t.left, mAlpha);
    } else {
      const KernelRect bounds{t.left, t.top, manager->GetScreenWidth(), manager->GetScreenHeight()};
      DrawTooltip(t.left, t.top, mText.GetText(), mFont, &bounds, -1, mAlpha);
    }
    // Hit tests follow the box drawn (an always-tooltip object draws none).
    if (!mAlwaysTooltip) mRect = manager->mLastTooltipRect;
    return;
  }
  if (mBackground.handle) {
    const uint32_t white = ScaleAlpha(0xFFFFFFFFu, mAlpha);
    if (mWindowedBorder > 0) {
      manager->DrawFrame(mRect, &mBackground, white, mWindowedBorder);
    } else {
      manager->DrawQuad(mRect, mBackground, 0.0f, 0.0f, 1.0f, 1.0f, white);
    }
  }
  if (mText.IsEmpty()) return;
  KernelRect rect = mTextRect;
  float scale = 1.0f;
  if (IsZooming() && GetClientWidth() > 0) {
    // The text grows about the middle of its rectangle as the object does.
    scale = static_cast<float>(GetWidth()) / static_cast<float>(GetClientWidth());
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int32_t dx = (UIRoundToInt(static_cast<float>(width) * scale) - width) / 2;
    const int32_t dy = (UIRoundToInt(static_cast<float>(height) * scale) - height) / 2;
    rect = KernelRect{rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
  }
  UIDrawBorderedText(mText.GetText(), rect, GetTextFormat(), mFont, ScaleAlpha(mColour, mAlpha),
                     mBorderColour ? ScaleAlpha(mBorderColour, mAlpha) : 0, scale);
}

void CUIText::Move(int32_t dx, int32_t dy) {
  CUIObject::Move(dx, dy);
  for (KernelRect* r : {&mTextRect, &mRecordedTextRect, &mRecordedRect}) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
  }
}

void CUIText::SetAnimColour(uint32_t colour) { mColour = colour; }

void CUIText::SetTextRect(const KernelRect& rect, bool inPixels) {
  mTextRect = rect;
  if (!inPixels) ScaleRectToScreen(&mTextRect, false);
}

void CUIText::SetBackground(const char* name, bool asDefault) {
  if (!name) {
    if (asDefault) mDefaultBackground = {};
    mBackground = asDefault ? TUITexture{} : mDefaultBackground;
    return;
  }
  mBackground = UIFindTexture(UI_TEXTURE_FOLDER, name);
  if (asDefault) mDefaultBackground = mBackground;
}
