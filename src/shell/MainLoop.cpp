/*
 * Drives the program one step at a time: sound, then one message, then a game frame if no message
 * waited. Quitting travels through the message queue, so messages queued ahead of it are still
 * handled.
 */
#include "shell/MainLoop.h"

#include "platform/os/OsTime.h"
#include "platform/win/WinWindow.h"
#include "shell/MainWindow.h"
#include "shell/ShellDisplay.h"
#include "shell/core/ShellGame.h"

int PumpOneMessage() {
  CWinMessageQueue& queue = WinMessageQueue();
  // Whatever came from the window (input, the window uncovered or resized) may change what
  // the next frame shows.
  if (WinPumpEvents(WinTranslator(), queue) > 0) {
    if (CShellDisplay* display = CShellDisplay::OnWindow()) display->Wake();
  }
  TWinMessage message;
  if (!queue.Get(message)) return 0;
  // WM_QUIT stops here and does not reach the window procedure.
  if (message.message == WM_QUIT) return -1;
  MainWndProc(message.message, message.wParam, message.lParam);
  return 1;
}

bool RunFrame() {
  UpdateSound();
  const int pumped = PumpOneMessage();
  if (pumped == 0) {
    IShellGame* game = GetShellGame();
    // The quit is only posted: this step still returns true, and a later one takes WM_QUIT and
    // returns false.
    if (game && !game->Update()) PostQuitMessage(0);
    ShellSleep(0);
  }
  return pumped != -1;
}

uint32_t GetTimeMs() { return OsTimeMs(); }

void ShellWaitForInput(uint32_t ms) {
  CShellDisplay* display = CShellDisplay::OnWindow();
  // With no display, or no held frame, input does not cut the sleep short.
  if (ms > 0 && display && display->FrameHeld()) {
    WinWaitForEvent(ms);
  } else {
    ShellSleep(ms);
  }
}

void ShellSleep(uint32_t ms) {
  if (ms == 0) {
    OsYield();
  } else {
    OsSleepMs(ms);
  }
}
