// The region map, force-control and campaign-filter built-ins, on a real region map and a
// test force panel in the battle fixture's UI.
#include "BuiltinsBattleFixture.h"

#include "support/TestForcePanel.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/widgets/UIRegionMap.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using builtinstest::BuiltinsBattleTest;
using builtinstest::Lines;

// A 4 x 4 map of regions 1, 2 (top) and 3, 12 (bottom) over 400 x 400 units from (100, 100);
// region 12's centre is image pixel (3, 2).
class BuiltinsRegionTest : public BuiltinsBattleTest {
 protected:
  BuiltinsRegionTest() : mRoot(testsupport::MakeTempDir("builtins_region")), mHere(mRoot) {
    // Only region 12 has a section: its centre in image pixels, then four data values with indices
    // 0 to 3.
    testsupport::WriteFileBytes(mRoot + "/DATA/UI/TEXTURES/MAP.DAT", "[12]\nX 3\nY 2\nDATA 5 6 7 8\n");
    std::vector<uint32_t> pixels(16);
    const uint8_t regions[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 12, 12, 3, 3, 12, 12};
    // The region number sits in the top byte of the pixel and the other three are the same
    // everywhere, so region 12 becomes 0x0CFF8000.
    for (int i = 0; i < 16; ++i) pixels[i] = static_cast<uint32_t>(regions[i]) << 24 | 0x00FF8000u;
    ui.textures.images["DATA/UI/TEXTURES/MAP.TGA"] = TUIImagePixels{4, 4, pixels};
    screen = ui.Screen("Campaign", 1);
    // 400 units over 4 pixels make each image pixel 100 units wide and high.
    map = ui.Widget<CUIRegionMap>("Map", screen, KernelRect{100, 100, 500, 500});
    map->Load("MAP.TGA");
    map->BuildMask();
    map->UpdateTexture(-1);
    // A widget of another type on the same screen, for the calls that must reject an object that
    // exists but is the wrong kind.
    label = ui.Widget<CUIText>("Label", screen, KernelRect{0, 0, 50, 20});
    BuildArena();
  }

  // Has to stay declared before mHere, which is constructed from it; members are initialised in
  // declaration order.
  std::string mRoot;
  testsupport::ScopedWorkingFolder mHere;
  CUIObject* screen;
  CUIRegionMap* map;
  CUIText* label;
};

TEST_F(BuiltinsRegionTest, ANameThatIsNoRegionMapGivesZeroAndChangesNothingWithoutAWord) {
  // Nowhere matches no object at all, while Label exists but is a text widget. Both must behave
  // alike.
  for (const char* name : {"Nowhere", "Label"}) {
    SCOPED_TRACE(name);
    const int32_t object = Str(name);
    EXPECT_EQ(Call("RegionMapGetOwner", {object, 1}), 0);
    EXPECT_EQ(Call("RegionMapGetSelected", {object}), 0);
    EXPECT_EQ(Call("RegionMapGetX", {object, 12}), 0);
    EXPECT_EQ(Call("RegionMapGetY", {object, 12}), 0);
    EXPECT_EQ(Call("RegionMapGetData", {object, 12, 0}), 0);
    // 0 here means no such map; a real map gives -1 when the mouse is over no region.
    EXPECT_EQ(Call("RegionMapGetMouseRegion", {object}), 0);
    Call("RegionMapSetOwner", {object, 1, 9});
    Call("RegionMapSetSelected", {object, 1});
    Call("RegionMapSetData", {object, 1, 0, 9});
    Call("RegionMapUpdate", {object});
    EXPECT_EQ(Warnings(), Lines{});
  }
  // The real map on the same screen must not have picked up the 9s or the selection passed above.
  EXPECT_EQ(map->GetOwner(1), 1);
  EXPECT_EQ(map->GetSelected(), UI_REGION_NONE);
  EXPECT_EQ(map->GetData(1, 0), 0);
}

