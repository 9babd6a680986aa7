// The battle screen's panels: the briefing, the scenario's interface, the bonus cards' use, the
// system tips' column and the log.
#include "battle/BattleFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/Tweak.h"
#include "script/ScriptStrings.h"
#include "support/ScopedStringStore.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace battletest {
namespace {

// The test built-ins with the briefing's two: SetBriefingScreen keeps its texts as the
// battle's pages, ShowUIScreen records its texts and shows the screen named first.
class CBriefingBuiltins : public CTestBuiltins {
 public:
  // CallFunction compares an index with 50 and 51 before it hands the rest to CTestBuiltins, so a
  // base built-in with one of these numbers would no longer be reached.
  static constexpr std::int32_t kSetBriefing = 50;
  static constexpr std::int32_t kShowScreen = 51;
  std::int32_t CallFunction(std::int32_t index, const std::int32_t* values, std::int32_t count,
                            CScriptInstance* context) override {
    if (index == kSetBriefing) {
      CBattleDisplay* battle = GetBattleDisplay();
      ScreenState(battle).mBriefingCount = count;
      // One row is written for each value, and FindFunction announces at most four. The "%s"
      // format copies the page as data, so percent signs survive, and a text longer than
      // BRIEFING_ARG_SIZE - 1 characters is cut with its terminator kept.
      for (std::int32_t i = 0; i < count; ++i)
        std::snprintf(ScreenState(battle).mBriefingArgs[i], BRIEFING_ARG_SIZE, "%s", ScriptStringText(static_cast<std::uint32_t>(values[i])));
      return 0;
    }
    if (index == kShowScreen) {
      std::vector<std::string> texts;
      for (std::int32_t i = 0; i < count; ++i) texts.emplace_back(ScriptStringText(static_cast<std::uint32_t>(values[i])));
      // The texts are recorded before the screen is shown, so a call without a UI or without
      // values still leaves its entry for the tests to count.
      shown.push_back(texts);
      // The handler is built before the fixture's seams, so ui is null until the fixture's
      // constructor body sets it. The count check protects texts[0].
      if (ui && count > 0) ui->ShowScreen(texts[0].c_str());
      return 0;
    }
    return CTestBuiltins::CallFunction(index, values, count, context);
  }
  // The limits 3 and 4 are set before the name is compared, so they hold for both briefing
  // built-ins; for other names the base gets the same references to fill in. An index of -1 makes
  // ShowUIScreen look as if it did not exist.
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    minParams = 3;
    maxParams = 4;
    if (std::string(name) == "SetBriefingScreen") return kSetBriefing;
    if (std::string(name) == "ShowUIScreen") return offerShowScreen ? kShowScreen : -1;
    return CTestBuiltins::FindFunction(name, minParams, maxParams);
  }
  // One entry for each ShowUIScreen call, in call order. Nothing here empties it, so a test that
  // shows several briefings has to clear it between them.
  std::vector<std::vector<std::string>> shown;
  CBattleUI* ui = nullptr;
  // Read when the name is looked up, not when the function is called: an index handed out earlier
  // keeps working after this turns false.
  bool offerShowScreen = true;
};

