#include "battle/flow/FlowFixture.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateAccess.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "script/CScript.h"
#include "script/ScriptDebugger.h"
#include "support/UIDriver.h"
#include "world/WorldFixtures.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace battletest {
namespace {

class HotKeysTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    seams.game.aiSides = 0;
    Place(0, 0, 20, 20, 10);
    Place(0, 1, 21, 20, 10).mActed = 1;
    Place(0, 2, 22, 20, 10);
    Place(1, 0, 40, 40, 10);
    Place(1, 1, 41, 40, 10);
  }
  // One frame with the key pressed and the modifiers held.
  void Press(std::int32_t key, std::set<std::int32_t> held = {}) {
    seams.input.pressed = {key};
    seams.input.held = held;
    battle->Update(true, true);
    seams.input.pressed.clear();
    seams.input.held.clear();
  }
  bool Asked() {
    return std::find(seams.ui.calls.begin(), seams.ui.calls.end(), "confirm") != seams.ui.calls.end();
  }
};

// Tab takes the next unit (one that acted too) and highlights it; N only a unit that can still
// act; Space lets the selection go and clears the order buttons.
TEST_F(HotKeysTest, SelectionKeys) {
  ScreenState(battle).mSelectedUnit = 0;
  Press(BATTLE_KEY_TAB);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
  EXPECT_EQ(ScreenState(battle).mSelectHighlight, SELECT_HIGHLIGHT_TICKS);
  Press('N');
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 2);
  Press('N');
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0) << "past the last unit, the first that can act";
  Press(BATTLE_KEY_SPACE);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_EQ(seams.presenter.orderButtonClears, 1);

  // Nothing while the viewing side is not the side to move, or while input is blocked.
  ScreenState(battle).mViewingSide = 1;
  Press(BATTLE_KEY_TAB);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  ScreenState(battle).mViewingSide = 0;
  HoldQueue0();
  Press(BATTLE_KEY_TAB);
  Press(BATTLE_KEY_SPACE);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_EQ(seams.presenter.orderButtonClears, 1);
}

// The game clears the pressed edges after every frame: a key pressed in a frame that runs no
// tick acts in that frame, and a frame of a screen shown over a paused battle reads none.
TEST_F(HotKeysTest, AKeyActsInAFrameThatRunsNoTick) {
  ScreenState(battle).mSelectedUnit = 0;
  seams.input.pressed = {'N'};
  battle->Update(false, false);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
  battle->Update(true, false);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 2);
  seams.input.pressed.clear();
}

TEST_F(HotKeysTest, DebugKeysNeedDebugModeAndStayOutOfMultiplayerGames) {
  Press('V');
  Press('U');
  Press('W', {BATTLE_KEY_CONTROL});
  EXPECT_EQ(ScreenState(battle).mViewingSide, 0);
  EXPECT_EQ(ScreenState(battle).mShowAll, 0);
  EXPECT_EQ(ScreenState(battle).mWinner, NO_WINNER);

  worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
  Press('V');
  EXPECT_EQ(ScreenState(battle).mViewingSide, 1);
  Press('V');
  Press('U');
  EXPECT_EQ(ScreenState(battle).mShowAll, 1);
  Press('U');
  EXPECT_EQ(ScreenState(battle).mShowAll, 0);
  Press(BATTLE_KEY_F3);
  Press(BATTLE_KEY_F7, {BATTLE_KEY_SHIFT});
  EXPECT_EQ(logLines.Take("BREAK"), std::vector<std::string>{"BREAK: F3"});
  seams.game.mode = GAME_MODE_VERSUS;
  Press('V');
  Press('W', {BATTLE_KEY_CONTROL});
  EXPECT_EQ(ScreenState(battle).mViewingSide, 0);
  EXPECT_EQ(ScreenState(battle).mWinner, NO_WINNER);
}

