#include "battle/state/BattleStateAccess.h"
#include "game/GameFixture.h"
#include "support/ScopedEnv.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/GameContext.h"
#include "tools/headless/HeadlessBattle.h"
#include "game/campaign/Campaign.h"
#include "game/battle/CommandLineBattle.h"
#include "game/campaign/CampaignProgress.h"
#include "game/GameRequests.h"
#include "data/StringStore.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace gametest;

// A game over data/ whose Documents folder is the test's own, so that progress files and
// saves start empty.
class GameScenarioTest : public GameFixture {
 protected:
  GameScenarioTest()
      : documents(testsupport::MakeTempDir("scenario-docs")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    // The shell makes the user folder at start-up.
    std::filesystem::create_directories(documents + "/My Games/Salient");
  }

  CBattleDisplay& Battle() { return *game->GetBattleDisplay(); }

  // Every unit of the battle: its id, tile and side, in side order.
  std::string UnitTable() {
    std::string table;
    for (uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
      const CSide& side = Battle().GetSide(s);
      for (uint32_t i = 0; i < side.mUnitCount; ++i) {
        const CUnit& unit = side.mUnits[i];
        table += std::to_string(unit.GetId()) + "@" + std::to_string(unit.mTileX) + "," +
                 std::to_string(unit.mTileY) + " ";
      }
    }
    return table;
  }

  static std::string LogText() {
    std::string text;
    for (const std::string& line : LoggedLines()) text += line + "\n";
    return text;
  }

  std::string documents;
  testsupport::ScopedEnv env;
};

TEST_F(GameScenarioTest, CampaignPathsMakeTheFolderCurrentAndReadItsProgress) {
  Make();
  testsupport::WriteFileBytes(gametest::UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/SAMPLES")),
                              "PROG 2\nPROGMASK 3\n");
  game->SaveHeader().autoNumber = 7;
  game->SetCampaignProgress(5);

  // Resuming keeps the header's run number; the progress is the folder's.
  EXPECT_TRUE(game->SetCampaignPaths("CAMPAIGNS/SAMPLES", false));
  EXPECT_STREQ(game->SaveHeader().campaign, "CAMPAIGNS/SAMPLES");
  EXPECT_EQ(game->SaveHeader().autoNumber, 7);
  EXPECT_EQ(game->GetCampaignProgress(), 2);
  EXPECT_EQ(game->GetCompletedMask(), 3u);
  ASSERT_NE(game->GetCampaignObject(), nullptr);
  EXPECT_EQ(game->GetCampaignObject()->GetScenarioCount(), 1u);
  EXPECT_NE(gSideArena, nullptr);

  // A fresh start clears the header; a folder without a progress file starts at 0, and so does
  // a campaign that carries its units over (its progress travels in its saves), whatever file
  // it has.
  testsupport::WriteFileBytes(gametest::UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/ASTERVALLEY")),
                              "PROG 2\nPROGMASK 3\n");
  EXPECT_TRUE(game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true));
  EXPECT_STREQ(game->SaveHeader().campaign, "CAMPAIGNS/ASTERVALLEY");
  EXPECT_EQ(game->SaveHeader().autoNumber, 0);
  EXPECT_EQ(game->GetCampaignProgress(), 0);
  EXPECT_EQ(game->GetCompletedMask(), 0u);
  ASSERT_NE(game->GetCampaignObject(), nullptr);
  EXPECT_EQ(game->GetCampaignObject()->GetScenarioCount(), 3u);
  EXPECT_TRUE(game->GetCampaignObject()->CarriesOver());
  std::filesystem::remove(gametest::UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/SAMPLES")));
  EXPECT_TRUE(game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true));
  EXPECT_EQ(game->GetCampaignProgress(), 0);
  EXPECT_EQ(game->GetCompletedMask(), 0u);
}

