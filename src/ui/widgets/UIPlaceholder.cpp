/*
 * Records the caller's type id and sets the object's rectangle.
 */
#include "ui/widgets/UIPlaceholder.h"

CUIPlaceholder::CUIPlaceholder(UIObjectId id, CUIObject* parent, int32_t typeId, const KernelRect& rect)
    : CUIObject(id, parent) {
  mTypeId = typeId;
  SetVirtualRect(rect, false);
}