// Starts the tests in a 40 by 40 battle that is already in its turns phase, with the scenario
// named DUEL. The table of briefing cases relies on that name, because the default pages DUEL_MAP
// and IDS_DUEL_INTRO are made from it.
class BattlePanelsTest : public BattleFixture {
 protected:
  // The base takes ownership of the built-ins, and builtins is only a typed view of its handler.
  // The static_cast holds because this same constructor passed a CBriefingBuiltins; another
  // handler type here would make it invalid.
  BattlePanelsTest() : BattleFixture(std::make_unique<CBriefingBuiltins>()) {
    builtins = static_cast<CBriefingBuiltins*>(handler);
    builtins->ui = &seams.ui;
    BuildArena();
    BuildBattle(40, 40);
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mSetup.scenarioName = "DUEL";
  }
  // Hands over the recorded UI calls and empties the list, so the next check sees only what came
  // after. LastShown reads the same list and finds nothing that was taken here.
  std::vector<std::string> Calls() {
    std::vector<std::string> out = seams.ui.calls;
    seams.ui.calls.clear();
    return out;
  }
  // The last "object on/off NAME" the UI was told, or "".
  std::string LastShown(const std::string& name) {
    // Searches from the newest entry back and compares the end of the entry, so "BattleToggleUI"
    // does not match an entry for "BattleToggleUIBack". The size test comes first because the
    // subtraction would wrap around on an entry shorter than the name.
    for (auto it = seams.ui.calls.rbegin(); it != seams.ui.calls.rend(); ++it)
      if (it->size() > name.size() && it->compare(it->size() - name.size(), name.size(), name) == 0 &&
          it->rfind("object ", 0) == 0)
        return *it;
    return "";
  }
  CBriefingBuiltins* builtins = nullptr;
};

TEST_F(BattlePanelsTest, TheBriefingComesFromTheCallbackOrTheDefaultPagesOrNotAtAll) {
  struct TCase {
    const char* name;
    const char* callback;   // the scenario script's BRIEFING_CALLBACK body, or null for none
    bool mapObject;         // a UI object "DUEL_MAP" exists
    bool showScreen;        // the built-in ShowUIScreen exists
    // The texts ShowUIScreen must get. An empty list means that it is not called and that the
    // stage and the hidden flag stay 0.
    std::vector<std::string> shown;
  };
  // The second case has a DUEL_MAP object and still shows nothing: a callback that sets no pages
  // rules out the default ones. The defaults need both a missing callback and the map object.
  const TCase cases[] = {
      {"the callback's pages", "SetBriefingScreen(\"Briefing\", \"Anim1\", \"IDS_DUEL_INTRO\", \"BriefingMap:DUEL_MAP\")",
       false, true, {"Briefing", "Anim1", "IDS_DUEL_INTRO", "BriefingMap:DUEL_MAP"}},
      {"a callback that sets none", "Log(\"brief\", SIDE)", true, true, {}},
      {"the default pages", nullptr, true, true, {"DUEL_MAP", "Anim1", "IDS_DUEL_INTRO"}},
      {"neither", nullptr, false, true, {}},
      {"no ShowUIScreen", "SetBriefingScreen(\"Briefing\", \"Anim1\", \"IDS_DUEL_INTRO\")", false, false, {}},
  };
  std::uint32_t id = 0x7100;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One battle serves the whole table, and a case that shows its briefing leaves stage 2 and the
    // scenario UI hidden. Without the reset the next case would start from that.
    ScreenState(battle).mBriefingCount = 0;
    ScreenState(battle).mBriefingStage = 0;
    ScreenState(battle).mScenarioUIHidden = 0;
    builtins->shown.clear();
    builtins->offerShowScreen = c.showScreen;
    // A new number for each case gives its script a file name and id of its own, 0x7101 for the
    // first, so no case meets the script of an earlier one.
    ++id;
    ScreenState(battle).mScenarioScript =
        c.callback ? Script("SCEN" + std::to_string(id) + ".BSF", std::string("FUNCTION BRIEFING_CALLBACK(SIDE)\n{\n") + c.callback + "\nRETURN 0\n}\n", id)
                   : nullptr;
    CUIObject* map = c.mapObject ? ui.Screen("DUEL_MAP", 2) : nullptr;
    battle->ShowBriefing(1);
    if (c.shown.empty()) {
      EXPECT_TRUE(builtins->shown.empty());
      EXPECT_EQ(ScreenState(battle).mBriefingStage, 0);
      EXPECT_EQ(ScreenState(battle).mScenarioUIHidden, 0);
    } else {
      ASSERT_EQ(builtins->shown.size(), 1u);
      EXPECT_EQ(builtins->shown[0], c.shown);
      // The stages seen in these tests are 0 for no briefing, 1 for one that is requested and
      // waits, and 2 for one on the screen.
      EXPECT_EQ(ScreenState(battle).mBriefingStage, 2);
      EXPECT_EQ(ScreenState(battle).mScenarioUIHidden, 1);
    }
    // The object has to go before the next case: "neither" follows "the default pages" and would
    // find its DUEL_MAP.
    if (map) ui.Manager().RemoveScreen("DUEL_MAP");
  }
  // With neither, the button that shows the briefing again stays hidden.
  ScreenState(battle).mScenarioScript = nullptr;
  ScreenState(battle).mBriefingCount = 0;
  battle->ShowBriefing(1);
  battle->DrawScenarioUI();
  EXPECT_EQ(LastShown("BattleShowBriefing"), "object off BattleShowBriefing");
}

