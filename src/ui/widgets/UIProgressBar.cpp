#include "ui/widgets/UIProgressBar.h"

#include "ui/widgets/UIWidgetTextures.h"

CUIProgressBar::CUIProgressBar(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file)
    : CUIObject(id, parent) {
  mTypeId = UI_TYPE_PROGRESSBAR;
  SetVirtualRect(rect, false);
  mBackground = UIFindTexture(UI_TEXTURE_FOLDER, file);
}

void CUIProgressBar::SetText(const char16_t* text) { mText = text ? text : u""; }
void CUIProgressBar::GetText(CKString& out) { out = mText; }
bool CUIProgressBar::IsFocusable() { return true; }

void CUIProgressBar::SetValue(int32_t value) { mValue = value < 0 ? 0 : value > 100 ? 100 : value; }