// The debugger's keys open the debugger of the selected unit's script (F3), the core rules
// (F4), the computer opponent's (F5) and the scenario's (F7); without a front end, a selected
// unit or a script they only log; Shift + F7 is another key.
class CKeptOpenings : public CScriptDebugFrontEnd {
 public:
  CKeptOpenings() { ScriptDebuggerInstall(this); }
  ~CKeptOpenings() override {
    if (ScriptDebuggerFrontEnd() == this) ScriptDebuggerInstall(nullptr);
  }
  void Opened(CScriptDebugger& debugger) override {
    const std::string path = debugger.Script().GetPath();
    opened.push_back(path.substr(path.rfind('/') + 1));
    debugger.Close();
  }
  void Refresh(CScriptDebugger&) override {}
  void Wait(CScriptDebugger& debugger) override { debugger.Close(); }
  void Closed(CScriptDebugger&) override {}
  std::vector<std::string> opened;
};

TEST_F(HotKeysTest, DebuggerKeysOpenTheScriptsDebugger) {
  worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
  UnitScript(battle->GetSide(0).mUnits[1], "FUNCTION A()\n{\n  RETURN 0\n}\n");
  ScreenState(battle).mCoreScript = Script("CORE.BSF", "FUNCTION B()\n{\n  RETURN 0\n}\n", 0x7001);
  ScreenState(battle).mAIScript = Script("AI.BSF", "FUNCTION C()\n{\n  RETURN 0\n}\n", 0x7002);
  ScreenState(battle).mScenarioScript = Script("SCENARIO.BSF", "FUNCTION D()\n{\n  RETURN 0\n}\n", 0x7003);
  CKeptOpenings frontEnd;
  ScreenState(battle).mSelectedUnit = 1;
  for (std::int32_t key : {BATTLE_KEY_F3, BATTLE_KEY_F3 + 1, BATTLE_KEY_F3 + 2, BATTLE_KEY_F7}) Press(key);
  Press(BATTLE_KEY_F7, {BATTLE_KEY_SHIFT});
  EXPECT_EQ(frontEnd.opened, (std::vector<std::string>{"UNIT1.BSF", "CORE.BSF", "AI.BSF", "SCENARIO.BSF"}));
  EXPECT_TRUE(logLines.Take("BREAK").empty());

  ScreenState(battle).mSelectedUnit = -1;
  Press(BATTLE_KEY_F3);
  seams.game.mode = GAME_MODE_COOP;
  Press(BATTLE_KEY_F7);
  seams.game.mode = GAME_MODE_SINGLE;
  ScriptDebuggerInstall(nullptr);
  Press(BATTLE_KEY_F3 + 1);
  EXPECT_EQ(frontEnd.opened.size(), 4u);
  EXPECT_EQ(logLines.Take("BREAK"), (std::vector<std::string>{"BREAK: F3", "BREAK: F4"}));
}

// Shift + 3 turns the close view with its clean picture on and off in play and deployment, in any game; alone, the 3
// does nothing, nor does the pair while forces are chosen. The view is a drawing byte: the
// selection and the sight of the battle stay as they were.
TEST_F(HotKeysTest, ShiftThreeTurnsTheCleanView) {
  ScreenState(battle).mSelectedUnit = 2;
  Press('3');
  EXPECT_EQ(ScreenState(battle).mInterfaceHidden, 0);
  Press('3', {BATTLE_KEY_SHIFT});
  EXPECT_EQ(ScreenState(battle).mInterfaceHidden, 1);
  EXPECT_EQ(ScreenState(battle).mCloseView, 1) << "the close view comes with it";
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  seams.game.mode = GAME_MODE_VERSUS;
  Press('3', {BATTLE_KEY_SHIFT});
  EXPECT_EQ(ScreenState(battle).mInterfaceHidden, 0);
  EXPECT_EQ(ScreenState(battle).mCloseView, 0);
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  Press('3', {BATTLE_KEY_SHIFT});
  EXPECT_EQ(ScreenState(battle).mInterfaceHidden, 0);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 2);
  EXPECT_EQ(ScreenState(battle).mShowAll, 0);
}

