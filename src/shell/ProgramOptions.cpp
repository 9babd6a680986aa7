/*
 * Splits the command line into frame-count options and a command word. Options come first, and the
 * first argument without a leading "--" ends them; the rest is joined with spaces. For example,
 * "--quit-after-frames 10 BUILD" sets quitAfterFrames to 10 and leaves "BUILD". On failure `error`
 * is set, and options read before the bad one stay filled in.
 */
#include "shell/ProgramOptions.h"

#include <cstring>

namespace {

bool ReadCount(const char* text, uint32_t& count) {
  if (!text || !*text) return false;
  uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    // 4294967295 passes and 4294967296 fails.
    if (value > UINT32_MAX) return false;
  }
  if (value == 0) return false;
  count = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

bool ParseProgramOptions(int argc, const char* const* argv, TProgramOptions& options, std::string& commandWord,
                         std::string& error) {
  options = TProgramOptions{};
  commandWord.clear();
  int at = 1;
  while (at < argc && std::strncmp(argv[at], "--", 2) == 0) {
    const char* option = argv[at++];
    // A bare "--" is consumed and ends the options, so a command word may itself begin with
    // dashes.
    if (std::strcmp(option, "--") == 0) break;
    uint32_t* count = nullptr;
    if (std::strcmp(option, "--quit-after-frames") == 0) count = &options.quitAfterFrames;
    if (std::strcmp(option, "--close-after-frames") == 0) count = &options.closeAfterFrames;
    if (std::strcmp(option, "--screenshot-after-frames") == 0) count = &options.screenshotAfterFrames;
    if (!count) {
      error = std::string("unknown option ") + option;
      return false;
    }
    if (at >= argc || !ReadCount(argv[at], *count)) {
      error = std::string(option) + " needs a number of frames from 1 up";
      return false;
    }
    ++at;
    if (count == &options.screenshotAfterFrames) {
      // A leading dash is refused so that a forgotten file name does not swallow the next option.
      if (at >= argc || !*argv[at] || argv[at][0] == '-') {
        error = std::string(option) + " needs a number of frames and a file name";
        return false;
      }
      options.screenshotPath = argv[at++];
    }
  }
  for (; at < argc; ++at) {
    if (!commandWord.empty()) commandWord += ' ';
    commandWord += argv[at];
  }
  return true;
}

const char* ProgramOptionsUsage() {
  return "usage: salient [--quit-after-frames N] [--close-after-frames N] [--screenshot-after-frames N FILE] [--] "
         "[command word ...]\n";
}
