#include "ui/widgets/UIListBox.h"

#include "ui/widgets/UIWidgetTextures.h"

CUIListBox::CUIListBox(UIObjectId id, CUIObject* parent, const KernelRect& rect, const KernelRect& textRect,
                       const char* frameTexture, const char* controlTexture, const char* selectionTexture)
    : CUIObject(id, parent), mTextRect(textRect) {
  mTypeId = UI_TYPE_LISTBOX;
  SetVirtualRect(rect, false);
  ScaleRectToScreen(&mTextRect, false);
  mFrameTexture = UIFindTexture(UI_TEXTURE_FOLDER, frameTexture);
  mControlTexture = UIFindTexture(UI_TEXTURE_FOLDER, controlTexture);
  mSelectionTexture = UIFindTexture(UI_TEXTURE_FOLDER, selectionTexture);
}