// The battle's screens come with the folder: its own UI files first, then data/'s; a folder
// made current again replaces them rather than adding a second copy.
TEST_F(GameScenarioTest, CampaignPathsLoadTheBattleScreensOfTheFolderOnce) {
  const std::string campaign = documents + "/My Games/Salient/CAMPAIGNS/Own";
  testsupport::WriteFileBytes(campaign + "/CAMPAIGN.TXT", "[ONE]\n");
  testsupport::WriteFileBytes(campaign + "/DATA/UI/OWNPANEL.TXT",
                              "[OwnPanel]\nTYPE OBJECT\nLEVEL 2\nWIDTH 10\nHEIGHT 10\n");
  Make();
  EXPECT_EQ(UI().FindObject("Force"), nullptr);
  game->SetCampaignPaths(campaign.c_str(), true);
  EXPECT_NE(UI().FindObject("Force"), nullptr);
  EXPECT_NE(UI().FindObject("OwnPanel"), nullptr);
  const int32_t screens = UI().GetScreenCount();

  game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true);
  EXPECT_NE(UI().FindObject("Force"), nullptr);
  EXPECT_EQ(UI().FindObject("OwnPanel"), nullptr);
  EXPECT_EQ(UI().GetScreenCount(), screens - 1);
  game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true);
  EXPECT_EQ(UI().GetScreenCount(), screens - 1);
}

// A downloaded campaign's progress and met achievements live in the user folder beside it, and
// go where it goes: a player whose Documents folder moves finds them again. Those kept under
// the name the whole path gave are still read, and stay as they are.
TEST_F(GameScenarioTest, AUserCampaignKeepsItsProgressAndAchievementsWhenTheDocumentsFolderMoves) {
  const std::string own = "/My Games/Salient/CAMPAIGNS/Own";
  const std::string hill = "/SCENARIOS/HILL.RKM";
  testsupport::WriteFileBytes(documents + own + "/CAMPAIGN.TXT", "[ONE]\n");
  Make();
  const std::string before = documents + own;
  ASSERT_TRUE(game->SetCampaignPaths(before.c_str(), true));
  EXPECT_EQ(game->GetCampaignProgress(), 0);
  game->SetCampaignProgress(1);
  ASSERT_TRUE(game->WriteProgress(before.c_str(), false));
  ASSERT_TRUE(game->Achievements().Add((before + hill).c_str(), "ACHIEVEMENT_HOLD"));
  ASSERT_TRUE(game->Achievements().Save());

  const std::string moved = testsupport::MakeTempDir("scenario-docs-moved");
  std::filesystem::remove_all(moved);
  std::filesystem::rename(documents, moved);
  testsupport::ScopedEnv movedEnv("SALIENT_DOCUMENTS", moved.c_str());
  const std::string after = moved + own;
  ASSERT_TRUE(game->SetCampaignPaths(after.c_str(), true));
  EXPECT_EQ(game->GetCampaignProgress(), 1);
  EXPECT_TRUE(game->Achievements().Has((after + hill).c_str(), "ACHIEVEMENT_HOLD"));

  // Files an earlier game wrote under the whole path's name.
  const std::string former = CCampaignProgress::FormerFileName(after.c_str());
  ASSERT_NE(former, CCampaignProgress::FileName(after.c_str()));
  std::filesystem::remove(gametest::UserFile(CCampaignProgress::UserFileName(after.c_str())));
  std::filesystem::remove(gametest::UserFile(CAchievements::FileName(CCampaignProgress::FileName(after.c_str()))));
  testsupport::WriteFileBytes(gametest::UserFile("SAVES/" + former + ".DAT"), "PROG 2\nPROGMASK 3\n");
  const std::string formerRecord = "ACH ::" + own + "/SCENARIOS/RIDGE.RKM#ACHIEVEMENT_AUTO_0\n";
  testsupport::WriteFileBytes(gametest::UserFile(CAchievements::FileName(former)), formerRecord);
  ASSERT_TRUE(game->SetCampaignPaths(after.c_str(), true));
  EXPECT_EQ(game->GetCampaignProgress(), 2);
  EXPECT_EQ(game->GetCompletedMask(), 3u);
  EXPECT_TRUE(game->Achievements().Has((after + "/SCENARIOS/RIDGE.RKM").c_str(), "ACHIEVEMENT_AUTO_0"));
  ASSERT_TRUE(game->WriteProgress(after.c_str(), false));
  ASSERT_TRUE(game->Achievements().Save());
  EXPECT_EQ(testsupport::ReadFileBytes(gametest::UserFile(CCampaignProgress::UserFileName(after.c_str()))),
            "PROG 2\nPROGMASK 3\n");
  EXPECT_EQ(testsupport::ReadFileBytes(gametest::UserFile(CAchievements::FileName(former))), formerRecord);
  std::filesystem::rename(moved, documents);
}

