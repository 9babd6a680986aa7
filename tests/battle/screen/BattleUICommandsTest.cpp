// The battle screen's controls (DEPLOYHANDLER): each found by its name, those that ask acting
// only on "yes".
#include "battle/UnitsFixture.h"
#include "battle/flow/FlowFixture.h"

#include "data/Tweak.h"
#include "data/UserFile.h"
#include "support/ScopedStringStore.h"
#include "support/TestForcePanel.h"
#include "world/combat/Combat.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace battletest {
namespace {

class BattleUICommandsTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    battle->mPhase = BATTLE_PHASE_TURNS;
    controls = ui.Screen("Controls", 2);
  }
  ~BattleUICommandsTest() override {
    if (gTweak[TWEAK_USE_WIN_LOSE_MUSIC] != music) gTweak.Set(TWEAK_USE_WIN_LOSE_MUSIC, music);
  }
  // A click (left, or right) on a control of that name; what the handler answered.
  bool Press(const char* name, std::int32_t button = 0) {
    CUIObject* control = ui.Find(name);
    if (!control) control = ui.Add(name, controls);
    CUIEvent event;
    event.ID = control->GetId().value;
    event.EVENT = button;
    return battle->OnUICommand(event, control);
  }
  // The UI calls since the last look.
  std::vector<std::string> Calls() {
    std::vector<std::string> out = seams.ui.calls;
    seams.ui.calls.clear();
    return out;
  }
  bool Called(const std::string& call) {
    return std::find(seams.ui.calls.begin(), seams.ui.calls.end(), call) != seams.ui.calls.end();
  }

  CUIObject* controls = nullptr;
  const std::int32_t music = gTweak[TWEAK_USE_WIN_LOSE_MUSIC];
};

TEST_F(BattleUICommandsTest, ANullControlOrAnUnknownNameDoesNothingAndPassesTheEventOn) {
  CUIEvent event;
  EXPECT_FALSE(battle->OnUICommand(event, nullptr));
  EXPECT_FALSE(Press("SomethingElse"));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(BattleUICommandsTest, ForceDoneAsksOnlyWhilePointsWouldBuyMore) {
  CScopedStringStore strings;
  strings.Set("IDS_FORCE_EXIT_CONFIRM", u"Leave points unspent?");
  battle->mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  auto* panel = new CTestForcePanel(controls);
  panel->offers = {{0, 0, 2}};   // WALKER, 100 points
  panel->points = 100;
  EXPECT_FALSE(Press("ForceDone"));
  EXPECT_EQ(Calls(), std::vector<std::string>{"confirm"});
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"Leave points unspent?");
  EXPECT_EQ(battle->mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  seams.ui.confirm(0);
  EXPECT_EQ(battle->mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  seams.ui.confirm(1);
  EXPECT_NE(battle->mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  EXPECT_TRUE(Called("hide Force"));

  // Too few points for any unit: the force is done at once.
  battle->mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  Calls();
  panel->points = 99;
  Press("FORCEDONE");
  EXPECT_FALSE(Called("confirm"));
  EXPECT_TRUE(Called("hide Force"));
  EXPECT_NE(battle->mPhase, BATTLE_PHASE_NO_MAP_INPUT);
}

TEST_F(BattleUICommandsTest, RetreatByGameMode) {
  struct TCase {
    std::int32_t mode;
    std::int32_t winnerBefore;
    std::vector<std::string> calls;
    std::int32_t winnerAfter;
    std::vector<std::int32_t> requests;
  };
  const TCase cases[] = {
      {GAME_MODE_SINGLE, NO_WINNER, {"confirm"}, NO_WINNER, {}},
      {GAME_MODE_LOCAL, NO_WINNER, {}, 1, {2}},
      {GAME_MODE_LOCAL, 0, {}, 0, {}},   // the battle was decided already
      {GAME_MODE_VERSUS, NO_WINNER, {"show MPSurrender"}, NO_WINNER, {}},
      {GAME_MODE_COOP, NO_WINNER, {"show MPSurrender"}, NO_WINNER, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " winner " + std::to_string(c.winnerBefore));
    seams.game.mode = c.mode;
    seams.game.requests.clear();
    battle->mWinner = c.winnerBefore;
    Calls();
    Press("DeployRetreat");
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(battle->mWinner, c.winnerAfter);
    EXPECT_EQ(seams.game.requests, c.requests);
  }
  // The single player's yes gives the battle up to side 1.
  seams.game.mode = GAME_MODE_SINGLE;
  battle->mWinner = NO_WINNER;
  Press("DeployRetreat");
  seams.ui.confirm(1);
  EXPECT_EQ(battle->mWinner, 1);
  EXPECT_EQ(battle->mResigned, 1);
}

// The yes of the surrender records the surrender in the turn's replay and never runs the pending
// orders: a surrender is no order of the player's.
TEST_F(BattleUICommandsTest, TheSurrendersYesRecordsItWithoutRunningThePendingOrders) {
  CScopedStringStore strings;
  strings.Set("IDS_MP_CONFIRM_SURRENDER", u"surrender");
  strings.Set("IDS_COOP_CONFIRM_SURRENDER", u"co-op surrender");
  seams.game.mode = GAME_MODE_VERSUS;
  battle->mViewingSide = 0;
  TOrderRecord pending;
  pending.kind = ORDER_KIND_CUSTOM;
  battle->mPendingOrders.push_back(pending);
  seams.ui.ShowScreen("MPSurrender");
  Calls();
  Press("MPSurrenderSurrender");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"hide MPSurrender", "confirm"}));
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"surrender");
  seams.ui.confirm(0);
  EXPECT_TRUE(battle->mReplayOrders.empty());
  seams.ui.confirm(1);
  ASSERT_EQ(battle->mReplayOrders.size(), 1u);
  EXPECT_EQ(battle->mReplayOrders[0].kind, ORDER_KIND_TURN_CONTROL);
  EXPECT_EQ(battle->mPendingOrders.size(), 1u);
  EXPECT_EQ(battle->mWinner, 1);

  // A co-operative player without a slot is asked the co-operative question.
  seams.game.mode = GAME_MODE_COOP;
  battle->mLocalCoopSlot = -1;
  Press("MPSurrenderSurrender");
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"co-op surrender");
}

