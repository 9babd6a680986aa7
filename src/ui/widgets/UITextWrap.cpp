/*
 * Splits a text into character ranges, growing a line one character at a time and measuring it
 * again after each addition. The ranges index the caller's text, so nothing is copied out.
 */
#include "ui/widgets/UITextWrap.h"

#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"

#include <string>

std::vector<TUITextLine> UIWrapText(const char16_t* text, int32_t length, int32_t font, int32_t width,
                                    int32_t maxLineChars, CUITextMeasurer& measurer) {
  std::vector<TUITextLine> lines;
  if (!text || length <= 0) {
    lines.push_back(TUITextLine{0, 0});
    return lines;
  }
  std::u16string line;
  int32_t pos = 0;
  while (pos < length) {
    const int32_t start = pos;
    int32_t end = pos;
    bool broken = false;  // ended by the width or the length
    line.clear();
    while (end < length && text[end] != u'\n') {
      if (maxLineChars > 0 && end - start >= maxLineChars) {
        broken = true;
        break;
      }
      line.push_back(text[end]);
      // The first character is kept however wide it is; otherwise a very narrow width would give
      // empty lines and the loop would never advance.
      if (end > start && measurer.MeasureText(line.c_str(), font, 0).width > width) {
        broken = true;
        break;
      }
      ++end;
    }
    int32_t next = end;
    if (broken) {
      // With a limit of 5, "one two" stops at index 5, goes back to the blank at 3 and gives [0,
      // 3), then [4, 7).
      for (int32_t b = end - 1; b > start; --b) {
        if (UIIsBlank(text[b])) {
          end = next = b;
          break;
        }
      }
    } else if (end < length) {
      ++next;  // the line feed
    }
    lines.push_back(TUITextLine{start, end});
    pos = next;
    while (pos < length && UIIsBlank(text[pos])) ++pos;
  }
  return lines;
}

int32_t UIFontHeight(int32_t font) {
  CUIManager* manager = GetUIManager();
  return manager ? manager->TextMeasurer().MeasureText(u"A", font, 0).height : 0;
}
