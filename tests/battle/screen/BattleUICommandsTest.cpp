// The battle screen's controls (DEPLOYHANDLER): each found by its name, those that ask acting
// only on "yes".
#include "battle/UnitsFixture.h"
#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "support/ScopedStringStore.h"
#include "support/TestForcePanel.h"
#include "support/TestPaths.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleTextManager.h"
#include "world/combat/Combat.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace battletest {
namespace {

class BattleUICommandsTest : public FlowFixture {
 protected:
  // The base set-up has to come first, since the lines after it already use battle and ui. The
  // turns phase is just the default here; tests of deployment or of force selection overwrite it
  // before their first press.
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    controls = ui.Screen("Controls", 2);
  }
  // gTweak is global and outlives the fixture, so a changed music setting would leak into later
  // tests. Restoring it in the destructor works even when a failed ASSERT leaves the test body
  // early.
  ~BattleUICommandsTest() override {
    if (gTweak[TWEAK_USE_WIN_LOSE_MUSIC] != music) gTweak.Set(TWEAK_USE_WIN_LOSE_MUSIC, music);
  }
  // A click (left, or right) on a control of that name; what the handler answered.
  bool Press(const char* name, std::int32_t button = 0) {
    CUIObject* control = ui.Find(name);
    // A control is made on its first press and found again by name afterwards, so a test need not
    // build the screen the control belongs to. A control that the test placed itself beforehand is
    // used as it stands.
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
  // Searches the log without emptying it, unlike Calls(). Use it when other calls may stand beside
  // the wanted one, and before Calls(), which would remove the evidence.
  bool Called(const std::string& call) {
    return std::find(seams.ui.calls.begin(), seams.ui.calls.end(), call) != seams.ui.calls.end();
  }

  CUIObject* controls = nullptr;
  // Read while the fixture is constructed, before SetUp and the test body, so it holds the value
  // from before any change the test makes.
  const std::int32_t music = gTweak[TWEAK_USE_WIN_LOSE_MUSIC];
};

TEST_F(BattleUICommandsTest, ANullControlOrAnUnknownNameDoesNothingAndPassesTheEventOn) {
  CUIEvent event;
  EXPECT_FALSE(battle->OnUICommand(event, nullptr));
  EXPECT_FALSE(Press("SomethingElse"));
  EXPECT_TRUE(Calls().empty());
}

// The boundary is the price of the one unit on offer. With 100 points the 100-point unit can still
// be bought, so the press asks and the phase waits for the answer; with 99 nothing can be bought
// and the same press finishes the force without a question.
TEST_F(BattleUICommandsTest, ForceDoneAsksOnlyWhilePointsWouldBuyMore) {
  CScopedStringStore strings;
  strings.Set("IDS_FORCE_EXIT_CONFIRM", u"Leave points unspent?");
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  auto* panel = new CTestForcePanel(controls);
  panel->offers = {{0, 0, 2}};   // WALKER, 100 points
  panel->points = 100;
  EXPECT_FALSE(Press("ForceDone"));
  EXPECT_EQ(Calls(), std::vector<std::string>{"confirm"});
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"Leave points unspent?");
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  // A no must leave the phase as it was. The same stored callback is then answered with yes, which
  // shows that the phase change hangs on the answer and not on the press.
  seams.ui.confirm(0);
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  seams.ui.confirm(1);
  EXPECT_NE(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  EXPECT_TRUE(Called("hide Force"));

  // Too few points for any unit: the force is done at once.
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  // Empties the log, which still holds the "hide Force" of the first round. Without this the check
  // for that call below would pass even if the second press did nothing.
  Calls();
  panel->points = 99;
  Press("FORCEDONE");
  EXPECT_FALSE(Called("confirm"));
  EXPECT_TRUE(Called("hide Force"));
  EXPECT_NE(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
}

TEST_F(BattleUICommandsTest, RetreatByGameMode) {
  struct TCase {
    std::int32_t mode;
    std::int32_t winnerBefore;
    std::vector<std::string> calls;
    std::int32_t winnerAfter;
    std::vector<std::int32_t> requests;
  };
  // In a local game the retreat takes effect without a question: side 1 becomes the winner and
  // request 2 goes to the game. With winner 0 already set, the same press changes nothing and
  // requests nothing. The single player gets a question first, and the two multiplayer modes get
  // the surrender panel, so in those rows the winner stays open.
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
    // The rows share one battle and one request log, so both the log and the winner are reset for
    // every row. Otherwise the local game's request 2 would still be there when the next row is
    // compared.
    seams.game.requests.clear();
    ScreenState(battle).mWinner = c.winnerBefore;
    Calls();
    Press("DeployRetreat");
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(ScreenState(battle).mWinner, c.winnerAfter);
    EXPECT_EQ(seams.game.requests, c.requests);
  }
  // The single player's yes gives the battle up to side 1.
  seams.game.mode = GAME_MODE_SINGLE;
  ScreenState(battle).mWinner = NO_WINNER;
  Press("DeployRetreat");
  seams.ui.confirm(1);
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mResigned, 1);
}

