/*
 * Exercises the script calls behind the battle screen's overlays and switches: tooltips, unit
 * icons, the tile display, tile quads, the camera and line of sight. Calls run through the real
 * handler, and their effects are read back from the screen state, the tile marks or the quads
 * recorded by the UI seam. Tests enter texture numbers of their own in the seam tables, so the
 * number on a quad shows which sheet or path was chosen. Warnings are compared in stages, each
 * covering the calls since the last comparison.
 */
#include "BuiltinsOnMapFixture.h"
#include "battle/state/BattleStateAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using builtinstest::BattleBuiltinsTest;
using builtinstest::Lines;

class OverlayBuiltinsTest : public BattleBuiltinsTest {
 protected:
  // Built-ins return strings as integer handles; this turns one back into its text.
  std::string Text(int32_t handle) { return ScriptStringText(static_cast<uint32_t>(handle)); }
  // The bits are masked but not shifted down, so expected values are written as a number << 1.
  uint8_t DisplayBits(int32_t x, int32_t y) { return Map().GetTile(x, y).mark & TILE_DISPLAY_MASK; }
};

TEST_F(OverlayBuiltinsTest, TooltipsAndOrderIconsAreKeptForTheBattleScreen) {
  // A colour is passed as a string of eight hex digits and becomes the number with those digits.
  Call("SetUITooltipColour", {Str("ff102030")});
  EXPECT_EQ(ScreenState(battle).mUITooltipColour, 0xFF102030u);
  Call("SetTileTooltipColour", {Str("80ffffff")});
  EXPECT_EQ(battle->GetTooltipColour(0), 0x80FFFFFFu);
  // Text that is no colour stores 0 and does not keep the earlier colour.
  Call("SetTileTooltipColour", {Str("no colour")});
  EXPECT_EQ(battle->GetTooltipColour(0), 0u);
  for (const char* line : {"Cover: 50", "Open"}) {
    // AddTileTooltip takes no text itself: it adds the string just built by StartString and
    // PrintStringLiteral. The second round is appended after a line break, with none at the end.
    Call("StartString");
    Call("PrintStringLiteral", {Str(line)});
    Call("AddTileTooltip");
  }
  EXPECT_EQ(ScreenState(battle).mTileTooltipText.GetText(), std::u16string(u"Cover: 50\nOpen"));
  Call("AllowUISingleClick");
  Call("SetIconPriority", {-3});
  EXPECT_EQ(ScreenState(battle).mSingleClick, 1);
  EXPECT_EQ(ScreenState(battle).mIconPriority, -3);
  ScreenState(battle).mScenarioUIRect = KernelRect{10, 20, 300, 400};
  // Checks two edges at once: left 10 plus top 20 * 1000 is 20010, and below, right 300 plus
  // bottom 400 * 1000 is 400300.
  EXPECT_EQ(Call("GetUIDisplayLeft") + Call("GetUIDisplayTop") * 1000, 20010);
  EXPECT_EQ(Call("GetUIDisplayRight") + Call("GetUIDisplayBottom") * 1000, 400300);
}