TEST_F(BattlePanelsTest, ALongPageIsCutAndShownAsItIs) {
  // The cut is made by SetBriefingScreen in CBriefingBuiltins, and the page must then pass through
  // the display at that length. The first page, "%s%n", shows that the display does not use a page
  // as a format string on the way.
  const std::string longName(400, 'A');
  ScreenState(battle).mScenarioScript = Script(
      "SCEN.BSF", "FUNCTION BRIEFING_CALLBACK(SIDE)\n{\nSetBriefingScreen(\"%s%n\", \"Anim1\", \"" + longName + "\")\nRETURN 0\n}\n",
      0x7200);
  battle->ShowBriefing(1);
  ASSERT_EQ(builtins->shown.size(), 1u);
  EXPECT_EQ(builtins->shown[0][0], "%s%n");
  EXPECT_EQ(builtins->shown[0][2], std::string(BRIEFING_ARG_SIZE - 1, 'A'));
}

TEST_F(BattlePanelsTest, ARequestedBriefingWaitsForAQuietFrameAndItsEndRestoresTheView) {
  ScreenState(battle).mScenarioScript = Script(
      "SCEN.BSF", "FUNCTION BRIEFING_CALLBACK(SIDE)\n{\nSetBriefingScreen(\"Briefing\", \"Anim1\", \"IDS_X\")\nRETURN 0\n}\n",
      0x7300);
  // Drops what the setup recorded, so that the first list compared below begins with the
  // briefing's request.
  Calls();
  // With 0 the briefing is only requested and UpdateBriefing shows it later; with 1, as in the
  // other tests, it is on the screen when the call returns.
  battle->ShowBriefing(0);
  EXPECT_EQ(ScreenState(battle).mBriefingStage, 1);
  battle->TurnFiles().StartReplay();  // a replay runs
  battle->UpdateBriefing();
  EXPECT_EQ(ScreenState(battle).mBriefingStage, 1);
  // The screens under it wait from the request on.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"briefing 0", "state BattleCommon 1", "state Force 1"}));
  // A replay position of -1 ends the replay, which was all that held the briefing back.
  ScreenState(battle).mReplayPosition = -1;
  // The view is set after the request and before the update that shows the screen. That 300 and 20
  // come back at the end proves the view is saved on showing, not on requesting.
  ScreenState(battle).mCameraZoom = 300.0f;
  ScreenState(battle).mCameraTarget[0] = 20.0f;
  battle->UpdateBriefing();
  EXPECT_EQ(ScreenState(battle).mBriefingStage, 2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"briefing 1", "show Briefing"}));

  // While the screen shows, the briefing holds; once it is gone the camera comes back.
  ScreenState(battle).mCameraZoom = 900.0f;
  ScreenState(battle).mCameraTarget[0] = 5.0f;
  battle->UpdateBriefing();
  EXPECT_EQ(ScreenState(battle).mBriefingStage, 2);
  EXPECT_TRUE(Calls().empty());
  seams.ui.HideScreen("Briefing");
  battle->UpdateBriefing();
  EXPECT_EQ(ScreenState(battle).mBriefingStage, 0);
  EXPECT_EQ(ScreenState(battle).mCameraZoom, 300.0f);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[0], 20.0f);
  EXPECT_EQ(ScreenState(battle).mScenarioUIHidden, 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"hide Briefing", "state BattleCommon 0", "state Force 0"}));

  // Over the force screen the camera stays where the force screen has it.
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  battle->ShowBriefing(1);
  // The zoom was 300 when this briefing opened, so a restored view would show up as 300 instead of
  // 700.
  ScreenState(battle).mCameraZoom = 700.0f;
  seams.ui.HideScreen("Briefing");
  battle->UpdateBriefing();
  EXPECT_EQ(ScreenState(battle).mCameraZoom, 700.0f);
}

