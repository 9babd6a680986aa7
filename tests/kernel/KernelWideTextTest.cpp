/*
 * Pins the 16-bit string helpers and the formatter built for them. Buffers are filled with '#'
 * first, so the checks see which units were written and which were left alone. The formatting
 * tests reach KernelWideFormat through a small variadic wrapper.
 */
#include "kernel/text/KernelWideFormat.h"
#include "kernel/text/KernelWideText.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>

namespace {

// KernelWideFormat takes a va_list, so this turns plain arguments into one. The length is kept in
// n because va_end has to run before the return.
std::size_t Format(char16_t* dst, std::size_t count, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::size_t n = KernelWideFormat(dst, count, format, args);
  va_end(args);
  return n;
}

TEST(KernelWideTextTest, CopiesAndWidening) {
  char16_t buf[16];
  EXPECT_EQ(KernelWStrLen(u""), 0u);
  EXPECT_EQ(KernelWStrLen(u"abc"), 3u);
  KernelWStrCpy(buf, u"hello");
  EXPECT_EQ(std::u16string(buf), u"hello");

  for (char16_t& c : buf) c = u'#';
  KernelWStrNCpy(buf, u"abcdef", 3);
  EXPECT_EQ(std::u16string(buf, 4), u"abc#");  // no terminator when the source is longer
  // Unlike strncpy, the rest of the count is not padded with zeros: 'x' and the terminator replace
  // "ab", and the old 'c' stays.
  KernelWStrNCpy(buf, u"x", 5);
  EXPECT_EQ(std::u16string(buf, 4), std::u16string(u"x\0c#", 4));  // stops after the terminator

  // The literal is split because 'a' is a hex digit and would join the escape. Byte 0xE9 must
  // widen to 0x00E9, without sign extension.
  KernelAnsiToWide(buf, "\xE9" "a");
  EXPECT_EQ(std::u16string(buf), u"\u00E9a");
}

TEST(KernelWideTextTest, SearchAndCompare) {
  const char16_t* t = u"banana";
  EXPECT_EQ(KernelWStrChr(t, u'n'), t + 2);
  EXPECT_EQ(KernelWStrChr(t, u'z'), nullptr);
  EXPECT_EQ(KernelWStrChr(t, 0), t + 6);
  EXPECT_EQ(KernelWStrStr(t, u"ana"), t + 1);
  EXPECT_EQ(KernelWStrStr(t, u"nab"), nullptr);
  EXPECT_EQ(KernelWStrStr(t, u""), t);

  EXPECT_EQ(KernelWStrCmp(u"abc", u"abc"), 0);
  EXPECT_EQ(KernelWStrCmp(u"abc", u"abd"), -1);
  // The result is the difference of the first units that differ: here the terminator against 'c',
  // so -99, and above 'c' against 'd', so -1.
  EXPECT_EQ(KernelWStrCmp(u"ab", u"abc"), -u'c');
  EXPECT_GT(KernelWStrCmp(u"\u263A", u"a"), 0);
  EXPECT_EQ(KernelWStrICmp(u"HeLLo", u"hello"), 0);
  EXPECT_NE(KernelWStrICmp(u"\u00C9", u"\u00E9"), 0);
  EXPECT_EQ(KernelWStrNCmp(u"abcX", u"abcY", 3), 0);
  EXPECT_NE(KernelWStrNCmp(u"abcX", u"abcY", 4), 0);
  EXPECT_EQ(KernelWStrNCmp(u"a", u"b", 0), 0);
}

TEST(KernelWideTextTest, WideToAnsiMarksUnprintable) {
  char out[16];
  // Control codes, 0x7F and units beyond one byte become '?', while 0xE9 is kept as a byte.
  KernelWideToAnsi(u"a\u00E9\u263A\x7F\x1F" u"b", out);
  EXPECT_EQ(std::string(out), "a\xE9???b");
  out[0] = 'k';
  KernelWideToAnsi(nullptr, out);
  EXPECT_EQ(out[0], 'k');
  KernelWideToAnsi(u"x", nullptr);
}

TEST(KernelWideTextTest, FormatConversions) {
  struct Case { std::u16string expected; std::u16string got; };
  char16_t b[128];
  // Returns a copy, since each case formats into the same buffer b.
  auto f = [&](const char16_t* format, auto... args) {
    Format(b, 128, format, args...);
    return std::u16string(b);
  };
  // Plain %s and %c take wide text; %S, %hs, %C and %hc take narrow. A negative '*' width aligns
  // left, an unknown conversion is copied as it stands, and %n prints nothing.
  Case cases[] = {
      {u"7 -3 ff 0X1F 017 4294967295", f(u"%d %i %x %#X %#o %u", 7, -3, 255, 31, 15, 4294967295u)},
      {u"[  ab][ab  ][a]", f(u"[%4s][%-4s][%.1s]", u"ab", u"ab", u"abc")},
      {u"8bit \u00E9 (null)", f(u"%S %hs %s", "8bit", "\xE9", static_cast<const char16_t*>(nullptr))},
      {u"\u263A|x|  y", f(u"%c|%C|%3hc", u'\u263A', 'x', 'y')},
      {u"00042|-9000000000|  3.14|1e+06", f(u"%05d|%lld|%6.2f|%g", 42, -9000000000LL, 3.14159, 1e6)},
      {u"[   z][z   ]", f(u"[%*s][%*s]", 4, u"z", -4, u"z")},
      {u"100% %q", f(u"100%% %q")},
      {u"n=", f(u"n=%n", static_cast<int*>(nullptr))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(KernelWideTextTest, FormatIsBoundedAndMeasures) {
  char16_t b[6];
  for (char16_t& c : b) c = u'#';
  // The return value is the full length, 6, even though only three units and the terminator fit in
  // a count of 4.
  EXPECT_EQ(Format(b, 4, u"%s", u"abcdef"), 6u);
  EXPECT_EQ(std::u16string(b), u"abc");
  EXPECT_EQ(b[4], u'#');
  EXPECT_EQ(Format(b, 6, u"%d", 12345), 5u);
  EXPECT_EQ(std::u16string(b), u"12345");
  b[0] = u'#';
  EXPECT_EQ(Format(b, 0, u"%d", 1), 1u);
  EXPECT_EQ(b[0], u'#') << "no room: nothing is written";
  EXPECT_EQ(Format(nullptr, 0, u"%d", 1), 1u);
  // 12345 needs five units plus a terminator, so a count of 5 cuts it to "1234" and still returns
  // 5.
  EXPECT_EQ(Format(b, 5, u"%d", 12345), 5u);
  EXPECT_EQ(std::u16string(b), u"1234");
}

}  // namespace
