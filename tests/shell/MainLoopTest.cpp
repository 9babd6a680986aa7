// One step of the main loop with a fake game object, and the window procedure's key and
// mouse tables.
#include "shell/MainLoop.h"
#include "shell/MainWindow.h"
#include "shell/ShellUISeams.h"
#include "platform/win/WinMessageQueue.h"
#include "shell/core/KeyStateTable.h"
#include "shell/core/ShellServices.h"
#include "support/FakeShellGame.h"
#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The UI manager's input hook: takes the keys it is told to, and records every message.
class CTakingHook final : public IWindowInputHook {
 public:
  bool HandleInput(uint32_t message, uint32_t wParam, int32_t, bool enabled) override {
    seen.push_back(message);
    EXPECT_TRUE(enabled);
    return wParam == takenKey;
  }
  uint32_t takenKey = 0xFFFF;
  std::vector<uint32_t> seen;
};

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WinMessageQueue().Clear();
    ClearKeyStateTable();
    SetShellGame(&game_);
    SetWindowInputHook(nullptr);
    SetMousePositionRecord(nullptr);
  }
  void TearDown() override {
    SetShellGame(nullptr);
    SetWindowInputHook(nullptr);
    SetMousePositionRecord(nullptr);
    WinMessageQueue().Clear();
  }
  void Post(uint32_t message, uint32_t wParam = 0, int32_t lParam = 1) {
    WinMessageQueue().Post(message, wParam, lParam);
  }
  // Runs steps until the queue is empty.
  void Drain() {
    while (WinMessageQueue().Size() > 0) ASSERT_TRUE(RunFrame());
  }

  testsupport::CFakeShellGame game_;
};

TEST_F(MainLoopTest, EachStepHandlesOneMessageOrRunsOneFrame) {
  Post(WM_KEYDOWN, 'A');
  Post(WM_KEYUP, 'A');
  Post(WM_MOUSEMOVE, 0, WinPackPoint(3, 4));
  for (int step = 1; step <= 3; ++step) {
    EXPECT_TRUE(RunFrame());
    EXPECT_EQ(game_.frames, 0u) << "step " << step;
  }
  EXPECT_TRUE(RunFrame());
  EXPECT_EQ(game_.frames, 1u);
  EXPECT_EQ(PumpOneMessage(), 0);
}

TEST_F(MainLoopTest, AFrameThatSaysStopEndsTheLoopThroughWmQuit) {
  game_.quitAtFrame = 2;
  EXPECT_TRUE(RunFrame());
  EXPECT_TRUE(RunFrame());  // the second frame asks to stop
  EXPECT_FALSE(RunFrame());
  EXPECT_EQ(game_.frames, 2u);
}

TEST_F(MainLoopTest, EveryKeyDownGivesOnePressedEdge) {
  Post(WM_KEYDOWN, 'W');
  Drain();
  EXPECT_TRUE(IsKeyDown('W'));
  EXPECT_TRUE(WasKeyPressed('W'));
  EXPECT_FALSE(WasKeyPressed('W'));
  // Auto-repeat: each key-down is an edge of its own.
  Post(WM_KEYDOWN, 'W', 1 | KEY_LPARAM_PREVIOUS);
  Drain();
  EXPECT_TRUE(WasKeyPressed('W'));
  Post(WM_KEYDOWN, 'W', 1 | KEY_LPARAM_PREVIOUS);
  Drain();
  ClearKeyPresses();
  EXPECT_FALSE(WasKeyPressed('W'));
  Post(WM_KEYUP, 'W');
  Drain();
  EXPECT_FALSE(IsKeyDown('W'));
  // Characters and system keys never reach the table.
  Post(WM_CHAR, 'Q');
  Post(WM_SYSKEYDOWN, 'X');
  Drain();
  EXPECT_FALSE(IsKeyDown('Q') || WasKeyPressed('Q') || IsKeyDown('X') || WasKeyPressed('X'));
}