TEST_F(BattlePanelsTest, TheScenarioInterfaceAndItsButtons) {
  ScreenState(battle).mScenarioScript = Script("SCEN.BSF", "FUNCTION DrawScenarioUI()\n{\nLog(\"draw\")\nRETURN 0\n}\n", 0x7400);
  CUnit& selected = Unit(0, 0, 0, 20, 20);
  CUnit& target = Unit(1, 0, 0, 22, 20);
  // The target is reached through the tile under the pointer, so the occupancy must include the
  // units just placed before anything is drawn.
  battle->RebuildTileOccupancy();
  ScreenState(battle).mSideToMove = 0;
  ScreenState(battle).mSelectedUnit = 0;
  selected.mScript = Script("A.BSF", "FUNCTION DrawSelectedUI(ME)\n{\nLog(\"selected\", ME)\nRETURN 0\n}\n", 0x7401);
  target.mScript = Script("B.BSF", "FUNCTION DrawTargetUI(ME, TARGET)\n{\nLog(\"target\", ME, TARGET)\nRETURN 0\n}\n", 0x7402);
  ScreenState(battle).mPointerTile[0] = 22;
  ScreenState(battle).mPointerTile[1] = 20;
  battle->DrawScenarioUI();
  // The scenario draws first, then the selected unit, then the target. DrawTargetUI runs in the
  // target's script, yet its ME is the selected unit, 0, and its TARGET the unit under the
  // pointer: side 1, unit 0, so 1000.
  EXPECT_EQ(handler->log, (std::vector<std::string>{"draw:", "selected:0", "target:0,1000"}));
  EXPECT_EQ(LastShown("BattleToggleUI"), "object on BattleToggleUI");
  EXPECT_EQ(LastShown("BattleShowBriefing"), "object off BattleShowBriefing");
  EXPECT_EQ(LastShown("BattleToggleUIBack"), "object on BattleToggleUIBack");

  // Toggled off the scenario draws nothing, but its toggle stays to turn it on again; the unit
  // hooks still run.
  ScreenState(battle).mInterfaceShown = 0;
  // With pages present there is a briefing to show again, so its button comes on. The first draw
  // had none and kept it off, and the toggle has no say in this.
  ScreenState(battle).mBriefingCount = 3;
  handler->log.clear();
  battle->DrawScenarioUI();
  EXPECT_EQ(handler->log, (std::vector<std::string>{"selected:0", "target:0,1000"}));
  EXPECT_EQ(LastShown("BattleToggleUI"), "object on BattleToggleUI");
  EXPECT_EQ(LastShown("BattleShowBriefing"), "object on BattleShowBriefing");

  // The other player's turn in a multiplayer game: no unit hooks.
  seams.game.mode = GAME_MODE_VERSUS;
  // Side 0 is still to move, so viewing as side 1 makes this the other player's turn. The
  // interface is still toggled off from above, which is why the log must be completely empty here.
  ScreenState(battle).mViewingSide = 1;
  handler->log.clear();
  battle->DrawScenarioUI();
  EXPECT_TRUE(handler->log.empty());
}

