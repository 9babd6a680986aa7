/*
 * Checks the string built-ins on a handler with no battle behind it. They write to two sets of
 * buffers: work strings of byte text, indexes 0 to 15, and UI strings of UTF-16 text, indexes 0 to
 * 3. A start call empties a buffer and the print calls append to it, so the order of calls inside
 * a test decides the expected text. The index comes last and means buffer 0 when left out. Bad
 * work string indexes warn, while bad UI string indexes do not.
 */
#include "BuiltinsTestSupport.h"

#include "data/StringStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using builtinstest::BuiltinsTest;
using builtinstest::Lines;

// Ignoring case covers plain ASCII letters only, so the bytes e9 and c9 differ. "TANK_A" and
// "tank_b" agree for 5 characters and part at the sixth. "AB" against "ABC" fails at 3, where one
// text has ended, but "AB" and "ab" pass at 10 because both end together. A count of zero or less
// compares nothing and gives 1.
TEST_F(BuiltinsTest, StringComparisons) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    int32_t count;  // StringCompareLeft only
    int32_t result;
  } cases[] = {
      {"StringCompare", "Tank", "tANK", 0, 1},          {"StringCompare", "Tank", "Tanks", 0, 0},
      {"StringCompare", "\xe9t\xe9", "\xc9T\xc9", 0, 0}, {"StringCompareExact", "Tank", "Tank", 0, 1},
      {"StringCompareExact", "Tank", "tank", 0, 0},     {"StringCompareLeft", "TANK_A", "tank_b", 5, 1},
      {"StringCompareLeft", "TANK_A", "tank_b", 6, 0},  {"StringCompareLeft", "AB", "ABC", 2, 1},
      {"StringCompareLeft", "AB", "ABC", 3, 0},         {"StringCompareLeft", "AB", "ab", 10, 1},
      {"StringCompareLeft", "x", "y", 0, 1},            {"StringCompareLeft", "x", "y", -4, 1},
  };
  for (const Case& c : cases) {
    // Only StringCompareLeft takes a third argument, so the other two are called without the
    // count.
    int32_t result = std::string(c.name) == "StringCompareLeft" ? Call(c.name, {Str(c.a), Str(c.b), c.count})
                                                                 : Call(c.name, {Str(c.a), Str(c.b)});
    EXPECT_EQ(result, c.result) << c.name << " " << c.a << " " << c.b << " " << c.count;
  }
  EXPECT_EQ(Call("GetStringLength", {Str("ABCDEF")}), 6);
  EXPECT_EQ(Call("StringToInt", {Str(" -42 men")}), -42);
  // 4294967296 is 2 to the power 32, so nothing is left of it in 32 bits.
  EXPECT_EQ(Call("StringToInt", {Str("4294967296")}), 0);
}

TEST_F(BuiltinsTest, StringSubCutsIntoAWorkString) {
  Call("StringSub", {Str("ABCDEF"), 2, 3});
  EXPECT_EQ(WorkString(0), "CDE");
  // Out-of-range starts copy nothing and say nothing.
  Call("StringSub", {Str("ABC"), 3, 1});
  // Start 3 is already past the last character of "ABC", and -1 lies before the first; the earlier
  // "CDE" has to survive both.
  Call("StringSub", {Str("ABC"), -1, 1});
  EXPECT_EQ(WorkString(0), "CDE");
  // A negative count, or one past the end, takes the rest.
  Call("StringSub", {Str("ABCDEF"), 4, -1, 5});
  EXPECT_EQ(WorkString(5), "EF");
  Call("StringSub", {Str("ABCDEF"), 1, 100, 5});
  EXPECT_EQ(WorkString(5), "BCDEF");
  // The text may be the target work string itself.
  Call("StringSub", {static_cast<int32_t>(handler_->WorkStringHandle(5)), 1, 2, 5});
  // Work string 5 held "BCDEF" and was source and target at once; two characters from position 1
  // are "CD", so the source must not be emptied before it is read.
  EXPECT_EQ(WorkString(5), "CD");
  EXPECT_TRUE(Warnings().empty());
  Call("StringSub", {Str("ABC"), 0, 1, 16});
  EXPECT_EQ(Warnings(), Lines{"StringSub Invalid index: 16"});
}

