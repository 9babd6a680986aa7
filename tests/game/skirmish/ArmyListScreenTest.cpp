// The army-list screen of the game's own UI files: reached from the skirmish screen with the
// mouse, its help on a button, Escape back to the skirmish; and the game object's panel set-up
// on it (the help opens by itself once a run).
#include "game/GameFixture.h"

#include "support/ScopedStringStore.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"

#include "data/StringStore.h"

#include <string>
#include <vector>

namespace {

// Empty text stands both for no string store and for a tag without a text, so a caller that needs
// the text to exist must check for that itself.
std::string StringText(const char* tag) {
  const char16_t* text = gStringStore ? gStringStore->GetString(tag) : nullptr;
  return text ? uitest::Narrow(text) : std::string();
}

class ArmyListScreenTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so the working folder is already the data
  // folder when strings and LoadAll use their relative paths.
  ArmyListScreenTest() : folder(testsupport::SourceDir() + "/data"), strings("DATA/TEXT") {
    ui.LoadAll("CORE/UI");
    ui.Manager().SetScreenHooks("ARMYLIST", &hooks);
  }

  testsupport::ScopedWorkingFolder folder;
  CScopedStringStore strings;
  CUIDriver ui;
  // Declared before hooks, whose initializer takes it.
  std::vector<std::string> log;
  CUIDriver::CHooks hooks{log, "ARMYLIST"};
};

TEST_F(ArmyListScreenTest, TheSkirmishScreensButtonOpensItAndEscapeGoesBack) {
  ui.Show("Skirmish");
  ui.Tick();
  ASSERT_TRUE(ui.Shown("Skirmish"));
  ASSERT_FALSE(ui.Shown("ARMYLIST"));

  ui.ClickObject("Skirmish_ArmyListView");
  ui.Tick();
  ASSERT_TRUE(ui.Shown("ARMYLIST"));
  // The whole log is compared, so a second showing from the one click would fail here.
  EXPECT_EQ(log, std::vector<std::string>{"shown ARMYLIST"});
  EXPECT_EQ(ui.Text("ARMYLISTSQUADNAME"), StringText("IDS_ARMYLIST_TITLE"));
  // Every army of the core list is described.
  const std::string armies = ui.Text("ARMYLISTTEXT");
  for (const char* tag : {"IDS_ARMY_VALDORAN_FIELD_FORCE", "IDS_ARMY_VALDORAN_HOME_GUARD", "IDS_ARMY_KESSIAN_VANGUARD",
                          "IDS_ARMY_KESSIAN_ARMOURED_GROUP", "IDS_ARMY_KESSIAN_BORDER_MILITIA"}) {
    const std::string name = StringText(tag);
    // find gives 0 for an empty name, so without this a missing text would pass the check below.
    ASSERT_FALSE(name.empty()) << tag;
    EXPECT_NE(armies.find(name), std::string::npos) << name;
  }

  ui.ClickObject("ARMYLISTHELPBUTTON");
  ui.Tick();
  ASSERT_TRUE(ui.Shown("HelpPopup"));
  EXPECT_EQ(ui.Text("HelpPopupText"), StringText("IDS_ARMYLIST_HELP"));
  ui.ClickObject("HelpPopupOK");
  ui.Tick();
  EXPECT_FALSE(ui.Shown("HelpPopup"));
  EXPECT_TRUE(ui.Shown("ARMYLIST"));

  // 27 is Escape, pressed once the help has closed, so that it acts on the army list itself.
  ui.Key(27);
  ui.Tick();
  EXPECT_FALSE(ui.Shown("ARMYLIST"));
  EXPECT_TRUE(ui.Shown("Skirmish"));
  // One shown and one hidden entry: the help opening over the list and closing again added
  // nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"shown ARMYLIST", "hidden ARMYLIST"}));
}

using gametest::GameFixture;

TEST_F(GameFixture, TheGamesArmyListPanelOpensItsHelpOnlyTheFirstTimeOnTheRealScreen) {
  Make();
  UI().ShowScreen("ARMYLIST");
  game->Update();
  ASSERT_TRUE(UI().IsScreenActive("ARMYLIST"));
  EXPECT_TRUE(UI().IsScreenActive("HelpPopup"));
  EXPECT_TRUE(UI().FindObject("ARMYLISTSQUADNAME")->IsVisible());
  EXPECT_FALSE(UI().FindObject("ARMYLISTSKILLBOX")->IsVisible());

  UI().FindObject("HelpPopupOK")->Click(0, 0);
  UI().FindObject("ARMYLISTCLOSE")->Click(0, 0);
  game->Update();
  EXPECT_FALSE(UI().IsScreenActive("ARMYLIST"));
  EXPECT_FALSE(UI().IsScreenActive("HelpPopup"));

  // The same game object shows the screen again, so the help stays shut because of what the first
  // showing left behind.
  UI().ShowScreen("ARMYLIST");
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("ARMYLIST"));
  EXPECT_FALSE(UI().IsScreenActive("HelpPopup"));
}

}  // namespace