TEST_F(BattlePanelsTest, ChoosingTheSameBonusCardTwiceBringsBackTheUnitSelectedBefore) {
  Unit(0, 0);
  Unit(0, 1, 0, 21, 20);
  struct TCase {
    const char* name;
    // By the outcomes below, -1 selects the card and leaves the unit selected, 0 leaves the card
    // unselected, and 1 selects the card and clears the unit's selection.
    std::int32_t result;   // SELECT_BONUS's
    std::int32_t bonusAfter, unitAfter;
  };
  const TCase cases[] = {
      {"keeps the card", -1, 0, 1},
      {"refuses the card", 0, -1, 1},
      {"takes the card", 1, 0, -1},
  };
  std::uint32_t id = 0x7500;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    ScreenState(battle).mBonusScripts[0][0] =
        Script("CARD" + std::to_string(id) + ".BSF", "FUNCTION SELECT_BONUS()\n{\nRETURN " + std::to_string(c.result) + "\n}\n", id);
    ScreenState(battle).mBonusScriptCount[0] = 1;
    // Each case starts without a card and with unit 1 selected. A card left selected by the case
    // before would turn the call into a second choice of the same card.
    ScreenState(battle).mSelectedBonus = -1;
    ScreenState(battle).mSelectedUnit = 1;
    battle->SelectBonus(0);
    EXPECT_EQ(ScreenState(battle).mSelectedBonus, c.bonusAfter);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.unitAfter);
  }
  // A second card keeps the unit aside; the same card again puts the unit back.
  ScreenState(battle).mBonusScripts[0][1] = Script("CARD2.BSF", "FUNCTION SELECT_BONUS()\n{\nRETURN 1\n}\n", ++id);
  ScreenState(battle).mBonusScriptCount[0] = 2;
  battle->SelectBonus(1);
  EXPECT_EQ(ScreenState(battle).mSelectedBonus, 1);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  battle->SelectBonus(1);
  EXPECT_EQ(ScreenState(battle).mSelectedBonus, -1);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
  // A card the side does not hold is nothing.
  battle->SelectBonus(5);
  EXPECT_EQ(ScreenState(battle).mSelectedBonus, -1);
}

TEST_F(BattlePanelsTest, TheCancelPanelNamesTheCardInPlay) {
  CScopedStringStore strings;
  // The panel's text is this string, an empty line and the card's name.
  strings.Set("IDS_BONUS_CANCEL_CHECK", u"End it?");
  ScreenState(battle).mBonusScripts[0][0] = Script("CARD.BSF", "FUNCTION SELECT_BONUS()\n{\nRETURN 1\n}\n", 0x7580);
  ScreenState(battle).mBonusScriptCount[0] = 1;
  // The name also serves as a string id. While the store has no FLARES the name itself is shown;
  // once it is set, its text takes the name's place.
  std::snprintf(battle->GetMap()->mBonusNames[0][0], 64, "%s", "FLARES");
  Calls();
  battle->SelectBonus(0);
  EXPECT_EQ(Calls(), std::vector<std::string>{"text CancelBonusText End it?\n\nFLARES"});
  strings.Set("FLARES", u"Flares light the night");
  // Without this the call would choose the selected card a second time and put it back instead of
  // filling the panel.
  ScreenState(battle).mSelectedBonus = -1;
  battle->SelectBonus(0);
  EXPECT_EQ(Calls(), std::vector<std::string>{"text CancelBonusText End it?\n\nFlares light the night"});
}

TEST_F(BattlePanelsTest, EndingABonusCardQueuesItsCancelOnlyWhenSent) {
  // CANCEL_BONUS is the second function of the script, and counted from 0 that is the 1 expected
  // in the order's function field.
  ScreenState(battle).mBonusScripts[0][0] =
      Script("CARD.BSF", "FUNCTION SELECT_BONUS()\n{\nRETURN 1\n}\nFUNCTION CANCEL_BONUS()\n{\nRETURN 0\n}\n", 0x7600);
  ScreenState(battle).mBonusScriptCount[0] = 1;
  ScreenState(battle).mTurnTick = 9;
  // The unsent cancel comes first and the sent one last, because the record read after the loop is
  // the one the last pass leaves in the list.
  for (bool send : {false, true}) {
    SCOPED_TRACE(send);
    ScreenState(battle).mPendingOrders.clear();
    ScreenState(battle).mSelectedBonus = 0;
    Calls();
    battle->CancelBonus(send);
    EXPECT_EQ(ScreenState(battle).mSelectedBonus, -1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"hide CancelBonus"});
    // An ASSERT rather than an EXPECT: it leaves the test on a wrong count, before the code below
    // reads entry 0 of a list that may be empty.
    ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), send ? 1u : 0u);
  }
  const TOrderRecord& record = ScreenState(battle).mPendingOrders[0];
  EXPECT_EQ(record.kind, ORDER_KIND_BONUS);
  EXPECT_EQ(record.tick, 9);
  EXPECT_EQ(record.owner, 0);
  EXPECT_EQ(record.function, 1);
}

