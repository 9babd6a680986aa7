// The editor's clicks on the map in the order they are tried: a plug-in's, an open team panel's,
// a pending paste, then the tools; the unit tool asks the helpers script first and drags a
// unit with Shift; R turns the brush. Keys come through the battle's input seam.
#include "battle/state/BattleStateAccess.h"
#include "editor/EditorFixture.h"

#include "battle/BattleDisplay.h"
#include "platform/os/WinMessages.h"
#include "script/ScriptManager.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace editortest {
namespace {

class EditorMapClicksTest : public EditorFixture {
 protected:
  EditorMapClicksTest() {
    ScreenState(battle).mEditorTool = EDITOR_TOOL_UNITS;
    ScreenState(battle).mEditorSide = 0;
  }

  // The unit tool's click for `side`; Ctrl as the battle screen's mouse reads it.
  void Click(std::int32_t x, std::int32_t y, const char* squad = "SCOUT", std::int32_t side = 0) {
    ScreenState(battle).mEditorSide = side;
    ScreenState(battle).mEditorTileDef = static_cast<std::int32_t>(Template(squad));
    battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, x, y, seams.input.held.count(BATTLE_KEY_CONTROL) != 0);
    battle->EditMode().OnEditorClick(WM_LBUTTONUP, x, y, false);
  }
  CUnit* At(std::int32_t x, std::int32_t y) { return battle->GetMap()->GetTile(x, y).unit; }
  std::uint32_t Units(std::int32_t side) { return battle->GetSide(static_cast<std::uint32_t>(side)).mUnitCount; }
  // What the scripts logged, without the units' own set-up lines.
  std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    for (const std::string& line : handler->log)
      if (line.rfind("init:", 0) != 0) lines.push_back(line);
    return lines;
  }
  void AddPlugin(const std::string& text, std::uint32_t id) {
    TBattlePlugin plugin;
    plugin.folder = "PLUG" + std::to_string(id);
    plugin.script = Script(plugin.folder + ".BSF", text, id);
    ScreenState(battle).mPlugins.push_back(plugin);
  }
};

TEST_F(EditorMapClicksTest, PlugInsHearTheMapsClicksBeforeAnyTool) {
  // The first plug-in takes clicks on column 30; the second hears only what the first leaves.
  AddPlugin(
      "FUNCTION PLUGIN_CLICK(TILEX, TILEY, MODIFIER)\n{\nLog(\"first\", TILEX, TILEY, MODIFIER)\n"
      "IF (TILEX == 30)\n{\nRETURN 1\n}\nRETURN 0\n}\n",
      0x71000000);
  AddPlugin("FUNCTION PLUGIN_CLICK(TILEX, TILEY, MODIFIER)\n{\nLog(\"second\", TILEX, TILEY, MODIFIER)\nRETURN 0\n}\n",
            0x72000000);

  Click(30, 31);
  EXPECT_EQ(At(30, 31), nullptr);
  Click(31, 31);
  EXPECT_NE(At(31, 31), nullptr);
  seams.input.held.insert(BATTLE_KEY_CONTROL);
  Click(32, 31);
  seams.input.held.clear();
  // The right button's click always comes with MODIFIER 1; a plug-in that takes it ends it.
  battle->EditMode().OnEditorClick(WM_RBUTTONDOWN, 30, 20, false);
  EXPECT_EQ(ScreenState(battle).mEditorPaintRight, 0);
  battle->EditMode().OnEditorClick(WM_RBUTTONDOWN, 33, 20, false);
  EXPECT_EQ(ScreenState(battle).mEditorPaintRight, 1);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"first:30,31,0", "first:31,31,0", "second:31,31,0", "first:32,31,1",
                                           "second:32,31,1", "first:30,20,1", "first:33,20,1", "second:33,20,1"}));

  // Outside the editor no plug-in hears a click.
  handler->log.clear();
  ScreenState(battle).mEditorMode = 0;
  EXPECT_FALSE(battle->PluginClick(30, 31, 0));
  EXPECT_TRUE(Logged().empty());
}

