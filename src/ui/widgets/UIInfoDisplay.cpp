#include "ui/widgets/UIInfoDisplay.h"

CUIInfoDisplay::CUIInfoDisplay(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_INFODISPLAY;
  SetVirtualRect(rect, false);
}
