// A screen of every drawing widget, drawn by the UI manager through the engine on the OpenGL
// backend and read back: each widget's textures are solid colours (or quarters of solid
// colours), so the pixels in the middle of each part are exact.
#include "engine/uidraw/UIScreenGlFixture.h"
#include "support/ColourNear.h"
#include "support/ImageFiles.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIDisplay.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIProgressBar.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test writes solid and quartered textures into the fixture's data folder, builds widgets that
// name them, draws one frame and compares chosen pixels with these colours. In the quartered
// textures each quarter is a different cell of a button or of the list's scroll bar, so the colour
// found at a pixel tells which cell was drawn. All colours are ARGB with full alpha, because Frame
// sets the alpha of every pixel it returns to FF.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPaper = 0xFF404040u, kYellow = 0xFFFFFF00u, kNavy = 0xFF000080u, kCyan = 0xFF00FFFFu;
constexpr uint32_t kLeaf = 0xFF008000u, kFrame = 0xFF202020u, kMagenta = 0xFFFF00FFu;

// A square 32-bit TGA, top row first, of four quarters (top-left, top-right, bottom-left,
// bottom-right), each of one ARGB colour.
std::string Quarters(uint16_t side, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
  std::vector<uint8_t> pixels;
  for (uint16_t y = 0; y < side; ++y) {
    for (uint16_t x = 0; x < side; ++x) {
      // With side 16, x and y from 0 to 7 fall in the left and top halves, and 8 to 15 in the
      // right and bottom ones.
      const bool right = x >= side / 2, bottom = y >= side / 2;
      const uint32_t c = bottom ? (right ? br : bl) : (right ? tr : tl);
      // The lowest byte goes first, giving the blue, green, red, alpha order of a 32-bit TGA:
      // kRed, FFFF0000, becomes 00 00 FF FF.
      for (int shift : {0, 8, 16, 24}) pixels.push_back(static_cast<uint8_t>(c >> shift));
    }
  }
  const std::vector<uint8_t> file = testsupport::TgaFile({2, side, side, 32, 0x20}, pixels);
  return std::string(file.begin(), file.end());
}
std::string Solid(uint16_t side, uint32_t colour) { return Quarters(side, colour, colour, colour, colour); }

class UIWidgetsGl : public UIScreenGlFixture {
 protected:
  // At this size the widgets' rectangles and the pixels read back share the same numbers, so a
  // probe's position can be taken straight from a rectangle.
  UIWidgetsGl() : UIScreenGlFixture(1024, 768) {}
};