TEST_F(EditorMapClicksTest, AnOpenTeamPanelGivesItsTeamToTheUnitsClicked) {
  Click(30, 31, "SCOUT", 0);
  Click(32, 31, "SCOUT", 1);
  ASSERT_EQ(Units(0), 1u);
  ASSERT_EQ(Units(1), 1u);

  // The AI data panel: its team (3) goes to a unit of side 1; one of side 0 needs Ctrl.
  EXPECT_TRUE(PressPanel("ScenEdDataButton"));
  EXPECT_TRUE(PressPanel("ScenDataTeamUp"));
  EXPECT_TRUE(PressPanel("ScenDataTeamUp"));
  EXPECT_TRUE(PressPanel("ScenDataTeamUp"));
  Click(32, 31);
  Click(30, 31);
  EXPECT_EQ(At(32, 31)->mTeam, 3);
  EXPECT_EQ(At(30, 31)->mTeam, 0);
  seams.input.held.insert(BATTLE_KEY_CONTROL);
  Click(30, 31);
  seams.input.held.clear();
  EXPECT_EQ(At(30, 31)->mTeam, 3);
  // An empty tile takes no unit while the panel is open, and the map keeps the teams.
  Click(34, 31);
  EXPECT_EQ(At(34, 31), nullptr);
  EXPECT_EQ(battle->GetMap()->mPlacements[1][0].team, 3);
  EXPECT_EQ(battle->GetMap()->mPlacements[0][0].team, 3);

  // The co-op panel takes the AI panel's place: its team (0 or 1) goes to any unit, and its
  // points show the team's cost at once.
  Press("ScenEdCoopButton");
  EXPECT_TRUE(PressPanel("ScenEdCoopTeamUp"));
  Click(30, 31);
  EXPECT_EQ(At(30, 31)->mTeam, 0);
  EXPECT_TRUE(PressPanel("ScenEdCoopTeamUp"));
  Click(30, 31);
  Click(32, 31);
  EXPECT_EQ(At(30, 31)->mTeam, 1);
  EXPECT_EQ(At(32, 31)->mTeam, 1);
  EXPECT_EQ(battle->GetMap()->mPlacements[0][0].team, 1);

  // Once the panel is closed the unit tool places units again.
  EXPECT_TRUE(PressPanel("ScenEdCoopExitButton"));
  Click(34, 31);
  EXPECT_NE(At(34, 31), nullptr);
}

TEST_F(EditorMapClicksTest, ALoadedCopyGoesDownAtTheNextClickOnce) {
  CBattleMap& map = *battle->GetMap();
  // A tank carrying a walker, and a scout, in the rectangle 20..22 x 20..21.
  Click(20, 20, "TANK");
  Click(20, 20, "WALKER");
  Click(22, 21, "SCOUT");
  CClipboard& clipboard = editor.SidePanels().Clipboard();
  clipboard.Copy(20, 20, 22, 21, map);
  ASSERT_EQ(clipboard.GetWidth(), 3);

  // A scout already on a tile of the paste keeps it: the pasted scout is not put down.
  Click(41, 40, "SCOUT");
  ScreenState(battle).mEditorPastePending = 1;
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 40, 40, false);
  EXPECT_EQ(ScreenState(battle).mEditorPastePending, 0);
  ASSERT_NE(At(39, 39), nullptr);
  EXPECT_EQ(At(39, 39)->mSquadTemplate, Template("TANK"));
  EXPECT_EQ(Units(0), 6u);   // three copied, the scout in the way, the tank and its walker pasted
  EXPECT_EQ(map.mPlacementCount[0], 4u);
  bool carried = false;
  for (std::uint32_t p = 0; p < map.mPlacementCount[0]; ++p)
    carried = carried || (map.mPlacements[0][p].x == 39 &&
                          map.mPlacements[0][p].loadedTemplate == static_cast<std::int32_t>(Template("WALKER")));
  EXPECT_TRUE(carried);
  EXPECT_NE(std::find(seams.ui.calls.begin(), seams.ui.calls.end(), "hide ScenEdCopy"), seams.ui.calls.end());

  // The next click is the tool's again.
  Click(30, 30, "SCOUT");
  EXPECT_EQ(Units(0), 7u);
  EXPECT_NE(At(30, 30), nullptr);
}

