// Achievements from the editor to the stars, as a player meets them. In the program, offscreen
// at 640 x 480: the main menu's editor, a first campaign of the player's own made as a copy of
// the Samples, whose Duel is opened; two goals made in the achievement dialog, a kill goal and
// a loss goal, and the scenario saved under a name of its own from the editor's file button,
// with its generated achievement script and without the Duel's script. The headless runner
// plays it, the computer on both sides, into the player's record of the campaign. Then the
// program plays the same battle (the same sides and seed: the same battle), and its results
// show both stars met.
#include "battle/state/BattleStateAccess.h"
#include "shell/EditorProgramTest.h"

#include "battle/BattleDisplay.h"
#include "battle/screen/AchievementStars.h"
#include "editor/achievements/AchievementScriptText.h"
#include "game/Game.h"
#include "game/achievements/Achievements.h"
#include "support/TestPaths.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIWidgetTextures.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// The scenario, the seed both plays use, and the two goals' functions (the editor tags its
// goals AUTO_<n> in the order they are made).
constexpr const char* kScenario = "Goals";
constexpr const char* kSeed = "10";
constexpr const char* kKillGoal = "ACHIEVEMENT_AUTO_0";
constexpr const char* kLossGoal = "ACHIEVEMENT_AUTO_1";
// Rows of the dialog's kind picker.
constexpr std::int32_t kKillRow = 7;
constexpr std::int32_t kLossRow = 6;

class AchievementStarsWindowTest : public EditorProgramTest {
 protected:
  AchievementStarsWindowTest()
      : EditorProgramTest("achievement_stars_docs"), data(fs::current_path().string()),
        user(documents + "/My Games/Salient"), campaign(user + "/CAMPAIGNS/STARS") {}

  void MakeScenario();
  void AddGoal(std::int32_t kindRow);
  void PlayInRunner();
  void ShowResults();

  // The record's name, as the game named the record of the editor's campaign; the editor's run
  // leaves it in the user folder for the steps that follow.
  std::string RecordName() const { return testsupport::ReadFileBytes(user + "/record-name.txt"); }

  std::string data;  // the game's data folder, where the test runs
  std::string user;
  std::string campaign;
};

TEST_F(AchievementStarsWindowTest, TheEditorsKillAndLossGoalsAreMetInBattleRecordedAndShownAsTwoStars) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the battle drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  ASSERT_TRUE(InChild([this] { MakeScenario(); })) << "the editor's run failed: its failures are above";
  ASSERT_NO_FATAL_FAILURE(PlayInRunner());
  ASSERT_TRUE(InChild([this] { ShowResults(); })) << "the battle's run failed: its failures are above";
}

void AchievementStarsWindowTest::AddGoal(std::int32_t kindRow) {
  CUIManager& ui = GetGame()->UI();
  Click("ScenEdAchNewButton");
  Click("ScenEdAchTypeButton");
  auto* picker = dynamic_cast<CUIListBox*>(ui.FindObject("ScenAdAchParamList"));
  ASSERT_NE(picker, nullptr);
  ASSERT_GT(picker->GetItemCount(), kindRow);
  const std::int32_t height = picker->GetRowHeight();
  ClickAt(picker->GetX() + picker->GetWidth() / 3, picker->GetY() + height * kindRow + height / 2);
}

void AchievementStarsWindowTest::MakeScenario() {
  ASSERT_NO_FATAL_FAILURE(OpenEditorInNewCampaign("Stars", "Goals", "CAMPAIGNS/SAMPLES"));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  CBattleDisplay& battle = *game.GetBattleDisplay();
  std::ofstream(user + "/record-name.txt") << game.Achievements().Name();
  // The copy's Duel: its map, whose forces stand ready on both sides, is the new scenario's.
  ASSERT_NO_FATAL_FAILURE(OpenScenario("DUEL.RKM"));

  // The goals: kill both Kessian units, and lose none.
  Click("ScenEdAchButton");
  ASSERT_TRUE(ui.IsScreenActive("ScenEdAch"));
  ASSERT_NO_FATAL_FAILURE(AddGoal(kKillRow));
  Click("ScenEdAchParam0Text");
  for (int i = 0; i < 4; ++i) WinMessageQueue().Post(WM_KEYDOWN, VK_BACK, 1);
  Type("2");
  WinMessageQueue().Post(WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_TRUE(Drain());
  ASSERT_NO_FATAL_FAILURE(AddGoal(kLossRow));
  const CBattleMap& map = *battle.GetMap();
  ASSERT_EQ(map.mGoalCount, 2u);
  EXPECT_EQ(map.mGoalBlock[0].type, ACH_GOAL_KILL);
  EXPECT_EQ(map.mGoalBlock[1].type, ACH_GOAL_LOSE_FEWER);
  auto* goals = dynamic_cast<CUIListBox*>(ui.FindObject("ScenEdAchAchList"));
  ASSERT_NE(goals, nullptr);
  ASSERT_GE(goals->GetItemCount(), 2);
  EXPECT_EQ(std::u16string(goals->GetItem(0).text.GetText()), u"Kill at least 2 units");
  EXPECT_EQ(std::u16string(goals->GetItem(1).text.GetText()), u"Lose no units");
  Click("ScenEdAchExitButton");

  ASSERT_NO_FATAL_FAILURE(SaveScenarioAs(kScenario));
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 0);

  // Beside the map: the generated script of both goals, whose checksum the map keeps, and the
  // campaign's generated texts.
  const std::string mapPath = campaign + "/SCENARIOS/" + kScenario + ".RKM";
  const std::string scriptPath = AchievementScriptPath(mapPath);
  ASSERT_TRUE(fs::exists(mapPath));
  ASSERT_TRUE(fs::exists(scriptPath));
  const std::string script = testsupport::ReadFileBytes(scriptPath);
  for (const char* function : {kKillGoal, kLossGoal, "DrawScenarioUI_AUTOACH"})
    EXPECT_NE(script.find(std::string("FUNCTION ") + function + "()"), std::string::npos) << function;
  const std::uint32_t checksum = AchievementScriptChecksum(script);
  EXPECT_NE(checksum, 0u);
  EXPECT_EQ(map.mGoalChecksum, checksum);
  const std::string written = testsupport::ReadFileBytes(mapPath);
  EXPECT_TRUE(std::regex_search(written, std::regex("\\[AUTOACH\\]\r?\nCOUNT 2\r?\nCRC " + std::to_string(checksum) + "\r?\n")))
      << "the map's achievement chunk does not keep the script's checksum";
  EXPECT_TRUE(fs::exists(campaign + "/TEXT9.TXT"));
}