// The yes of the surrender records the surrender in the turn's replay and never runs the pending
// orders: a surrender is no order of the player's.
TEST_F(BattleUICommandsTest, TheSurrendersYesRecordsItWithoutRunningThePendingOrders) {
  CScopedStringStore strings;
  strings.Set("IDS_MP_CONFIRM_SURRENDER", u"surrender");
  strings.Set("IDS_COOP_CONFIRM_SURRENDER", u"co-op surrender");
  seams.game.mode = GAME_MODE_VERSUS;
  ScreenState(battle).mViewingSide = 0;
  // A waiting order that the surrender must leave alone. After the yes it has to be still in
  // mPendingOrders, while the replay holds exactly one record, of the turn-control kind.
  TOrderRecord pending;
  pending.kind = ORDER_KIND_CUSTOM;
  ScreenState(battle).mPendingOrders.push_back(pending);
  // The panel is opened first, as a player would have it, and the Calls() after it drops that
  // "show" so that the comparison starts with the press.
  seams.ui.ShowScreen("MPSurrender");
  Calls();
  Press("MPSurrenderSurrender");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"hide MPSurrender", "confirm"}));
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"surrender");
  seams.ui.confirm(0);
  EXPECT_TRUE(ScreenState(battle).mReplayOrders.empty());
  seams.ui.confirm(1);
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mReplayOrders[0].kind, ORDER_KIND_TURN_CONTROL);
  EXPECT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
  // The viewing side is 0, so its surrender makes the other side, 1, the winner.
  EXPECT_EQ(ScreenState(battle).mWinner, 1);

  // A co-operative partner is asked about his own part, whichever partner he plays, and about
  // the battle once his ally has given up his part.
  seams.game.mode = GAME_MODE_COOP;
  for (const std::int32_t slot : {-1, 0, 1}) {
    ScreenState(battle).mLocalCoopSlot = slot;
    Press("MPSurrenderSurrender");
    EXPECT_EQ(seams.ui.confirmTexts.back(), u"co-op surrender");
  }
  // With the ally's part already given up, the question turns from the co-op wording to the plain
  // one, although the game mode is still co-op.
  ScreenState(battle).mCoopResigned = 1;
  Press("MPSurrenderSurrender");
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"surrender");
}

TEST_F(BattleUICommandsTest, TheMultiplayerSaveAsksAndSendsTheWholeTurnOnYes) {
  char path[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("SAVES/TEMP.TMP", path));
  // The folder of the user's save file has to exist before the yes, because sending a turn writes
  // into it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  battle->StateStore().WriteBattleState();   // the state of the turn's start
  // Two buttons lead to the same question. Both hide the surrender panel first, even the save
  // button that carries another name, so the expected calls are the same for both.
  for (const char* control : {"MPSurrenderSaveAndExit", "BattleMPSaveButton"}) {
    SCOPED_TRACE(control);
    seams.lobby.sent.clear();
    Calls();
    Press(control);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hide MPSurrender", "confirm"}));
    seams.ui.confirm(0);
    EXPECT_TRUE(seams.lobby.sent.empty());
    seams.ui.confirm(1);
    // An ASSERT, because back() on an empty vector is undefined. The list holds one flag per turn
    // sent, and false means that the whole turn went out and not just the chat.
    ASSERT_EQ(seams.lobby.sentChatOnly.size(), 1u);
    EXPECT_FALSE(seams.lobby.sentChatOnly.back());
    // Emptied for the second button, whose yes must again leave exactly one entry.
    seams.lobby.sentChatOnly.clear();
  }
}

TEST_F(BattleUICommandsTest, EndBattleOKShowsTheResultsWithTheMusicOfTheOutcome) {
  struct TCase {
    std::int32_t tweak, winner;
    std::vector<std::string> sounds;
  };
  // The viewing side is 0, so winner 0 is a victory and plays music 4, while winner 1 is a defeat
  // and plays music 5. With the tweak at 0 the sound log stays empty: there is not even a fade.
  const TCase cases[] = {
      {0, 0, {}},
      {1, 0, {"fade", "play music 4"}},
      {1, 1, {"fade", "play music 5"}},
  };
  ScreenState(battle).mViewingSide = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE("tweak " + std::to_string(c.tweak) + " winner " + std::to_string(c.winner));
    gTweak.Set(TWEAK_USE_WIN_LOSE_MUSIC, c.tweak);
    ScreenState(battle).mWinner = c.winner;
    // Starts at -1 so that the 0 found after the press proves that this press filled the results,
    // and not the press of an earlier row.
    ScreenState(battle).mResultsFrame = -1;
    seams.sound.calls.clear();
    Calls();
    EXPECT_FALSE(Press("EndBattleOK"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"close from 1", "show Results"}));
    EXPECT_EQ(ScreenState(battle).mResultsFrame, 0);  // the results were filled
    EXPECT_EQ(seams.sound.calls, c.sounds);
  }
}

