/*
 * Keeps a fixed array of screen rectangles, filled in call order, and answers point queries on it.
 * Where regions overlap, the flag and the text may come from different regions, because HitTest
 * searches forwards and GetTooltip backwards.
 */
#include "ui/widgets/UITooltipRegions.h"

#include "ui/seams/UIContext.h"
#include "ui/manager/UIManager.h"

void CUITooltipRegions::AddRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t flag,
                                  const char16_t* text) {
  if (mCount >= UI_TOOLTIP_REGION_COUNT) return;
  const int32_t w = UIScreenWidth(), h = UIScreenHeight();
  TRegion& region = mRegions[mCount++];
  // Right and bottom are scaled from the far edge, not from the size, so neighbours share an edge
  // despite rounding: 1280 pixels wide, x 3 with width 1 gives 3 to 5, and x 4 starts at 5.
  region.rect = KernelRect{x * w / UI_VIRTUAL_WIDTH, y * h / UI_VIRTUAL_HEIGHT, (x + width) * w / UI_VIRTUAL_WIDTH,
                           (y + height) * h / UI_VIRTUAL_HEIGHT};
  region.text = text ? text : u"";
  region.flag = flag;
}

bool CUITooltipRegions::Holds(const TRegion& region, int32_t x, int32_t y) {
  return x >= region.rect.left && x < region.rect.right && y >= region.rect.top && y < region.rect.bottom;
}

bool CUITooltipRegions::HitTest(int32_t x, int32_t y, uint8_t* flag) const {
  bool hit = false;
  uint8_t found = 0;
  for (int32_t i = 0; i < mCount; ++i) {
    if (!Holds(mRegions[i], x, y)) continue;
    hit = true;
    if (found == 0) found = mRegions[i].flag;
  }
  if (flag) *flag = found;
  return hit;
}

void CUITooltipRegions::GetTooltip(int32_t x, int32_t y, CKString& text) const {
  for (int32_t i = mCount - 1; i >= 0; --i) {
    if (Holds(mRegions[i], x, y)) {
      text = mRegions[i].text;
      return;
    }
  }
}