TEST_F(MainLoopTest, AKeyTheUITookIsHeldButNotPressed) {
  CTakingHook hook;
  hook.takenKey = VK_RETURN;
  SetWindowInputHook(&hook);
  Post(WM_KEYDOWN, VK_RETURN);
  Post(WM_KEYDOWN, VK_SPACE);
  Post(WM_LBUTTONDOWN, VK_RETURN);  // a mouse message the UI took still sets its button
  Drain();
  EXPECT_TRUE(IsKeyDown(VK_RETURN));
  EXPECT_FALSE(WasKeyPressed(VK_RETURN));
  EXPECT_TRUE(WasKeyPressed(VK_SPACE));
  EXPECT_TRUE(IsMouseButtonDown(0));
  EXPECT_EQ(hook.seen, (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYDOWN, WM_LBUTTONDOWN}));
}

TEST_F(MainLoopTest, RightAltClearsTheControlThatCameWithIt) {
  Post(WM_KEYDOWN, VK_CONTROL);
  Post(WM_KEYDOWN, VK_MENU, 1 | KEY_LPARAM_EXTENDED);
  Drain();
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
  EXPECT_FALSE(WasKeyPressed(VK_CONTROL));
  EXPECT_TRUE(IsKeyDown(VK_MENU));
  // The left Alt leaves a held Control alone.
  Post(WM_KEYDOWN, VK_CONTROL);
  Post(WM_KEYDOWN, VK_MENU, 1);
  Drain();
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));
}

TEST_F(MainLoopTest, CodesOutsideTheTablesAreNeverDown) {
  Post(WM_KEYDOWN, 300);
  Drain();
  EXPECT_FALSE(IsKeyDown(300));
  EXPECT_FALSE(WasKeyPressed(300));
  EXPECT_FALSE(IsKeyDown(-1));
  Post(WM_RBUTTONDOWN);
  Drain();
  EXPECT_TRUE(IsMouseButtonDown(1));
  EXPECT_FALSE(IsMouseButtonDown(2));
  EXPECT_FALSE(IsMouseButtonDown(-1));
  Post(WM_RBUTTONUP);
  Drain();
  EXPECT_FALSE(IsMouseButtonDown(1));
}

TEST_F(MainLoopTest, MousePositionsAreSignedAndWrittenOnlyWhileARecordExists) {
  Post(WM_MOUSEMOVE, 0, WinPackPoint(-12, 700));
  Drain();
  TMousePosition position{5, 5};
  SetMousePositionRecord(&position);
  EXPECT_EQ(position.x, 5);
  Post(WM_MOUSEMOVE, 0, WinPackPoint(-12, -3));
  Drain();
  EXPECT_EQ(position.x, -12);
  EXPECT_EQ(position.y, -3);
}

TEST_F(MainLoopTest, ARefusedCloseKeepsRunningAndAGrantedOneEndsTheLoop) {
  game_.allowClose = false;
  Post(WM_CLOSE);
  EXPECT_TRUE(RunFrame());
  EXPECT_TRUE(RunFrame());
  EXPECT_EQ(game_.closeQuestions, 1u);
  EXPECT_EQ(game_.frames, 1u);
  game_.allowClose = true;
  Post(WM_CLOSE);
  EXPECT_TRUE(RunFrame());   // the close: WM_DESTROY posts the quit
  EXPECT_FALSE(RunFrame());  // WM_QUIT
  EXPECT_EQ(game_.closeQuestions, 2u);
  EXPECT_EQ(game_.frames, 1u);
}