// Ctrl + W wins for side 0 unless WIN_SCENARIO_CALLBACK, told the win is forced, says no;
// Ctrl + Shift + W kills side 1 and takes it off the map.
TEST_F(HotKeysTest, ForcedWinAndTheEndOfSideOne) {
  worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
  ScreenState(battle).mScenarioScript = Script("REFUSE.BSF",
                                   "FUNCTION WIN_SCENARIO_CALLBACK(WINNER, FORCED)\n{\nIF (FORCED == 1)\n{\nRETURN "
                                   "1\n}\nRETURN -1\n}\n",
                                   0x7400);
  Press('W', {BATTLE_KEY_CONTROL});
  EXPECT_EQ(ScreenState(battle).mWinner, NO_WINNER);
  EXPECT_TRUE(Asked());
  ScreenState(battle).mScenarioScript = nullptr;
  Press('W', {BATTLE_KEY_CONTROL});
  EXPECT_EQ(ScreenState(battle).mWinner, 0);

  ScreenState(battle).mWinner = NO_WINNER;
  Press('W', {BATTLE_KEY_CONTROL, BATTLE_KEY_SHIFT});
  for (std::uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(battle->GetSide(1).mUnits[i].mDead, 1);
    EXPECT_NE(battle->GetSide(1).mUnits[i].mRemoved, 0);
  }
}

// The switches of the table's keys: each key turns its switch on and, pressed again, off. A
// debug key needs DebugMode, a key kept out of multiplayer games does nothing there, and a key
// pressed with a modifier its row does not take leaves the switch alone.
TEST_F(HotKeysTest, EachSwitchKeyTurnsItsSwitchUnderItsConditions) {
  struct TCase {
    const char* name;
    std::int32_t key;
    std::set<std::int32_t> held;
    bool debug;  // acts only with DebugMode on
    bool solo;   // acts only outside multiplayer games
    std::uint8_t TBattleScreenState::*flag;
  };
  const TCase cases[] = {
      {"G, the overlays", 'G', {}, false, false, &TBattleScreenState::mHideOverlays},
      {"M, the unit icons", 'M', {}, false, false, &TBattleScreenState::mHideUnitIcons},
      {"8, the computer's step mode", '8', {}, true, false, &TBattleScreenState::mAIStepMode},
      {"U, everything shown", 'U', {}, true, true, &TBattleScreenState::mShowAll},
      {"Ctrl + U, the battle's debug switch", 'U', {BATTLE_KEY_CONTROL}, true, true, &TBattleScreenState::mDebugOption},
      {"F6, the fog", BATTLE_KEY_F6, {}, true, false, &TBattleScreenState::mNoFog},
      {"Shift + F7, the unseen tiles' shading", BATTLE_KEY_F7, {BATTLE_KEY_SHIFT}, true, false,
       &TBattleScreenState::mNoFogShading},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t& flag = ScreenState(battle).*c.flag;
    flag = 0;
    seams.game.mode = GAME_MODE_SINGLE;
    Press(c.key, c.held);
    EXPECT_EQ(flag, c.debug ? 0 : 1);
    worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
    flag = 0;
    // Ctrl + Shift is no row's but the debug kill's and the dump's.
    Press(c.key, {BATTLE_KEY_CONTROL, BATTLE_KEY_SHIFT});
    EXPECT_EQ(flag, 0);
    Press(c.key, c.held);
    EXPECT_EQ(flag, 1);
    seams.game.mode = GAME_MODE_VERSUS;
    Press(c.key, c.held);
    EXPECT_EQ(flag, c.solo ? 1 : 0);
  }
  // Everything shown takes the battle's common panel away while it lasts.
  EXPECT_EQ(std::count(seams.ui.calls.begin(), seams.ui.calls.end(), "state BattleCommon 1"), 1);
}

