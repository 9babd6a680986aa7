#include "ui/widgets/UIEditBox.h"

#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string TextOf(const CUIEditBox* box) { return box->GetTextRef().GetText(); }

TEST(UIEditBoxTest, TypedAndPastedCharactersPassOneFilter) {
  struct {
    const char* what;
    int32_t maxChars;
    bool noSpaces;
    bool multiLine;
    std::u16string typed;
    std::u16string expected;
  } cases[] = {
      {"plain", 0, false, false, u"Hello there", u"Hello there"},
      {"limit", 8, false, false, u"ninechars", u"ninechar"},
      {"no spaces", 0, true, false, u"a b\tc\u00a0d", u"abcd"},
      {"control characters", 0, false, false, u"a\rb\nc\x01", u"abc"},
      {"multi-line return", 0, false, true, u"a\rb", u"a\nb"},
      {"beyond 16 bits", 3, false, false, u"a\U0001F600b", u"a\U0001F600"},
      {"half a character", 2, false, false, u"a\U0001F600", u"a"},
      {"a stray second half", 0, false, false, u"a\xDE00" u"b", u"ab"},
  };
  for (const auto& c : cases) {
    CUIDriver ui;
    auto* box = ui.Widget<CUIEditBox>("Box", ui.Screen("Menu", 0), KernelRect{0, 0, 200, 20});
    box->mMaxChars = c.maxChars;
    box->mNoSpaces = c.noSpaces;
    box->mMultiLine = c.multiLine;
    ui.Show("Menu");
    ui.Manager().SetFocus(box);
    // Every character is taken, whether it goes in or not.
    EXPECT_TRUE(ui.Type(c.typed.c_str())) << c.what;
    EXPECT_EQ(TextOf(box), c.expected) << c.what;
    // A paste replaces the text through the same filter, but never keeps a line break.
    box->Paste(c.typed.c_str());
    std::u16string pasted = c.expected;
    std::erase(pasted, u'\n');
    EXPECT_EQ(TextOf(box), pasted) << c.what;
  }
}

TEST(UIEditBoxTest, InsertionsFollowTheCursorAndFireAnEventEach) {
  CUIDriver ui;
  auto* box = ui.Widget<CUIEditBox>("Box", ui.Screen("Menu", 0), KernelRect{0, 0, 200, 20});
  ui.RecordEvents(box);
  box->SetText(u"ac");
  EXPECT_EQ(box->GetCursor(), 1);
  EXPECT_TRUE(box->TypeCharacter(u'd'));
  EXPECT_EQ(TextOf(box), u"acd");
  EXPECT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].ID, box->GetId().value);
  // Escape, and anything typed with Ctrl held, is left to others and changes nothing.
  ui.Manager().SetFocus(box);
  ui.input.keysDown.insert(VK_CONTROL);
  EXPECT_FALSE(ui.Send(WM_CHAR, 'x'));
  ui.input.keysDown.clear();
  EXPECT_FALSE(ui.Send(WM_CHAR, VK_ESCAPE));
  EXPECT_EQ(TextOf(box), u"acd");
  EXPECT_EQ(ui.events.size(), 1u);
}

}  // namespace