TEST_F(MainLoopTest, TheUISeamsReachTheWindowAndTheLoop) {
  CShellUIWindow window;
  CTakingHook hook;
  hook.takenKey = 'T';
  SetWindowInputHook(&hook);
  // A key-down the UI sends is handled at once, its own hook included.
  window.SendKeyDown('K');
  EXPECT_EQ(hook.seen, (std::vector<uint32_t>{WM_KEYDOWN}));
  EXPECT_TRUE(WasKeyPressed('K'));
  window.SendKeyDown('T');
  EXPECT_TRUE(IsKeyDown('T'));
  EXPECT_FALSE(WasKeyPressed('T'));
  window.SetRunAfterExit("#https://example.org/");
  EXPECT_STREQ(GetRunAfterExit(), "#https://example.org/");
  SetRunAfterExit("");
  Post(WM_KEYUP, 'K');
  window.RequestQuit();
  EXPECT_TRUE(RunFrame());  // the key-up queued before it
  EXPECT_FALSE(RunFrame());
  EXPECT_EQ(game_.frames, 0u);
}

TEST_F(MainLoopTest, TheUIReadsTheMouseTheWindowProcedureWrote) {
  {
    CShellUIInput input;
    Post(WM_MOUSEMOVE, 0, WinPackPoint(-4, 300));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, WinPackPoint(-4, 300));
    Drain();
    int32_t x = 0, y = 0;
    input.GetMousePosition(x, y);
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 300);
    EXPECT_TRUE(input.IsMouseButtonDown(UI_MOUSE_LEFT));
    EXPECT_FALSE(input.IsMouseButtonDown(UI_MOUSE_RIGHT));
  }
  // Without the UI's record the window procedure writes no position.
  EXPECT_EQ(GetMousePositionRecord(), nullptr);
  Post(WM_MOUSEMOVE, 0, WinPackPoint(1, 1));
  Drain();
}

// Counts its hot key.
class CHotkeyObject : public CUIObject {
 public:
  using CUIObject::CUIObject;
  void OnHotkey() override { ++presses; }
  int presses = 0;
};

TEST_F(MainLoopTest, WindowMessagesReachTheInstalledUIManagerFirst) {
  CShellUIInputHook hook;
  SetWindowInputHook(&hook);
  // Without a UI manager the hook takes nothing.
  Post(WM_KEYDOWN, 'O');
  Drain();
  EXPECT_TRUE(WasKeyPressed('O'));
  {
    CUIDriver ui;
    auto* options = ui.Add<CHotkeyObject>("Options", ui.Screen("Menu", 0));
    options->mHotKey = 'O';
    ui.Show("Menu");
    CShellUIInput input;
    Post(WM_KEYDOWN, 'O');
    Post(WM_KEYDOWN, 'P');
    Drain();
    EXPECT_EQ(options->presses, 1);
    // The key the UI took gets no pressed edge; both are held.
    EXPECT_FALSE(WasKeyPressed('O'));
    EXPECT_TRUE(WasKeyPressed('P'));
    EXPECT_TRUE(input.IsKeyDown('O'));
    EXPECT_TRUE(input.IsKeyDown('P'));
  }
}

TEST_F(MainLoopTest, AModifierLetGoBeforeTheFrameCountsWithTheKeysPressedWithIt) {
  // Shift+Ctrl+U typed at once: every message is handled before the next frame, Ctrl and Shift
  // going up before U.
  for (uint32_t key : {VK_SHIFT, VK_CONTROL, static_cast<uint32_t>('U')}) Post(WM_KEYDOWN, key);
  for (uint32_t key : {VK_CONTROL, VK_SHIFT, static_cast<uint32_t>('U')}) Post(WM_KEYUP, key);
  Drain();
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));
  EXPECT_FALSE(IsKeyDown('U'));
  EXPECT_TRUE(WasKeyPressed('U'));
  // The frame's end lets them go up.
  ClearKeyPresses();
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));

  // With no press waiting a modifier goes up at once; pressed again it stays down.
  Post(WM_KEYDOWN, VK_CONTROL);
  Drain();
  ClearKeyPresses();
  Post(WM_KEYUP, VK_CONTROL);
  Drain();
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
  Post(WM_KEYDOWN, 'Z');
  Post(WM_KEYUP, VK_MENU);
  Post(WM_KEYDOWN, VK_MENU);
  Drain();
  ClearKeyPresses();
  EXPECT_TRUE(IsKeyDown(VK_MENU));
}

}  // namespace
