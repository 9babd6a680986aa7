// A screen drawn by the UI manager through the engine on the OpenGL backend, offscreen, and
// read back: 2D pixels are exact, so every quad edge, glyph and clip is checked pixel by pixel.
#include "engine/uidraw/UIScreenGlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 96;
constexpr uint32_t kBackground = 0xFF000000u;

// An object that fills its rectangle with a colour and writes a text into it.
class Panel : public CUIObject {
 public:
  Panel(UIObjectId id, CUIObject* parent, uint32_t colour, const char16_t* text = nullptr)
      : CUIObject(id, parent), mColour(colour), mText(text) {}
  void Render(float) override {
    CUIManager* ui = GetUIManager();
    if (mColour) ui->DrawQuad(GetRect(), TUITexture{}, 0, 0, 1, 1, mColour);
    if (mText) ui->DrawTextEx(mText, GetRect(), 0, 0, 0xFFFFFFFFu, 0, 1.0f);
  }

 private:
  uint32_t mColour;
  const char16_t* mText;
};

class UIScreenGl : public UIScreenGlFixture {
 protected:
  UIScreenGl() : UIScreenGlFixture(kWidth, kHeight) {}
  template <class T = Panel, class... Args>
  T* Add(CUIObject* parent, KernelRect rect, Args&&... args) {
    return AddObject<T>(parent, rect, std::forward<Args>(args)...);
  }
};

TEST_F(UIScreenGl, QuadsGlyphsAndClipsLandOnExactPixels) {
  CUIObject* root = Add<CUIObject>(nullptr, KernelRect{0, 0, kWidth, kHeight});
  Add(root, KernelRect{10, 10, 50, 30}, 0xFF2040C0u);
  // A clipping panel: its child reaches beyond it on every side.
  Panel* clipper = Add(root, KernelRect{60, 10, 100, 40}, 0u);
  clipper->mStyle = UI_STYLE_CLIPPING;
  Add(clipper, KernelRect{40, 0, 150, 80}, 0xFF30A050u);
  Add(root, KernelRect{10, 50, 100, 80}, 0u, u"AB");
  ui->AddScreen(root, UILevel{0}, UI_SCREEN_PLAIN);
  ui->ActivateScreen(root->GetId(), true);

  const std::vector<uint32_t> p = Frame();
  auto at = [&](uint32_t x, uint32_t y) { return p[y * kWidth + x]; };
  // The quad covers pixels 10..49 and 10..29, no more.
  EXPECT_EQ(at(10, 10), 0xFF2040C0u);
  EXPECT_EQ(at(49, 29), 0xFF2040C0u);
  EXPECT_EQ(at(9, 10), kBackground);
  EXPECT_EQ(at(50, 10), kBackground);
  EXPECT_EQ(at(10, 9), kBackground);
  EXPECT_EQ(at(10, 30), kBackground);
  // The clipped child fills exactly its parent's rectangle.
  EXPECT_EQ(at(60, 10), 0xFF30A050u);
  EXPECT_EQ(at(99, 39), 0xFF30A050u);
  EXPECT_EQ(at(59, 20), kBackground);
  EXPECT_EQ(at(100, 20), kBackground);
  EXPECT_EQ(at(80, 40), kBackground);
  // Each glyph of the test face is a 6 x 10 white box 2 right of and 2 below the pen (its
  // cell's offset and border, the cell drawn a row up over its rim), 8 apart: solid inside,
  // nothing outside.
  for (uint32_t glyph = 0; glyph < 2; ++glyph) {
    const uint32_t left = 10 + 2 + glyph * 8, top = 50 + 2;
    for (uint32_t y = top; y < top + 10; ++y) {
      for (uint32_t x = left; x < left + 6; ++x) EXPECT_EQ(at(x, y), 0xFFFFFFFFu) << x << ", " << y;
    }
    EXPECT_EQ(at(left + 3, top - 2), kBackground);
    EXPECT_EQ(at(left + 3, top + 11), kBackground);
  }
  // Where two cells meet, both half-covered edge texels blend: grey, never white.
  EXPECT_NE(at(10 + 8, 58), kBackground);
  EXPECT_NE(at(10 + 8, 58), 0xFFFFFFFFu);
}

TEST_F(UIScreenGl, DejaVuTextStaysInsideItsRectangle) {
  CUIObject* root = Add<CUIObject>(nullptr, KernelRect{0, 0, kWidth, kHeight});
  ui->AddScreen(root, UILevel{0}, UI_SCREEN_PLAIN);
  ui->ActivateScreen(root->GetId(), true);
  // The second font is DejaVu Sans at 24 pixels; "Hello" is wider than the rectangle.
  struct SansPanel : Panel {
    using Panel::Panel;
    void Render(float) override { GetUIManager()->DrawTextEx(u"Hello", GetRect(), 0, 1, 0xFFFFFFFFu, 0, 1.0f); }
  };
  Add<SansPanel>(root, KernelRect{20, 20, 60, 50}, 0u);
  const std::vector<uint32_t> p = Frame();
  uint32_t lit = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      if (p[y * kWidth + x] == kBackground) continue;
      const bool inside = x >= 20 && x < 60 && y >= 20 && y < 50;
      EXPECT_TRUE(inside) << "lit outside the text's rectangle at " << x << ", " << y;
      ++lit;
    }
  }
  EXPECT_GT(lit, 100u);
}

}  // namespace
