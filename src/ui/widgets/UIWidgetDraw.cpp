/*
 * Small drawing helpers that read from the installed UI manager and fall back to zero, or draw
 * nothing, while there is none.
 */
#include "ui/widgets/UIWidgetDraw.h"

#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"

uint32_t UITickCount() {
  CUIManager* manager = GetUIManager();
  return manager ? manager->Frame().tickCount : 0;
}

float UIFrameSeconds() {
  CUIManager* manager = GetUIManager();
  return manager ? manager->Frame().frameSeconds : 0.0f;
}

uint32_t UIModulateColour(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    const uint32_t product = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu);
    // Adding 127 rounds to the nearest value: 128 * 128 is 16384, which gives 64, and a channel of
    // 255 leaves the other one unchanged.
    out |= ((product + 127u) / 255u) << shift;
  }
  return out;
}

void UIDrawBorderedText(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour,
                        uint32_t border, float scale) {
  CUIManager* manager = GetUIManager();
  if (!manager || !text || !*text) return;
  manager->DrawTextEx(text, rect, flags, font, colour, border, scale);
}