TEST_F(BuiltinsTest, WorkStringsKeepWithinTheirSize) {
  Call("StartWorkString", {3});
  Call("PrintWorkStringLiteral", {Str("Squad_"), 3});
  // INT_MIN is the longest 32-bit number in print, 11 characters with its sign, and it has no
  // positive counterpart to negate into.
  Call("PrintWorkStringInt", {INT_MIN, 3});
  EXPECT_EQ(WorkString(3), "Squad_-2147483648");
  // The handle that GetWorkString gives reads the text as it is now.
  int32_t handle = Call("GetWorkString", {3});
  EXPECT_STREQ(ScriptStringText(static_cast<uint32_t>(handle)), "Squad_-2147483648");
  Call("StartWorkString", {3});
  // The handle was fetched before the restart, yet it reads empty now: it refers to the buffer and
  // holds no copy of the text.
  EXPECT_STREQ(ScriptStringText(static_cast<uint32_t>(handle)), "");
  EXPECT_TRUE(Warnings().empty());

  // 1000 characters, then 24 more would make 1024: refused whole.
  Call("StartWorkString", {});
  Call("PrintWorkStringLiteral", {Str(std::string(1000, 'a'))});
  Call("PrintWorkStringLiteral", {Str(std::string(24, 'b'))});
  EXPECT_EQ(WorkString(0), std::string(1000, 'a'));
  // 1000 + 23 = 1023 is the longest text that fits, so even the single digit printed next is
  // refused.
  Call("PrintWorkStringLiteral", {Str(std::string(23, 'b'))});
  EXPECT_EQ(WorkString(0).size(), 1023u);
  Call("PrintWorkStringInt", {1});
  EXPECT_EQ(Warnings(), (Lines{"PrintWorkStringLiteral Resulting string too long.", "PrintWorkStringInt Resulting string too long"}));

  // Bad indexes change nothing; GetWorkString falls back to work string 0.
  Call("StartWorkString", {16});
  Call("PrintWorkStringLiteral", {Str("x"), -1});
  Call("PrintWorkStringInt", {5, 99});
  // The fallback returns the handle of work string 0 but also warns.
  EXPECT_EQ(Call("GetWorkString", {16}), static_cast<int32_t>(handler_->WorkStringHandle(0)));
  EXPECT_EQ(Warnings(), (Lines{"StartWorkString Invalid paramcount or index: 16", "PrintWorkStringLiteral Invalid paramcount or index: -1",
                               "PrintWorkStringInt Invalid paramcount or index: 99",
                               "GetWorkString Invalid paramcount or index: 16 - returning string 0"}));
  // Still full length, so none of the calls with bad indexes was redirected to work string 0.
  EXPECT_EQ(WorkString(0).size(), 1023u);
}

