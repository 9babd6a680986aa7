/*
 * Clears the layout editor's references to a dying object or screen, matching by address, so that
 * none of its lists keeps a dangling pointer.
 */
#include "ui/UIEditor.h"

#include <algorithm>

void CUIEditor::ForgetObject(const CUIObject* object) {
  std::erase_if(mRects, [object](const TRectRecord& r) { return r.object == object; });
  std::erase(mSelection, object);
  std::erase_if(mListRows, [object](const TListRow& r) { return r.object == object; });
  if (mCurrent == object) mCurrent = nullptr;
}

void CUIEditor::ForgetScreen(const TUIScreenRecord* record) {
  if (mCycledScreen == record) mCycledScreen = nullptr;
}
