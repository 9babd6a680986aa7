#pragma once
// What the main loop and the window procedure need of the game object: one game frame, and
// its answer when the player closes the window. The game object sets itself here while it
// lives; with none set the loop only handles messages and the window closes when asked.
#include <cstdint>

class IShellGame {
 public:
  virtual ~IShellGame() = default;
  // One game frame; false asks the program to end.
  virtual bool Update() = 0;
  // Whether the window may close now (false keeps it, for instance while the lobby waits).
  virtual bool MayClose() = 0;
};

void SetShellGame(IShellGame* game);
IShellGame* GetShellGame();

// The UI manager's input hook: every window message is offered to it first. True for a key
// message means the UI took the key (it then gets no pressed edge).
class IWindowInputHook {
 public:
  virtual ~IWindowInputHook() = default;
  virtual bool HandleInput(uint32_t message, uint32_t wParam, int32_t lParam, bool enabled) = 0;
};

void SetWindowInputHook(IWindowInputHook* hook);
IWindowInputHook* GetWindowInputHook();

// The sound system's music update, run at the start of every loop step while the sound
// system exists.
void UpdateSound();
