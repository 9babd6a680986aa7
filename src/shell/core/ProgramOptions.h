#pragma once
// The program's own options, read before the command word: they come first on the command
// line, and everything after them (or after "--") is joined with single spaces into the one
// command word the game reads.
#include <cstdint>
#include <string>

// A battle played from the start (--battle): the computer on the sides of the mask, the first
// seed given, and its digest written to a file once it is over.
struct TBattleOptions {
  std::string battle;         // "<campaign>/<scenario>": a scenario of CAMPAIGNS/<campaign>; empty for none
  uint32_t aiSides = 0;       // bit s: the computer plays side s
  bool seeded = false;        // the battle's first seed is `seed`, not the clock's
  uint32_t seed = 0;
  std::string digestFile;     // empty: no digest; otherwise the program quits once it is written
  // A controller file (battle/orders/ControllerLine.h) whose orders side 0 gives through the
  // window's mouse and keys, for tests; empty for none. Its player takes the scenario's
  // default force, as the computer does.
  std::string inputFile;
  // A force file (battle/force/ForceLines.h) whose units side 0's player buys and sells on the
  // force screen with left and right clicks on the templates' buttons before Done; empty for
  // none (Done takes what the panel holds).
  std::string forceFile{};
  // Pictures only (--camera X,Y[,ZOOM]): the camera is held over tile (x, y), at that eye
  // distance when one is given, instead of where the battle puts it. A held camera never ends
  // a wait of the battle for it, so never with a digest.
  bool cameraPlaced = false;
  uint32_t cameraTile[2] = {};
  uint32_t cameraZoom = 0;  // 0: the battle's
  // Every frame one step of the interface instead of the clock's steps, as for a digest: set
  // for a screenshot of a battle's frame, so that frame is the same however busy the machine.
  bool unpaced = false;
};

struct TProgramOptions {
  uint32_t quitAfterFrames = 0;   // 0: run until the window closes
  uint32_t closeAfterFrames = 0;  // 0: never press the close button by ourselves
  uint32_t screenshotAfterFrames = 0;  // 0: no screenshot of our own
  std::string screenshotPath;          // where that screenshot goes
  // --unwatched, for tests: nobody looks at the window, so only the frames a screenshot takes
  // are put on the screen; every frame still runs whole. It changes how long a frame takes,
  // never what the game does in it.
  bool unwatched = false;
  TBattleOptions battle;
};

// False, with the reason in `error`, for an unknown option, a count that is not a whole number
// from 1 to 4294967295, a seed that is not one from 0, a side mask that is not 0 to 3, a
// battle option without --battle, or a missing value.
bool ParseProgramOptions(int argc, const char* const* argv, TProgramOptions& options, std::string& commandWord,
                         std::string& error);
const char* ProgramOptionsUsage();
