#pragma once
// CMUIFontText: the UI's text measurer seam over the font manager.
#include "ui/seams/UITextMeasurer.h"

class CFontManager;
class FTBitmapFont;

class CMUIFontText : public CUITextMeasurer {
 public:
  explicit CMUIFontText(CFontManager& fonts) : mFonts(fonts) {}

  TUITextSize MeasureText(const char16_t* text, int32_t font, int32_t wrapWidth) override;
  void MeasureTextRect(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font) override;
  int32_t FindFont(const char* name) override;
  int32_t GetSmallestFont() override;
  int32_t GetFontCount() override;
  const char* GetFontName(int32_t index) override;

  // The font of an index; an index outside the list is font 0, and null without fonts.
  FTBitmapFont* Font(int32_t index) const;

 private:
  CFontManager& mFonts;
};
