#include "ui/widgets/UIRegionMap.h"

CUIRegionMap::CUIRegionMap(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_REGIONMAP;
  SetVirtualRect(rect, false);
}

void CUIRegionMap::Load(const char* file) { mFile = file ? file : ""; }