TEST_F(BattleUICommandsTest, TheMultiplayerSaveAsksAndSendsTheWholeTurnOnYes) {
  char path[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("SAVES/TEMP.TMP", path));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  battle->WriteBattleState();   // the state of the turn's start
  for (const char* control : {"MPSurrenderSaveAndExit", "BattleMPSaveButton"}) {
    SCOPED_TRACE(control);
    seams.lobby.sent.clear();
    Calls();
    Press(control);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hide MPSurrender", "confirm"}));
    seams.ui.confirm(0);
    EXPECT_TRUE(seams.lobby.sent.empty());
    seams.ui.confirm(1);
    ASSERT_EQ(seams.lobby.sentChatOnly.size(), 1u);
    EXPECT_FALSE(seams.lobby.sentChatOnly.back());
    seams.lobby.sentChatOnly.clear();
  }
}

TEST_F(BattleUICommandsTest, EndBattleOKShowsTheResultsWithTheMusicOfTheOutcome) {
  struct TCase {
    std::int32_t tweak, winner;
    std::vector<std::string> sounds;
  };
  const TCase cases[] = {
      {0, 0, {}},
      {1, 0, {"fade", "play music 4"}},
      {1, 1, {"fade", "play music 5"}},
  };
  battle->mViewingSide = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE("tweak " + std::to_string(c.tweak) + " winner " + std::to_string(c.winner));
    gTweak.Set(TWEAK_USE_WIN_LOSE_MUSIC, c.tweak);
    battle->mWinner = c.winner;
    battle->mResultsFrame = -1;
    seams.sound.calls.clear();
    Calls();
    EXPECT_FALSE(Press("EndBattleOK"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"close from 1", "show Results"}));
    EXPECT_EQ(battle->mResultsFrame, 0);  // the results were filled
    EXPECT_EQ(seams.sound.calls, c.sounds);
  }
}

TEST_F(BattleUICommandsTest, ResultsOKEndsTheBattleForTheGame) {
  battle->mWinner = 1;
  Press("ResultsOK");
  EXPECT_EQ(seams.game.requests, std::vector<std::int32_t>{2});
}

