#pragma once
// What the layout editor remembers about objects: the rectangles it recorded, the
// selection, the current object, the rows of its object list and the screen it cycled to.
// An object that dies is forgotten here too.
#include "kernel/KernelRect.h"

#include <cstdint>
#include <vector>

class CUIObject;
struct TUIScreenRecord;

class CUIEditor {
 public:
  struct TRectRecord {
    CUIObject* object;
    KernelRect first;
    KernelRect saved;
  };
  struct TListRow {
    CUIObject* object;
    KernelRect row;
  };

  void ForgetObject(const CUIObject* object);
  void ForgetScreen(const TUIScreenRecord* record);

  std::vector<TRectRecord> mRects;
  std::vector<CUIObject*> mSelection;
  CUIObject* mCurrent = nullptr;
  std::vector<TListRow> mListRows;
  const TUIScreenRecord* mCycledScreen = nullptr;
  int32_t mCycledIndex = -1;
};