TEST_F(BattleUICommandsTest, ResultsOKEndsTheBattleForTheGame) {
  ScreenState(battle).mWinner = 1;
  Press("ResultsOK");
  EXPECT_EQ(seams.game.requests, std::vector<std::int32_t>{2});
}

// Button 1 is the right click and must leave the deployment phase untouched. The same control is
// then pressed with button 0, so the difference can come from the button alone.
TEST_F(BattleUICommandsTest, TheEndTurnButtonTakesOnlyALeftClick) {
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  Place(0, 0, 20, 20);
  Press("DeployFightButton", 1);
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_DEPLOYMENT);
  Press("DeployFightButton", 0);
  EXPECT_NE(ScreenState(battle).mPhase, BATTLE_PHASE_DEPLOYMENT);
}

// The advanced button is a toggle: the first press shows its panel and the second hides it. The
// two cancel buttons hide theirs even though the test never opened them. The whole sequence is
// compared in one vector, so the order of the calls counts too.
TEST_F(BattleUICommandsTest, PanelsThatOpenAndClose) {
  Press("BattleAdvancedButton");
  Press("BattleAdvancedButton");
  Press("NewScenCancel");
  Press("CancelBonusCancel");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"show BattleAdvancedPanel", "hide BattleAdvancedPanel", "hide NewScen",
                                               "hide CancelBonus"}));
  EXPECT_EQ(ScreenState(battle).mInterfaceShown, 1);
  Press("BattleToggleUI");
  EXPECT_EQ(ScreenState(battle).mInterfaceShown, 0);
  Press("BattleToggleUI");
  EXPECT_EQ(ScreenState(battle).mInterfaceShown, 1);
}

TEST_F(BattleUICommandsTest, ATipButtonShowsItsTipsText) {
  battle->ShowSystemTip(CKString("First"), CKString("The first tip"));
  battle->ShowSystemTip(CKString("Second"), CKString("The second tip"));
  // The id carries the tip's index, counted from zero: 0xBE00001 minus 0xBE00000 is 1, which picks
  // the second of the two tips added above.
  CUIObject* button = new CUIObject(UIObjectId{0xBE00001}, controls);
  CUIEvent event;
  event.ID = button->GetId().value;
  battle->OnUICommand(event, button);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"show ShowTip", "text ShowTipText The second tip"}));
  // A button beyond the tips there are shows nothing.
  event.ID = 0xBE00002;
  // The control is still the old button and just the event's id has changed, so the tip is chosen
  // by the event. Index 2 is one past the end of two tips.
  battle->OnUICommand(event, button);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(BattleUICommandsTest, NewScenarioSizesAndOffsetsKeepTheirBoundsAndEveryStepRefreshes) {
  struct TCase {
    const char* control;
    std::int32_t width, offsetX;   // before
    std::int32_t widthAfter, offsetAfter;
  };
  // Width stays within 16 to 64, and a step at either bound leaves it there. The upper rows for
  // the offset fit a room counted as width minus offset: at width 20, offset 18 leaves 2 and moves
  // on, while 19 leaves 1 and stops. Offset 25 would leave -5, which is a huge number as unsigned,
  // so it still moves to 26.
  const TCase cases[] = {
      {"NewScenSizeXUp", 63, 0, 64, 0},   {"NewScenSizeXUp", 64, 0, 64, 0},
      {"NewScenSizeXDown", 17, 0, 16, 0}, {"NewScenSizeXDown", 16, 0, 16, 0},
      {"NewScenOffXUp", 20, 18, 20, 19},  {"NewScenOffXUp", 20, 19, 20, 19},
      {"NewScenOffXUp", 20, -5, 20, -4},  {"NewScenOffXUp", 20, 25, 20, 26},   // the room wraps as unsigned
      {"NewScenOffXDown", 20, 1, 20, 0},  {"NewScenOffXDown", 20, 0, 20, 0},   // never before the old map
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.width) + " " + std::to_string(c.offsetX));
    ScreenState(battle).mNewScenario.width = c.width;
    ScreenState(battle).mNewScenario.offsetX = c.offsetX;
    ScreenState(battle).mNewScenario.height = 30;
    Calls();
    Press(c.control);
    EXPECT_EQ(ScreenState(battle).mNewScenario.width, c.widthAfter);
    EXPECT_EQ(ScreenState(battle).mNewScenario.offsetX, c.offsetAfter);
    EXPECT_EQ(ScreenState(battle).mNewScenario.height, 30);
    // The panel is shown again after every step, including the steps that were stopped at a bound
    // and changed no value.
    EXPECT_EQ(Calls(), std::vector<std::string>{"show NewScen"});
  }
  ScreenState(battle).mNewScenario.height = 16;
  Press("NewScenSizeYDown");
  EXPECT_EQ(ScreenState(battle).mNewScenario.height, 16);
  ScreenState(battle).mNewScenario.offsetY = 3;
  Press("NewScenOffYDown");
  EXPECT_EQ(ScreenState(battle).mNewScenario.offsetY, 2);
}

