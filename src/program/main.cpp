// The program: start-up, the main loop while start-up says the game runs, shutdown.
//
//   salient [--quit-after-frames N] [--close-after-frames N] [--screenshot-after-frames N FILE]
//           [--unwatched] [--] [command word ...]
//
// Our own options come first; the rest is joined into the one command word the game reads.
// --quit-after-frames ends the loop after N game frames; --close-after-frames presses the
// window's close button (through the window system's own event) after N frames;
// --screenshot-after-frames writes frame N to FILE (in the ScreenShotOutput setting's format);
// --unwatched (for tests) puts only the frames a screenshot takes on the screen.
#include "editor/scenario/ScenarioEditor.h"
#include "game/Game.h"
#include "lobby/screens/LobbyScreenInstall.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "shell/MainLoop.h"
#include "shell/StaticObjects.h"
#include "shell/SystemStartup.h"
#include "shell/core/ProgramOptions.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  TProgramOptions options;
  std::string commandWord;
  std::string optionError;
  if (!ParseProgramOptions(argc, argv, options, commandWord, optionError)) {
    std::fprintf(stderr, "salient: %s\n%s", optionError.c_str(), ProgramOptionsUsage());
    return 2;
  }
  BuildStaticObjects();
  InstallLobbyScreen();
  if (!FileExists("CONFIG/SYSTEM.TXT")) {
    std::fprintf(stderr, "salient: run me from the game's data folder (no CONFIG/SYSTEM.TXT here)\n");
    return 1;
  }
  const int32_t result = SystemStartup(commandWord, &CreateGameWithEditor, options);
  if (result == STARTUP_RUN_GAME) {
    while (RunFrame()) {
    }
    KernelDebugPrint("Main loop ended after %u frames", StartedGameFrames());
  }
  SystemShutdown(result);
  return ExitCodeForStartup(result);
}
