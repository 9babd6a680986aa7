#include "engine/uidraw/UIFontText.h"

#include "engine/fonts/FontManager.h"

FTBitmapFont* CMUIFontText::Font(int32_t index) const {
  const int32_t count = mFonts.GetFontCount();
  if (count == 0) return nullptr;
  if (index < 0 || index >= count) index = 0;
  return mFonts.GetFont(index).appleFont;
}

TUITextSize CMUIFontText::MeasureText(const char16_t* text, int32_t font, int32_t wrapWidth) {
  FTBitmapFont* face = Font(font);
  if (!face) return {};
  // Measured as the font measures a box (the widest line plus one), so that the same text
  // drawn with word wrap into a box of the measured width stays on the lines measured.
  KernelRect rect{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
  const uint32_t flags = FONT_MEASURE | (wrapWidth > 0 ? FONT_WORD_WRAP : 0u);
  face->DrawString(text, rect, flags, 0, nullptr, nullptr);
  return TUITextSize{rect.right - rect.left, rect.bottom - rect.top};
}

void CMUIFontText::MeasureTextRect(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font) {
  FTBitmapFont* face = Font(font);
  if (!face) {
    rect.bottom = rect.top;
    return;
  }
  face->DrawString(text, rect, flags | FONT_MEASURE, 0, nullptr);
}

int32_t CMUIFontText::FindFont(const char* name) { return mFonts.FindFontIndex(name ? name : ""); }

int32_t CMUIFontText::GetFontCount() { return mFonts.GetFontCount(); }

const char* CMUIFontText::GetFontName(int32_t index) {
  return index >= 0 && index < mFonts.GetFontCount() ? mFonts.GetFont(index).name : "";
}

int32_t CMUIFontText::GetSmallestFont() {
  int32_t best = 0;
  for (int32_t i = 1; i < mFonts.GetFontCount(); ++i) {
    if (mFonts.GetFont(i).height < mFonts.GetFont(best).height) best = i;
  }
  return best;
}
