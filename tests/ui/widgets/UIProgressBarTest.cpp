/*
 * Checks how a progress bar turns presses and values into events and quads, and how overlapping
 * tooltip regions answer for one point. Widgets hang from a CUIDriver's screen, mouse calls go in,
 * and the events, quads and texts that result are recorded. The records add up across calls, so a
 * test clears them before counting again.
 */
#include "ui/widgets/UIProgressBar.h"

#include "support/UIDriver.h"
#include "ui/widgets/UITooltipRegions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UIProgressBarTest, PressesReportThePlaceOnTheBarInPercent) {
  CUIDriver ui;
  auto* bar = ui.Widget<CUIProgressBar>("Volume", ui.Screen("Menu", 0), KernelRect{50, 100, 350, 120}, "BACK.TGA");
  // The third value is a width, so the bar runs from x 100 to 300 inside an object from 50 to 350.
  // A press at 200 gives (200 - 100) * 100 / 200 = 50.
  bar->mBarBox = TUIBarBox{100, 100, 200, 120};
  ui.Show("Menu");
  ui.RecordEvents(bar);
  struct {
    int32_t x;
    int32_t percent;  // -1: taken without an event
  } cases[] = {{60, -1}, {98, -1}, {100, 0}, {200, 50}, {300, 100}, {301, 100}, {310, -1}};
  for (const auto& c : cases) {
    ui.events.clear();
    EXPECT_TRUE(ui.MouseDown(c.x, 110)) << c.x;
    ui.MouseUp(c.x, 110);
    if (c.percent < 0) {
      EXPECT_TRUE(ui.events.empty()) << c.x;
    } else {
      ASSERT_EQ(ui.events.size(), 1u) << c.x;
      EXPECT_EQ(ui.events[0].EVENT, 0);
      EXPECT_EQ(ui.events[0].DATA, c.percent) << c.x;
    }
  }
  // A bar box without width takes a press and reports nothing.
  bar->mBarBox.width = 0;
  ui.events.clear();
  EXPECT_TRUE(ui.MouseDown(200, 110, true));
  EXPECT_TRUE(ui.events.empty());
  // Outside the object nothing is taken.
  EXPECT_FALSE(bar->HandleMouse(WM_LBUTTONDOWN, 10, 110, 0, 0));
}

TEST(UIProgressBarTest, DrawsTheBarToItsValueOverTheFramedBackground) {
  CUIDriver ui;
  auto* bar = ui.Widget<CUIProgressBar>("Load", ui.Screen("Menu", 0), KernelRect{0, 0, 300, 40}, "BACK.TGA");
  bar->mBarBox = TUIBarBox{20, 10, 200, 30};
  bar->mBarTexture = ui.textures.FindTexture("DATA/UI/TEXTURES", "FILL.TGA");
  bar->mColour = 0xFF00FF00u;
  // 40 comes last because Render below draws the value the loop leaves behind.
  for (int32_t value : {-5, 0, 130, 40}) {
    bar->SetValue(value);
    EXPECT_EQ(bar->GetValue(), value < 0 ? 0 : value > 100 ? 100 : value);
  }
  bar->SetText(u"40%");
  bar->Render(0.0f);
  // Nine quads of background, nine of bar reaching 40 percent of 200 pixels.
  ASSERT_EQ(ui.renderer.quads.size(), 18u);
  EXPECT_EQ(ui.renderer.quads[9].texture, bar->mBarTexture.handle);
  EXPECT_EQ(ui.renderer.quads[9].colour, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(ui.renderer.quads[17].x[2], 20.0f + 80.0f - 0.5f);
  ASSERT_EQ(ui.renderer.texts.size(), 1u);
  EXPECT_EQ(ui.renderer.texts[0].text, "40%");
  EXPECT_EQ(ui.renderer.texts[0].flags & UI_TEXT_CENTRE, UI_TEXT_CENTRE);
  // Empty, the bar is not drawn.
  bar->SetValue(0);
  ui.renderer.quads.clear();
  bar->Render(0.0f);
  EXPECT_EQ(ui.renderer.quads.size(), 9u);
}

TEST(UITooltipRegionsTest, SixteenRegionsAtMostTheLastTextAndTheFirstFlag) {
  // This screen doubles virtual units: x 50 with width 100 is stored as pixels 100 to 300.
  CUIDriver ui(2048, 1536);
  CUITooltipRegions regions;
  regions.AddRegion(0, 0, 100, 100, 0, u"first");
  regions.AddRegion(50, 50, 100, 100, 5, u"second");
  regions.AddRegion(60, 60, 10, 10, 7, nullptr);
  // Stored in pixels.
  EXPECT_EQ(regions.GetRect(1), (KernelRect{100, 100, 300, 300}));

  uint8_t flag = 99;
  // All three regions hold this point. The first flag that is not 0 wins, so 5 beats the earlier 0
  // and the later 7.
  EXPECT_TRUE(regions.HitTest(130, 130, &flag));
  EXPECT_EQ(flag, 5);
  CKString text = u"unchanged";
  regions.GetTooltip(130, 130, text);
  EXPECT_EQ(uitest::Narrow(text.GetText()), "");  // the third region's empty text
  regions.GetTooltip(110, 110, text);
  EXPECT_EQ(uitest::Narrow(text.GetText()), "second");
  // Right and bottom edges are outside.
  EXPECT_TRUE(regions.HitTest(0, 0, &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(regions.HitTest(600, 10, &flag));
  EXPECT_FALSE(regions.HitTest(300, 300, nullptr));
  regions.GetTooltip(300, 300, text);
  // No region holds (300, 300), so the text of the call before is left alone.
  EXPECT_EQ(uitest::Narrow(text.GetText()), "second");

  for (int i = regions.GetCount(); i < UI_TOOLTIP_REGION_COUNT; ++i) regions.AddRegion(500, 0, 10, 10, 1, u"filler");
  // Would cover pixels 1600 to 1620, where the last check looks, but the table is already full.
  regions.AddRegion(800, 0, 10, 10, 1, u"seventeenth");
  EXPECT_EQ(regions.GetCount(), 16);
  EXPECT_FALSE(regions.HitTest(1610, 10, nullptr));
}

}  // namespace
