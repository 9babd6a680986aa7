// The program itself, started offscreen over data/ and a user folder of the test's own, driven
// by mouse messages posted to its window as a player's mouse makes them: the newest saved game
// loads from the menu's Load button, and a volume set on the options screen is kept in
// OPTIONS.TXT. The program runs in a child of the test's process, which it leaves with _exit:
// its start-up never touches the test process, and the leak check at exit (which cannot walk
// the software GL driver's thread storage once the driver is unloaded) is not run there.
#include "battle/BattleDisplay.h"
#include "game/Campaign.h"
#include "game/Game.h"
#include "game/SaveHeader.h"
#include "platform/win/WinMessageQueue.h"
#include "platform/win/WinMessages.h"
#include "shell/MainLoop.h"
#include "shell/ProgramOptions.h"
#include "shell/StaticObjects.h"
#include "shell/SystemStartup.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "ui/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FrontEndScreensTest : public ::testing::Test {
 protected:
  FrontEndScreensTest() : here(testsupport::SourceDir() + "/data") {}

  // Starts the program at its main menu; false when it could not start.
  bool Start() {
    const std::string documents = testsupport::MakeTempDir("frontend_docs");
    user = documents + "/My Games/Salient";
    fs::create_directories(user + "/SAVES");
    std::ofstream(user + "/OPTIONS.TXT") << "RezX 1024\nRezY 768\nFullscreen 0\nFirstRun 1\nSFX 100\n";
    setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
    BuildStaticObjects();
    result = SystemStartup("", &CreateGame, TProgramOptions{});
    started = true;
    return result == STARTUP_RUN_GAME && Frames(3);
  }
  // Runs the steps in a child process; true when the child ran them all without a failure.
  template <typename Steps>
  bool InChild(Steps steps) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      steps();
      if (started) SystemShutdown(result);
      std::fflush(stdout);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  bool Frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (!RunFrame()) return false;
    }
    return true;
  }
  // Runs steps until every posted message is handled, then a few frames.
  bool Drain() {
    while (WinMessageQueue().Size() > 0) {
      if (!RunFrame()) return false;
    }
    return Frames(3);
  }
  // The pointer goes to the middle of the object, and the left button is pressed and let go.
  void Click(const char* name) {
    CUIObject* object = GetGame()->UI().FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(object->IsVisible() && object->IsEnabled()) << name;
    const KernelRect rect = object->GetRect();
    const int32_t at = WinPackPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    WinMessageQueue().Post(WM_MOUSEMOVE, 0, at);
    ASSERT_TRUE(Drain());
    WinMessageQueue().Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
    ASSERT_TRUE(Drain());
    WinMessageQueue().Post(WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(Drain());
  }

  void LoadAndOptions();

  testsupport::ScopedWorkingFolder here;
  std::string user;
  int32_t result = 0;
  bool started = false;
};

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