// The keys that show or write: the kills and losses (numeric-pad 0, Insert or K, outside the
// editor and while no plug-in's screen is up), the minimap's next mode unless a setting holds
// it, the visual queues' heads into the log, and back into the editor with Ctrl + E.
TEST_F(HotKeysTest, KeysThatShowTheResultsTheMinimapAndTheQueues) {
  auto shown = [&]() {
    return std::count(seams.ui.calls.begin(), seams.ui.calls.end(), std::string("show BattleResults"));
  };
  for (std::int32_t key : {BATTLE_KEY_NUMPAD0, BATTLE_KEY_INSERT, static_cast<std::int32_t>('K')}) Press(key);
  EXPECT_EQ(shown(), 3);
  seams.ui.shownScreens.insert(BATTLE_PLUGIN_ROOT_NAME);
  Press('K');
  seams.ui.shownScreens.clear();
  ScreenState(battle).mEditorMode = 1;
  Press(BATTLE_KEY_INSERT);
  ScreenState(battle).mEditorMode = 0;
  EXPECT_EQ(shown(), 3);

  worldtest::ScopedTweak free(TWEAK_FORCE_MINIMAP_MODE, -1);
  std::vector<std::int32_t> modes;
  for (int i = 0; i < 3; ++i) {
    Press('J');
    modes.push_back(seams.game.options["DisableMinimap"]);
  }
  EXPECT_EQ(modes, (std::vector<std::int32_t>{1, 2, 0}));
  {
    worldtest::ScopedTweak forced(TWEAK_FORCE_MINIMAP_MODE, 2);
    Press('J');
    EXPECT_EQ(seams.game.options["DisableMinimap"], 0);
  }

  Press('7');
  EXPECT_EQ(logLines.Take("0 :"), std::vector<std::string>{"0 : No working item"});
  EXPECT_EQ(logLines.Take("1 :"), std::vector<std::string>{"1 : No working item"});

  // Ctrl + E in debug mode goes back to editing a battle that was set up for the editor; a
  // battle of a campaign cannot be edited.
  worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
  Press('E', {BATTLE_KEY_CONTROL});
  EXPECT_EQ(ScreenState(battle).mEditorMode, 0);
  ScreenState(battle).mEditorAllowed = 1;
  Press('E', {BATTLE_KEY_CONTROL});
  EXPECT_EQ(ScreenState(battle).mEditorMode, 1);
}

// Ctrl + Shift + D (debug) writes the units on the map as script lines into the user folder,
// a unit carried by another under a line that says so; a unit taken off the map is left out.
TEST_F(HotKeysTest, TheDumpKeyWritesTheUnitsAsScriptLines) {
  CSide& enemy = battle->GetSide(1);
  enemy.mUnits[1].mCarrier = 0;
  enemy.mUnits[0].mTeam = 3;
  enemy.mUnits[0].SetMenFacing(90);
  battle->GetSide(0).mUnits[1].mRemoved = 1;
  char path[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("EDITOR_DUMP.TXT", path));
  std::remove(path);
  Press('D', {BATTLE_KEY_CONTROL, BATTLE_KEY_SHIFT});
  EXPECT_FALSE(std::ifstream(path).good()) << "not without DebugMode";

  worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
  Press('D', {BATTLE_KEY_CONTROL, BATTLE_KEY_SHIFT});
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string name = gSideArena->GetSquadTemplateName(enemy.mUnits[0].mSquadTemplate);
  EXPECT_EQ(text.str(), "PlaceUnit(20, 20, 0, 0, 0, \"" + name + "\");\n"
                        "PlaceUnit(22, 20, 0, 0, 0, \"" + name + "\");\n"
                        "PlaceUnit(40, 40, 2, 1, 3, \"" + name + "\");\n"
                        "// Loaded unit " + name + "\n"
                        "PlaceUnit(41, 40, 0, 1, 0, \"" + name + "\");\n");
}