TEST_F(BattleUICommandsTest, NewScenarioStylesSkipNoStyleAndTheSharedStyle) {
  CTileSets sets;   // NOSTYLE 0, GENERIC 1
  // The global points at a local object, so it has to be set back to null before this function
  // ends and destroys the sets. The checks in between are EXPECTs, which do not return early and
  // so cannot skip that line.
  gTileSets = &sets;
  struct TCase {
    const char* control;
    std::uint32_t before, after;
  };
  // Two styles: nothing moves.
  ScreenState(battle).mNewScenario.style = 1;
  Press("NewScenStyleUp");
  EXPECT_EQ(ScreenState(battle).mNewScenario.style, 1u);
  sets.FindStyle("GRASS", true);   // 2
  sets.FindStyle("SNOW", true);    // 3
  // Styles 0 and 1 are not offered, so the choice runs through 2 and 3 and wraps: up from 3 gives
  // 2, down from 2 gives 3. Starting on the excluded 0, up enters at the first real style, 2, and
  // down at the last, 3.
  const TCase cases[] = {
      {"NewScenStyleUp", 2, 3},   {"NewScenStyleUp", 3, 2},   {"NewScenStyleUp", 0, 2},
      {"NewScenStyleDown", 3, 2}, {"NewScenStyleDown", 2, 3}, {"NewScenStyleDown", 0, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " from " + std::to_string(c.before));
    ScreenState(battle).mNewScenario.style = c.before;
    Calls();
    Press(c.control);
    EXPECT_EQ(ScreenState(battle).mNewScenario.style, c.after);
    EXPECT_EQ(Calls(), std::vector<std::string>{"show NewScen"});
  }
  gTileSets = nullptr;
}

TEST_F(BattleUICommandsTest, TheEditorsControlsChangeItsState) {
  ScreenState(battle).mEditorMode = 1;
  CBattleMap& map = *battle->GetMap();
  // The army index walks the army list and stops at both of its ends.
  ASSERT_NE(gSideArena, nullptr);
  const auto last = static_cast<std::int32_t>(gSideArena->GetSideCount()) - 1;
  // The first press is expected to move the index from 0 to 1, which needs at least two armies in
  // the list.
  ASSERT_GE(last, 1);
  map.mSideId[1] = 0;
  Press("ScenEdSide1");
  EXPECT_EQ(map.mSideId[1], 1);
  // Presses last + 2 times, more than the distance to the end, so the surplus presses run against
  // the end. A wrapping index would come out somewhere else. The right clicks below do the same
  // towards 0.
  for (std::int32_t i = 0; i <= last + 1; ++i) Press("ScenEdSide1");
  EXPECT_EQ(map.mSideId[1], last);
  for (std::int32_t i = 0; i <= last + 1; ++i) Press("ScenEdSide1", 1);
  EXPECT_EQ(map.mSideId[1], 0);

  // A plain click moves the points by 100 and stops at zero: 150 becomes 50, and 50 becomes 0
  // instead of -50. With Shift held the step is 10, so the next click up gives 10.
  map.mPoints[0] = 150;
  Press("ScenEdPointsDown0");
  EXPECT_EQ(map.mPoints[0], 50);
  Press("ScenEdPointsDown0");
  EXPECT_EQ(map.mPoints[0], 0);
  seams.input.held.insert(BATTLE_KEY_SHIFT);
  Press("ScenEdPointsUp0");
  EXPECT_EQ(map.mPoints[0], 10);
  // Releases Shift, since a key left in the set would count as held for all the presses below.
  seams.input.held.clear();

  // Two presses lead from 1 to 0, so this is no plain on/off switch, which would be back at 1. The
  // setting passes through another value first.
  map.mDeployment = 1;
  Press("ScenEdDeployToggle");
  Press("ScenEdDeployToggle");
  EXPECT_EQ(map.mDeployment, 0);

  // The unit tool pressed again switches the side; the text tool remembers the tool before.
  Press("ScenEdUnitMode");
  EXPECT_EQ(ScreenState(battle).mEditorTool, 2);
  EXPECT_EQ(ScreenState(battle).mEditorSide, 0);
  Press("ScenEdUnitMode");
  EXPECT_EQ(ScreenState(battle).mEditorSide, 1);
  Press("ScenEdTextButton");
  Press("ScenEdReinfButton");
  EXPECT_EQ(ScreenState(battle).mEditorTool, 6);
  // Still 2, the unit tool: going from the text button on to the next tool did not overwrite the
  // remembered one.
  EXPECT_EQ(ScreenState(battle).mEditorPreviousTool, 2);

  Press("ScenEdEdgingButton");
  // The choice has to land in two places: in the game's options under its name, and in the
  // battle's own state, which the editor works with.
  EXPECT_EQ(seams.game.options["EditorAutoEdge"], 1);
  EXPECT_EQ(ScreenState(battle).mEditorAutoEdge, 1);

  // Changes not saved: the exit asks, and its yes goes to the main menu.
  Calls();
  Press("ScenEdExit");
  EXPECT_EQ(Calls(), std::vector<std::string>{"confirm"});
  seams.ui.confirm(1);
  EXPECT_EQ(seams.game.mainMenus, 1);
  // The test never sets this flag itself, so the question above depended on the earlier edits
  // having marked the scenario as changed. Once it is cleared, the exit leaves editor mode without
  // asking.
  ScreenState(battle).mEditorUnsaved = 0;
  Press("ScenEdExit");
  EXPECT_EQ(ScreenState(battle).mEditorMode, 0);
}

