#pragma once
// CUIInfoDisplay (TYPE INFODISPLAY): paged information about a unit or squad.
#include "ui/UIObject.h"

class CUIInfoDisplay : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIInfoDisplay(UIObjectId id, CUIObject* parent, const KernelRect& rect);
};