// M leaves the unit icons as they are while their lock is set; a battle that begins takes the
// icons' switch from its default, whatever the last battle left it at.
TEST_F(HotKeysTest, TheIconsKeyHonoursItsLockAndABattleStartsFromTheDefault) {
  ScreenState(battle).mHideUnitIcons = 0;
  gUnitIconsLocked = true;
  Press('M');
  EXPECT_EQ(ScreenState(battle).mHideUnitIcons, 0);
  gUnitIconsLocked = false;
  Press('M');
  EXPECT_EQ(ScreenState(battle).mHideUnitIcons, 1);

  for (std::uint8_t preset : {std::uint8_t{0}, std::uint8_t{1}}) {
    gUnitIconsHiddenDefault = preset;
    ScreenState(battle).mHideUnitIcons = static_cast<std::uint8_t>(1 - preset);
    battle->BeginBattle();
    EXPECT_EQ(ScreenState(battle).mHideUnitIcons, preset);
  }
  gUnitIconsHiddenDefault = 0;
}

// Shift + U (debug, outside multiplayer games) turns the UI's debug line on while everything
// is not shown and off while it is; the UI then draws the line the unit camera left it.
TEST_F(HotKeysTest, ShiftUSetsTheUIDebugLineAgainstTheShowAllView) {
  CUIDriver ui;
  CUIManager& manager = ui.Manager();
  manager.mDebugText = u"D: 90.0 (90.0)";
  Press('U', {BATTLE_KEY_SHIFT});
  EXPECT_FALSE(manager.mDebugFlag) << "a debug key";

  worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
  ScreenState(battle).mShowAll = 0;
  Press('U', {BATTLE_KEY_SHIFT});
  EXPECT_TRUE(manager.mDebugFlag);
  EXPECT_EQ(ScreenState(battle).mShowAll, 0) << "Shift + U is not U";
  manager.Render();
  const auto drawn = [&] {
    return std::any_of(ui.renderer.texts.begin(), ui.renderer.texts.end(),
                       [](const auto& t) { return t.text == "D: 90.0 (90.0)"; });
  };
  EXPECT_TRUE(drawn());

  ScreenState(battle).mShowAll = 1;
  Press('U', {BATTLE_KEY_SHIFT});
  EXPECT_FALSE(manager.mDebugFlag);
  ui.renderer.texts.clear();
  manager.Render();
  EXPECT_FALSE(drawn());

  ScreenState(battle).mShowAll = 0;
  seams.game.mode = GAME_MODE_VERSUS;
  Press('U', {BATTLE_KEY_SHIFT});
  EXPECT_FALSE(manager.mDebugFlag) << "not in a multiplayer game";
}

// The scenario's tip shows once, on the first half-turn when its turn tick reaches 15, and
// only when the string store has one for the scenario.
TEST_F(HotKeysTest, TheScenarioTipShowsOnceOnTheFirstHalfTurn) {
  CStringStore strings(nullptr);
  gStringStore = &strings;
  strings.SetString("IDS_TIP_RIVER", u"Hold the bridge");
  ScreenState(battle).mSetup.scenarioName = "RIVER";
  ScreenState(battle).mHalfTurn = 0;
  auto shown = [&]() {
    return std::count(seams.ui.calls.begin(), seams.ui.calls.end(), std::string("show BattleHelp0"));
  };
  ScreenState(battle).mTurnTick = 10;
  for (int frame = 0; frame < 5; ++frame) battle->Update(true, true);
  EXPECT_EQ(shown(), 0);
  for (int frame = 0; frame < 5; ++frame) battle->Update(true, true);
  EXPECT_EQ(shown(), 1);
  EXPECT_NE(std::find(seams.ui.calls.begin(), seams.ui.calls.end(), "text BattleHelp0 Hold the bridge"),
            seams.ui.calls.end());
  ScreenState(battle).mTipShown = 0;
  ScreenState(battle).mSetup.scenarioName = "PLAIN";
  battle->Update(true, true);
  EXPECT_EQ(shown(), 1);
  gStringStore = nullptr;
}

}  // namespace
}  // namespace battletest
