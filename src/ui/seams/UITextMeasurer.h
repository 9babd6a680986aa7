#pragma once
// The text measurer seam: fonts by name and the size a text takes in a font. The font system
// implements it; tests use fixed metrics.
#include "kernel/maths/KernelRect.h"

#include <cstdint>

struct TUITextSize {
  int32_t width = 0;
  int32_t height = 0;
};

class CUITextMeasurer {
 public:
  virtual ~CUITextMeasurer() = default;
  // The extent of the text in the font, in pixels at scale 1. With a wrap width above 0 the
  // text is word-wrapped at that width; otherwise only its line breaks start new lines.
  virtual TUITextSize MeasureText(const char16_t* text, int32_t font, int32_t wrapWidth) = 0;
  // Lays the text out in the rectangle with the layout flags, drawing nothing, and writes back
  // the rectangle it takes: the bottom becomes the end of the last line; when the text makes
  // two lines or more, or the rectangle has no width, the right edge becomes the widest line's
  // end + 1 (never past a right edge given beyond the left).
  virtual void MeasureTextRect(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font) = 0;
  // The index of the font of that name (any case), or -1 without a message.
  virtual int32_t FindFont(const char* name) = 0;
  // The font with the smallest height; 0 without fonts.
  virtual int32_t GetSmallestFont() = 0;
  // The fonts by index (what a text marker of the editor names): how many there are, and a
  // font's name ("" outside the list).
  virtual int32_t GetFontCount() { return 0; }
  virtual const char* GetFontName(int32_t index) {
    (void)index;
    return "";
  }
};