TEST_F(OverlayBuiltinsTest, UnitIconsComeFromTheSquadAndItsSheet) {
  std::strcpy(arena->GetSquadTemplate(1).mIconName, "TANKICON");
  arena->GetSquadTemplate(1).mIcon = 77;
  seams.presenter.iconSheets[1] = 41;
  seams.presenter.iconSheets[2] = 42;
  Unit(1, 0, 1);
  EXPECT_EQ(Text(Call("GetUnitIcon", {1000})), "TANKICON");
  EXPECT_EQ(Call("GetUnitStringID", {1000}), 2);
  // A missing unit still gets a texture name, with a warning; its string id is a silent 0.
  EXPECT_EQ(Text(Call("GetUnitIcon", {9})), "bad_texture.tga");
  EXPECT_EQ(Call("GetUnitStringID", {9}), 0);
  EXPECT_EQ(Warnings(), Lines{"GetUnitIcon Invalid unit id: 9"});

  // Icon 9 of a side-1 unit in icon row 0: column 1, row 3 of sheet 1, drawn mirrored.
  Call("RenderFromUnitIcons", {1000, 9, 100, 50, -64, 32});
  ASSERT_EQ(seams.ui.quads.size(), 1u);
  const auto& quad = seams.ui.quads[0];
  EXPECT_EQ(quad.texture, 41u);
  EXPECT_EQ(quad.rect.left, 100);
  EXPECT_EQ(quad.rect.right, 164);
  EXPECT_EQ(quad.rect.bottom, 82);
  EXPECT_FLOAT_EQ(quad.u0, 0.25f);
  EXPECT_FLOAT_EQ(quad.u1, 0.125f);
  EXPECT_FLOAT_EQ(quad.v0, 0.375f);
  EXPECT_FLOAT_EQ(quad.v1, 0.5f);
  EXPECT_EQ(quad.colour, 0xFFFFFFFFu);
  EXPECT_EQ(handler_->mImageArea.right, 1000);

  // Side 0, odd team, icon row 2: sheet 2; an icon past 15 is icon 0.
  CUnit& walker = Unit(0, 0, 0, 21, 20);
  walker.mTeam = 3;
  walker.mTextureVariant = 2;
  // The colour is an optional last argument; without it the quad above was opaque white. The v0 of
  // 0.75 below is row 6 of 8.
  Call("RenderFromUnitIcons", {0, 16, 0, 0, 10, 10, Str("80ff0000")});
  EXPECT_EQ(seams.ui.quads[1].texture, 42u);
  EXPECT_FLOAT_EQ(seams.ui.quads[1].v0, 0.75f);
  EXPECT_EQ(seams.ui.quads[1].colour, 0x80FF0000u);

  // The squad's own icon; a squad without one, or no unit, draws nothing.
  Call("RenderUnitIcon", {1000, 0, 0, 40, 40});
  ASSERT_EQ(seams.ui.quads.size(), 3u);
  EXPECT_EQ(seams.ui.quads[2].texture, 77u);
  // The top of 500 is planted so that the last check can show the area being put back to its full
  // extent even though none of these three calls draws.
  handler_->mImageArea = KernelRect{0, 500, 1000, 1000};
  Call("RenderUnitIcon", {0, 0, 0, 40, 40});
  Call("RenderUnitIcon", {77, 0, 0, 40, 40});
  Call("RenderFromUnitIcons", {77, 0, 0, 0, 40, 40});
  EXPECT_EQ(seams.ui.quads.size(), 3u);
  EXPECT_EQ(handler_->mImageArea.top, 0);
}

TEST_F(OverlayBuiltinsTest, TheTileDisplayKeepsValuePlusOneInTheTileBits) {
  // 0xF1 sets bit 0 and bits 4 to 7, leaving bits 1 to 3 clear for the display value.
  Map().GetTile(5, 5).mark = 0xF1;   // sight edges and the move mark stay
  // Value 3 is stored as 4 in the bits from bit 1 up, which is 8. Adding one lets 0 mean that
  // nothing is shown, so value 0 can still be told from an unset tile.
  Call("SetTileDisplayFlag", {5, 5, 3});
  EXPECT_EQ(DisplayBits(5, 5), 4 << 1);
  EXPECT_EQ(Map().GetTile(5, 5).mark & 0xF1, 0xF1);
  Call("SetTileDisplayFlag", {6, 5, 0});
  EXPECT_EQ(DisplayBits(6, 5), 1 << 1);
  // A bad value does more than warn: it clears the 8 that the tile held.
  Call("SetTileDisplayFlag", {5, 5, 4});
  EXPECT_EQ(DisplayBits(5, 5), 0);
  Call("SetTileDisplayFlag", {40, 5, 1});
  EXPECT_EQ(Warnings(), (Lines{"SetTileDisplayFlag Invalid flag value: 4", "SetTileDisplayFlag Tile off map: 40, 5"}));
  Call("ClearTileDisplayFlags");
  EXPECT_EQ(DisplayBits(6, 5), 0);
  EXPECT_EQ(Map().GetTile(5, 5).mark, 0xF1);

  Call("ShowTileDisplay");
  EXPECT_EQ(Call("GetTileDisplay"), 1);
  Call("HideTileDisplay");
  EXPECT_EQ(Call("GetTileDisplay"), 0);
  seams.ui.uiTextures["DATA/UI/TEXTURES/BATTLE/GRID.TGA"] = 31;
  // The name is looked up in the battle texture folder. Slots run from 0 to 3, like the display
  // values.
  Call("SetTileDisplayTexture", {2, Str("GRID.TGA")});
  EXPECT_EQ(ScreenState(battle).mTileDisplayTextures[2], 31u);
  Call("SetTileDisplayTexture", {4, Str("GRID.TGA")});
  Call("SetTileDisplayTexture", {1, Str("../../secret")});
  EXPECT_EQ(Warnings(), (Lines{"SetTileDisplayTexture Invalid index: 4 (GRID.TGA)",
                               "SetTileDisplayTexture Invalid texture name: ../../secret"}));
  EXPECT_EQ(ScreenState(battle).mTileDisplayTextures[1], 0u);
  // The argument and the stored field are opposites: switching auto-off off sets keep-on to 1.
  Call("SetAutoOffTileDisplay", {0});
  EXPECT_EQ(ScreenState(battle).mTileDisplayKeepOn, 1);
  Call("SetAutoOffTileDisplay", {1});
  EXPECT_EQ(ScreenState(battle).mTileDisplayKeepOn, 0);
}

