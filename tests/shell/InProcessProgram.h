#pragma once
// The program itself started offscreen over data/ in the test's process, and driven by mouse
// messages posted to its window as a player's mouse makes them. Each start runs in a child of
// the test's process, which it leaves with _exit: its start-up never touches the test process,
// and the leak check at exit (which cannot walk the software GL driver's thread storage once
// the driver is unloaded) is not run there.
#include "battle/state/BattleStateAccess.h"
#include "battle/BattleDisplay.h"
#include "engine/device/DeviceOwner.h"
#include "game/Game.h"
#include "platform/win/WinMessageQueue.h"
#include "platform/os/WinMessages.h"
#include "shell/MainLoop.h"
#include "shell/StaticObjects.h"
#include "shell/SystemStartup.h"
#include "shell/core/ProgramOptions.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class InProcessProgramTest : public ::testing::Test {
 protected:
  InProcessProgramTest() : here(testsupport::SourceDir() + "/data") {}
  // Over another data folder.
  explicit InProcessProgramTest(const std::string& dataFolder) : here(dataFolder) {}

  // Starts the program at its main menu over the Documents folder given; false when it could
  // not start.
  // With `options`, as the command line gives them (a battle started at once, say).
  bool StartProgram(const std::string& documents, ShellGameFactory factory = &CreateGame,
                    const TProgramOptions& options = TProgramOptions{}) {
    setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
    BuildStaticObjects();
    result = SystemStartup("", factory, options);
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
  // Runs frames until every posted message is handled and the screens stand still, then a few.
  bool Drain() {
    CUIManager& ui = GetGame()->UI();
    for (int frame = 0; frame < 400 && (WinMessageQueue().Size() > 0 || ui.IsTransitionRunning()); ++frame) {
      if (!RunFrame()) return false;
    }
    return Frames(3);
  }
  // The pointer goes to the point, and the left button is pressed and let go there.
  void ClickAt(int32_t x, int32_t y) {
    const int32_t at = WinPackPoint(x, y);
    WinMessageQueue().Post(WM_MOUSEMOVE, 0, at);
    ASSERT_TRUE(Drain());
    WinMessageQueue().Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
    ASSERT_TRUE(Drain());
    WinMessageQueue().Post(WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(Drain());
  }
  // The pointer moved to the point; typed text, a character a message.
  void MoveTo(int32_t x, int32_t y) {
    WinMessageQueue().Post(WM_MOUSEMOVE, 0, WinPackPoint(x, y));
    ASSERT_TRUE(Drain());
  }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) WinMessageQueue().Post(WM_CHAR, static_cast<uint32_t>(*c), 1);
    ASSERT_TRUE(Drain());
  }
  // A fresh Documents folder whose options start the program in a 640 x 480 window.
  static std::string SmallWindowDocuments(const std::string& name) {
    const std::string documents = testsupport::MakeTempDir(name);
    const std::string user = documents + "/My Games/Salient";
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);
    std::ofstream(user + "/OPTIONS.TXT") << "RezX 640\nRezY 480\nFullscreen 0\nFirstRun 1\n";
    return documents;
  }
  // The same in the middle of the object, once a player could click it there: frames run (as
  // many as Drain allows) until it is shown, enabled and what the pointer would hit, with no
  // screen change under way. A box that a frame brings up, or a fade, takes a click that comes
  // too early.
  void Click(const char* name) {
    CUIManager& ui = GetGame()->UI();
    for (int frame = 0; frame < 400 && !Clickable(ui.FindObject(name)); ++frame) ASSERT_TRUE(RunFrame());
    CUIObject* object = ui.FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(Clickable(object)) << name << " is not there to be clicked";
    const KernelRect rect = object->GetRect();
    ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  bool Clickable(CUIObject* object) {
    CUIManager& ui = GetGame()->UI();
    if (!object || ui.IsTransitionRunning() || !ui.IsObjectShown(object) || !object->IsEnabled()) return false;
    const KernelRect rect = object->GetRect();
    for (CUIObject* hit = ui.HitTestScreens((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); hit;
         hit = hit->GetParent()) {
      if (hit == object) return true;
    }
    return false;
  }

  // A row of a list clicked where the list shows it: it is then the list's selected row.
  void ClickRow(const char* listName, int32_t row) {
    auto* list = dynamic_cast<CUIListBox*>(GetGame()->UI().FindObject(listName));
    ASSERT_NE(list, nullptr) << listName;
    ASSERT_GT(list->GetItemCount(), row) << listName;
    // The middle of the band of the list where the row lies.
    const int32_t x = list->GetX() + list->GetWidth() / 3;
    int32_t top = list->GetY();
    const int32_t bottom = list->GetY() + list->GetHeight();
    while (top < bottom && list->RowAt(x, top) != row) ++top;
    int32_t end = top;
    while (end < bottom && list->RowAt(x, end) == row) ++end;
    ASSERT_LT(top, end) << listName << ": row " << row << " is not shown";
    ClickAt(x, (top + end - 1) / 2);
    ASSERT_EQ(list->GetSelectedIndex(), row) << listName;
  }
  // The row of the list whose text is `text`, clicked.
  void ClickRowNamed(const char* listName, const std::u16string& text) {
    auto* list = dynamic_cast<CUIListBox*>(GetGame()->UI().FindObject(listName));
    ASSERT_NE(list, nullptr) << listName;
    int32_t row = -1;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
      if (std::u16string(list->GetItem(i).text.GetText()) == text) row = i;
    }
    ASSERT_GE(row, 0) << listName;
    ClickRow(listName, row);
  }

  // The next frames drawn, the last kept as a picture at `path`: its width, and how many
  // colours it holds (a blank screen holds one). 0 and 0 when no picture was written.
  struct TFramePicture {
    int width = 0;
    std::size_t colours = 0;
  };
  TFramePicture TakePicture(const std::string& path) {
    std::snprintf(gDevice->mScreenshotPath, sizeof gDevice->mScreenshotPath, "%s", path.c_str());
    if (!Frames(2)) return {};
    TFramePicture picture;
    int height = 0;
    const std::vector<uint32_t> pixels = testsupport::DecodeImageFile(path, picture.width, height);
    picture.colours = std::set<uint32_t>(pixels.begin(), pixels.end()).size();
    return picture;
  }

  // A battle just begun: its briefing and force screen left as a player leaves them, and the
  // camera settled.
  void IntoTheBattle() {
    CUIManager& ui = GetGame()->UI();
    CBattleDisplay& battle = *GetGame()->GetBattleDisplay();
    for (int step = 0;
         step < 2000 && (ScreenState(battle).mPhase == BATTLE_PHASE_NO_MAP_INPUT || ui.IsScreenActive("Briefing"));
         ++step) {
      if (ui.IsScreenActive("Confirm")) {
        Click("ConfirmOK");
      } else if (ui.IsScreenActive("Briefing")) {
        Click("BriefingOK");
      } else if (ui.IsScreenActive("Force")) {
        Click("ForceDone");
      } else {
        ASSERT_TRUE(Frames(1));
      }
    }
    ASSERT_NE(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
    ASSERT_TRUE(Frames(60));
  }

  // The main menu's Load, and the one saved game it lists loaded.
  void LoadTheOnlySave() {
    CUIManager& ui = GetGame()->UI();
    Click("MainPlay");
    ASSERT_TRUE(ui.IsScreenActive("LOADSAVE"));
    auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("LSLIST"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    Click("LSLoad");
  }

  testsupport::ScopedWorkingFolder here;
  int32_t result = 0;
  bool started = false;
};
