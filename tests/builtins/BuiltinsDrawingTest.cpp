// Drawing built-ins on the recording battle UI: texts measure 8 pixels a character and 20 a
// line; the screen is 1024 x 768 unless a test says otherwise.
#include "BuiltinsBattleFixture.h"

#include "ui/seams/UIRenderer.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using builtinstest::BuiltinsBattleTest;
using builtinstest::Lines;

bool SameRect(const KernelRect& a, const KernelRect& b) { return a == b; }

class BuiltinsDrawingTest : public BuiltinsBattleTest {
 protected:
  void Text(const std::string& text, int32_t index = 0) {
    Call("StartString", {index});
    Call("PrintStringLiteral", {Str(text), index});
  }
  int32_t Image(int32_t x, int32_t y, int32_t w, int32_t h, const char* name, const char* path = nullptr) {
    if (path) return Call("RenderImage", {x, y, w, h, Str("80FFFFFF"), Str(name), Str(path)});
    return Call("RenderImage", {x, y, w, h, Str("80FFFFFF"), Str(name)});
  }
};

TEST_F(BuiltinsDrawingTest, RenderStringGivesItsSizeInVirtualUnits) {
  Text("Hello");
  // One line, 20 pixels high on a 768-line screen: 20 in the low 16 bits, 40 wide above.
  EXPECT_EQ(Call("RenderString", {100, 50, 3, Str("FF00FF00")}), 20 | (40 << 16));
  ASSERT_EQ(seams.ui.texts.size(), 1u);
  const auto& drawn = seams.ui.texts[0];
  EXPECT_EQ(drawn.text, u"Hello");
  EXPECT_TRUE(SameRect(drawn.rect, KernelRect{100, 50, 140, 70}));
  EXPECT_EQ(drawn.flags, 0u);
  EXPECT_EQ(drawn.font, 3);
  EXPECT_EQ(drawn.colour, 0xFF00FF00u);
  EXPECT_EQ(drawn.shadowColour, 0u);
  EXPECT_TRUE(SameRect(seams.ui.dirty.at(0), KernelRect{100, 50, 140, 70}));

  // On a 1280 x 960 screen the pixels are scaled back; a width wraps, a height bounds.
  seams.ui.screenWidth = 1280;
  seams.ui.screenHeight = 960;
  EXPECT_EQ(Call("RenderString", {100, 50, 3, Str("FF00FF00"), Str("FF000000"), 200, 300}), 16 | (32 << 16));
  EXPECT_TRUE(SameRect(seams.ui.measured.back().rect, KernelRect{0, 0, 250, 375}));
  EXPECT_EQ(seams.ui.measured.back().flags, UI_TEXT_WORD_WRAP);
  EXPECT_TRUE(SameRect(seams.ui.texts.back().rect, KernelRect{125, 62, 165, 82}));
  EXPECT_EQ(seams.ui.texts.back().shadowColour, 0xFF000000u);
  EXPECT_TRUE(SameRect(seams.ui.dirty.back(), KernelRect{100, 50, 132, 66}));

  Text("two\nlines", 2);
  EXPECT_EQ(Call("GetStringHeight", {3, 2}), 32);
  EXPECT_EQ(Call("GetStringHeight", {3, 9}), 16);  // UI string 0
}

TEST_F(BuiltinsDrawingTest, BlockUIAreaClaimsScreenRegions) {
  Text("Reserves");
  Call("BlockUIArea", {10, 20, 100, 50});
  Call("BlockUIArea", {0, 0, 5, 5, 0x1201});
  Call("BlockUIArea", {0, 0, 5, 5, 0x300});
  ASSERT_EQ(seams.ui.regions.size(), 3u);
  EXPECT_TRUE(SameRect(seams.ui.regions[0].area, KernelRect{10, 20, 110, 70}));
  EXPECT_FALSE(seams.ui.regions[0].hasTooltip);
  EXPECT_EQ(seams.ui.regions[0].id, 0);
  EXPECT_TRUE(seams.ui.regions[1].hasTooltip);
  EXPECT_EQ(seams.ui.regions[1].tooltip, u"Reserves");
  EXPECT_EQ(seams.ui.regions[1].id, 0x12);
  EXPECT_FALSE(seams.ui.regions[2].hasTooltip);
  EXPECT_EQ(seams.ui.regions[2].id, 3);
}

