// The editor mode and its main panel: entering, the set and item lists of the tools with the
// advanced switch, the units already on the map, the co-op split and the side buttons.
#include "editor/EditorFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "editor/EditorStrings.h"

#include "platform/os/WinMessages.h"
#include "support/TestPaths.h"
#include "ui/widgets/UIButton.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editortest {
namespace {

class EditorMainPanelTest : public EditorFixture {
 protected:
  ~EditorMainPanelTest() override {
    if (gTileSets == &sets) gTileSets = nullptr;
  }

  // Tile sets of this test's folder: "A" of the map's style TEMPERATE, its first two tiles of
  // one group; "B" all WINTER; "C" of the any-style value. Each tile is one cell of open
  // ground. The map takes TEMPERATE.
  void LoadSets() {
    const std::string tiles = testsupport::MakeTempDir("editor_sets");
    const auto tile = [](const char* name, const char* style, const char* group) {
      std::string chunk = std::string("[") + name + "]\nTEXTURE_0_0 atlas\nTEXX_0_0 0\nTEXY_0_0 0\nTERRAIN_0_0 open\n";
      chunk += std::string("STYLE ") + style + "\n";
      if (group) chunk += std::string("GROUP ") + group + "\n";
      return chunk;
    };
    testsupport::WriteFileBytes(tiles + "/DATA/TILES/A/TILES.TXT", tile("A1", "TEMPERATE", "HEDGE") +
                                                                         tile("A2", "TEMPERATE", "HEDGE") +
                                                                         tile("A3", "TEMPERATE", nullptr) +
                                                                         tile("A4", "WINTER", nullptr));
    testsupport::WriteFileBytes(tiles + "/DATA/TILES/B/TILES.TXT", tile("B1", "WINTER", nullptr));
    testsupport::WriteFileBytes(tiles + "/DATA/TILES/C/TILES.TXT", tile("C1", "GENERIC", nullptr));
    {
      worldtest::ScopedFolder inTiles(tiles);
      sets.LoadAll(nullptr);
    }
    gTileSets = &sets;
    std::snprintf(battle->GetMap()->mStyle, sizeof battle->GetMap()->mStyle, "TEMPERATE");
  }

  CTileSets sets;
};

TEST_F(EditorMainPanelTest, EnteringNeedsEditingAllowedAndThenShowsEveryTileAndTheEditor) {
  CUIObject* bar = ui.Screen("OrderBar", 20);
  CUIObject* order = ui.Add("OrderButton0", bar);
  ScreenState(battle).mOrderButtons[0] = order;
  ScreenState(battle).mEditorMode = 0;
  ScreenState(battle).mEditorAllowed = 0;
  Made(0, "WALKER", 20, 20);
  battle->GetMap()->StoreUnitPlacements(&battle->GetSide(0));
  ScreenState(battle).mHalfTurn = 3;
  seams.ui.calls.clear();

  battle->EditMode().EnterScenarioEditor();
  EXPECT_EQ(ScreenState(battle).mEditorMode, 0);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 3);
  EXPECT_TRUE(order->IsVisible());
  EXPECT_TRUE(seams.ui.calls.empty());