// A custom campaign screen's StartBattle(scenario, 1) chooses the mission the carry-over screen
// then starts, whatever was selected before.
TEST_F(GameScenarioTest, TheMissionAScriptChoseIsTheOneTheCarryOverScreenStarts) {
  Make();
  game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
  game->SetSelectedScenario(0);
  CGameContext& context = Battle().Game();
  ASSERT_STREQ(context.GetMissionName(2), "RIDGE");
  context.SetChosenMission(2);
  ASSERT_TRUE(game->StartSelectedScenario());
  EXPECT_STREQ(Battle().GetScenarioName(), "RIDGE");
}

TEST_F(GameScenarioTest, ScriptStartsANamedScenarioOnlyWithACampaign) {
  Make();
  EXPECT_FALSE(game->StartBattleFromScript("CROSSING"));
  EXPECT_FALSE(Battle().HasBattle());

  game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
  ASSERT_TRUE(game->StartBattleFromScript("CROSSING"));
  EXPECT_TRUE(Battle().HasBattle());
  EXPECT_STREQ(Battle().GetScenarioName(), "CROSSING");
  EXPECT_FALSE(UI().IsScreenActive("LOADINGBATTLE"));
  // A player's side 0: the force selection waits for the player, no unit is placed yet.
  EXPECT_EQ(UnitTable(), "");

  // A new campaign closes the battle of the one before.
  game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true);
  EXPECT_FALSE(Battle().HasBattle());
}

TEST_F(GameScenarioTest, SelectedScenarioStartsAsASinglePlayerGame) {
  Make();
  game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
  const int32_t ridge = game->GetCampaignObject()->FindScenario("ridge");
  ASSERT_GE(ridge, 0);
  game->SetSelectedScenario(ridge);
  game->SetGameType(3);
  ASSERT_TRUE(game->StartSelectedScenario());
  EXPECT_EQ(game->GetGameType(), 0);
  EXPECT_STREQ(Battle().GetScenarioName(), "RIDGE");
  EXPECT_FALSE(game->IsSkirmish());

  // No such scenario: nothing is set up.
  game->SetSelectedScenario(40);
  EXPECT_FALSE(game->StartSelectedScenario());
}

TEST_F(GameScenarioTest, EachBattleSetUpStartsTheEditorsAchievementsAgain) {
  Make();
  std::vector<std::string> resets;
  game->SetScenarioEditorHooks(nullptr, [&resets](const char* path) { resets.push_back(path ? path : "played"); });
  game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
  game->SetSelectedScenario(game->GetCampaignObject()->FindScenario("ridge"));
  ASSERT_TRUE(game->StartSelectedScenario());
  game->LoadScenarioFile("RIDGE.RKM", true);
  EXPECT_EQ(resets, (std::vector<std::string>{"played", "CAMPAIGNS/ASTERVALLEY/SCENARIOS/RIDGE.RKM"}));
  game->SetScenarioEditorHooks(nullptr, nullptr);
}

// Another scenario opened for editing throws the unsaved edit of the one before away with the
// texts made for its goals and markers: the next save into the campaign would write them (a
// later scenario's first goal or marker pushed to a later tag). Other texts stay.
TEST_F(GameScenarioTest, AnotherScenarioOpenedToEditDropsTheUnsavedTextsOfTheOneLeft) {
  Make();
  game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
  game->LoadScenarioFile("RIDGE.RKM", true);
  ASSERT_EQ(ScreenState(Battle()).mEditorMode, 1);
  CBattleMap& map = *Battle().GetMap();
  ASSERT_TRUE(map.mGoalBlock);
  ASSERT_LT(map.mGoalCount, MAX_MAP_GOALS);
  TAutoAchievementGoal& goal = map.mGoalBlock[map.mGoalCount++];
  std::snprintf(goal.tag, sizeof goal.tag, "AUTO_7");
  std::snprintf(goal.message, sizeof goal.message, "IDS_AUTO_ACH_7_BHEAD0TEXT");
  const float at[3] = {64.0f, 0.0f, -64.0f};
  Battle().GetTextManager()->ShowTextMarker(at, "IDS_AUTO_MARKER_7", 0, 0xFFFFFFFFu, 0.0f, -1, 1000);
  const std::vector<const char*> dropped = {"IDS_ACH_AUTO_7", "IDS_AUTO_ACH_7_BHEAD0TEXT", "IDS_AUTO_MARKER_7"};
  for (const char* tag : dropped) gStringStore->SetString(tag, u"thrown away");
  gStringStore->SetString("IDS_SCENARIO_DESC_FRESH", u"A fresh field");
  ScreenState(Battle()).mEditorUnsaved = 1;

  game->LoadScenarioFile("CROSSING.RKM", true);
  EXPECT_STREQ(Battle().GetScenarioName(), "CROSSING");
  for (const char* tag : dropped) EXPECT_FALSE(gStringStore->HasString(tag)) << tag;
  EXPECT_TRUE(gStringStore->HasString("IDS_SCENARIO_DESC_FRESH"));
}