TEST_F(EditorMapClicksTest, TheUnitToolAsksTheHelpersScriptFirst) {
  ScreenState(battle).mHelpersScript = Script("HELPERS.BSF",
                                  "FUNCTION MOUSE_CLICK_HANDLER(ACTION, TILEX, TILEY)\n{\nLog(\"click\", ACTION, TILEX, TILEY)\n"
                                  "IF (TILEY == 20)\n{\nRETURN 1\n}\nRETURN 0\n}\n",
                                  SCRIPT_ID_HELPERS);
  Click(30, 20);
  Click(30, 21);
  EXPECT_EQ(At(30, 20), nullptr);
  EXPECT_NE(At(30, 21), nullptr);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"click:0,30,20", "click:0,30,21"}));
  // Another tool never asks it.
  ScreenState(battle).mEditorTool = EDITOR_TOOL_OBJECTS;
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 30, 22, false);
  EXPECT_EQ(Logged().size(), 2u);
}

TEST_F(EditorMapClicksTest, ShiftDragsTheUnitUnderThePointerWhereItMayStand) {
  CBattleMap& map = *battle->GetMap();
  Click(30, 31, "TANK");
  Click(30, 31, "WALKER");
  Click(36, 31, "TANK");
  ASSERT_EQ(Units(0), 3u);
  const auto moveTo = [&](std::int32_t x, std::int32_t y) {
    ScreenState(battle).mPointerTile[0] = x;
    ScreenState(battle).mPointerTile[1] = y;
    battle->EditMode().EditorFrame();
  };

  seams.input.held.insert(BATTLE_KEY_SHIFT);
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 30, 31, false);
  EXPECT_EQ(Units(0), 3u);   // Shift places nothing
  moveTo(33, 31);
  EXPECT_EQ(At(30, 31), nullptr);
  ASSERT_NE(At(33, 31), nullptr);
  EXPECT_EQ(At(33, 31)->mSquadTemplate, Template("TANK"));
  EXPECT_EQ(battle->GetSide(0).mUnits[1].mTileX, 33);   // the walker rides along
  EXPECT_EQ(map.mPlacements[0][0].x, 33);
  // Onto the other tank: it stays where it last stood.
  moveTo(36, 31);
  EXPECT_EQ(At(33, 31), &battle->GetSide(0).mUnits[0]);
  EXPECT_EQ(At(36, 31), &battle->GetSide(0).mUnits[2]);

  // Let go: the pointer moves on alone.
  battle->EditMode().OnEditorClick(WM_LBUTTONUP, 33, 31, false);
  moveTo(34, 33);
  EXPECT_NE(At(33, 31), nullptr);
  EXPECT_EQ(At(34, 33), nullptr);

  // Shift on an empty tile picks nothing.
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 40, 40, false);
  moveTo(41, 40);
  EXPECT_EQ(At(41, 40), nullptr);
  EXPECT_EQ(Units(0), 3u);
}

TEST_F(EditorMapClicksTest, RTurnsTheBrushAQuarterTurnInTheEditorOnly) {
  seams.input.pressed.insert('R');
  for (std::int32_t expected : {1, 2, 3, 0, 1}) {
    battle->HandleHotKeys();
    EXPECT_EQ(ScreenState(battle).mEditorBrush.rotation, expected);
  }
  ScreenState(battle).mEditorMode = 0;
  battle->HandleHotKeys();
  EXPECT_EQ(ScreenState(battle).mEditorBrush.rotation, 1);
}

}  // namespace
}  // namespace editortest
