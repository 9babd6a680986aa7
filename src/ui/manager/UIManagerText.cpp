// The UI manager's text services: measuring, and drawing in a colour, with a shadow, with
// the rectangle moved to fit.
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UITextMeasurer.h"

#include <string>

// Hands text to the measurer and the renderer, adjusting the caller's rectangle on the way. The
// coloured draw first stretches the rectangle to fit the text, then either measures and returns or
// applies the offset and draws; the unscaled draw is the same path with scale 1 and no fitting.
// The shadowed draw goes straight to the renderer.
void CUIManager::MeasureText(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font) {
  TextMeasurer().MeasureTextRect(text ? text : u"", rect, flags | UI_TEXT_MEASURE_ONLY, font);
}

void CUIManager::DrawTextColoured(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font,
                                  uint32_t colour, float scale, int32_t mode, int32_t offset) {
  if (!text) text = u"";
  std::u16string shortened;
  if (mode == 1) {
    // Measured no taller than the screen.
    KernelRect measured{rect.left, 0, rect.right, GetScreenHeight()};
    MeasureText(text, measured, flags, font);
    // Only the top edge moves, so the bottom stays fixed: a rectangle 20 high for text 50 high has
    // its top raised by 30.
    const int32_t excess = std::min(measured.bottom, GetScreenHeight()) - (rect.bottom - rect.top);
    if (excess > 0) rect.top -= excess;
  } else if (mode == 2 || mode == 3) {
    // Mode 3 fits the width without the last character, though the whole text is still drawn.
    // Popping needs a non-empty string.
    if (mode == 3 && *text) {
      shortened = text;
      shortened.pop_back();
    }
    const char16_t* measuredText = mode == 3 ? shortened.c_str() : text;
    const int32_t excess = TextMeasurer().MeasureText(measuredText, font, 0).width - (rect.right - rect.left);
    if (excess > 0) rect.left -= excess;
  }
  // Measuring returns before the offset is applied.
  if (flags & UI_TEXT_MEASURE_ONLY) {
    MeasureText(text, rect, flags, font);
    return;
  }
  rect.top += offset;
  rect.bottom += offset;
  Renderer().DrawText(text, rect, flags, font, colour, scale);
}

void CUIManager::DrawTextEx(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font,
                            uint32_t colour, uint32_t shadowColour, float scale) {
  // Drawn first so that the text lands on top; colour 0 means no shadow.
  if (shadowColour != 0) Renderer().DrawText(text, rect, flags | UI_TEXT_OUTLINE, font, shadowColour, scale);
  Renderer().DrawText(text, rect, flags, font, colour, scale);
}

void CUIManager::DrawTextUnscaled(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font,
                                  uint32_t colour) {
  DrawTextColoured(text, rect, flags, font, colour, 1.0f, 0, 0);
}
