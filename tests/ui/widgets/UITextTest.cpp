#include "ui/widgets/UIText.h"

#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class UITextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu = ui.Screen("Menu", 0);
    text = ui.Widget<CUIText>("Note", menu, KernelRect{100, 100, 300, 140});
    text->SetBackground("PAPER.TGA", true);
    ui.Show("Menu");
  }
  uint32_t Handle(const char* name) { return ui.textures.handles[std::string("DATA/UI/TEXTURES/") + name]; }

  CUIDriver ui;
  CUIObject* menu = nullptr;
  CUIText* text = nullptr;
};

TEST_F(UITextTest, ATextMayNameItsOwnBackground) {
  text->SetText(u"{BACK}text");
  EXPECT_EQ(ui.Text("Note"), "text");
  EXPECT_EQ(text->mBackground.handle, Handle("BACK.tga"));
  text->mColour = 0xFFFFFFFFu;
  text->Render(0.0f);
  ASSERT_EQ(ui.renderer.quads.size(), 1u);
  EXPECT_EQ(ui.renderer.quads[0].texture, Handle("BACK.tga"));
  ASSERT_EQ(ui.renderer.texts.size(), 1u);
  EXPECT_EQ(ui.renderer.texts[0].text, "text");

  // The next text without braces is over the default background again.
  text->SetText(u"plain");
  EXPECT_EQ(text->mBackground.handle, Handle("PAPER.TGA"));

  // Only a plain name of 1 to 31 characters counts; anything else is shown as it is.
  const std::u16string longest(31, u'A');
  struct {
    std::u16string given;
    std::string shown;
    std::string texture;  // empty: the default background, and no texture asked for
  } cases[] = {
      {u"{Tile_2-b}x", "x", "Tile_2-b.tga"},
      {u"{" + longest + u"}x", "x", std::string(31, 'A') + ".tga"},
      {u"{}x", "{}x", ""},
      {u"{A B}x", "{A B}x", ""},
      {u"{../../etc/passwd}x", "{../../etc/passwd}x", ""},
      {u"{" + longest + u"A}x", "{" + std::string(32, 'A') + "}x", ""},
      {u"{OPEN", "{OPEN", ""},
      {u"x{BACK}", "x{BACK}", ""},
  };
  for (const auto& c : cases) {
    const size_t requests = ui.textures.requests.size();
    text->SetText(c.given.c_str());
    EXPECT_EQ(ui.Text("Note"), c.shown) << c.shown;
    if (!c.texture.empty()) {
      EXPECT_EQ(text->mBackground.handle, Handle(c.texture.c_str())) << c.shown;
    } else {
      EXPECT_EQ(text->mBackground.handle, Handle("PAPER.TGA")) << c.shown;
      EXPECT_EQ(ui.textures.requests.size(), requests) << "no texture asked for " << c.shown;
    }
  }
}

// What a server or another player sent is shown as sent: braces name no background there.
TEST_F(UITextTest, ALiteralTextKeepsItsBracesAndTheDefaultBackground) {
  text->SetText(u"{BACK}text");
  const size_t requests = ui.textures.requests.size();
  ui.Manager().SetObjectLiteralText("Note", u"{BACK}text");
  EXPECT_EQ(ui.Text("Note"), "{BACK}text");
  EXPECT_EQ(text->mBackground.handle, Handle("PAPER.TGA"));
  EXPECT_EQ(ui.textures.requests.size(), requests);
}

TEST_F(UITextTest, RescaleGrowsTheTextRectangleAndKeepsTheMargins) {
  text->SetTextRect(KernelRect{110, 110, 190, 126}, false);  // ten characters, one line
  text->mRescale = true;
  text->SetText(u"short");
  EXPECT_EQ(text->mTextRect, (KernelRect{110, 110, 190, 126}));
  EXPECT_EQ(text->GetRect(), (KernelRect{100, 100, 300, 140}));

  // Three lines need 48 pixels: 32 more, half of them above.
  text->SetText(u"one line two lines three");
  EXPECT_EQ(text->mTextRect, (KernelRect{110, 94, 190, 142}));
  EXPECT_EQ(text->GetRect(), (KernelRect{100, 84, 300, 156}));
  EXPECT_EQ(text->GetClientRect(), text->GetRect());

  // A short text again takes the recorded layout back, wherever the object went since.
  text->Move(5, 0);
  text->SetText(u"short");
  EXPECT_EQ(text->mTextRect, (KernelRect{115, 110, 195, 126}));
  EXPECT_EQ(text->GetRect(), (KernelRect{105, 100, 305, 140}));
}

TEST_F(UITextTest, AFocusTextReportsPressesOfEitherButton) {
  ui.RecordEvents(text);
  // Without FOCUS a text is not hit at all.
  ui.Click(150, 120);
  EXPECT_TRUE(ui.events.empty());
  text->mFocusable = true;
  EXPECT_TRUE(ui.MouseDown(150, 120));
  EXPECT_FALSE(ui.MouseUp(150, 120));
  EXPECT_TRUE(ui.MouseDown(150, 120, true));
  ui.MouseUp(150, 120, true);
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[0].EVENT, 0);
  EXPECT_EQ(ui.events[1].EVENT, 1);
  EXPECT_EQ(ui.events[1].ID, text->GetId().value);
}

TEST_F(UITextTest, DrawingTakesTheAlphaFrameAndAlignment) {
  text->SetText(u"Hello");
  text->mColour = 0xFF102030u;
  text->mAlpha = 128;
  text->mAlignment = UI_ALIGN_CENTRE;
  text->mWindowedBorder = 6;
  text->Render(0.0f);
  // A framed background of nine quads in white at the object's alpha.
  ASSERT_EQ(ui.renderer.quads.size(), 9u);
  EXPECT_EQ(ui.renderer.quads[0].colour, 0x7FFFFFFFu);
  ASSERT_EQ(ui.renderer.texts.size(), 1u);
  EXPECT_EQ(ui.renderer.texts[0].colour, 0x7F102030u);
  EXPECT_EQ(ui.renderer.texts[0].flags, UI_TEXT_WORD_WRAP | UI_TEXT_CENTRE);
  EXPECT_EQ(ui.renderer.texts[0].rect, (KernelRect{100, 100, 300, 140}));

  // In tooltip mode the object's box follows the tooltip drawn.
  ui.renderer.texts.clear();
  text->mTooltipMode = true;
  text->Render(0.0f);
  ASSERT_EQ(ui.renderer.texts.size(), 1u);
  EXPECT_EQ(text->GetRect(), ui.Manager().mLastTooltipRect);
  EXPECT_EQ(text->GetRect().left, 100);

  // An always-shown tooltip object draws no box, so it keeps its own rather than the last one drawn.
  ui.renderer.texts.clear();
  const KernelRect own = text->GetRect();
  ui.Manager().mLastTooltipRect = KernelRect{500, 400, 620, 430};
  text->mAlwaysTooltip = true;
  text->Render(0.0f);
  EXPECT_TRUE(ui.renderer.texts.empty());
  EXPECT_EQ(text->GetRect(), own);
}

}  // namespace