// The scenario-selection list: a list box "ScenSelList" under the controls.
class ScenarioSelectTest : public BattleUICommandsTest {
 protected:
  void SetUp() override {
    BattleUICommandsTest::SetUp();
    list = ui.Widget<CUIListBox>("ScenSelList", controls, KernelRect{0, 0, 400, 400}, KernelRect{0, 0, 400, 400}, "",
                                 "", "");
  }
  // Writes each row as "text=data", so that one comparison covers the wording, the order and the
  // number stored with the row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::int32_t i = 0; i < list->GetItemCount(); ++i) {
      char text[256];
      rows.push_back(std::string(list->GetItem(i).text.ToAnsi(text, sizeof text)) + "=" +
                     std::to_string(list->GetItem(i).data));
    }
    return rows;
  }
  CUIListBox* list = nullptr;
};

TEST_F(ScenarioSelectTest, TheScenarioListOffersANewScenarioFirstThenTheCampaignsFilesInNameOrder) {
  CScopedStringStore strings;
  strings.Set("IDS_ED_NEW_SCENARIO", u"New scenario");
  const std::string campaign = testsupport::MakeTempDir("scenario-select");
  std::filesystem::create_directories(campaign + "/SCENARIOS");
  // RIVER is created before DUEL, so the expected order must come from sorting. NOTES.TXT has
  // another extension and must not be listed.
  for (const char* file : {"RIVER.RKM", "DUEL.RKM", "NOTES.TXT"}) std::ofstream(campaign + "/SCENARIOS/" + file) << "x";
  seams.game.campaign = campaign;
  // A row from an earlier use of the list. It has to be gone after the fill, which shows that the
  // list is rebuilt and not added to.
  list->AddItem(u"left over", 7, 0, TUITexture{}, nullptr);
  ScreenState(battle).mSelectionListMode = TBattleEditorState::SELECT_PLUGINS;   // the plug-ins were listed before
  battle->FillScenarioSelectList();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"New scenario=1", "DUEL.RKM=0", "RIVER.RKM=0"}));
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  EXPECT_TRUE(Called("object on ScenSelOK"));
  EXPECT_EQ(ScreenState(battle).mSelectionListMode, TBattleEditorState::SELECT_SCENARIOS);
  // Filling turns the plug-in mode into the plain scenario mode, but the editing variant has to
  // survive it, because OK later uses the mode to decide between playing and editing a file.
  ScreenState(battle).mSelectionListMode = TBattleEditorState::SELECT_SCENARIOS_TO_EDIT;
  battle->FillScenarioSelectList();
  EXPECT_EQ(ScreenState(battle).mSelectionListMode, TBattleEditorState::SELECT_SCENARIOS_TO_EDIT);
}

