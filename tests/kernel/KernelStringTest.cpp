/*
 * Checks CKString, a UTF-16 string that owns its buffer, through its text, length and capacity.
 * Capacity counts the terminator, and a string may have no buffer at all, which reads as empty but
 * is a state of its own. The tests go from construction and appending through formatting,
 * comparing, cutting and trimming to conversion into bytes and numbers. The last one stores
 * strings in a CKArray, where they are copied, removed and moved.
 */
#include "kernel/text/KernelString.h"

#include "kernel/containers/KernelArray.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace {

// Copies the text so that EXPECT_EQ compares characters, not pointers.
std::u16string Text(const CKString& s) { return s.GetText(); }

TEST(KernelStringTest, ConstructionAndNullAssignment) {
  CKString empty;
  EXPECT_TRUE(empty.HasBuffer());
  EXPECT_EQ(empty.GetCapacity(), 1u);

  CKString wide("\xE9t\xE9");
  EXPECT_EQ(Text(wide), u"\u00E9t\u00E9");
  EXPECT_EQ(wide.GetCapacity(), 4u);
  EXPECT_EQ(wide.GetLength(), 3);
  // A null 8-bit pointer still gives an empty buffer, while a null 16-bit one gives none.
  // Assigning a null 8-bit pointer, as below, drops the buffer too.
  EXPECT_TRUE(CKString(static_cast<const char*>(nullptr)).HasBuffer());
  EXPECT_FALSE(CKString(static_cast<const char16_t*>(nullptr)).HasBuffer());

  CKString s("abc");
  s = static_cast<const char*>(nullptr);
  EXPECT_FALSE(s.HasBuffer());
  EXPECT_EQ(s.GetCapacity(), 0u);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Compare(CKString()), 0);
  CKString copy(s);
  EXPECT_FALSE(copy.HasBuffer());
}

// Appending to a string without a buffer must leave room for the terminator; the sanitizer
// build catches a write past the block.
TEST(KernelStringTest, AppendToStringWithoutBuffer) {
  CKString s("old");
  s.Clear();
  s += u"abc";
  EXPECT_EQ(Text(s), u"abc");
  EXPECT_GE(s.GetCapacity(), 4u);

  CKString n(static_cast<const char16_t*>(nullptr));
  n += CKString("xy");
  n += u"z";
  EXPECT_EQ(Text(n), u"xyz");
  EXPECT_EQ(n.GetLength(), 3);
}

TEST(KernelStringTest, AppendGrowsByTheAppendedLength) {
  CKString s("ab");
  s += u"";
  s += CKString();
  // Appending nothing, whether an empty text or an empty string, must not grow the block: two
  // characters and the terminator are still 3.
  EXPECT_EQ(s.GetCapacity(), 3u);
  s += u"cde";
  EXPECT_EQ(Text(s), u"abcde");
  EXPECT_EQ(s.GetCapacity(), 6u);
  // Grow adds to the capacity instead of setting it, so 6 becomes 10.
  s.Grow(4);
  EXPECT_EQ(s.GetCapacity(), 10u);
  EXPECT_EQ(Text(s), u"abcde");
  // Appending a string to itself reads the text before the old block is freed.
  s += s;
  EXPECT_EQ(Text(s), u"abcdeabcde");
  // The source is the final "de" inside the string's own block, so it must be read before that
  // block is given up.
  s += s.GetText() + 8;
  EXPECT_EQ(Text(s), u"abcdeabcdede");

  CKString joined = CKString("left ") + CKString("right");
  EXPECT_EQ(Text(joined), u"left right");
  EXPECT_EQ(joined.GetCapacity(), 11u);
  EXPECT_EQ(Text(CKString(static_cast<const char16_t*>(nullptr)) + CKString("r")), u"r");
}