TEST_F(BuiltinsTest, UIStringsBuildUTF16Text) {
  Call("StartString", {2});
  // The single byte e9 is widened to the UTF-16 character U+00E9.
  Call("PrintStringLiteral", {Str("Caf\xe9 "), 2});
  Call("PrintInt", {-12, 2});
  EXPECT_EQ(UIString(2), u"Caf\u00e9 -12");
  // Any index outside 0..3 means UI string 0, silently.
  Call("StartString", {});
  // Goes to UI string 2, which is in range, so UI string 0 stays empty here.
  Call("PrintStringLiteral", {Str("zero"), 2});
  Call("StartString", {7});
  Call("PrintStringLiteral", {Str("A"), 7});
  Call("PrintInt", {5, -1});
  EXPECT_EQ(UIString(0), u"A5");
  Call("CopyString", {0, 3});
  Call("CopyString", {0, 4});
  // CopyString ignores a bad index and does not turn it into 0; otherwise UI string 1 would now
  // read "A5".
  Call("CopyString", {-1, 1});
  EXPECT_EQ(UIString(3), u"A5");
  EXPECT_EQ(UIString(1), u"");
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(BuiltinsTest, UIStringsStopGrowingAtTheirLimit) {
  // Appends that would take a UI string past 4096 characters are refused whole, whichever
  // built-in makes them, so a script appending without end keeps it at that size.
  Call("StartString", {1});
  const int32_t chunk = Str(std::string(1000, 'a'));
  // Brings the text to 4000 characters. Then 97 more would make 4097 and is refused, 95 gives
  // 4095, "12" would again make 4097, and "7" fills the last place.
  for (int i = 0; i < 4; ++i) Call("PrintStringLiteral", {chunk, 1});
  Call("PrintStringLiteral", {Str(std::string(97, 'b')), 1});
  Call("PrintStringLiteral", {Str(std::string(95, 'b')), 1});
  Call("PrintInt", {12, 1});
  Call("PrintInt", {7, 1});
  Call("PrintString", {Str("IDS_NOPE"), 1});
  Call("PrintStringIndexed", {Str("IDS_NOPE"), 2, 1});
  EXPECT_EQ(UIString(1), std::u16string(4000, u'a') + std::u16string(95, u'b') + u"7");
  const std::string full = " UI string full (max is 4096 characters): text not added";
  EXPECT_EQ(Warnings(), (Lines{"PrintStringLiteral" + full, "PrintInt" + full, "PrintString" + full,
                               "PrintStringIndexed" + full}));
  for (int i = 0; i < 1000; ++i) Call("PrintStringLiteral", {chunk, 1});
  EXPECT_EQ(UIString(1).size(), 4096u);
  // One warning for each refused call, with no limit on repeats.
  EXPECT_EQ(Warnings().size(), 1000u);
  // Started again, it takes text again.
  Call("StartString", {1});
  Call("PrintStringLiteral", {chunk, 1});
  EXPECT_EQ(UIString(1).size(), 1000u);
}

TEST_F(BuiltinsTest, StringTableTextsAndTheirMissingForms) {
  std::string folder = testsupport::MakeTempDir("builtin-strings");
  // UTF-16LE with a byte-order mark: one tag.
  std::u16string table = u"\ufeffIDS_HELLO, \"Hello ~world\",\r\nIDS_RANK3, \"Sergeant\",\r\n";
  // Writes the char16_t values as they lie in memory, two bytes each, which is UTF-16LE on a
  // little-endian machine.
  testsupport::WriteFileBytes(folder + "/TEXT0.TXT", std::string(reinterpret_cast<const char*>(table.data()), table.size() * 2));
  {
    CStringStore store(folder.c_str());
    // The global only borrows the store, which lives until the end of this block, so it has to be
    // set back to null before the closing brace.
    gStringStore = &store;
    Call("StartString", {});
    Call("PrintString", {Str("IDS_HELLO")});
    Call("PrintStringIndexed", {Str("IDS_RANK"), 3});
    Call("PrintString", {Str("IDS_NOPE")});
    Call("PrintStringIndexed", {Str("IDS_STRING"), 0});
    // The tilde turns into a line break and the space before it stays. An indexed tag is the name
    // with the number joined on, so IDS_RANK and 3 find IDS_RANK3. A tag not in the table prints
    // as MISSING_ followed by the tag.
    EXPECT_EQ(UIString(0), u"Hello \nworldSergeantMISSING_IDS_NOPEMISSING_IDS_STRING0");
    gStringStore = nullptr;
  }
  // Without a string store every tag is missing.
  Call("StartString", {1});
  Call("PrintString", {Str("IDS_HELLO"), 1});
  // A negative index keeps its sign when joined, giving IDS_X-2.
  Call("PrintStringIndexed", {Str("IDS_X"), -2, 1});
  EXPECT_EQ(UIString(1), u"MISSING_IDS_HELLOMISSING_IDS_X-2");
}

}  // namespace