TEST_F(UIWidgetsGl, AScreenOfEveryWidget) {
  folder.Write("DATA/UI/TEXTURES/QUAD.TGA", Quarters(16, kRed, kGreen, kBlue, kWhite));
  folder.Write("DATA/UI/TEXTURES/PAPER.TGA", Solid(8, kPaper));
  folder.Write("DATA/UI/TEXTURES/SUN.TGA", Solid(8, kYellow));
  folder.Write("DATA/UI/TEXTURES/BAR_BACK.TGA", Solid(32, kNavy));
  folder.Write("DATA/UI/TEXTURES/BAR_FILL.TGA", Solid(32, kCyan));
  // The display looks in the 3D folder, while the other widgets' textures lie in TEXTURES.
  folder.Write("DATA/UI/3D/PANEL.TGA", Solid(128, kLeaf));
  folder.Write("DATA/UI/TEXTURES/LIST_FRAME.TGA", Solid(8, kFrame));
  folder.Write("DATA/UI/TEXTURES/LIST_CONTROL.TGA", Quarters(64, kRed, kGreen, kBlue, kWhite));
  folder.Write("DATA/UI/TEXTURES/LIST_SEL.TGA", Solid(8, kMagenta));

  auto* root = AddObject<CUIObject>(nullptr, KernelRect{0, 0, 1024, 768});
  auto next = [this] { return ui->NextObjectId(); };
  new CUIButton(next(), root, KernelRect{40, 40, 200, 100}, "QUAD.TGA");
  (new CUIButton(next(), root, KernelRect{240, 40, 400, 100}, "QUAD.TGA"))->SetEnabled(false, false);
  (new CUIButton(next(), root, KernelRect{440, 40, 600, 100}, "QUAD.TGA"))->mSelected = true;

  auto* title = new CUIText(next(), root, KernelRect{40, 140, 400, 180});
  title->SetBackground("PAPER.TGA", true);
  title->mColour = kWhite;
  title->SetText(u"AB");
  auto* password = new CUIEditBox(next(), root, KernelRect{40, 200, 400, 230});
  password->mMasked = true;
  password->SetText(u"xy");
  new CUIImage(next(), root, KernelRect{440, 140, 600, 300}, "SUN.TGA", -1, -1);
  auto* bar = new CUIProgressBar(next(), root, KernelRect{40, 260, 400, 300}, "BAR_BACK.TGA");
  // The box ends at 360, short of the widget's right edge at 400. It is 320 wide, so a value of 50
  // fills 160 of it, up to x = 200; the probes at 100 and 350 lie on either side of that edge.
  bar->mBarBox = TUIBarBox{40, 260, 360, 300};
  bar->mBarTexture = ui->Textures().FindTexture("DATA/UI/TEXTURES", "BAR_FILL.TGA");
  bar->SetValue(50);
  new CUIDisplay(next(), root, KernelRect{640, 140, 840, 340}, "PANEL.TGA");
  auto* list = new CUIListBox(next(), root, KernelRect{40, 340, 440, 500}, KernelRect{50, 350, 430, 490},
                              "LIST_FRAME.TGA", "LIST_CONTROL.TGA", "LIST_SEL.TGA");
  for (int i = 0; i < 12; ++i) list->AddItem((u"row " + std::u16string(1, u'a' + i)).c_str(), i, 0, {}, nullptr);
  // Rows count from 0, so this selects "row b", which the probe at y = 374 hits, 24 pixels below
  // the top of the rows' area.
  list->SetSelected(1);
  ui->AddScreen(root, UILevel{0}, UI_SCREEN_PLAIN);
  ui->ActivateScreen(root->GetId(), true);

  const std::vector<uint32_t> p = Frame();
  // Pixels are stored row by row from the top: (120, 70) is at index 70 * 1024 + 120 = 71800.
  auto at = [&](uint32_t x, uint32_t y) { return p[y * width + x]; };
  struct {
    const char* what;
    uint32_t x, y, colour, tolerance;
  } probes[] = {
      {"button: the normal cell", 120, 70, kRed, 0},
      {"button: outside", 205, 70, kScreenBackground, 0},
      {"disabled button: its cell tinted AA808080", 320, 70, 0xFF555555u, 2},
      {"selected button: the pressed cell", 520, 70, kBlue, 0},
      {"text: its background", 300, 160, kPaper, 0},
      {"text: a glyph (its alpha taken by 255 / 256)", 45, 148, kWhite, 1},
      {"edit box: a star of the masked text", 45, 215, kWhite, 0},
      {"edit box: nothing after two stars", 100, 215, kScreenBackground, 0},
      {"image", 520, 220, kYellow, 0},
      {"progress bar: filled to half its box", 100, 280, kCyan, 0},
      {"progress bar: the rest", 350, 280, kNavy, 0},
      {"display: its framed texture", 740, 240, kLeaf, 0},
      {"list: its frame", 45, 345, kFrame, 0},
      {"list: the selected row", 300, 374, kMagenta, 0},
      {"list: an unselected row", 300, 390, kFrame, 0},
      {"list: the top arrow", 414, 360, kRed, 0},
      {"list: the thumb", 414, 398, kWhite, 0},
      {"list: the track", 414, 440, kBlue, 0},
      {"list: the bottom arrow", 414, 480, kGreen, 0},
  };
  // A failed probe doesn't stop the loop, so one run names every part that came out wrong.
  for (const auto& probe : probes) {
    EXPECT_TRUE(testsupport::ColourNear(at(probe.x, probe.y), probe.colour, probe.tolerance)) << probe.what;
  }
  // The rows' text stays inside the rows' area, left of the scroll bar's column.
  uint32_t lit = 0;
  for (uint32_t y = 350; y < 490; ++y) {
    // Only x from 50 to 119 is counted, which keeps the scroll bar's white thumb, probed at x =
    // 414, out of the sum.
    for (uint32_t x = 50; x < 120; ++x) lit += at(x, y) == kWhite ? 1 : 0;
  }
  EXPECT_GT(lit, 100u);
  // These columns lie between the right edge of the rows' area, 430, and that of the list, 440, so
  // the scroll bar must leave the frame visible there.
  for (uint32_t x = 430; x < 440; ++x) EXPECT_EQ(at(x, 420), kFrame) << x;
}

}  // namespace