TEST_F(BuiltinsRegionTest, RegionsAndOwnersAreBytesButDataIndicesAreChecked) {
  const int32_t name = Str("map");
  EXPECT_EQ(Call("RegionMapGetSelected", {name}), 255);
  // Region and owner numbers keep only their low byte: 257 is read as region 1, and below, 258
  // with owner 300 gives region 2 the owner 44.
  EXPECT_EQ(Call("RegionMapGetOwner", {name, 257}), 1);
  Call("RegionMapSetOwner", {name, 258, 300});
  EXPECT_EQ(map->GetOwner(2), 300 & 255);
  EXPECT_EQ(Call("RegionMapGetData", {name, 12, 3}), 8);
  // Data values are not cut to a byte, so -40 survives.
  Call("RegionMapSetData", {name, 12, 1, -40});
  EXPECT_EQ(map->GetData(12, 1), -40);
  EXPECT_EQ(Warnings(), Lines{});
  // The data calls do not wrap the region: 257 is refused instead of being read as region 1. Data
  // indices stop at 3, so 4 is refused as well.
  EXPECT_EQ(Call("RegionMapGetData", {name, 257, 0}), 0);
  Call("RegionMapSetData", {name, 12, 4, 1});
  Call("RegionMapGetData", {name, -1, 0});
  EXPECT_EQ(Warnings(), (Lines{"RegionMapGetData Invalid index for region or data: map (257[0])",
                               "RegionMapSetData Invalid index for region or data: map (12[4])",
                               "RegionMapGetData Invalid index for region or data: map (-1[0])"}));
  EXPECT_EQ(map->GetData(1, 0), 0);
}

TEST_F(BuiltinsRegionTest, SelectingAndUpdatingRedrawAtOnce) {
  const int32_t name = Str("Map");
  // Pixel 15 is the bottom right corner of the 4 x 4 picture, inside region 12, so it shows any
  // redraw of that region.
  const uint32_t before = map->GetPicture()[15];
  Call("RegionMapSetSelected", {name, 12});
  EXPECT_EQ(Call("RegionMapGetSelected", {name}), 12);
  EXPECT_NE(map->GetPicture()[15], before);
  // A new owner shows after the update, with the selection kept.
  const uint32_t selected = map->GetPicture()[15];
  // Unlike selecting, setting an owner leaves the picture alone until RegionMapUpdate, so a script
  // can change several owners and redraw once.
  Call("RegionMapSetOwner", {name, 12, 7});
  EXPECT_EQ(map->GetPicture()[15], selected);
  Call("RegionMapUpdate", {name});
  EXPECT_NE(map->GetPicture()[15], selected);
  EXPECT_EQ(map->GetSelected(), 12);
  // 255 selects nothing.
  Call("RegionMapSetSelected", {name, 255});
  EXPECT_EQ(map->GetSelected(), UI_REGION_NONE);
}

TEST_F(BuiltinsRegionTest, CentresComeBackInLayoutUnitsAndTooltipsFromTheUIString) {
  const int32_t name = Str("Map");
  // Image (3, 2) of 4 x 4 over a 400 x 400 client area at (100, 100).
  EXPECT_EQ(Call("RegionMapGetX", {name, 12}), 100 + 400 * 3 / 4);
  EXPECT_EQ(Call("RegionMapGetY", {name, 12}), 100 + 400 * 2 / 4);
  // Region 2 has no section in MAP.DAT, so its centre stays at pixel 0 and comes out as the map's
  // left edge.
  EXPECT_EQ(Call("RegionMapGetX", {name, 2}), 100);
  // The tooltip call takes no text; it uses the handler's UI string 0. Its region wraps like the
  // others, so 258 means region 2.
  Handler().mUIStrings[0] = u"The Ridge";
  Call("RegionMapSetTooltip", {name, 258});
  EXPECT_EQ(std::u16string(map->GetRegionTooltip(2).GetText()), u"The Ridge");
  EXPECT_EQ(Call("RegionMapGetMouseRegion", {name}), -1);
}

