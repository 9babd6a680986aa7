#pragma once
// Breaking a text into lines that fit a width, measured character by character in a font:
// the rows of a word-wrapped list and the lines of a multi-line edit box.
#include <cstdint>
#include <vector>

class CUITextMeasurer;

// One line: the characters [start, end) of the text. The line feed and the blanks skipped
// between two lines belong to neither.
struct TUITextLine {
  int32_t start = 0;
  int32_t end = 0;
};

// A line ends at a line feed, at the end of the text, where the next character no longer fits
// the width, or after `maxLineChars` characters (0: no limit). A line ended by the width or
// the length goes back to its last blank when it has one after its first character; without
// one it keeps what fitted, at least one character. The blanks that begin the next line are
// skipped. An empty text is one empty line; a text ending in a line feed has no empty line
// after it.
std::vector<TUITextLine> UIWrapText(const char16_t* text, int32_t length, int32_t font, int32_t width,
                                    int32_t maxLineChars, CUITextMeasurer& measurer);

// A blank for wrapping: space or tab.
constexpr bool UIIsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The height of one line of the font through the installed UI manager's measurer; 0 without
// a manager.
int32_t UIFontHeight(int32_t font);
