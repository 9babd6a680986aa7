// The tags the editor gives its texts and the form of a typed text.
#include "editor/EditorTextTags.h"

#include "support/ScopedStringStore.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins down the rules for tags and typed texts through MakeUnusedTextTag and EditorStoredText. A
// tag is prefix, number and suffix joined, and the number counts up from 0 until the string store
// has no entry of that whole name. Both tag tests therefore fill a store of their own before they
// ask for a tag.
TEST(EditorTextTags, TheFirstNumberWhoseTagWithItsSuffixIsFreeIsTaken) {
  CScopedStringStore strings;
  strings.Set("IDS_AUTO_REINF_0_BP0TEXT", u"a");
  strings.Set("IDS_AUTO_REINF_1_BP0TEXT", u"b");
  strings.Set("IDS_AUTO_REINF_2", u"no suffix: does not take the number");
  EXPECT_EQ(MakeUnusedTextTag("", REINFORCEMENT_TAG_PREFIX, REINFORCEMENT_TAG_SUFFIX), "IDS_AUTO_REINF_2_BP0TEXT");
  EXPECT_EQ(MakeUnusedTextTag(nullptr, MARKER_TAG_PREFIX, nullptr), "IDS_AUTO_MARKER_0");
}

TEST(EditorTextTags, AnOwnTagIsKeptAndAnotherPrefixsTagIsReplaced) {
  CScopedStringStore strings;
  strings.Set("IDS_AUTO_MARKER_7", u"kept");
  EXPECT_EQ(MakeUnusedTextTag("IDS_AUTO_MARKER_7", MARKER_TAG_PREFIX, nullptr), "IDS_AUTO_MARKER_7");
  // The tag carries the marker prefix, so it is not kept here; no reinforcement tag is stored, so
  // the number is 0.
  EXPECT_EQ(MakeUnusedTextTag("IDS_AUTO_MARKER_7", REINFORCEMENT_TAG_PREFIX, REINFORCEMENT_TAG_SUFFIX),
            "IDS_AUTO_REINF_0_BP0TEXT");
  EXPECT_EQ(MakeUnusedTextTag("IDS_MARKER_BRIDGE", MARKER_TAG_PREFIX, nullptr), "IDS_AUTO_MARKER_0");
}

TEST(EditorTextTags, TypedTextsLoseDoubleQuotesAndAreCut) {
  struct TCase {
    const char16_t* typed;
    std::size_t max;
    bool trim;
    std::u16string stored;
  };
  // The cut keeps the first max characters: "abcdef" with 4 becomes "abcd". Null gives an empty
  // text.
  const TCase cases[] = {
      {u"say \"hello\"", 127, false, u"say 'hello'"},
      {u"  padded  ", 127, true, u"padded"},
      {u"  padded  ", 127, false, u"  padded  "},
      {u"abcdef", 4, false, u"abcd"},
      {nullptr, 10, true, u""},
  };
  for (const TCase& c : cases) EXPECT_EQ(EditorStoredText(c.typed, c.max, c.trim), c.stored);
}

}  // namespace