TEST_F(BattleUICommandsTest, TheEndTurnButtonTakesOnlyALeftClick) {
  battle->mPhase = BATTLE_PHASE_DEPLOYMENT;
  Place(0, 0, 20, 20);
  Press("DeployFightButton", 1);
  EXPECT_EQ(battle->mPhase, BATTLE_PHASE_DEPLOYMENT);
  Press("DeployFightButton", 0);
  EXPECT_NE(battle->mPhase, BATTLE_PHASE_DEPLOYMENT);
}

TEST_F(BattleUICommandsTest, PanelsThatOpenAndClose) {
  Press("BattleAdvancedButton");
  Press("BattleAdvancedButton");
  Press("NewScenCancel");
  Press("CancelBonusCancel");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"show BattleAdvancedPanel", "hide BattleAdvancedPanel", "hide NewScen",
                                               "hide CancelBonus"}));
  EXPECT_EQ(battle->mInterfaceShown, 1);
  Press("BattleToggleUI");
  EXPECT_EQ(battle->mInterfaceShown, 0);
  Press("BattleToggleUI");
  EXPECT_EQ(battle->mInterfaceShown, 1);
}

TEST_F(BattleUICommandsTest, ATipButtonShowsItsTipsText) {
  battle->ShowSystemTip(CKString("First"), CKString("The first tip"));
  battle->ShowSystemTip(CKString("Second"), CKString("The second tip"));
  CUIObject* button = new CUIObject(UIObjectId{0xBE00001}, controls);
  CUIEvent event;
  event.ID = button->GetId().value;
  battle->OnUICommand(event, button);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"show ShowTip", "text ShowTipText The second tip"}));
  // A button beyond the tips there are shows nothing.
  event.ID = 0xBE00002;
  battle->OnUICommand(event, button);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(BattleUICommandsTest, NewScenarioSizesAndOffsetsKeepTheirBoundsAndEveryStepRefreshes) {
  struct TCase {
    const char* control;
    std::int32_t width, offsetX;   // before
    std::int32_t widthAfter, offsetAfter;
  };
  const TCase cases[] = {
      {"NewScenSizeXUp", 63, 0, 64, 0},   {"NewScenSizeXUp", 64, 0, 64, 0},
      {"NewScenSizeXDown", 17, 0, 16, 0}, {"NewScenSizeXDown", 16, 0, 16, 0},
      {"NewScenOffXUp", 20, 18, 20, 19},  {"NewScenOffXUp", 20, 19, 20, 19},
      {"NewScenOffXUp", 20, -5, 20, -4},  {"NewScenOffXUp", 20, 25, 20, 26},   // the room wraps as unsigned
      {"NewScenOffXDown", 20, 0, 20, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.width) + " " + std::to_string(c.offsetX));
    battle->mNewScenario.width = c.width;
    battle->mNewScenario.offsetX = c.offsetX;
    battle->mNewScenario.height = 30;
    Calls();
    Press(c.control);
    EXPECT_EQ(battle->mNewScenario.width, c.widthAfter);
    EXPECT_EQ(battle->mNewScenario.offsetX, c.offsetAfter);
    EXPECT_EQ(battle->mNewScenario.height, 30);
    EXPECT_EQ(Calls(), std::vector<std::string>{"show NewScen"});
  }
  battle->mNewScenario.height = 16;
  Press("NewScenSizeYDown");
  EXPECT_EQ(battle->mNewScenario.height, 16);
  battle->mNewScenario.offsetY = 3;
  Press("NewScenOffYDown");
  EXPECT_EQ(battle->mNewScenario.offsetY, 2);
}