TEST_F(GameScenarioTest, ComputerOnSideZeroTakesTheDefaultForceAndBegins) {
  Make();
  game->SetAISideMask(3);
  game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true);
  ASSERT_TRUE(game->StartBattleFromScript("DUEL"));
  EXPECT_NE(UnitTable(), "");
  EXPECT_EQ(ScreenState(Battle()).mHalfTurn, 0);
  EXPECT_EQ(ScreenState(Battle()).mSideToMove, 0);
  EXPECT_NE(ScreenState(Battle()).mPhase, BATTLE_PHASE_UNSET);
  EXPECT_EQ(Battle().Game().GetAISideMask(), 3u);
}

// A player's force screen holds the battle: side 0 has no units until the force is chosen,
// and a battle that ticked meanwhile would be lost by elimination before it began.
TEST_F(GameScenarioTest, TheBattleWaitsWhileThePlayerChoosesAForce) {
  Make();
  game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true);
  ASSERT_TRUE(game->StartBattleFromScript("DUEL"));
  ASSERT_EQ(ScreenState(Battle()).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  for (int frame = 0; frame < 300; ++frame) Battle().Update(true, true);
  EXPECT_EQ(ScreenState(Battle()).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  EXPECT_EQ(ScreenState(Battle()).mTurnTick, 0);
  EXPECT_EQ(ScreenState(Battle()).mWinner, NO_WINNER);

  Battle().FinishForceSelection();
  ASSERT_NE(ScreenState(Battle()).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  for (int frame = 0; frame < 10; ++frame) Battle().Update(true, true);
  EXPECT_GT(ScreenState(Battle()).mTurnTick, 0);
}

TEST_F(GameScenarioTest, SavedBattleResumesThroughTheGamesOwnLoader) {
  Make();
  game->SetAISideMask(3);
  game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
  ASSERT_TRUE(game->StartBattleFromScript("CROSSING"));
  const std::string units = UnitTable();
  ASSERT_NE(units, "");
  ASSERT_TRUE(game->SaveGameToFile("SAVES/3.LSF", u"Crossing")) << LogText();

  // Elsewhere in between: another campaign, no battle.
  game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true);
  ASSERT_EQ(UnitTable(), "");

  ASSERT_TRUE(game->LoadSaveGame("SAVES/3.LSF"));
  EXPECT_STREQ(game->SaveHeader().campaign, "CAMPAIGNS/ASTERVALLEY");
  EXPECT_STREQ(Battle().GetScenarioName(), "CROSSING");
  EXPECT_EQ(UnitTable(), units);
  EXPECT_FALSE(UI().IsScreenActive("LOADINGBATTLE"));
}

TEST_F(GameScenarioTest, AWonBattleMovesTheLoadedCampaignOnAndAutosavesAfterTheHighestSave) {
  Make();
  const std::string userFolder = documents + "/My Games/Salient";
  const std::string campaign = userFolder + "/CAMPAIGNS/Carried";
  testsupport::WriteFileBytes(campaign + "/CAMPAIGN.TXT", "CARRYOVER TRUE\n[ONE]\n[TWO]\n[THREE]\n");
  testsupport::WriteFileBytes(userFolder + "/SAVES/7.LSF", "kept");
  testsupport::WriteFileBytes(userFolder + "/SAVES/12x.LSF", "not a number");
  ASSERT_TRUE(game->SetCampaignPaths(campaign.c_str(), true));

  // No battle names the scenario: the selected one counts as won.
  game->SetSelectedScenario(0);
  game->SetGameType(0);
  game->SetPendingRequest(GAME_REQUEST_SIDE0_WON);
  game->Update();
  EXPECT_EQ(game->GetCampaignProgress(), 1);
  EXPECT_EQ(game->GetCompletedMask(), 0u);
  EXPECT_EQ(testsupport::ReadFileBytes(userFolder + "/SAVES/7.LSF"), "kept");
  EXPECT_TRUE(std::filesystem::exists(userFolder + "/SAVES/8.LSF"));

  // The last scenario finishes the campaign: no autosave then.
  game->SetSelectedScenario(2);
  game->SetPendingRequest(GAME_REQUEST_SIDE0_WON);
  game->Update();
  EXPECT_EQ(game->GetCampaignProgress(), 2);
  EXPECT_FALSE(std::filesystem::exists(userFolder + "/SAVES/9.LSF"));

  // A lost battle moves nothing.
  game->SetCampaignProgress(0);
  game->SetPendingRequest(GAME_REQUEST_SIDE1_WON);
  game->Update();
  EXPECT_EQ(game->GetCampaignProgress(), 0);
}

TEST_F(GameScenarioTest, CommandLineBattleWritesTheRunnersDigestAndQuits) {
  struct TCase {
    const char* battle;
    const char* campaign;
    const char* scenario;
    uint32_t seed;
  };
  const std::string data = std::filesystem::current_path().string();
  for (const TCase& c : {TCase{"SAMPLES/DUEL", "CAMPAIGNS/SAMPLES", "DUEL", 1},
                         TCase{"ASTERVALLEY/CROSSING", "CAMPAIGNS/ASTERVALLEY", "CROSSING", 7}}) {
    // The runner's digest first: its battle leaves no UI manager behind.
    THeadlessOptions options;
    options.dataFolder = data;
    options.campaign = c.campaign;
    options.scenario = c.scenario;
    options.seed = c.seed;
    options.aiSides = 3;
    options.cameraView = true;  // the game looks through its camera, whose steps the battle waits on
    std::string runner;
    std::string error;
    ASSERT_EQ(RunHeadlessBattle(options, runner, error), HEADLESS_EXIT_OK) << error;

    Make();
    window.quitRequests = 0;
    const std::string digest = documents + "/digest.txt";
    std::filesystem::remove(digest);
    ASSERT_TRUE(game->StartCommandLineBattle(TBattleOptions{c.battle, 3, true, c.seed, digest, ""}));
    // Nobody watches the battle: its frames do not wait for the clock, which stands still.
    for (int frame = 0; frame < 200000 && window.quitRequests == 0; ++frame) game->Update();
    EXPECT_EQ(window.quitRequests, 1) << c.battle;
    EXPECT_EQ(testsupport::ReadFileBytes(digest), runner) << c.battle;
    game.reset();
  }
}

TEST_F(GameScenarioTest, CommandLineBattleMustNameAScenarioOfACampaignFolder) {
  Make();
  for (const char* battle : {"DUEL", "SAMPLES/NONE", "../SAMPLES/DUEL", "SAMPLES/../DUEL", "/SAMPLES", ""}) {
    EXPECT_FALSE(game->StartCommandLineBattle(TBattleOptions{battle, 3, true, 1, "", ""})) << battle;
  }
  EXPECT_FALSE(game->GetBattleDisplay()->HasBattle());
}

// The battle screen's buttons of data/ reach the battle through the handler their UI files
// name: the force screen's "done" begins the battle with the scenario's default force.
TEST_F(GameScenarioTest, TheForceScreensDoneButtonBeginsTheBattle) {
  Make();
  game->SetCampaignPaths("CAMPAIGNS/SAMPLES", true);
  ASSERT_TRUE(game->StartBattleFromScript("DUEL"));
  ASSERT_EQ(ScreenState(Battle()).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  CUIObject* done = UI().FindObject("ForceDone");
  ASSERT_NE(done, nullptr);
  done->Click(0, 0);
  EXPECT_NE(ScreenState(Battle()).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  EXPECT_GT(Battle().GetSide(0).mUnitCount, 0u);
}

}  // namespace