TEST_F(ScenarioSelectTest, OKLoadsTheChosenFileOrOpensTheNewScenarioPanel) {
  list->AddItem(u"New scenario", 1, 0, TUITexture{}, nullptr);
  list->AddItem(u"DUEL.RKM", 0, 0, TUITexture{}, nullptr);
  struct TCase {
    std::int32_t mode, row;
    std::vector<std::string> starts, calls;
  };
  // Row 0 carries data 1 and opens the new-scenario panel instead of starting a file. For row 1
  // the mode decides: the file is played, or opened for editing, or, while plug-ins are listed,
  // nothing happens.
  const TCase cases[] = {
      {TBattleEditorState::SELECT_SCENARIOS, 1, {"scenario DUEL.RKM"}, {}},
      {TBattleEditorState::SELECT_SCENARIOS, 0, {}, {"hide ScenSel", "show NewScen"}},
      {TBattleEditorState::SELECT_SCENARIOS_TO_EDIT, 1, {"edit DUEL.RKM"}, {}},
      {TBattleEditorState::SELECT_PLUGINS, 1, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " row " + std::to_string(c.row));
    ScreenState(battle).mSelectionListMode = c.mode;
    list->SetSelected(c.row);
    seams.game.starts.clear();
    Calls();
    EXPECT_FALSE(Press("ScenSelOK"));
    EXPECT_EQ(seams.game.starts, c.starts);
    EXPECT_EQ(Calls(), c.calls);
  }
}

TEST_F(ScenarioSelectTest, ARowOfThePluginListShowsOrHidesItsPlugin) {
  CUIObject* root = ui.Find(BATTLE_PLUGIN_ROOT_NAME);
  ASSERT_NE(root, nullptr);
  for (const char* name : {"RULER", "NOTES"}) {
    TBattlePlugin plugin;
    plugin.folder = name;
    plugin.title = CKString(name).GetText();
    plugin.description = u"what it does";
    // The plug-in's root starts as a child of the common plug-in root. Hiding and showing work on
    // that parent link, which the checks below follow.
    plugin.root = ui.Add(name, root);
    ScreenState(battle).mPlugins.push_back(plugin);
  }
  Calls();
  battle->FillPluginSelectList();
  EXPECT_EQ(ScreenState(battle).mSelectionListMode, TBattleEditorState::SELECT_PLUGINS);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"[X] RULER=0", "[X] NOTES=1"}));
  EXPECT_EQ(std::u16string(list->GetItem(1).tooltip.GetText()), u"what it does");
  // OK is switched off for plug-ins, since a click on a row already does the work.
  EXPECT_TRUE(Called("object off ScenSelOK"));

  CUIEvent event;
  event.ID = list->GetId().value;
  // DATA names the row that was clicked. Row 1 is NOTES, so RULER has to keep its mark through
  // both clicks.
  event.DATA = 1;
  battle->OnUICommand(event, list);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"[X] RULER=0", "[ ] NOTES=1"}));
  EXPECT_FALSE(ScreenState(battle).mPlugins[1].active);
  EXPECT_EQ(ScreenState(battle).mPlugins[1].root->GetParent(), nullptr);   // held by the battle screen
  EXPECT_TRUE(ScreenState(battle).mPlugins[1].held);
  // The same event sent again undoes the first: the root goes back under its old parent and is no
  // longer held.
  battle->OnUICommand(event, list);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"[X] RULER=0", "[X] NOTES=1"}));
  EXPECT_EQ(ScreenState(battle).mPlugins[1].root->GetParent(), root);
  EXPECT_FALSE(ScreenState(battle).mPlugins[1].held);
  // A row beyond the plug-ins, or the scenario mode, changes nothing.
  event.DATA = 2;
  battle->OnUICommand(event, list);
  ScreenState(battle).mSelectionListMode = TBattleEditorState::SELECT_SCENARIOS;
  event.DATA = 0;
  battle->OnUICommand(event, list);
  EXPECT_TRUE(ScreenState(battle).mPlugins[0].active && ScreenState(battle).mPlugins[1].active);
  ScreenState(battle).mPlugins.clear();
}

