#pragma once
// The program's two bracketing sequences. SystemStartup brings every global service up in a
// fixed order and decides whether the game runs; SystemShutdown takes them down in the
// reverse order, whatever start-up reached. Between them the program runs the main loop
// while the result is STARTUP_RUN_GAME.
#include "shell/AssetPass.h"
#include "shell/core/ProgramOptions.h"
#include "shell/core/ShellGame.h"

#include <cstdint>
#include <string>

enum EStartupResult : int32_t {
  STARTUP_DO_NOT_RUN = -1,  // another copy runs for the same user folder
  STARTUP_NO_GAME = 0,      // the device or the game object was not made
  STARTUP_RUN_GAME = 1,
  STARTUP_ASSET_PASS = 2,   // a developer asset pass ran instead of the game
};

extern EDevMode gDevMode;
// Read by the window and the device; start-up sets them from the settings and the options.
extern bool gWindowed;
extern bool gDebugMode;

// `commandWord` is the command line the game reads; `factory` makes the game object last;
// `options` are the program's own options, applied around the game object.
int32_t SystemStartup(const std::string& commandWord, ShellGameFactory factory, const TProgramOptions& options);
void SystemShutdown(int32_t result);

// The global managers, in their order: the options, the cleared key table, the texture
// cache's keep-alive, the string store, the log's echo, the texture lookup table.
void CreateGlobals();
// The reverse: the texture lookup table, the game object, the script manager, the device,
// the string store and the options (saved as they go).
void DestroyGlobals();
// The device on the main window, the script manager and the game object, in that order.
// False, after one message box, when the device cannot be made.
bool CreateDeviceAndGame(ShellGameFactory factory, const TProgramOptions& options);

// The shell's window loop and sound card as the game object reaches them.
TShellLinks ShellLinks();

// The game frames run so far (0 before the game object exists).
uint32_t StartedGameFrames();
// The process's exit status for a start-up result: 1 when the game could not be made.
int ExitCodeForStartup(int32_t result);