void AchievementStarsWindowTest::PlayInRunner() {
  const std::string name = RecordName();
  ASSERT_FALSE(name.empty()) << "the editor's campaign gave the game no record name";
  const std::string output = user + "/runner.txt";
  // The game's camera, whose steps the program's battle waits on: the same battle as the
  // program's.
  const std::string command = "SALIENT_DOCUMENTS='" + documents + "' '" + SALIENT_BATTLE_HEADLESS + "' --data '" +
                              data + "' --campaign '" + campaign + "' --scenario " + kScenario + " --seed " + kSeed +
                              " --ai-sides 3 --view camera --achievements '" + name + "' > '" + output + "' 2>&1";
  const int code = std::system(command.c_str());
  const std::string printed = testsupport::ReadFileBytes(output);
  ASSERT_EQ(code, 0) << printed;
  ASSERT_NE(printed.find("\nwinner 0\n"), std::string::npos) << "side 0 did not win:\n" << printed;

  // The record holds both goals of the scenario, named by "::" for the Documents folder.
  const std::string scenario = std::string("::/My Games/Salient/CAMPAIGNS/STARS/SCENARIOS/") + kScenario + ".RKM";
  const std::string record = testsupport::ReadFileBytes(user + "/" + CAchievements::FileName(name));
  EXPECT_EQ(record, "ACH " + scenario + "#" + kKillGoal + "\nACH " + scenario + "#" + kLossGoal + "\n");
}

void AchievementStarsWindowTest::ShowResults() {
  // The program's battles are those of its data folder's campaigns: one of links to data/'s
  // entries, whose CAMPAIGNS folder holds a link to the player's campaign.
  const fs::path folder = fs::path(documents) / "data";
  fs::remove_all(folder);
  fs::create_directories(folder / "CAMPAIGNS");
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().filename() != "CAMPAIGNS") fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  fs::create_symlink(campaign, folder / "CAMPAIGNS/STARS");
  fs::current_path(folder);

  TProgramOptions options;
  options.battle.battle = std::string("STARS/") + kScenario;
  options.battle.aiSides = 3;
  options.battle.seeded = true;
  options.battle.seed = static_cast<std::uint32_t>(std::atoi(kSeed));
  // Only the results' picture is put on the screen: the battle's frames run whole unseen.
  options.unwatched = true;
  ASSERT_TRUE(StartProgram(documents, &CreateGame, options));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  CBattleDisplay& battle = *game.GetBattleDisplay();
  // Nobody watches the battle: every frame is a tick of its own, as when frames are captured.
  ui.Frame().frameCapture = true;

  // Nobody plays either side: the end of the battle is answered for them, up to the results.
  for (int frame = 0; frame < 20000 && !ui.IsScreenActive("Results"); ++frame) {
    ASSERT_TRUE(RunFrame());
    if (ui.IsScreenActive("EndBattle") && !ui.IsTransitionRunning()) Click("EndBattleOK");
  }
  ASSERT_TRUE(ui.IsScreenActive("Results")) << "no results: the battle did not end";
  EXPECT_EQ(ScreenState(battle).mWinner, 0);
  // The stars turn to done one by one, the last at frame 50 of the results and each before
  // it 5 frames later.
  ASSERT_TRUE(Frames(80));

  // Two achievements stand on the last two stars, both met; the other three are empty.
  const std::uint32_t done = UIFindTexture(UI_TEXTURE_FOLDER, ACHIEVEMENT_STAR_DONE_TEXTURE).handle;
  ASSERT_NE(done, 0u);
  for (std::int32_t star = 0; star < 5; ++star) {
    SCOPED_TRACE(star);
    auto* button = dynamic_cast<CUIButton*>(ui.FindObject(("ResultsAchStar" + std::to_string(star)).c_str()));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->IsEnabled(), star >= 3);
    EXPECT_EQ(button->mImage.handle == done, star >= 3);
  }

  // And the results added both to the record of the campaign played.
  const char* played = ScreenState(battle).mSetup.scenarioPath.c_str();
  EXPECT_TRUE(game.Achievements().Has(played, kKillGoal)) << played;
  EXPECT_TRUE(game.Achievements().Has(played, kLossGoal)) << played;

  const TFramePicture picture = TakePicture(documents + "/results.tga");
  ASSERT_EQ(picture.width, 640);
  EXPECT_GT(picture.colours, 200u);
  Click("ResultsOK");
}

}  // namespace