TEST_F(OverlayBuiltinsTest, TileQuadsGoThroughTheBattleUI) {
  seams.ui.uiTextures["DATA/UI/TEXTURES/MARK.TGA"] = 51;
  seams.ui.uiTextures["DATA/UI/TEXTURES/RING.DDS"] = 52;
  // A name without an extension gets .TGA, while ring.dds keeps its own; both are matched in upper
  // case under the UI texture folder.
  Call("DrawUITile", {Str("mark"), 3, 4});
  // Texture coordinates come in ten-thousandths, so 2500 becomes 0.25 and 5000 becomes 0.5. Left
  // out, they cover the whole texture in white.
  Call("DrawUITile", {Str("ring.dds"), 3, 4, 2500, 0, 5000, 10000, Str("ff00ff00")});
  Call("DrawUITile", {Str("mark"), 40, 3});
  EXPECT_EQ(Warnings(), Lines{"DrawUITile Tile off map: 40,3"});
  ASSERT_EQ(seams.ui.tileQuads.size(), 2u);
  const auto& plain = seams.ui.tileQuads[0];
  EXPECT_EQ(plain.texture, 51u);
  EXPECT_EQ(plain.x, 3);
  EXPECT_EQ(plain.y, 4);
  EXPECT_EQ(plain.mode, 0);
  EXPECT_FLOAT_EQ(plain.u1, 1.0f);
  EXPECT_FLOAT_EQ(plain.v1, 1.0f);
  EXPECT_EQ(plain.colour, 0xFFFFFFFFu);
  const auto& part = seams.ui.tileQuads[1];
  EXPECT_EQ(part.texture, 52u);
  EXPECT_FLOAT_EQ(part.u0, 0.25f);
  EXPECT_FLOAT_EQ(part.u1, 0.5f);
  EXPECT_EQ(part.colour, 0xFF00FF00u);
}

TEST_F(OverlayBuiltinsTest, BattleScreenSwitches) {
  seams.clock.now = 0xF1234567u;
  // The top four bits are dropped, which keeps the count from turning negative as a signed script
  // integer.
  EXPECT_EQ(Call("GetTimingCount"), 0x01234567);

  CUnit& unit = Unit(0, 1);
  Call("SetHasBeenOrdered", {1});
  EXPECT_EQ(unit.mActed, 1);
  Call("SetHasBeenOrdered", {2});
  Call("SetUpdateAllFlag", {1});
  EXPECT_EQ(Call("GetUpdateAllFlag"), 1);
  Call("SetUpdateAllFlag", {2});
  EXPECT_EQ(Call("GetUpdateAllFlag"), 1);
  EXPECT_EQ(Warnings(), (Lines{"SetHasBeenOrdered Invalid unit index: 2", "SetUpdateAllFlag Invalid flag value: 2"}));

  // The camera aims at the middle of the tile, hence 7.5 and 9.5. A tile off the map is ignored
  // without a warning and the target stays.
  Call("SetCameraPosition", {7, 9});
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 7.5f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 9.5f);
  Call("SetCameraPosition", {-1, 9});
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 7.5f);
  EXPECT_EQ(Warnings(), Lines{});

  Call("SetTransientFlag", {42});
  EXPECT_EQ(Call("GetTransientFlag"), 42);
  // TearDown closes the battle again, so CloseBattle has to bear a second call.
  battle->CloseBattle();
  EXPECT_EQ(Call("GetTransientFlag"), 0);   // every battle starts from 0
}

TEST_F(OverlayBuiltinsTest, LineOfSightAtTilesIsTheSightPasses) {
  Unit(0, 0, 0, 10, 10);
  // The arguments are the unit, the tile looked from and the tile looked at. The unit stands on
  // (10, 10), so the line starts at the given tile and not at the unit.
  EXPECT_EQ(Call("GetUnitLOSAtTile", {0, 20, 20, 20, 26}), 1);
  Map().HorizontalEdge(20, 23) = 1;   // a wall across the line
  EXPECT_EQ(Call("GetUnitLOSAtTile", {0, 20, 20, 20, 26}), 0);
  Map().HorizontalEdge(20, 23) = 0;
  Map().HorizontalEdge(20, 20) = 1;   // the start tile's own wall is opened
  EXPECT_EQ(Call("GetUnitLOSAtTile", {0, 20, 20, 20, 14}), 1);
  // Bad arguments give 0, the same as a blocked line, so only the warnings tell them apart.
  EXPECT_EQ(Call("GetUnitLOSAtTile", {5, 20, 20, 20, 14}), 0);
  EXPECT_EQ(Call("GetUnitLOSAtTile", {0, 20, 20, 20, 40}), 0);
  EXPECT_EQ(Warnings(), (Lines{"GetUnitLOSAtTile Invalid unit index: 5", "GetUnitLOSAtTile Invalid tile(s): 20, 20 -> 20,40"}));
}

}  // namespace
