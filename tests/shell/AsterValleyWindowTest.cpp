// The Aster Valley played in the program as a player plays it, offscreen, with the mouse
// messages posted to its window (InProcessProgram.h): from the main menu into the campaign, a
// new run of it, the Crossing fought by the computer on both sides to the results and back to
// the campaign view; then the program started again in the same user folder, the run's
// autosave loaded, and the Orchard begun with the Crossing's survivors standing on the tiles
// marked for them. Each start of the program runs in a child of the test's process; the two
// share only the user folder, as two starts do.
#include "battle/state/BattleStateAccess.h"
#include "shell/InProcessProgram.h"

#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "data/ParserFile.h"
#include "game/Game.h"
#include "game/view/UIGameView.h"
#include "support/TestPaths.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A seed on which the Valdorans take the Crossing when the computer plays both sides.
constexpr uint32_t kCrossingWonSeed = 2;
// Frames the Crossing may take before the test gives up on it.
constexpr int kBattleFrames = 60000;

// What a carried unit's record says of it.
struct TCarried {
  std::string squad;
  int32_t men = 0;
  auto operator<=>(const TCarried&) const = default;
};
void PrintTo(const TCarried& carried, std::ostream* out) { *out << carried.squad << " of " << carried.men; }

class AsterValleyWindowTest : public InProcessProgramTest {
 protected:
  AsterValleyWindowTest() {
    documents = testsupport::MakeTempDir("aster_window_docs");
    user = documents + "/My Games/Salient";
    fs::remove_all(user);
    fs::create_directories(user + "/SAVES");
    std::ofstream(user + "/OPTIONS.TXT") << "RezX 1024\nRezY 768\nFullscreen 0\nFirstRun 1\n";
  }

  // Starts the program at its main menu over the test's user folder; the computer plays both
  // sides of the battles it starts, from the seed given. False when it could not start.
  bool Start() {
    // Nobody looks at the window either: the frames run whole, but put nothing on the screen.
    TProgramOptions options;
    options.unwatched = true;
    if (!StartProgram(documents, &CreateGame, options)) return false;
    GetGame()->SetAISideMask(3);
    GetGame()->SetBattleSeed(kCrossingWonSeed);
    // Nobody watches the battle: every frame is a tick of its own, as when frames are captured.
    GetGame()->UI().Frame().frameCapture = true;
    return true;
  }
  void CrossingWon();
  void OrchardBegun();

  std::string documents;
  std::string user;
};

// The units the save's campaign carries out of the Crossing (mission 0), side 0, in the order
// of their names.
std::vector<TCarried> CarriedInSave(const std::string& path) {
  std::vector<TCarried> carried;
  CParserFile save(path.c_str());
  CParserChunk* campaign = save.FindChunk("CAMPAIGN");
  if (!campaign) return carried;
  for (int32_t slot = 0;; ++slot) {
    char key[32];
    std::snprintf(key, sizeof key, "C_N0000%03d", slot);
    const char* squad = nullptr;
    if (!campaign->GetString(key, squad)) break;
    int32_t men = 0;
    std::snprintf(key, sizeof key, "C_M0000%03d", slot);
    campaign->GetValue(key, men);
    carried.push_back({squad, men});
  }
  std::sort(carried.begin(), carried.end());
  return carried;
}

TEST_F(AsterValleyWindowTest, TheCrossingsSurvivorsBeginTheOrchardAfterTheProgramStartsAgain) {
#if defined(SALIENT_SANITIZE)
  // A whole battle drawn in the window: the sanitizer trees leave it to the plain one, as they
  // leave the program's battle digests.
  GTEST_SKIP() << "a battle drawn to its end in the window is left to the plain build";
#endif
  ASSERT_TRUE(InChild([this] { CrossingWon(); })) << "the Crossing's run failed: its failures are above";
  ASSERT_TRUE(InChild([this] { OrchardBegun(); })) << "the Orchard's run failed: its failures are above";
}

