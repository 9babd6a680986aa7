#pragma once
// What the main loop and the window procedure need of the game object: one game frame, and
// its answer when the player closes the window. The game object sets itself here while it
// lives; with none set the loop only handles messages and the window closes when asked.
#include "platform/os/WinMessages.h"
#include "shell/core/ProgramOptions.h"
#include "ui/seams/UIContext.h"

#include <cstdint>
#include <memory>

class CScriptManager;
class IGameSound;
class CUIManager;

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

// The drawing of one game frame on the device: the UI manager's frame, then the present (which
// writes the device's pending screenshot). Where no device exists nothing is drawn.
class IShellDisplay {
 public:
  virtual ~IShellDisplay() = default;
  virtual void DrawFrame(CUIManager& ui) = 0;
};

// What the game object reaches of the shell's window loop and sound card. The game links no
// part of the shell that opens a window or a device: whoever makes the game object hands it
// these (the shell's own, see ShellLinks in shell/SystemStartup.h).
struct TShellLinks {
  // Handles one waiting window message: 0 when none waited, 1 when one was handled, -1 when it
  // was the quit.
  int (*takeMessage)() = nullptr;
  // Sleeps; 0 only yields to other threads.
  void (*sleep)(uint32_t ms) = nullptr;
  // Asks the main loop to end once the messages before it are handled.
  void (*postQuit)(int32_t exitCode) = nullptr;
  // Queues a message behind those the window has queued (input read from a file).
  void (*postMessage)(const TWinMessage& message) = nullptr;
  // Makes the game's sound.
  std::unique_ptr<IGameSound> (*makeSound)() = nullptr;
};

// What the shell hands the game object it makes last in start-up. `ui` holds the UI's seams
// over the window, the device and the input; the game object fills in the sound (made through
// `links`), the script manager and its battle screen's built-ins itself. `display` is null
// when nothing is drawn.
struct TShellGameStart {
  CUIContext ui;
  IShellDisplay* display = nullptr;
  CScriptManager* scripts = nullptr;
  TShellLinks links;
  // A battle the command line asks for: the game starts it once it is built.
  TBattleOptions battle;
};

// Makes the game object; the program names the one it links (the shell stands below the game).
using ShellGameFactory = std::unique_ptr<IShellGame> (*)(const TShellGameStart& start);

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
