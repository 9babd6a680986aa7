/*
 * Checks the tutorial popups, which a table ties to the names of screens and buttons. Showing a
 * screen or pressing a button runs a check that fires at most one fresh entry for that name, fills
 * the popup's text and image and marks the entry as shown. The marks are kept in a progress file
 * in the user folder, so a later driver does not repeat them. Each test writes its table, starts a
 * driver on it and then shows screens or presses buttons by name.
 */
#include "ui/dialogs/UITutorial.h"

#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "support/Fatal.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Uses EXPECT and not ASSERT, since an ASSERT cannot stand in a function that returns a value.
std::string ProgressPath() {
  char path[KERNEL_MAX_PATH];
  EXPECT_TRUE(UserFilePath(UI_TUTORIAL_PROGRESS_FILE, path));
  return path;
}

class UITutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user folder exists once the game has started.
    std::filesystem::create_directories(std::filesystem::path(ProgressPath()).parent_path());
    // Progress outlives a driver and a test alike, so without this the marks of an earlier test
    // would keep popups from firing.
    KernelDeleteFile(ProgressPath().c_str());
    mFolder = MakeTempDir("tutorial");
    mStrings.Set("IDS_TUT_MENU", u"This is the menu");
    mStrings.Set("IDS_TUT_MENU_AGAIN", u"Still the menu");
    mStrings.Set("IDS_TUT_OPTIONS", u"Options of the scenario");
  }

  // The game's screens and two popups, and a driver that has read the table.
  std::unique_ptr<CUIDriver> Start(const std::string& table) {
    // Written anew on each call, so a test may start twice with the same table and only the
    // progress file carries over.
    WriteFileBytes(mFolder + "/TUT.TXT", table);
    auto ui = std::make_unique<CUIDriver>();
    CUIObject* menu = ui->Screen("Menu", 0);
    ui->Widget<CUIButton>("Play", menu, KernelRect{0, 0, 100, 40}, nullptr);
    ui->Screen("Options", 5);
    ui->Screen("Never", 6);
    // A popup's parts are found by its own name with String, Image or Quit added, so both popups
    // need all three under exactly these names.
    for (const char* popup : {"Tutorial", "Other"}) {
      CUIObject* root = ui->Screen(popup, 18);
      std::string name = popup;
      ui->Widget<CUIText>((name + "String").c_str(), root, KernelRect{0, 0, 300, 100});
      ui->Widget<CUIImage>((name + "Image").c_str(), root, KernelRect{0, 100, 64, 164}, nullptr, -1, -1);
      ui->Widget<CUIButton>((name + "Quit").c_str(), root, KernelRect{0, 200, 80, 240}, nullptr);
    }
    ui->Manager().LoadTutorialInfo((mFolder + "/TUT.TXT").c_str());
    return ui;
  }

  std::string mFolder;
  CScopedStringStore mStrings;
};

// Five entries, numbered from 0 in file order. Those without a POPUP line use the popup called
// Tutorial, and Menu has two entries so that a second check has something left to fire.
const char* kTable =
    "[Menu]\nSTRING IDS_TUT_MENU\nTEX tut_menu.tga\n"
    "[Menu]\nPOPUP Other\nSTRING IDS_TUT_MENU_AGAIN\n"
    "[Never]\n"
    "[Options]\nSTRING IDS_TUT_OPTIONS\nTAG 3\n"
    "[Play]\nPOPUP Other\n";

TEST_F(UITutorialTest, EntriesFireOncePerCheckInFileOrderAndTheProgressIsKept) {
  {
    auto ui = Start(kTable);
    ui->Show("Menu");
    EXPECT_TRUE(ui->Shown("Tutorial"));
    EXPECT_EQ(ui->Text("TutorialString"), "This is the menu");
    EXPECT_EQ(static_cast<CUIImage*>(ui->Find("TutorialImage"))->GetTexture().handle,
              ui->textures.handles["DATA/UI/TEXTURES/tut_menu.tga"]);
    EXPECT_EQ(ui->Manager().GetTutorial().GetQuitId(), ui->Find("TutorialQuit")->GetId());
    // The quit button closes its popup.
    ui->Press("TutorialQuit");
    EXPECT_FALSE(ui->Shown("Tutorial"));
    // The second entry for the menu waits for the next check.
    EXPECT_FALSE(ui->Shown("Other"));
    // Showing the same screen again is a new check: entry 0 is marked by now, so entry 1 fires.
    ui->Show("Menu");
    EXPECT_TRUE(ui->Shown("Other"));
    EXPECT_EQ(ui->Text("OtherString"), "Still the menu");
    ui->Press("OtherQuit");

    // TAG 3 fires only under tutorial tag 3.
    ui->Show("Options");
    EXPECT_FALSE(ui->Shown("Tutorial"));
    // The tag failed to match above, which did not use the entry up: it can still fire once the
    // tag is right.
    ui->Manager().GetTutorial().mCurrentTag = 3;
    ui->Show("Options");
    EXPECT_TRUE(ui->Shown("Tutorial"));
    EXPECT_EQ(ui->Text("TutorialString"), "Options of the scenario");

    // A button's press runs the check too.
    ui->Press("Play");
    EXPECT_TRUE(ui->Shown("Other"));
    ui->Show("Menu");
  }
  // 64 bytes, one an entry, written whole through a temporary file.
  std::string bytes = ReadFileBytes(ProgressPath());
  ASSERT_EQ(bytes.size(), 64u);
  // The bytes follow the entry numbers: Menu, Menu, Never, Options, Play. Only the screen Never
  // was not shown, so byte 2 is 0. The length is given because the text holds zero bytes.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x01\x01\x00\x01\x01\x00", 6));
  // From byte 5 on no entry exists, and the rest of the 64 must be zero.
  EXPECT_EQ(bytes.find_first_not_of('\0', 5), std::string::npos);
  // Looks for a temporary file left behind: the finished TUT.INF is the only name with TUT allowed
  // in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ProgressPath()).parent_path())) {
    std::string name = entry.path().filename().string();
    if (name.find("TUT") != std::string::npos) {
      EXPECT_EQ(name, "TUT.INF");
    }
  }

  // The next run remembers; without the file every popup fires again.
  {
    auto ui = Start(kTable);
    ui->Show("Menu");
    EXPECT_FALSE(ui->Shown("Tutorial"));
    EXPECT_FALSE(ui->Shown("Other"));
  }
  ASSERT_TRUE(KernelDeleteFile(ProgressPath().c_str()));
  {
    auto ui = Start(kTable);
    ui->Show("Menu");
    EXPECT_TRUE(ui->Shown("Tutorial"));
  }
}