void AsterValleyWindowTest::CrossingWon() {
  ASSERT_TRUE(Start());
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  ASSERT_TRUE(ui.IsScreenActive("MAINMENU"));

  // The campaign list, the Aster Valley's page, its first mission, a new run of it.
  Click("MainCampaign");
  ASSERT_TRUE(ui.IsScreenActive("GAMEVIEW"));
  ClickRowNamed("CampaignList", u"The Aster Valley");
  Click("GameViewSelect");
  CUIGameView& view = *GetUIGameView();
  ASSERT_FALSE(view.IsListMode());
  ASSERT_STREQ(view.GetCurrentScenarioName(), "CROSSING");
  Click("GameViewSelect");
  ASSERT_TRUE(ui.IsScreenActive("Carryover")) << "a carry-over campaign asks for a new run or a saved one";
  Click("CarryoverStart");
  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_TRUE(battle.HasBattle());
  ASSERT_EQ(battle.GetScenarioName(), std::string("CROSSING"));

  // The computer plays both sides to the Crossing's end.
  CComputerSides sides(battle, 3, [&game] { return game.AnswerConfirmYes(); });
  int frames = 0;
  while (sides.GoesOn() && frames++ < kBattleFrames) {
    if (battle.HasBattle()) sides.BeforeInput();
    ASSERT_TRUE(RunFrame());
  }
  ASSERT_EQ(ScreenState(battle).mWinner, 0) << "after " << frames << " frames";
  // The player takes side 0 back to read the results: with nobody on either side the battle's
  // end waits for one.
  game.SetAISideMask(0);
  for (int frame = 0; frame < 2000 && !ui.IsScreenActive("EndBattle"); ++frame) ASSERT_TRUE(RunFrame());
  ASSERT_TRUE(ui.IsScreenActive("EndBattle"));
  Click("EndBattleOK");
  ASSERT_TRUE(ui.IsScreenActive("Results"));
  Click("ResultsOK");

  // Back in the campaign view, at the Orchard; the run's autosave holds the survivors.
  ASSERT_TRUE(ui.IsScreenActive("GAMEVIEW"));
  EXPECT_STREQ(view.GetCurrentScenarioName(), "ORCHARD");
  const std::string autosave = user + "/SAVES/1.LSF";
  ASSERT_TRUE(fs::is_regular_file(autosave));
  const std::string text = testsupport::ReadFileBytes(autosave);
  EXPECT_NE(text.find("CARRYMISSION ORCHARD\n"), std::string::npos) << text;
  EXPECT_NE(text.find("AUTO 1\n"), std::string::npos) << "the run's number" << text;
  EXPECT_NE(text.find("ISAUTO TRUE\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[BATTLE]"), std::string::npos) << "saved between the missions";
  EXPECT_FALSE(CarriedInSave(autosave).empty());

  // The player leaves the program: back to the campaign list, the main menu, and Quit.
  Click("QuestQuit");
  ASSERT_TRUE(view.IsListMode());
  Click("QuestQuit");
  ASSERT_TRUE(ui.IsScreenActive("MAINMENU"));
  CUIObject* quit = ui.FindObject("MainExit");
  ASSERT_NE(quit, nullptr);
  const KernelRect rect = quit->GetRect();
  const int32_t at = WinPackPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  for (const uint32_t message : {uint32_t(WM_MOUSEMOVE), uint32_t(WM_LBUTTONDOWN), uint32_t(WM_LBUTTONUP)})
    WinMessageQueue().Post(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, at);
  bool running = true;
  for (int frame = 0; frame < 400 && running; ++frame) running = RunFrame();
  EXPECT_FALSE(running) << "the program did not end";
}

void AsterValleyWindowTest::OrchardBegun() {
  const std::string autosave = user + "/SAVES/1.LSF";
  const std::vector<TCarried> saved = CarriedInSave(autosave);
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(Start());
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();

  // Load: the newest save is the run's autosave, between the missions: the campaign view shows
  // the Orchard.
  LoadTheOnlySave();
  ASSERT_TRUE(ui.IsScreenActive("GAMEVIEW"));
  CUIGameView& view = *GetUIGameView();
  ASSERT_STREQ(view.GetCurrentScenarioName(), "ORCHARD");
  Click("GameViewSelect");

  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_TRUE(battle.HasBattle());
  ASSERT_EQ(battle.GetScenarioName(), std::string("ORCHARD"));
  ASSERT_TRUE(Frames(10));
  // Every survivor stands on a tile marked for the Crossing's side 0, as many men as it kept.
  const CBattleMap& map = *battle.GetMap();
  std::vector<TCarried> placed;
  const CSide& side = battle.GetSide(0);
  for (uint32_t i = 0; i < side.mUnitCount; ++i) {
    const CUnit& unit = side.mUnits[i];
    if (unit.GetAttrib("System_Carryover") != 1) continue;
    EXPECT_EQ(map.GetTileDataByte(unit.mTileX, unit.mTileY, 0), 1) << "unit " << unit.GetId();
    int32_t men = 0;
    for (uint32_t m = 0; m < unit.mManCount; ++m) men += unit.mMen[m].IsDead() ? 0 : 1;
    placed.push_back({gSideArena->GetSquadTemplateName(unit.mSquadTemplate), men});
  }
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, saved);

  // The Orchard's own autosave, when it is won, goes over the run's.
  game.InitLoadSave(2, 0, nullptr);
  EXPECT_EQ(game.GetAutosaveSlot(), 1);
}

}  // namespace
