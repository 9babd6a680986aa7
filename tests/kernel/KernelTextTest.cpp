/*
 * Pins the byte-string helpers: case folding, the case-blind compare, in-place upper-casing and
 * the line reader. Folding touches the 26 unaccented letters alone, whatever the locale. The line
 * reader is driven the way a caller would use it, by feeding each returned pointer back in until
 * it is null.
 */
#include "kernel/text/KernelText.h"

#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KernelTextTest, FoldTableChangesOnlyLowerCaseLetters) {
  KernelInitCaseTable();
  for (int c = 0; c < 256; ++c) {
    int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    ASSERT_EQ(KernelFoldCase(static_cast<unsigned char>(c)), expected) << c;
  }
}

TEST(KernelTextTest, StricmpIsEqualityOnly) {
  struct Case { const char* a; const char* b; int result; };
  const std::vector<Case> cases = {
      {"abc", "ABC", 0}, {"abc", "abcd", 1}, {"abcd", "abc", 1}, {"abd", "abc", 1}, {"abc", "abd", 1},
      {"", "", 0},       {"", "a", 1},       {"Tiles.TXT", "tiles.txt", 0},
      {"\xE9", "\xC9", 1},  // only a..z fold
      {"[", "{", 1},        // neighbours of the letters do not fold
  };
  // The result is 1 in both directions, as "abd"/"abc" and "abc"/"abd" show, so it cannot be used
  // to sort.
  for (const Case& c : cases) EXPECT_EQ(KernelStricmp(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(KernelTextTest, StrUprTouchesOnlyAtoZ) {
  char text[] = "abz AZ_{}\xE9 09";
  KernelStrUpr(text);
  EXPECT_STREQ(text, "ABZ AZ_{}\xE9 09");
}

TEST(KernelTextTest, ReadLineWalksLinesAndSkipsBlankOnes) {
  const char* text = "first\r\nsecond\n\n\r\nthird";
  char line[16];
  std::vector<std::string> lines;
  for (const char* p = text; p;) {
    p = KernelReadLine(p, line, sizeof line);
    lines.emplace_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third"}));

  // Trailing line breaks are consumed with the line before them, so a file that ends in one yields
  // no extra empty line.
  EXPECT_EQ(KernelReadLine("last\r\n", line, sizeof line), nullptr);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(KernelReadLine("", line, sizeof line), nullptr);
  EXPECT_STREQ(line, "");
}

TEST(KernelTextTest, ReadLineTooLongIsFatal) {
  // Five places hold four characters and the terminator: "abcd" just fits, "abcde" would need six.
  char line[5];
  EXPECT_NE(KernelReadLine("abcd\nx", line, sizeof line), nullptr);
  EXPECT_FATAL(KernelReadLine("abcde\n", line, sizeof line), "Trying to read too long a line from a CSV file...");
}

}  // namespace
