#pragma once
// The program's own options, read before the command word: they come first on the command
// line, and everything after them (or after "--") is joined with single spaces into the one
// command word the game reads.
#include <cstdint>
#include <string>

struct TProgramOptions {
  uint32_t quitAfterFrames = 0;   // 0: run until the window closes
  uint32_t closeAfterFrames = 0;  // 0: never press the close button by ourselves
  uint32_t screenshotAfterFrames = 0;  // 0: no screenshot of our own
  std::string screenshotPath;          // where that screenshot goes
};

// False, with the reason in `error`, for an unknown option or a count that is not a whole
// number from 1 to 4294967295.
bool ParseProgramOptions(int argc, const char* const* argv, TProgramOptions& options, std::string& commandWord,
                         std::string& error);
const char* ProgramOptionsUsage();
