#pragma once
// The text measurer seam: fonts by name and the size a text takes in a font. The font system
// implements it; tests use fixed metrics.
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
  // The index of the font of that name (any case), or -1 without a message.
  virtual int32_t FindFont(const char* name) = 0;
};
