/*
 * Checks the handles by which scripts refer to text, and that a handle whose text has gone reads
 * as an empty string. Texts come from three places with different lifetimes: literals last as long
 * as their script, fixed buffers until they are released, and transient texts until the ring comes
 * round to their slot. The last test works on the literal pool directly, for its checksum, escapes
 * and sharing of equal literals.
 */
#include "ScriptTestSupport.h"

#include "script/ScriptStrings.h"

#include <gtest/gtest.h>

#include <cstring>

using scripttest::CRun;
using scripttest::Handler;

namespace {

TEST(ScriptStringsTest, LiteralsLiveAsLongAsTheirScript) {
  // Held by pointer so the script can be destroyed halfway through the test while its handles are
  // still at hand.
  auto run = std::make_unique<CRun>(R"(
FUNCTION F()
{
  Print("same", "same", "other", "two\nlines")
  Echo(Upper("abc"))
  RETURN Length("four")
}
)");
  // The handler is shared by all tests, so records left by earlier ones are dropped first.
  Handler().printed.clear();
  Handler().texts.clear();
  EXPECT_EQ((*run)("F"), 4);
  ASSERT_EQ(Handler().printed.size(), 1u);
  std::vector<int32_t> handles = Handler().printed[0];
  EXPECT_EQ(handles[0], handles[1]);  // identical literals share one text
  EXPECT_NE(handles[0], handles[2]);
  EXPECT_STREQ(ScriptStringText(static_cast<uint32_t>(handles[2])), "other");
  EXPECT_STREQ(ScriptStringText(static_cast<uint32_t>(handles[3])), "two\nlines");
  EXPECT_EQ(Handler().texts, std::vector<std::string>{"ABC"});

  run.reset();
  for (int32_t h : handles) {
    EXPECT_FALSE(ScriptStringIsValid(static_cast<uint32_t>(h)));
    EXPECT_STREQ(ScriptStringText(static_cast<uint32_t>(h)), "");
  }
}

TEST(ScriptStringsTest, FixedAndTransientHandles) {
  char buffer[32] = "work";
  uint32_t fixed = ScriptStringRegisterFixed(buffer);
  EXPECT_STREQ(ScriptStringText(fixed), "work");
  buffer[0] = 'f';
  EXPECT_STREQ(ScriptStringText(fixed), "fork");  // the buffer as it is now

  uint32_t first = ScriptStringTransient("first");
  EXPECT_STREQ(ScriptStringText(first), "first");
  // With "first" this fills the ring exactly, so the very next text takes the slot of "first".
  for (int i = 1; i < SCRIPT_STRING_RING_SIZE; ++i) ScriptStringTransient("more");
  EXPECT_STREQ(ScriptStringText(first), "first");  // still in the ring
  ScriptStringTransient("wraps");
  EXPECT_FALSE(ScriptStringIsValid(first));
  EXPECT_STREQ(ScriptStringText(first), "");

  std::string longText(5000, 'x');
  EXPECT_EQ(std::strlen(ScriptStringText(ScriptStringTransient(longText.c_str()))),
            static_cast<std::size_t>(SCRIPT_STRING_TRANSIENT_MAX - 1));

  // A transient text handed back to the ring, as the ring comes round to its own slot.
  uint32_t oldest = ScriptStringTransient("round");
  for (int i = 1; i < SCRIPT_STRING_RING_SIZE; ++i) ScriptStringTransient("more");
  // The argument points into the very slot about to be reused, so its text must survive the slot
  // being overwritten.
  uint32_t again2 = ScriptStringTransient(ScriptStringText(oldest));
  EXPECT_STREQ(ScriptStringText(again2), "round");

  ScriptStringRelease(fixed);
  EXPECT_STREQ(ScriptStringText(fixed), "");
  // A released entry comes back under another handle.
  uint32_t again = ScriptStringRegisterFixed(buffer);
  EXPECT_NE(again, fixed);
  EXPECT_FALSE(ScriptStringIsValid(fixed));
  // `buffer` is local, and the registered entry refers to it without a copy, so it is released
  // before the test returns.
  ScriptStringRelease(again);

  for (uint32_t bad : {0u, 1u, 0xFFFFFFFFu, 0x00FFFFFFu}) EXPECT_STREQ(ScriptStringText(bad), "") << bad;
}

TEST(ScriptStringsTest, LiteralChecksumAndEscapes) {
  // Each character shifted left by its position & 3; a backslash-n pair adds 17231.
  EXPECT_EQ(CScriptLiteralPool::Checksum("ab", 2), static_cast<uint8_t>('a' + ('b' << 1)));
  // Only the low byte is kept: 17231 is 67 * 256 + 79, so the pair gives 79.
  EXPECT_EQ(CScriptLiteralPool::Checksum("\\n", 2), static_cast<uint8_t>(17231));
  // The shift starts again at the fifth character: 97 + 196 + 396 + 800 + 101 = 1590, whose low
  // byte is 54.
  EXPECT_EQ(CScriptLiteralPool::Checksum("abcde", 5),
            static_cast<uint8_t>('a' + ('b' << 1) + ('c' << 2) + ('d' << 3) + 'e'));
  CScriptLiteralPool pool;
  // The pool gets the backslashes as typed. It turns the n pair into a line break and leaves the
  // unknown pair \z as it is.
  int32_t a = pool.Add("x\\ny\\z", 6);
  EXPECT_STREQ(pool.Text(a), "x\ny\\z");
  EXPECT_EQ(pool.Add("x\\ny\\z", 6), a);
  EXPECT_NE(pool.Add("x\\ny\\zz", 7), a);
}

}  // namespace
