#pragma once
// CUITooltipRegions: up to 16 rectangles of the screen with tooltip texts and a flag, for
// drawing code that has no UI objects of its own (the battle screen, the game's controls).
#include "kernel/maths/KernelRect.h"
#include "kernel/text/KernelString.h"

#include <cstdint>

inline constexpr int32_t UI_TOOLTIP_REGION_COUNT = 16;

class CUITooltipRegions {
 public:
  // A rectangle given in 1024 x 768 units, stored in pixels; a null text stores an empty one.
  // With 16 regions held the call does nothing.
  void AddRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t flag, const char16_t* text);
  void Clear() { mCount = 0; }
  int32_t GetCount() const { return mCount; }
  // Whether any region holds the point (left and top edges in, right and bottom out); the
  // flag is the first non-zero one among the regions holding it, in order (0 when none).
  bool HitTest(int32_t x, int32_t y, uint8_t* flag) const;
  // The text of the last region holding the point; the text stays as it is when none does.
  void GetTooltip(int32_t x, int32_t y, CKString& text) const;
  const KernelRect& GetRect(int32_t index) const { return mRegions[index].rect; }

 private:
  struct TRegion {
    KernelRect rect;
    CKString text;
    uint8_t flag = 0;
  };
  static bool Holds(const TRegion& region, int32_t x, int32_t y);

  TRegion mRegions[UI_TOOLTIP_REGION_COUNT];
  int32_t mCount = 0;
};
