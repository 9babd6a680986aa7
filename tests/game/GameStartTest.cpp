// The game object's construction and the main menu it leaves on screen.
#include "game/GameFixture.h"

#include "battle/BattleDisplay.h"
#include "game/UIHandlerTable.h"
#include "ui/objects/UIObject.h"
#include "ui/manager/UIScreenRecord.h"

#include <filesystem>

namespace {

using gametest::GameFixture;

// Constructs the game through the fixture's Make() and checks what that leaves behind: the logged
// stages, the battle screen's record, the main menu and the two global pointers. A test that needs
// other start settings changes the fixture's `start` before Make(). The last test runs
// construction in a data folder that lacks one file, to see it stop with a fatal error and still
// clear the globals.
TEST_F(GameFixture, ConstructionLogsItsStagesInOrder) {
  Make();
  const std::vector<std::string> expected = {"TS: Start",   "TS: UILoaded", "TS: BattleObj", "TS: Managers",
                                             "TS: BFBB",    "TS: LT",       "TS: InitDLUI",  "TS: Messages",
                                             "TS: Ended"};
  EXPECT_EQ(gametest::LinesStartingWith("TS: "), expected);
  EXPECT_EQ(gametest::LinesStartingWith("INITIAL LOAD ").size(), 1u);
}

TEST_F(GameFixture, BattleScreenIsAScreenAndItsBuiltinsServeTheUIScripts) {
  CGame& made = Make();
  CBattleDisplay* battle = made.GetBattleDisplay();
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->GetId(), UI_ID_BATTLE_SCREEN);
  EXPECT_EQ(UI().FindObject("BATTLEDISPLAY"), battle);
  TUIScreenRecord* record = UI().FindScreenRecord(battle->GetId());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->level, UILevel{0});
  EXPECT_EQ(record->flags, UI_SCREEN_PLAIN);
  EXPECT_NE(made.GetScriptHandler(), nullptr);
  EXPECT_EQ(UI().GetContext().scriptHandler, made.GetScriptHandler());
  EXPECT_EQ(GetGame(), &made);
  EXPECT_EQ(GetUIManager(), &UI());
}

TEST_F(GameFixture, LeavesTheMainMenuShownWithEveryButtonEnabled) {
  Make();
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("MAINMENU"));
  EXPECT_TRUE(UI().IsScreenActive("MAINMENUOVERLAY"));
  EXPECT_TRUE(UI().FindObject("MainSkirmish")->IsEnabled()) << "the lobby's button";
  EXPECT_TRUE(UI().FindObject("MainExit")->IsEnabled());
  EXPECT_TRUE(UI().FindObject("MainPlay")->IsEnabled());
  EXPECT_TRUE(UI().FindObject("MainEditor")->IsEnabled());
  EXPECT_TRUE(UI().FindObject("MainCampaign")->IsEnabled());
  EXPECT_TRUE(UI().FindObject("MainActualSkirmish")->IsEnabled());
  EXPECT_TRUE(UI().FindObject("MainLangSelect")->IsVisible());
  EXPECT_NE(game->GetGameView(), nullptr);
}

TEST_F(GameFixture, FillsInTheSoundAndScriptsTheShellLeavesOut) {
  start.ui.sound = nullptr;
  start.ui.scripts = nullptr;
  start.ui.scriptHandler = nullptr;
  Make();
  EXPECT_NE(UI().GetContext().sound, nullptr);
  // With the UI's own fields left null, the script manager comes from `start.scripts` and the
  // handler from the game itself; the sound need only be non-null.
  EXPECT_EQ(UI().GetContext().scripts, start.scripts);
  EXPECT_EQ(UI().GetContext().scriptHandler, game->GetScriptHandler());
  EXPECT_TRUE(game->Update());
}

TEST_F(GameFixture, TearingDownLeavesNoGlobalBehind) {
  Make();
  game.reset();
  EXPECT_EQ(GetGame(), nullptr);
  EXPECT_EQ(GetUIManager(), nullptr);
}

// data/ seen through links, less one file.
std::string DataWithout(const std::string& dropped) {
  namespace fs = std::filesystem;
  const fs::path source = testsupport::SourceDir() + "/data";
  const fs::path root = testsupport::MakeTempDir("data-without");
  for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), source);
    const std::string name = relative.generic_string();
    // The dropped file gets neither a link nor a copy, which is the only difference from the real
    // folder.
    if (name == dropped) continue;
    // True for the folders above the dropped file: for "CORE/UI/GAMEVIEW.TXT" these are "CORE" and
    // "CORE/UI". The added slash keeps a mere name prefix such as "CORE/U" from matching.
    const bool onTheWay = dropped.rfind(name + "/", 0) == 0;
    if (it->is_directory() && onTheWay) {
      // These must be real folders, since a link to one would show the dropped file again. The
      // walk goes on into them.
      fs::create_directories(root / relative);
      continue;
    }
    fs::create_symlink(it->path(), root / relative);
    // A linked folder already shows its contents. Walking into it would try to create links
    // through it, at paths that already exist in the source, and throw.
    if (it->is_directory()) it.disable_recursion_pending();
  }
  return root.string();
}

TEST_F(GameFixture, CoreUIWithoutTheGameViewIsFatalAndLeavesNoGlobalBehind) {
  testsupport::ScopedWorkingFolder folder(DataWithout("CORE/UI/GAMEVIEW.TXT"));
  EXPECT_FATAL(Make(), "Failed to find the GAMEVIEW object");
  EXPECT_EQ(GetGame(), nullptr);
  EXPECT_EQ(GetUIManager(), nullptr);
}

}  // namespace
