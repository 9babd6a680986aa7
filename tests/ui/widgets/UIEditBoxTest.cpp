#include "ui/widgets/UIEditBox.h"

#include "data/ParserTokens.h"
#include "support/UIDriver.h"
#include "ui/files/UICommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

TEST(UIEditBoxTest, TheCursorRunsFromBeforeTheFirstCharacterToAfterTheLast) {
  CUIDriver ui;
  auto* box = ui.Widget<CUIEditBox>("Box", ui.Screen("Menu", 0), KernelRect{0, 0, 200, 20});
  ui.Show("Menu");
  ui.Manager().SetFocus(box);
  ui.RecordEvents(box);
  box->SetText(u"abc");
  EXPECT_EQ(box->GetCursor(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ui.KeyDown(VK_LEFT));
  EXPECT_EQ(box->GetCursor(), -1);
  // Backspace before the first character deletes nothing.
  EXPECT_TRUE(ui.KeyDown(VK_BACK));
  EXPECT_EQ(TextOf(box), u"abc");
  EXPECT_TRUE(ui.events.empty());
  // Typing there puts the character first.
  EXPECT_TRUE(ui.Type(u"x"));
  EXPECT_EQ(TextOf(box), u"xabc");
  EXPECT_EQ(box->GetCursor(), 0);
  for (int i = 0; i < 6; ++i) ui.KeyDown(VK_RIGHT);
  EXPECT_EQ(box->GetCursor(), 3);
  EXPECT_TRUE(ui.KeyDown(VK_BACK));
  EXPECT_EQ(TextOf(box), u"xab");
  EXPECT_EQ(box->GetCursor(), 2);
  EXPECT_EQ(ui.events.size(), 2u);
  // A character beyond 16 bits goes back and away as one.
  box->SetText(u"a\U0001F600");
  ui.KeyDown(VK_LEFT);
  EXPECT_EQ(box->GetCursor(), 0);
  ui.KeyDown(VK_RIGHT);
  ui.KeyDown(VK_BACK);
  EXPECT_EQ(TextOf(box), u"a");

  // Escape and the function keys are left to others; any other key is the box's, unless Ctrl
  // is held.
  EXPECT_FALSE(ui.KeyDown(VK_ESCAPE));
  EXPECT_FALSE(ui.KeyDown(VK_F1));
  EXPECT_FALSE(ui.KeyDown(VK_F10));
  EXPECT_TRUE(ui.KeyDown('Q'));
  ui.input.keysDown.insert(VK_CONTROL);
  EXPECT_FALSE(ui.KeyDown('Q'));
  EXPECT_TRUE(ui.KeyDown(VK_LEFT));
}

TEST(UIEditBoxTest, TabHandsTheFocusOnAndReturnRunsTheCommands) {
  CUIDriver ui;
  CUIObject* menu = ui.Screen("Menu", 0);
  auto* name = ui.Widget<CUIEditBox>("Name", menu, KernelRect{0, 0, 200, 20});
  auto* password = ui.Widget<CUIEditBox>("Password", menu, KernelRect{0, 30, 200, 50});
  name->mNextField = password;
  ui.Show("Menu");
  ui.Manager().SetFocus(name);
  password->SetVisible(false, false);
  EXPECT_TRUE(ui.KeyDown(VK_TAB));
  EXPECT_EQ(ui.Manager().mFocus, name);
  password->SetVisible(true, false);
  EXPECT_TRUE(ui.KeyDown(VK_TAB));
  EXPECT_EQ(ui.Manager().mFocus, password);

  static int runs = 0;
  password->AddCommand(UI_COMMAND_CUSTOM, std::make_unique<CParserTokens>("CUSTOM 1"));
  ui.Manager().SetCustomCommandHandler([](CUIObject*, int32_t) { ++runs; });
  EXPECT_TRUE(ui.KeyDown(VK_RETURN));
  EXPECT_EQ(runs, 1);
}

// Three lines of eight-pixel characters: "abcd", "ef", "ghijk".
TEST(UIEditBoxTest, UpAndDownFollowTheCharacterBoxesOfAMultiLineBox) {
  CUIDriver ui;
  auto* box = ui.Widget<CUIEditBox>("Box", ui.Screen("Menu", 0), KernelRect{0, 0, 200, 100});
  box->mMultiLine = true;
  box->SetText(u"abcd\nef\nghijk");
  box->SetCursor(6);  // after "f"
  int32_t x = 0, y = 0;
  box->GetCursorPosition(x, y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 16);
  struct {
    uint32_t key;
    int32_t cursor;
  } steps[] = {
      {VK_DOWN, 10},  // the character whose box spans x 16: "i"
      {VK_DOWN, 10},  // no line below
      {VK_UP, 6},     // nothing in "ef" spans x 24: its last character
      {VK_UP, 2},     // "c" spans x 16
      {VK_UP, 2},
  };
  ui.Show("Menu");
  ui.Manager().SetFocus(box);
  for (const auto& step : steps) {
    EXPECT_TRUE(ui.KeyDown(step.key));
    EXPECT_EQ(box->GetCursor(), step.cursor);
  }
}

TEST(UIEditBoxTest, AMultiLineBoxTakesBackWhatWouldLeaveItsBoxOrTheScreen) {
  CUIDriver ui;
  CUIObject* menu = ui.Screen("Menu", 0);
  auto* narrow = ui.Widget<CUIEditBox>("Narrow", menu, KernelRect{0, 0, 80, 100});
  narrow->mMultiLine = true;
  ui.Show("Menu");
  ui.Manager().SetFocus(narrow);
  // Nine characters and the "_" after them fill the 80 pixels; a tenth is taken back, a
  // line break and more are not.
  EXPECT_TRUE(ui.Type(u"abcdefghij"));
  EXPECT_EQ(TextOf(narrow), u"abcdefghi");
  EXPECT_TRUE(ui.Type(u"\rxy"));
  EXPECT_EQ(TextOf(narrow), u"abcdefghi\nxy");

  auto* low = ui.Widget<CUIEditBox>("Low", menu, KernelRect{0, 730, 200, 760});
  low->mMultiLine = true;
  ui.Manager().SetFocus(low);
  // Lines of 16 pixels from 730: a third would end past 768.
  EXPECT_TRUE(ui.Type(u"a\rb\rc"));
  EXPECT_EQ(TextOf(low), u"a\nbc");
}

TEST(UIEditBoxTest, APressPutsTheCursorBeforeTheCharacterUnderIt) {
  CUIDriver ui;
  CUIObject* menu = ui.Screen("Menu", 0);
  auto* box = ui.Widget<CUIEditBox>("Box", menu, KernelRect{0, 0, 200, 20});
  auto* other = ui.Widget<CUIEditBox>("Other", menu, KernelRect{0, 100, 200, 120});
  ui.Show("Menu");
  box->SetText(u"hello");
  EXPECT_TRUE(ui.MouseDown(20, 10));  // on the first "l"
  EXPECT_EQ(box->GetCursor(), 1);
  EXPECT_EQ(ui.Manager().mFocus, box);
  ui.MouseUp(20, 10);
  ui.Click(150, 10);  // right of the text
  EXPECT_EQ(box->GetCursor(), 4);
  ui.Click(2, 10);
  EXPECT_EQ(box->GetCursor(), -1);
  // A press elsewhere is not the box's: the other box gets it, and the focus.
  ui.Click(10, 110);
  EXPECT_EQ(ui.Manager().mFocus, other);
  EXPECT_EQ(box->GetCursor(), -1);
}

TEST(UIEditBoxTest, AMaskedBoxShowsStarsAndNothingOfTheText) {
  CUIDriver ui;
  auto* box = ui.Widget<CUIEditBox>("Password", ui.Screen("Menu", 0), KernelRect{0, 0, 200, 20});
  box->mMasked = true;
  box->mAlwaysShowCursor = true;
  ui.Show("Menu");
  ui.Manager().SetFocus(box);
  EXPECT_TRUE(ui.Type(u"s3cret"));
  EXPECT_EQ(ui.Text("Password"), "s3cret");
  box->Render(0.0f);
  ASSERT_EQ(ui.renderer.texts.size(), 2u);
  EXPECT_EQ(ui.renderer.texts[0].text, "******");
  EXPECT_EQ(ui.renderer.texts[0].colour, 0xFFFFFFFFu);
  // The cursor stands after the sixth star, 2 pixels back.
  EXPECT_EQ(ui.renderer.texts[1].text, "|");
  EXPECT_EQ(ui.renderer.texts[1].rect.left, 6 * 8 - 2);
  ui.KeyDown(VK_LEFT);
  ui.Click(20, 10);
  EXPECT_EQ(box->GetCursor(), 1);
  // Neither the drawing, the measuring nor the log ever saw the text.
  for (const auto& text : ui.renderer.texts) EXPECT_EQ(text.text.find("s3c"), std::string::npos);
  for (const auto& call : ui.text.calls) EXPECT_EQ(call.text.find("s3c"), std::string::npos) << call.text;
  EXPECT_EQ(ui.NewLogLines().find("s3c"), std::string::npos);
}

}  // namespace
