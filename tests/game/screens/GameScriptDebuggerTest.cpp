// The debugger's screen of the core UI folder driving a script stopped at a BREAK: each wait
// step takes one "window message", here a click on the screen, and draws the screen alone
// when none waited.
#include "game/screens/GameScriptDebugger.h"

#include "data/Tweak.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

class GameScriptDebuggerTest : public ::testing::Test {
 protected:
  GameScriptDebuggerTest() : mFolder(testsupport::SourceDir() + "/data") {
    EXPECT_TRUE(ui.LoadFile("CORE/UI/SCRIPTDEBUGGER.TXT"));
    debugMode = gTweak[TWEAK_DEBUG_MODE];
    gTweak.Set(TWEAK_DEBUG_MODE, 1);
    CGameScriptDebugger::TWaitSteps steps;
    steps.takeMessage = [this] {
      ++messages;
      if (inputs.empty()) return -1;  // the window closed
      std::function<int()> input = inputs.front();
      inputs.pop_front();
      return input();
    };
    steps.drawFrame = [this] {
      ++frames;
      drawnAlone = ui.Manager().mSoloScreen != nullptr;
      sourceRows.clear();
      if (auto* list = dynamic_cast<CUIListBox*>(ui.Find("ScriptDebuggerSource"))) {
        for (int32_t i = 0; i < list->GetItemCount(); ++i) {
          sourceRows.push_back(uitest::Narrow(list->GetItem(i).text.GetText()));
        }
      }
    };
    steps.sleep = [](uint32_t) {};
    steps.postQuit = [this] { ++quits; };
    frontEnd = std::make_unique<CGameScriptDebugger>(ui.Manager(), std::move(steps));
    ScriptDebuggerInstall(frontEnd.get());
  }
  ~GameScriptDebuggerTest() override {
    ScriptDebuggerInstall(nullptr);
    gTweak.Set(TWEAK_DEBUG_MODE, debugMode);
  }
  // A click on the named button of the screen, as the window message a wait step takes.
  std::function<int()> Click(const char* name) {
    return [this, name] {
      CUIObject* button = ui.Find(name);
      EXPECT_NE(button, nullptr) << name;
      if (button) ui.Click(button->GetX() + 4, button->GetY() + 4);
      return 1;
    };
  }
  std::function<int()> Nothing() {
    return [] { return 0; };
  }
  int32_t Run(const std::string& text, int32_t arg) {
    script = std::make_unique<CCScript>("DEBUGGED.BSF", text, nullptr, nullptr);
    CScriptInstance instance(script.get(), 1);
    int32_t minParams = 0, maxParams = 0;
    const int32_t index = script->FindFunction("Main", minParams, maxParams);
    const int32_t result = instance.CallFunction(index, &arg, 1);
    return result;
  }

  testsupport::ScopedWorkingFolder mFolder;
  CUIDriver ui;
  int32_t debugMode = 0;
  std::unique_ptr<CGameScriptDebugger> frontEnd;
  std::deque<std::function<int()>> inputs;
  int messages = 0;
  int frames = 0;
  int quits = 0;
  bool drawnAlone = false;
  std::vector<std::string> sourceRows;
  // Kept past the run: a script that goes closes its debugger.
  std::unique_ptr<CCScript> script;
};

const char* const kScript =
    "FUNCTION Main(A)\n"
    "{\n"
    "  INT B\n"
    "  B = A + 1\n"
    "\tBREAK\n"
    "  B = B * 2\n"
    "  B = B + 3\n"
    "  RETURN B\n"
    "}\n";

TEST_F(GameScriptDebuggerTest, TheScreenStepsAndRunsTheStoppedScript) {
  inputs = {Nothing(), Click("ScriptDebuggerStep"), Nothing(), Click("ScriptDebuggerStep"), Nothing(),
            Click("ScriptDebuggerRun")};
  EXPECT_EQ(Run(kScript, 4), 13);
  EXPECT_TRUE(inputs.empty());
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(drawnAlone);
  EXPECT_EQ(ui.Manager().mSoloScreen, nullptr);
  // The last frame showed the row of the third stop, B = B + 3.
  ASSERT_EQ(sourceRows.size(), 9u);
  EXPECT_EQ(sourceRows[4], "B     BREAK");
  EXPECT_EQ(sourceRows[6], " >  B = B + 3");
  // Run leaves the screen up; the script went on.
  EXPECT_TRUE(ui.Shown("ScriptDebugger"));
  EXPECT_EQ(quits, 0);
}

TEST_F(GameScriptDebuggerTest, ARowClickAndToggleBreakStopTheRunAndAClosedWindowEndsDebugging) {
  inputs = {Nothing(), [this] {
              // A click on the row of B = B * 2 (laid out by the frame before), then Toggle Break.
              auto* list = dynamic_cast<CUIListBox*>(ui.Find("ScriptDebuggerSource"));
              int32_t row = -1;
              for (int32_t y = list->GetY(); y < list->GetY() + list->GetHeight() && row != 5; ++y) {
                row = list->RowAt(list->GetX() + 10, y);
                if (row == 5) ui.Click(list->GetX() + 10, y);
              }
              return 1;
            },
            Click("ScriptDebuggerToggle"),
            [this] {
              // Find the RETURN line and toggle its breakpoint too.
              ui.Manager().SetObjectText("ScriptDebuggerSearch", u"RETURN");
              return Click("ScriptDebuggerFind")();
            },
            Click("ScriptDebuggerToggle"), Click("ScriptDebuggerRun")};
  EXPECT_EQ(Run(kScript, 1), 7);
  EXPECT_TRUE(script->Debugger().RowHasBreakpoint(5));
  EXPECT_TRUE(script->Debugger().RowHasBreakpoint(7));
  // The first breakpoint stopped the same run on its row; the window closed there, and the
  // second breakpoint no longer stops.
  EXPECT_EQ(messages, 6 + 1);  // the last message is the close of the window
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(ui.Shown("ScriptDebugger"));
}

}  // namespace