TEST_F(BattleUICommandsTest, NewScenarioStylesSkipNoStyleAndTheSharedStyle) {
  CTileSets sets;   // NOSTYLE 0, GENERIC 1
  gTileSets = &sets;
  struct TCase {
    const char* control;
    std::uint32_t before, after;
  };
  // Two styles: nothing moves.
  battle->mNewScenario.style = 1;
  Press("NewScenStyleUp");
  EXPECT_EQ(battle->mNewScenario.style, 1u);
  sets.FindStyle("GRASS", true);   // 2
  sets.FindStyle("SNOW", true);    // 3
  const TCase cases[] = {
      {"NewScenStyleUp", 2, 3},   {"NewScenStyleUp", 3, 2},   {"NewScenStyleUp", 0, 2},
      {"NewScenStyleDown", 3, 2}, {"NewScenStyleDown", 2, 3}, {"NewScenStyleDown", 0, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " from " + std::to_string(c.before));
    battle->mNewScenario.style = c.before;
    Calls();
    Press(c.control);
    EXPECT_EQ(battle->mNewScenario.style, c.after);
    EXPECT_EQ(Calls(), std::vector<std::string>{"show NewScen"});
  }
  gTileSets = nullptr;
}

TEST_F(BattleUICommandsTest, TheEditorsControlsChangeItsState) {
  battle->mEditorMode = 1;
  CBattleMap& map = *battle->GetMap();
  map.mSideId[1] = 0;
  Press("ScenEdSide1");
  Press("ScenEdSide1");
  EXPECT_EQ(map.mSideId[1], 2);
  Press("ScenEdSide1", 1);
  Press("ScenEdSide1", 1);
  Press("ScenEdSide1", 1);
  EXPECT_EQ(map.mSideId[1], 0);

  map.mPoints[0] = 150;
  Press("ScenEdPointsDown0");
  EXPECT_EQ(map.mPoints[0], 50);
  Press("ScenEdPointsDown0");
  EXPECT_EQ(map.mPoints[0], 0);
  seams.input.held.insert(BATTLE_KEY_SHIFT);
  Press("ScenEdPointsUp0");
  EXPECT_EQ(map.mPoints[0], 10);
  seams.input.held.clear();

  map.mDeployment = 1;
  Press("ScenEdDeployToggle");
  Press("ScenEdDeployToggle");
  EXPECT_EQ(map.mDeployment, 0);

  // The unit tool pressed again switches the side; the text tool remembers the tool before.
  Press("ScenEdUnitMode");
  EXPECT_EQ(battle->mEditorTool, 2);
  EXPECT_EQ(battle->mEditorSide, 0);
  Press("ScenEdUnitMode");
  EXPECT_EQ(battle->mEditorSide, 1);
  Press("ScenEdTextButton");
  Press("ScenEdReinfButton");
  EXPECT_EQ(battle->mEditorTool, 6);
  EXPECT_EQ(battle->mEditorPreviousTool, 2);

  Press("ScenEdEdgingButton");
  EXPECT_EQ(seams.game.options["EditorAutoEdge"], 1);
  EXPECT_EQ(battle->mEditorAutoEdge, 1);

  // Changes not saved: the exit asks, and its yes goes to the main menu.
  Calls();
  Press("ScenEdExit");
  EXPECT_EQ(Calls(), std::vector<std::string>{"confirm"});
  seams.ui.confirm(1);
  EXPECT_EQ(seams.game.mainMenus, 1);
  battle->mEditorUnsaved = 0;
  Press("ScenEdExit");
  EXPECT_EQ(battle->mEditorMode, 0);
}

// Units made from the map's placements need the unit scripts of a data tree.
using ForceDoneTest = UnitsFixture;

TEST_F(ForceDoneTest, TheDefaultForceJoinsAsFarAsThePointsGo) {
  battle->mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  CBattleMap& map = *battle->GetMap();
  map.mPlacementCount[0] = 2;
  for (std::uint32_t i = 0; i < 2; ++i) {
    MapUnitPlacement& p = map.mPlacements[0][i];
    p.squadTemplate = 0;
    p.selection = 2;   // offered by default
    p.loadedTemplate = -1;
    p.x = 20 + static_cast<std::int32_t>(i);
    p.y = 20;
  }
  battle->mForcePoints[0] = 100;   // one of the two
  CUIObject* done = ui.Add("ForceDone", ui.Screen("Force", 2));
  CUIEvent event;
  event.ID = done->GetId().value;
  battle->OnUICommand(event, done);
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 1u);
}

}  // namespace
}  // namespace battletest