TEST(KernelStringTest, FormatTakesWideTextForPercentS) {
  CKString s;
  // In this Format %s takes 16-bit text and %S takes 8-bit text; passing the wrong width would
  // misread the argument.
  s.Format("%s %d%% %S", u"Replay", 42, "\xE9");
  EXPECT_EQ(Text(s), u"Replay 42% \u00E9");
  EXPECT_EQ(s.GetCapacity(), static_cast<std::uint32_t>(s.GetLength() + 1));

  // Numbers are printed in the C locale whatever the user's locale.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  std::string saved = previous ? previous : "C";
  // Both locales print a decimal comma. Where neither is installed, setlocale fails and the
  // current locale stays.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  s.Format("%.2f", 1.5);
  EXPECT_EQ(Text(s), u"1.50");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(KernelStringTest, CompareSortsEmptyLast) {
  // An empty string sorts after any text, the reverse of the usual order, but a shorter non-empty
  // text still comes before a longer one that begins with it.
  struct Case { const char* a; const char* b; int sign; } cases[] = {
      {"", "a", 1}, {"a", "", -1}, {"", "", 0}, {"abc", "abd", -1}, {"b", "a", 1}, {"ab", "abc", -1},
  };
  for (const Case& c : cases) {
    int r = CKString(c.a).Compare(CKString(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
  EXPECT_EQ(CKString("ABC").CompareNoCase(CKString("abc")), 0);
  EXPECT_NE(CKString(u"\u00C9").CompareNoCase(CKString(u"\u00E9")), 0);
  // Here the exact result matters, not just its sign: it is the difference of the first unequal
  // characters, 'a' - 'c'.
  EXPECT_EQ(CKString("a").Compare(CKString("c")), -2);
}

TEST(KernelStringTest, SubstringsClampPositions) {
  CKString s("abcd");
  EXPECT_EQ(Text(s.Mid(5, 3)), u"");
  EXPECT_EQ(Text(s.Mid(1, 2)), u"bc");
  EXPECT_EQ(Text(s.Mid(2, 99)), u"cd");
  EXPECT_EQ(Text(s.Mid(-1, 2)), u"");
  EXPECT_EQ(Text(s.Mid(1, 0)), u"");
  EXPECT_EQ(Text(s.Left(3)), u"abc");
  EXPECT_EQ(Text(s.SubString(5, 2)), u"");
  // SubString moves a negative start to 0 and keeps the count, giving "ab", whereas Mid above
  // gives nothing for a negative start.
  EXPECT_EQ(Text(s.SubString(-3, 2)), u"ab");
  EXPECT_EQ(Text(s.SubString(1, -1)), u"");
  EXPECT_EQ(Text(s.RightFrom(1)), u"bcd");
  EXPECT_EQ(Text(s.RightFrom(9)), u"");
  EXPECT_EQ(Text(CKString(static_cast<const char16_t*>(nullptr)).Mid(0, 1)), u"");
}

TEST(KernelStringTest, DeleteShrinksToTheText) {
  CKString s("abcdef");
  s.Grow(10);
  s.Delete(1, 2);
  EXPECT_EQ(Text(s), u"adef");
  // Four characters and the terminator: deleting also gives back the room that Grow added.
  EXPECT_EQ(s.GetCapacity(), 5u);
  s.Delete(2, 100);
  EXPECT_EQ(Text(s), u"ad");
  // A start past the text, a negative start and a count of zero each leave the string as it is.
  s.Delete(3, 1);
  s.Delete(-1, 1);
  s.Delete(0, 0);
  EXPECT_EQ(Text(s), u"ad");
}

TEST(KernelStringTest, TrimRemovesAsciiWhiteSpaceOnly) {
  CKString s("  a b \t");
  s.Trim();
  EXPECT_EQ(Text(s), u"a b");
  CKString blank(" \r\n\v\f ");
  blank.Trim();
  EXPECT_EQ(Text(blank), u"");
  CKString nbsp(u"\u00A0x\u00A0");
  nbsp.Trim();
  EXPECT_EQ(Text(nbsp), u"\u00A0x\u00A0");
}

TEST(KernelStringTest, ToAnsiNarrowsToBlanks) {
  CKString s(u"\u00E9\u263Ax");
  char out[8];
  // U+00E9 fits in one byte and is kept as 0xE9; U+263A doesn't and becomes a blank.
  ASSERT_EQ(s.ToAnsi(out, sizeof out), out);
  EXPECT_EQ(std::string(out), "\xE9 x");
  char one[1] = {'z'};
  EXPECT_EQ(s.ToAnsi(one, 1), one);
  EXPECT_EQ(one[0], 0);
  char none[1] = {'z'};
  // With no room even for a terminator the call gives null and writes nothing.
  EXPECT_EQ(s.ToAnsi(none, 0), nullptr);
  EXPECT_EQ(none[0], 'z');
  char cut[3];
  s.ToAnsi(cut, 3);
  EXPECT_EQ(std::string(cut), "\xE9 ");
}

TEST(KernelStringTest, ParseUnsignedSaturates) {
  // The prefix picks the base: 0x is 16 and a leading 0 is 8, so 017 is 15 and 09 stops at the 9
  // with 0. A minus wraps modulo 2^32, so -5 gives 4294967291. Saturation looks at the digits
  // before the sign, so -4294967296 gives the maximum, not 0.
  struct Case { const char16_t* text; bool ok; std::uint32_t value; } cases[] = {
      {u" 0x1F", true, 31},
      {u" -5", true, 4294967291u},
      {u"\t+12abc", true, 12},
      {u"017", true, 15},
      {u"09", true, 0},
      {u"0x", true, 0},
      {u"4294967295", true, 4294967295u},
      {u"4294967296", true, 4294967295u},
      {u"99999999999999999999", true, 4294967295u},
      {u"-4294967295", true, 1},
      {u"-4294967296", true, 4294967295u},
      {u"0xFFFFFFFFF", true, 4294967295u},
      {u"a1", false, 0},
      {u"+a", false, 0},
      {u"", false, 0},
      {u"\u0661", false, 0},
      {u"7\u2007", true, 7},
  };
  for (const Case& c : cases) {
    std::uint32_t v = 12345;
    EXPECT_EQ(CKString(c.text).ParseUnsigned(v), c.ok) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // A failed parse leaves the output at its old 12345, while ToUnsigned gives 0 for the same
    // text.
    EXPECT_EQ(v, c.ok ? c.value : 12345u);
    EXPECT_EQ(CKString(c.text).ToUnsigned(), c.value);
  }
  // Only 31 code units are read: a longer run of digits is cut, not misread.
  CKString longNumber(u"00000000000000000000000000000017");
  // Thirty zeros come first, so the 1 is the 31st unit and the 7 is never read.
  EXPECT_EQ(longNumber.ToUnsigned(), 1u);
}

TEST(KernelStringTest, LivesInArraysAndMoves) {
  CKArray<CKString> list(0, 2);
  for (const char* s : {"one", "two", "three"}) list.add(CKString(s));
  // The argument refers to an element of the same array, so it must stay readable even if add
  // moves the storage.
  list.add(list.mArray[0]);
  list.remove(1);
  ASSERT_EQ(list.mArrayCount, 3u);
  EXPECT_EQ(Text(list.mArray[0]), u"one");
  EXPECT_EQ(Text(list.mArray[1]), u"three");
  EXPECT_EQ(Text(list.mArray[2]), u"one");
  CKString moved(std::move(list.mArray[2]));
  EXPECT_EQ(Text(moved), u"one");
  CKString target("x");
  // The target already owns a text, which the move has to replace.
  target = std::move(moved);
  EXPECT_EQ(Text(target), u"one");
}

}  // namespace