  ScreenState(battle).mEditorAllowed = 1;
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  battle->EditMode().EnterScenarioEditor();
  EXPECT_EQ(ScreenState(battle).mEditorMode, 1);
  // The map's first turn has begun (from half-turn -2, as a battle's): the map takes clicks,
  // and the force screen's background no longer covers it.
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_NE(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  EXPECT_FALSE(order->IsVisible());
  EXPECT_NE(std::find(seams.ui.calls.begin(), seams.ui.calls.end(), "show ScenEd"), seams.ui.calls.end());
  // The title counts the units made again from the placements, side 0 then side 1.
  EXPECT_EQ(Text("ScenEdTitle").substr(Text("ScenEdTitle").size() - 5), u":1+0)");
  EXPECT_EQ(battle->GetCurrentSelectedUnit(), -1);
}

TEST_F(EditorMainPanelTest, LeavingTheEditorAsksOnlyWhenSomethingIsUnsaved) {
  ScreenState(battle).mEditorUnsaved = 1;
  Press("ScenEdExit");
  EXPECT_EQ(ScreenState(battle).mEditorMode, 1);
  EXPECT_EQ(seams.ui.calls.back(), "confirm");
  EXPECT_EQ(seams.game.mainMenus, 0);
  ScreenState(battle).mEditorUnsaved = 0;
  Press("ScenEdExit");
  EXPECT_EQ(ScreenState(battle).mEditorMode, 0);
  EXPECT_EQ(seams.game.mainMenus, 1);
}

TEST_F(EditorMainPanelTest, TileSetsAndTilesFollowTheMapsStyleUntilAdvancedIsOn) {
  LoadSets();
  struct {
    const char* what;
    std::int32_t advanced;
    std::vector<std::u16string> sets;
    std::vector<std::u16string> tilesOfA;
  } cases[] = {
      {"advanced off: the map's style and the any-style value, one tile a group", 0, {u"A", u"C"}, {u"A1", u"A3"}},
      {"advanced on: everything", 1, {u"A", u"B", u"C"}, {u"A1", u"A2", u"A3", u"A4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seams.game.options["EditorAdvancedMode"] = c.advanced;
    ScreenState(battle).mEditorTool = 0;
    ScreenState(battle).mEditorSet = 0;
    battle->EditMode().RefreshScenEdUI();
    EXPECT_EQ(Rows("ScenEdSetList"), c.sets);
    EXPECT_EQ(List("ScenEdSetList").GetSelectedIndex(), 0);
    EXPECT_EQ(Rows("ScenEdTileList"), c.tilesOfA);
    // The first tile is chosen, unturned.
    EXPECT_EQ(ScreenState(battle).mEditorTileDef, List("ScenEdTileList").GetItem(0).data);
    EXPECT_EQ(ScreenState(battle).mEditorBrush.rotation, 0);
  }

  // A set that is no longer offered gives way to the first that is.
  seams.game.options["EditorAdvancedMode"] = 0;
  ScreenState(battle).mEditorSet = 1;  // B
  battle->EditMode().RefreshScenEdUI();
  EXPECT_EQ(ScreenState(battle).mEditorSet, 0);
  // Choosing another set lists its tiles.
  Choose("ScenEdSetList", 1);
  EXPECT_EQ(ScreenState(battle).mEditorSet, 2);
  EXPECT_EQ(Rows("ScenEdTileList"), std::vector<std::u16string>{u"C1"});
}

TEST_F(EditorMainPanelTest, TheUnitListOffersTheSidesTemplatesAndCountsThoseOnTheMap) {
  Made(0, "WALKER", 20, 20);
  Made(0, "WALKER", 22, 20);
  Made(0, "TANK", 24, 20);
  ScreenState(battle).mEditorBrush.cursorX = 24;
  ScreenState(battle).mEditorBrush.cursorY = 20;
  ScreenState(battle).mEditorBrush.unitTemplate = static_cast<std::int32_t>(Template("SCOUT"));
  battle->EditMode().EditUnitAtCursor();   // a scout loaded into the tank
  battle->GetMap()->StoreUnitPlacements(&battle->GetSide(0));
  ScreenState(battle).mEditorTool = 2;
  battle->EditMode().RefreshScenEdUI();

  // Side 0 is ALPHA: its walkers and scouts, sorted; the tank's squad is BRAVO's.
  const std::vector<std::u16string> rows = Rows("ScenEdTileList");
  ASSERT_EQ(rows.size(), 2u);
  const CUIListBox& list = List("ScenEdTileList");
  std::int32_t walkerRow = list.GetItem(0).data == static_cast<std::int32_t>(Template("WALKER")) ? 0 : 1;
  EXPECT_EQ(rows[walkerRow].substr(0, 3), u"2x ");
  EXPECT_EQ(list.GetItem(walkerRow).colour, EDITOR_ROW_ON_MAP);
  // The loaded scout counts as well.
  EXPECT_EQ(rows[1 - walkerRow].substr(0, 3), u"1x ");

  // All sides on: the tank's template too; a squad type filter keeps its type only.
  ScreenState(battle).mEditorUnitOption = 1;
  battle->EditMode().RefreshScenEdUI();
  EXPECT_EQ(Rows("ScenEdTileList").size(), 3u);
  ASSERT_GE(List("ScenEdSetList").GetItemCount(), 3);   // "all", FOOT, WHEELS
  Choose("ScenEdSetList", 2);
  EXPECT_EQ(ScreenState(battle).mEditorSquadFilter, 0x1000001);
  EXPECT_EQ(Data("ScenEdTileList"), std::vector<std::int32_t>{static_cast<std::int32_t>(Template("TANK"))});
}

TEST_F(EditorMainPanelTest, TheCoopSplitStaysWithinSideZerosPoints) {
  CBattleMap& map = *battle->GetMap();
  struct {
    std::int32_t points, split;
    const char* control;
    bool shift;
    std::int32_t after;
  } cases[] = {
      {500, 250, "ScenEdCoopPointsUp0", false, 350},   {500, 250, "ScenEdCoopPointsUp0", true, 260},
      {500, 450, "ScenEdCoopPointsUp0", false, 500},   {500, 50, "ScenEdCoopPointsDown0", false, 0},
      {500, 250, "ScenEdCoopPointsDown0", true, 240},  {0, 0, "ScenEdCoopPointsUp0", false, 0},
      {300, 900, "ScenEdCoopTeamUp", false, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.split));
    map.mPoints[0] = c.points;
    map.mPointsCoop = c.split;
    seams.input.held.clear();
    if (c.shift) seams.input.held.insert(BATTLE_KEY_SHIFT);
    EXPECT_TRUE(PressPanel(c.control));
    EXPECT_EQ(map.mPointsCoop, c.after);
    EXPECT_EQ(Text("ScenEdCoopPoints0"), EditorWide(std::to_string(std::min(c.after, c.points))));
    EXPECT_EQ(Text("ScenEdCoopPoints1"), EditorWide(std::to_string(c.points - std::min(c.after, c.points))));
  }
  // The team toggles between the two; a control of another panel is not the co-op panel's.
  editor.State().team = 0;
  PressPanel("ScenEdCoopTeamDown");
  EXPECT_EQ(Text("ScenEdCoopTeam"), u"1");
  PressPanel("ScenEdCoopTeamUp");
  EXPECT_EQ(Text("ScenEdCoopTeam"), u"0");
  EXPECT_FALSE(PressPanel("ScenEdTileList"));
}

TEST_F(EditorMainPanelTest, ASideIconThatIsMissingGivesThePlainRoundButtonAndAStar) {
  testsupport::WriteFileBytes(root + "/DATA/UI/TEXTURES/SIDEICON0.TGA", "x");
  CBattleMap& map = *battle->GetMap();
  map.mSideId[0] = 0;
  map.mSideId[1] = 1;
  Made(1, "TANK", 30, 30);
  battle->EditMode().RefreshScenEdUI();
  EXPECT_EQ(Text("ScenEdSide0"), u"0");
  EXPECT_EQ(Text("ScenEdSide1"), u"1*");
  const auto handle = [&](const char* name) { return ui.textures.handles["DATA/UI/TEXTURES/" + std::string(name)]; };
  EXPECT_EQ(dynamic_cast<CUIButton*>(ui.Find("ScenEdSide0"))->mImage.handle, handle("SIDEICON0.TGA"));
  EXPECT_EQ(dynamic_cast<CUIButton*>(ui.Find("ScenEdSide1"))->mImage.handle, handle("PLAIN_ROUND_BUTTON.TGA"));
  // Its tooltip ends with the side's total cost.
  const std::u16string tooltip = ui.Find("ScenEdSide1")->GetTooltipText(0).GetText();
  EXPECT_EQ(tooltip.substr(tooltip.size() - 5), u"(300)");
}

TEST_F(EditorMainPanelTest, TheMapToolsPlaceUnitsAndPaintWhileTheButtonIsHeld) {
  LoadSets();
  // Units: the chosen template goes on the clicked tile for the editing side, and into the
  // map's placements.
  ScreenState(battle).mEditorTool = 2;
  ScreenState(battle).mEditorTileDef = static_cast<std::int32_t>(Template("SCOUT"));
  ScreenState(battle).mEditorSide = 1;
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 30, 31, false);
  ASSERT_NE(battle->GetMap()->GetTile(30, 31).unit, nullptr);
  EXPECT_EQ(battle->GetMap()->GetTile(30, 31).unit->mSide, 1);
  EXPECT_EQ(battle->GetMap()->mPlacementCount[1], 1u);
  seams.input.held.insert(0x2E);   // Delete
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 30, 31, false);
  seams.input.held.clear();
  EXPECT_EQ(battle->GetMap()->GetTile(30, 31).unit, nullptr);
  EXPECT_EQ(battle->GetMap()->mPlacementCount[1], 0u);

  // Tiles: nothing until the button is down; then each frame paints the pointer's tile.
  ScreenState(battle).mEditorTool = 0;
  ScreenState(battle).mEditorSet = 2;
  ScreenState(battle).mEditorTileDef = static_cast<std::int32_t>(sets.GetSet(2).firstDef);
  ScreenState(battle).mPointerTile[0] = 25;
  ScreenState(battle).mPointerTile[1] = 26;
  const std::uint32_t before = battle->GetMap()->GetTile(25, 26).layers[0];
  battle->EditMode().EditorFrame();
  EXPECT_EQ(battle->GetMap()->GetTile(25, 26).layers[0], before);
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 25, 26, false);
  battle->EditMode().EditorFrame();
  EXPECT_EQ(TileIdDef(battle->GetMap()->GetTile(25, 26).layers[0]), sets.GetSet(2).firstDef);
  battle->EditMode().OnEditorClick(WM_LBUTTONUP, 25, 26, false);
  ScreenState(battle).mPointerTile[0] = 27;
  battle->EditMode().EditorFrame();
  EXPECT_EQ(battle->GetMap()->GetTile(27, 26).layers[0], before);
}

}  // namespace
}  // namespace editortest