TEST_F(BattleUICommandsTest, AFreeTextMarkerIsTheFirstWithAnIdFromTheOneAskedOrANewOneAfterTheHighest) {
  if (!battle->GetTextManager()) battle->CreateTextManager();
  CBattleTextManager& texts = *battle->GetTextManager();
  EXPECT_EQ(battle->FindFreeTextMarker(1000, false), nullptr);
  TBattleText* first = battle->FindFreeTextMarker(1000, true);   // none yet: the id asked
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 1000);
  EXPECT_EQ(first->life, -1);
  const float there[3] = {64.0f, 0.0f, -64.0f};
  texts.ShowTextMarker(there, "", 0, 0xFFFFFFFFu, 0.0f, -1, 1007);
  texts.ShowTextMarker(there, "", 0, 0xFFFFFFFFu, 0.0f, -1, 1003);
  // "First" means first in the order the markers were added, not the lowest id: 1007 was added
  // before 1003, so it is the answer even though 1003 also qualifies.
  EXPECT_EQ(battle->FindFreeTextMarker(1001, false)->id, 1007);   // the first from 1001 on
  EXPECT_EQ(battle->FindFreeTextMarker(1008, false), nullptr);
  // Asked to create, the search does not hand back an existing marker. The highest id from 1000 on
  // is 1007, so the new marker gets 1008.
  EXPECT_EQ(battle->FindFreeTextMarker(1000, true)->id, 1008);
  while (texts.GetCount() < MAX_BATTLE_TEXTS) texts.ShowTextMarker(there, "", 0, 0, 0.0f, -1, 5);
  EXPECT_EQ(battle->FindFreeTextMarker(1000, true), nullptr);   // no room
}

// Without a downloaded turn the button loads nothing, closes nothing and answers false. With one
// it loads the turn once, closes the screens from layer 0 up and answers true.
TEST_F(BattleUICommandsTest, TheReplayButtonTakesTheLobbysDownloadedTurnOnly) {
  Calls();
  EXPECT_FALSE(Press("BattleReplayMP"));
  EXPECT_EQ(seams.lobby.turnLoads, 0);
  EXPECT_TRUE(Calls().empty());
  seams.lobby.downloadedTurn = true;
  EXPECT_TRUE(Press("BattleReplayMP"));
  EXPECT_EQ(seams.lobby.turnLoads, 1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"close from 0"});
}

TEST_F(BattleUICommandsTest, TheEditorsButtonsOpenItsPanels) {
  ScreenState(battle).mEditorMode = 1;
  struct TCase {
    const char* control;
    std::vector<std::string> calls;
  };
  // Most of the buttons open one panel. The co-op button also hides the scenario data panel, and
  // that hide has to follow the show, because the calls are compared in order.
  const TCase cases[] = {
      {"ScenEdMoreButton", {"show ScenEdMore"}},
      {"ScenEdAchButton", {"show ScenEdAch"}},
      {"ScenEdUIWizButton", {"show ScenEdUIWizard"}},
      {"ScenEdCoopButton", {"show ScenEdCoop", "hide ScenData"}},
      {"ScenEdSquadTexButton", {"show ScenEdSquadTex"}},
      {"ScenEdSquadTexExit", {"hide ScenEdSquadTex"}},
      {"ScenEdLightingButton", {"show ScenEdLighting"}},
      {"ScenEdNew", {"show NewScen"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.control);
    Calls();
    EXPECT_FALSE(Press(c.control));
    EXPECT_EQ(Calls(), c.calls);
  }

  // The plug-ins' list in the selection panel.
  ui.Widget<CUIListBox>("ScenSelList", controls, KernelRect{0, 0, 400, 400}, KernelRect{0, 0, 400, 400}, "", "", "");
  Press("ScenEdPluginButton");
  EXPECT_EQ(ScreenState(battle).mSelectionListMode, TBattleEditorState::SELECT_PLUGINS);
  EXPECT_TRUE(Called("show ScenSel"));

  // The scenario files' load/save screen, on this scenario's row.
  auto* files = ui.Widget<CUIListBox>("LSLIST", controls, KernelRect{0, 0, 400, 400}, KernelRect{0, 0, 400, 400}, "",
                                      "", "");
  files->AddItem(u"CROSSING.RKM", 0, 0, TUITexture{}, nullptr);
  files->AddItem(u"duel.rkm", 1, 0, TUITexture{}, nullptr);
  // The name has neither the extension nor the lower case of the row "duel.rkm", yet that row must
  // be selected and its text copied into the name field. So the match ignores both.
  ScreenState(battle).mSetup.scenarioName = "DUEL";
  seams.game.starts.clear();
  Calls();
  Press("ScenEdFile");
  EXPECT_EQ(seams.game.starts, std::vector<std::string>{"load save 1 0 LSLIST"});
  EXPECT_EQ(files->GetSelectedIndex(), 1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"text LSTEXT duel.rkm"});
}

