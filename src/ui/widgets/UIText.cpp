#include "ui/widgets/UIText.h"

#include "ui/widgets/UIWidgetTextures.h"

CUIText::CUIText(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_TEXT;
  SetVirtualRect(rect, false);
  mTextRect = mRect;
}

void CUIText::SetText(const char16_t* text) {
  mBackground = mDefaultBackground;
  mText = text ? text : u"";
}

void CUIText::GetText(CKString& out) { out = mText; }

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
