// The program itself, started offscreen over data/ and a user folder of the test's own, driven
// by mouse messages posted to its window as a player's mouse makes them (InProcessProgram.h):
// the newest saved game loads from the menu's Load button, and a volume set on the options
// screen is kept in OPTIONS.TXT.
#include "shell/InProcessProgram.h"

#include "battle/BattleDisplay.h"
#include "data/Tweak.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "game/saves/SaveHeader.h"
#include "support/TestPaths.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FrontEndScreensTest : public InProcessProgramTest {
 protected:
  // Starts the program at its main menu; false when it could not start.
  bool Start() {
    const std::string documents = testsupport::MakeTempDir("frontend_docs");
    user = documents + "/My Games/Salient";
    fs::create_directories(user + "/SAVES");
    std::ofstream(user + "/OPTIONS.TXT") << "RezX 1024\nRezY 768\nFullscreen 0\nFirstRun 1\nSFX 100\n";
    return StartProgram(documents);
  }

  void LoadAndOptions();

  std::string user;
};

// A frame limit no frame could wait out is held to a second, so the first frame still ends.
TEST_F(FrontEndScreensTest, AFrameLimitThatWouldNeverEndAFrameIsBounded) {
  EXPECT_TRUE(InChild([this] {
    const std::string documents = testsupport::MakeTempDir("frontend_fps_docs");
    user = documents + "/My Games/Salient";
    fs::create_directories(user);
    std::ofstream(user + "/OPTIONS.TXT") << "RezX 640\nRezY 480\nFullscreen 0\nFirstRun 1\n";
    std::ofstream(user + "/USER.TXT") << "FPSLimit 2147483647\n";
    ASSERT_TRUE(StartProgram(documents));
    EXPECT_EQ(gTweak[TWEAK_FPS_LIMIT], 1000);
  })) << "the program's run failed: its failures are above";
}

TEST_F(FrontEndScreensTest, LoadResumesTheNewestSaveAndAnOptionsVolumeIsKept) {
  EXPECT_TRUE(InChild([this] { LoadAndOptions(); })) << "the program's run failed: its failures are above";
}

void FrontEndScreensTest::LoadAndOptions() {
  ASSERT_TRUE(Start());
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();

  // Two saves of a battle of the samples; the newer one has the lower number.
  ASSERT_TRUE(game.SetCampaignPaths("CAMPAIGNS/SAMPLES", true));
  ASSERT_TRUE(game.StartBattleFromScript("DUEL"));
  ASSERT_TRUE(Frames(5));
  ASSERT_TRUE(game.GetBattleDisplay()->HasBattle());
  ASSERT_TRUE(game.SaveGameToFile("SAVES/2.LSF", u"Morning"));
  fs::last_write_time(user + "/SAVES/2.LSF", fs::file_time_type::clock::now() - std::chrono::minutes(5));
  ASSERT_TRUE(game.SaveGameToFile("SAVES/1.LSF", u"Evening"));
  game.GetBattleDisplay()->CloseBattle();
  game.ShowMainMenu();
  ASSERT_TRUE(Frames(3));
  ASSERT_FALSE(game.GetBattleDisplay()->HasBattle());

  Click("MainPlay");
  ASSERT_TRUE(ui.IsScreenActive("LOADSAVE"));
  auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("LSLIST"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  Click("LSLoad");
  EXPECT_TRUE(game.GetBattleDisplay()->HasBattle());
  EXPECT_EQ(std::u16string(game.SaveHeader().saveName), u"Evening");

  // The options screen (the battle screen's button opens it) takes the effects volume up by 4.
  game.ToggleOptions();
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(ui.IsScreenActive("Options"));
  Click("OptionsSFXUp");
  const std::string options = testsupport::ReadFileBytes(user + "/OPTIONS.TXT");
  EXPECT_NE(options.find("SFX 104"), std::string::npos) << options;
}

}  // namespace