TEST_F(BuiltinsRegionTest, InitForceControlAddsFixedThenBoughtUnitsAndTheStatePacksThemBack) {
  CTestForcePanel panel(screen);
  panel.SetName("Forces");
  int32_t* entries = Handler().mWorkArrays[0];
  // An entry packs the fixed count from bit 24, the bought count from bit 16 and the squad
  // template in the low bits. This one asks for two fixed and three bought units of template 1,
  // which become the five AddUnit 1 calls below, fixed ones first.
  entries[0] = 2 << 24 | 3 << 16 | 1;
  entries[1] = 1 << 16 | 7;  // no such squad template
  entries[2] = 1 << 24 | 0;
  const int32_t forces = Str("Forces");
  // The bad middle entry is skipped with a warning and the one after it is still added. The result
  // equals the last entry.
  EXPECT_EQ(Call("InitForceControl", {forces, 3, 500}), entries[2]);
  EXPECT_EQ(Warnings(), Lines{"InitForceControl InitForceControl: entry 1 names no squad template (7)"});
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"Init 500", "Refresh", "AddUnit 1 fixed", "AddUnit 1 fixed",
                                                   "AddUnit 1", "AddUnit 1", "AddUnit 1", "AddUnit 0 fixed",
                                                   "Refresh"}));
  EXPECT_EQ(panel.points, 500);

  // Two units of template 1 stand fixed among five; three more are then bought.
  panel.offers[0].bought += 3;
  // Filled with -1 so that the untouched third entry proves that only two were written.
  std::fill(entries, entries + 4, -1);
  // Gives the number of entries packed into the work array. The rejected entry has left no gap, so
  // template 0 moves up to index 1.
  EXPECT_EQ(Call("GetForceControlState", {forces}), 2);
  EXPECT_EQ(entries[0], 2 << 24 | 3 << 16 | 1);
  EXPECT_EQ(entries[1], 1 << 24 | 0);
  EXPECT_EQ(entries[2], -1);

  // A count outside 0 to 256 changes nothing.
  panel.calls.clear();
  // The count is checked before the panel is touched, so not even Init is recorded. A count of 0
  // is allowed and gives 0.
  EXPECT_EQ(Call("InitForceControl", {forces, 257, 10}), 0);
  EXPECT_EQ(Warnings(), Lines{"InitForceControl InitForceControl: count 257 is outside 0 to 256"});
  EXPECT_TRUE(panel.calls.empty());
  EXPECT_EQ(Call("InitForceControl", {forces, 0, 10}), 0);
}

TEST_F(BuiltinsRegionTest, TheForcePanelIsFoundByNameAndTypeAndTakesTooltipsAndTheSelection) {
  CTestForcePanel panel(screen);
  panel.SetName("Forces");
  panel.selected = 1;
  Handler().mUIStrings[0] = u"Heavy armour";
  Call("SetForceControlTooltip", {Str("Forces"), 1});
  EXPECT_EQ(panel.tooltips[1], u"Heavy armour");
  EXPECT_EQ(Call("GetForceControlSelection", {Str("Forces")}), 1);
  EXPECT_EQ(Warnings(), Lines{});

  // With no panel the selection is -1, since 0 is a possible offer, while the state is 0 entries.
  // Unlike the region map calls, these warn, with different texts for a missing object and one of
  // the wrong type.
  EXPECT_EQ(Call("GetForceControlSelection", {Str("Nowhere")}), -1);
  EXPECT_EQ(Call("GetForceControlState", {Str("Label")}), 0);
  Call("InitForceControl", {Str("Map"), 0, 0});
  EXPECT_EQ(Warnings(), (Lines{"GetForceControlSelection Failed to find UI object Nowhere",
                               "GetForceControlState UI Object is not FORCESELECTION: Label",
                               "InitForceControl UI Object is not FORCESELECTION: Map"}));
}

TEST_F(BuiltinsRegionTest, SetCampaignScreenFilterHandsTheTypeToTheGame) {
  Call("SetCampaignScreenFilter", {3});
  EXPECT_EQ(seams.game.campaignFilter, 3);
}

}  // namespace