TEST_F(BattlePanelsTest, OneTipAnimatesAtATimeAndTheNextWaitsHiddenUntilItRests) {
  battle->ShowSystemTip(CKString("One"), CKString("The first"));
  battle->ShowSystemTip(CKString("Two"), CKString("The second"));
  // The tips' buttons have consecutive ids from 0xBE00000, one for each slot. The result is null
  // when the object is missing or is not a button, so the ASSERTs below come before the first use.
  auto button = [this](std::uint32_t i) {
    return dynamic_cast<CUIButton*>(ui.Manager().FindObjectById(UIObjectId{static_cast<std::int32_t>(0xBE00000u + i)}));
  };
  battle->LayoutSystemTips();
  ASSERT_NE(button(0), nullptr);
  // Only two tips are held, yet the layout has already made the button of slot 7.
  ASSERT_NE(button(7), nullptr);
  EXPECT_TRUE(button(0)->IsVisible());
  EXPECT_FALSE(button(1)->IsVisible());
  EXPECT_FALSE(button(2)->IsVisible());
  CKString title;
  // The waiting tip's button has its title before it is ever visible.
  button(1)->GetText(title);
  EXPECT_EQ(std::u16string(title.GetText()), u"Two");
  // Rise, stand and travel: 105 frames; the first comes to rest in the frame after them, and
  // the second starts in the frame after that.
  for (int frame = 1; frame < 105; ++frame) battle->LayoutSystemTips();
  EXPECT_NE(battle->GetSystemTip(0).shown, -1);
  battle->LayoutSystemTips();
  EXPECT_EQ(battle->GetSystemTip(0).shown, -1);
  EXPECT_FALSE(button(1)->IsVisible());
  battle->LayoutSystemTips();
  EXPECT_TRUE(button(0)->IsVisible());
  EXPECT_TRUE(button(1)->IsVisible());
  EXPECT_EQ(battle->GetSystemTip(1).shown, 1);
}

TEST_F(BattlePanelsTest, ALogLineGoesToTheLogListAndAStarOpensItOnlyInDebugMode) {
  // gTweak outlives the test, so the old debug mode is kept here and put back at the end.
  const std::int32_t debug = gTweak[TWEAK_DEBUG_MODE];
  // While mLogListName is not set a message has no list to go to and is dropped.
  battle->LogMessage("no list yet");
  EXPECT_TRUE(seams.ui.logLines.empty());
  ScreenState(battle).mLogListName = "BattleLog";
  for (std::int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    gTweak.Set(TWEAK_DEBUG_MODE, mode);
    seams.ui.logLines.clear();
    Calls();
    // The argument itself holds percent signs. It must come out as "%n%s", which shows that the
    // finished line is not formatted a second time; the leading star stays in the line.
    battle->LogMessage("*%s %d", "%n%s", 5);
    EXPECT_EQ(seams.ui.logLines, std::vector<std::string>{"BattleLog: *%n%s 5"});
    EXPECT_EQ(Calls(), mode ? std::vector<std::string>{"object on BattleLog"} : std::vector<std::string>{});
    // Without a star the list is not opened in either mode.
    battle->LogMessage("plain");
    EXPECT_TRUE(Calls().empty());
  }
  gTweak.Set(TWEAK_DEBUG_MODE, debug);
}

}  // namespace
}  // namespace battletest
