#pragma once
// A game object built over data/ as the shell builds it, headless: the UI's drawing seams do
// nothing, the window records quit requests, the clock stands where the test puts it, the
// strings are data/'s, and the key table is the shell's. The log's lines are kept.
#include "support/Fatal.h"
#include "tools/support/NullUISeams.h"
#include "support/RecordingUISeams.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include "data/Options.h"
#include "data/UserFile.h"
#include "game/Game.h"
#include "game/UIHandlerTable.h"
#include "kernel/diagnostics/KernelReport.h"
#include "shell/SystemStartup.h"
#include "shell/core/KeyStateTable.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

inline std::vector<std::string>& LoggedLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline void KeepLogLine(const char* text) { LoggedLines().emplace_back(text); }

// A file of the user folder by its name there ("SAVES/1.LSF").
inline std::string UserFile(const std::string& name) {
  char path[KERNEL_MAX_PATH];
  EXPECT_TRUE(UserFilePath(name.c_str(), path));
  return path;
}

// The lines that begin with a prefix, in order.
inline std::vector<std::string> LinesStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : LoggedLines()) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) found.push_back(line.substr(at));
  }
  return found;
}

// The options for the life of a test, from a user folder without an options file.
class ScopedOptions {
 public:
  ScopedOptions() : mPrevious(gOptions) { gOptions = &mOptions; }
  ~ScopedOptions() { gOptions = mPrevious; }
  ScopedOptions(const ScopedOptions&) = delete;
  ScopedOptions& operator=(const ScopedOptions&) = delete;
  COptions& Get() { return mOptions; }

 private:
  COptions mOptions;
  COptions* mPrevious;
};

// Counts the frames the display was asked to draw, and what the UI manager showed then.
class CCountingDisplay final : public IShellDisplay {
 public:
  void DrawFrame(CUIManager&) override { ++frames; }
  int frames = 0;
};

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() : mFolder(testsupport::SourceDir() + "/data"), mStrings("DATA/TEXT") {
    ClearKeyStateTable();
    LoggedLines().clear();
    KernelSetLogHook(&KeepLogLine);
    start.ui = null.Context();
    start.ui.window = &window;
    start.ui.clock = &clock;
    start.ui.scriptHandler = nullptr;
    start.scripts = &null.scripts;
    start.display = &display;
    start.links = ShellLinks();
  }
  ~GameFixture() override {
    game.reset();
    KernelSetLogHook(nullptr);
    ClearKeyStateTable();
  }

  CGame& Make() {
    game = std::make_unique<CGame>(start);
    return *game;
  }
  CUIManager& UI() { return game->UI(); }
  // The key goes down this frame, as the window procedure records it.
  static void Press(int32_t key) {
    KeyStateEntry(key).held = 1;
    KeyStateEntry(key).pressed = 1;
  }
  static void Release(int32_t key) { KeyStateEntry(key).held = 0; }

  testsupport::ScopedWorkingFolder mFolder;
  CScopedStringStore mStrings;
  CNullUISetup null;
  CRecordingUIWindow window;
  CRecordingUIClock clock;
  CCountingDisplay display;
  TShellGameStart start;
  std::unique_ptr<CGame> game;
};

}  // namespace gametest

namespace gametest {

// A control's event, as the UI hands it to the handler of the table row named.
inline void SendToHandler(CUIManager& ui, const char* control, const char* handler) {
  CUIObject* object = ui.FindObject(control);
  ASSERT_NE(object, nullptr) << control;
  CUIEvent event;
  event.ID = object->GetId().value;
  LookupUIHandler(handler)(&event);
}

// A screen of plain objects made by the test (the game's data has none of that name yet):
// the root is named as the screen, the children as given.
inline CUIObject* AddTestScreen(CUIManager& ui, const char* name, std::initializer_list<const char*> children = {},
                                int32_t level = 1) {
  auto* root = new CUIObject(ui.NextObjectId(), nullptr);
  root->SetName(name);
  for (const char* child : children) {
    auto* object = new CUIObject(ui.NextObjectId(), root);
    object->SetName(child);
  }
  ui.AddScreen(root, UILevel{level}, UI_SCREEN_PLAIN);
  return root;
}

}  // namespace gametest