TEST_F(BuiltinsDrawingTest, RenderImageMirrorsCropsAndResetsItsArea) {
  seams.ui.uiTextures["DATA/UI/TEXTURES/FLAG.TGA"] = 9;
  Image(10, 20, -100, 50, "flag");
  ASSERT_EQ(seams.ui.quads.size(), 1u);
  auto quad = seams.ui.quads[0];
  EXPECT_EQ(quad.texture, 9u);
  EXPECT_TRUE(SameRect(quad.rect, KernelRect{10, 20, 110, 70}));
  EXPECT_EQ(quad.u0, 1.0f);
  EXPECT_EQ(quad.u1, 0.0f);
  EXPECT_EQ(quad.v0, 0.0f);
  EXPECT_EQ(quad.v1, 1.0f);
  EXPECT_EQ(quad.colour, 0x80FFFFFFu);
  EXPECT_TRUE(SameRect(seams.ui.dirty.back(), KernelRect{10, 20, 110, 70}));

  // The bottom half once, then the whole image again.
  Call("SetImageArea", {0, 500, 1000, 500});
  Image(0, 0, 10, -10, "FLAG");
  Image(0, 0, 10, 10, "Flag.tga");
  ASSERT_EQ(seams.ui.quads.size(), 3u);
  EXPECT_EQ(seams.ui.quads[1].v0, 1.0f);
  EXPECT_EQ(seams.ui.quads[1].v1, 0.5f);
  EXPECT_EQ(seams.ui.quads[2].v0, 0.0f);
  EXPECT_EQ(seams.ui.quads[2].v1, 1.0f);

  // A name keeps its own three-letter extension; a path replaces the UI folder; a missing
  // texture draws nothing but still resets the area.
  Image(0, 0, 10, 10, "flag.dds", "CAMPAIGNS/A/UI");
  Image(0, 0, 10, 10, "x.tg");
  Call("SetImageArea", {100, 100, 100, 100});
  Image(0, 0, 10, 10, "nothing");
  EXPECT_EQ(Handler().mImageArea, (KernelRect{0, 0, 1000, 1000}));
  EXPECT_EQ(seams.ui.quads.size(), 3u);
  EXPECT_EQ(seams.ui.textureLookups, (Lines{"DATA/UI/TEXTURES/FLAG.TGA", "DATA/UI/TEXTURES/FLAG.TGA", "DATA/UI/TEXTURES/FLAG.TGA",
                                            "CAMPAIGNS/A/UI/FLAG.DDS", "DATA/UI/TEXTURES/X.TG.TGA",
                                            "DATA/UI/TEXTURES/NOTHING.TGA"}));
}

TEST_F(BuiltinsDrawingTest, UnitIconSheetsAndSquareImages) {
  seams.presenter.iconSheets[1] = 33;
  seams.ui.uiTextures["DATA/UI/TEXTURES/UNITICONS0.TGA"] = 30;
  Image(0, 0, 10, 10, "uniticons1", "ANY/WHERE");
  Image(0, 0, 10, 10, "UNITICONS0.TGA");  // sheet 0 is missing: the texture of that name
  ASSERT_EQ(seams.ui.quads.size(), 2u);
  EXPECT_EQ(seams.ui.quads[0].texture, 33u);
  EXPECT_EQ(seams.ui.quads[1].texture, 30u);

  // Square: the size scaled by the smaller factor, centred in the stretched box, once.
  seams.ui.screenWidth = 1280;
  seams.ui.uiTextures["DATA/UI/TEXTURES/ICON.TGA"] = 5;
  Call("SetImageSquare");
  Image(100, 100, 100, 100, "icon");
  Image(100, 100, 100, 100, "icon");
  ASSERT_EQ(seams.ui.quads.size(), 4u);
  EXPECT_TRUE(SameRect(seams.ui.quads[2].rect, KernelRect{137, 100, 237, 200}));
  EXPECT_TRUE(SameRect(seams.ui.quads[3].rect, KernelRect{125, 100, 250, 200}));

  // A unit's own icon, through the same drawing; neither a name nor a unit is refused.
  BuildArena();
  BuildBattle();
  Unit(0, 0, 1);
  arena->GetSquadTemplate(1).mIcon = 44;
  Handler().RenderImage(0, 0, 10, 10, 0xFFFFFFFFu, nullptr, nullptr, 0);
  Handler().RenderImage(0, 0, 10, 10, 0xFFFFFFFFu, nullptr, nullptr, 3);
  ASSERT_EQ(seams.ui.quads.size(), 5u);
  EXPECT_EQ(seams.ui.quads[4].texture, 44u);
  Image(0, 0, 10, 10, "");
  EXPECT_EQ(Warnings(), Lines{"RenderImage No image or unit to draw"});
}

TEST_F(BuiltinsDrawingTest, TheObjectBeingDrawnTakesTextureAndTooltip) {
  Call("SetUITexture", {Str("order_move"), Str("ffffffff")});
  Call("SetUITexture", {Str("Panel.dds"), Str("no colour")});
  Text("Move here");
  Call("SetUITooltip");
  EXPECT_EQ(seams.ui.drawnTextures, (Lines{"DATA/UI/TEXTURES/ORDER_MOVE.TGA 4294967295", "DATA/UI/TEXTURES/PANEL.DDS 0"}));
  EXPECT_EQ(seams.ui.drawnTooltips, std::vector<std::u16string>{u"Move here"});
}

}  // namespace