// Entry 0 opens the popup Tutorial, which is itself the key of entry 1. An entry has to be marked
// before its popup is shown, or entry 1 would fire itself again without end.
TEST_F(UITutorialTest, AnEntryKeyedToItsOwnPopupFiresOnceAndTheQuitButtonMayFireTheNext) {
  auto ui = Start("[Menu]\nSTRING IDS_TUT_MENU\n[Tutorial]\nSTRING IDS_TUT_MENU_AGAIN\n"
                  "[TutorialQuit]\nPOPUP Other\nSTRING IDS_TUT_OPTIONS\n");
  ui->Show("Menu");
  // Showing the popup checked the popup itself: its entry fired inside, once.
  const auto& entries = ui->Manager().GetTutorial().GetEntries();
  EXPECT_TRUE(entries[0].shown);
  EXPECT_TRUE(entries[1].shown);
  EXPECT_TRUE(ui->Shown("Tutorial"));
  // The text of the inner entry stands, so the outer one must have set its text before showing the
  // popup and not after.
  EXPECT_EQ(ui->Text("TutorialString"), "Still the menu");
  // One press does both: it closes Tutorial and then runs the check for the button's own name,
  // which opens Other.
  ui->Press("TutorialQuit");
  EXPECT_FALSE(ui->Shown("Tutorial"));
  EXPECT_TRUE(ui->Shown("Other"));
  EXPECT_EQ(ui->Text("OtherString"), "Options of the scenario");
}

TEST_F(UITutorialTest, AMissingPopupWarnsAndAPopupWithoutAQuitButtonIsFatal) {
  auto ui = Start("[Menu]\nPOPUP Nowhere\n[Options]\nPOPUP Broken\n");
  // Throws away the lines logged so far, so that the next call returns only what Show adds.
  ui->NewLogLines();
  ui->Show("Menu");
  EXPECT_NE(ui->NewLogLines().find("TUTORIAL:  Failed to find popup?  Nowhere"), std::string::npos);
  // The entry counts as shown although no popup appeared, so the warning is not repeated at each
  // visit.
  EXPECT_TRUE(ui->Manager().GetTutorial().GetEntries()[0].shown);
  // Made after the table was read: a popup is looked up when its entry fires, not at loading.
  ui->Screen("Broken", 17);
  EXPECT_FATAL(ui->Show("Options"), "Failed to find a quit button in tutorial popup Broken");
}

// Each case is one beyond a limit: 65 entries for 64, an object name of 32 characters for 31,
// popup and string names of 64 for 63.
TEST_F(UITutorialTest, TheTablesLimitsAreFatal) {
  std::string many;
  for (int i = 0; i < 65; ++i) many += "[Object" + std::to_string(i) + "]\n";
  const std::string long64(64, 'P');
  struct {
    std::string table;
    std::string message;
  } cases[] = {
      {many, "Too many tutorial entries, max is 64"},
      {"[ABCDEFGHIJKLMNOPQRSTUVWXYZ012345]\n", "TUTORIAL:  object name too long: ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
      {"[Menu]\nPOPUP " + long64 + "\n", "TUTORIAL:  Popup name is too long (" + long64 + ") max is 63"},
      {"[Menu]\nSTRING " + long64 + "\n", "TUTORIAL:  string ID is too long (" + long64 + ") max is 63"},
  };
  // The failure comes while the table is being read, so no screen has to be shown.
  for (const auto& c : cases) EXPECT_FATAL(Start(c.table), c.message);
  // 64 entries and names of the largest sizes load.
  std::string full;
  for (int i = 0; i < 64; ++i) full += "[Object" + std::to_string(i) + "]\nPOPUP " + std::string(63, 'P') + "\n";
  EXPECT_EQ(Start(full)->Manager().GetTutorial().GetEntries().size(), 64u);
}

// Neither a missing table nor a driver that was never given one may leave a progress file. SetUp
// has deleted any older one, so a file found here could only come from these two drivers.
TEST_F(UITutorialTest, NoTableNoProgressWritten) {
  {
    CUIDriver ui;
    ui.Manager().LoadTutorialInfo((mFolder + "/MISSING.TXT").c_str());
    EXPECT_TRUE(ui.Manager().GetTutorial().GetEntries().empty());
  }
  {
    CUIDriver ui;
  }
  EXPECT_FALSE(KernelFileExists(ProgressPath().c_str()));
}

}  // namespace