TEST_F(BattleUICommandsTest, TheEditorsListsTakeTheirChoice) {
  ScreenState(battle).mEditorMode = 1;
  CBattleMap& map = *battle->GetMap();
  auto* sets = ui.Widget<CUIListBox>("ScenEdSetList", controls, KernelRect{0, 0, 400, 400}, KernelRect{0, 0, 400, 400},
                                     "", "", "");
  auto* items = ui.Widget<CUIListBox>("ScenEdTileList", controls, KernelRect{0, 0, 400, 400},
                                      KernelRect{0, 0, 400, 400}, "", "", "");
  auto* textures = ui.Widget<CUIListBox>("ScenEdSquadTexList", controls, KernelRect{0, 0, 400, 400},
                                         KernelRect{0, 0, 400, 400}, "", "", "");
  // Leaves the list with a single selected row that carries the given data, then sends the click a
  // real choice would send. The handler therefore has to take its value from the selected row's
  // data, as the row's index is 0 every time.
  auto choose = [&](CUIListBox* list, std::int32_t data, std::int32_t button = 0) {
    list->Clear();
    list->AddItem(u"row", data, 0, TUITexture{}, nullptr);
    list->SetSelected(0);
    CUIEvent event;
    event.ID = list->GetId().value;
    event.EVENT = button;
    battle->OnUICommand(event, list);
  };
  ScreenState(battle).mEditorTool = 0;
  choose(sets, 3);
  choose(items, 12);
  EXPECT_EQ(ScreenState(battle).mEditorSet, 3);
  EXPECT_EQ(ScreenState(battle).mEditorTileDef, 12);
  // The unit tool: the squad type filter, the template, and that template's texture variant.
  ScreenState(battle).mEditorTool = 2;
  // The same list means something else under the unit tool: its choice goes into the squad filter,
  // and the tile set picked before stays 3.
  choose(sets, 0x1000002);
  choose(items, 5);
  // The texture is stored for the template chosen just before, number 5, so this choice has to
  // come after that one.
  choose(textures, 3);
  EXPECT_EQ(ScreenState(battle).mEditorSquadFilter, 0x1000002);
  EXPECT_EQ(ScreenState(battle).mEditorSet, 3);
  EXPECT_EQ(map.mSquadTextures[5], 3);
  // The bonus tool: a left click gives the side a card, another click takes the first away.
  ScreenState(battle).mEditorTool = 3;
  ScreenState(battle).mEditorSide = 1;
  ScreenState(battle).mScenEdBonusNames = {"AIRSTRIKE.BSF", "SUPPLY.BSF"};
  map.mBonusCount[1] = 0;
  // The three clicks give side 1 the cards SUPPLY, AIRSTRIKE, SUPPLY; duplicates are allowed. The
  // right click on SUPPLY then removes the first of the two, the others move up to AIRSTRIKE,
  // SUPPLY, and the third slot is left as an empty string.
  choose(items, 1);
  choose(items, 0);
  choose(items, 1);
  ASSERT_EQ(map.mBonusCount[1], 3u);
  choose(items, 1, 1);
  ASSERT_EQ(map.mBonusCount[1], 2u);
  EXPECT_STREQ(map.mBonusNames[1][0], "AIRSTRIKE.BSF");
  EXPECT_STREQ(map.mBonusNames[1][1], "SUPPLY.BSF");
  EXPECT_EQ(map.mBonusNames[1][2][0], '\0');
  while (map.mBonusCount[1] < MAX_BONUS_NAMES) choose(items, 0);
  choose(items, 1);   // every slot taken
  EXPECT_EQ(map.mBonusCount[1], MAX_BONUS_NAMES);
  choose(items, 7);   // no such script
  EXPECT_EQ(map.mBonusCount[1], MAX_BONUS_NAMES);
}

// Units made from the map's placements need the unit scripts of a data tree.
using ForceDoneTest = UnitsFixture;

TEST_F(ForceDoneTest, TheDefaultForceJoinsAsFarAsThePointsGo) {
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  CBattleMap& map = *battle->GetMap();
  map.mPlacementCount[0] = 2;
  for (std::uint32_t i = 0; i < 2; ++i) {
    MapUnitPlacement& p = map.mPlacements[0][i];
    p.squadTemplate = 0;
    p.selection = 2;   // offered by default
    p.loadedTemplate = -1;
    // The two units get neighbouring places, 20 and 21, so a shared position cannot be what keeps
    // one of them out.
    p.x = 20 + static_cast<std::int32_t>(i);
    p.y = 20;
  }
  ScreenState(battle).mForcePoints[0] = 100;   // one of the two
  // This test uses the units fixture, which has no Press(), so the control and its event are put
  // together by hand.
  CUIObject* done = ui.Add("ForceDone", ui.Screen("Force", 2));
  CUIEvent event;
  event.ID = done->GetId().value;
  battle->OnUICommand(event, done);
  // The points covered the first unit and were then too few for the second, which is left out
  // while the force is still completed.
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 1u);
}

}  // namespace
}  // namespace battletest
