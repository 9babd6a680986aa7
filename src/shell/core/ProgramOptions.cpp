/*
 * Turns the command line into TProgramOptions and the command word. ParseProgramOptions walks the
 * leading arguments that begin with "--", offers each to ReadBattleOption first and handles the
 * rest itself; the first other argument, or a bare "--", ends the options. Rules between options
 * are checked after that loop, so their order on the command line does not matter. The first
 * problem ends the parse with `error` set and the options perhaps partly filled, so they count
 * only when the result is true.
 */
#include "shell/core/ProgramOptions.h"

#include <cstring>

namespace {

// Takes decimal digits only, so a sign, a blank or empty text fails, and `number` changes only on
// success. Testing the limit after each digit keeps the 64-bit value from overflowing: it is at
// most 4294967295 * 10 + 9 before the test.
bool ReadNumber(const char* text, uint32_t& number) {
  if (!text || !*text) return false;
  uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > UINT32_MAX) return false;
  }
  number = static_cast<uint32_t>(value);
  return true;
}

bool ReadCount(const char* text, uint32_t& count) { return ReadNumber(text, count) && count != 0; }

// "X,Y" or "X,Y,ZOOM": whole numbers, a zoom from 1 up.
bool ReadCamera(const char* text, TBattleOptions& battle) {
  uint32_t* const values[3] = {&battle.cameraTile[0], &battle.cameraTile[1], &battle.cameraZoom};
  battle.cameraZoom = 0;
  int count = 0;
  // Each pass reads one number up to the next comma. "5,7" ends at count 1 and "5,7,3" at count 2.
  // "5" ends at count 0 and fails, "5,7," fails on its empty third part, and a fourth part leaves
  // the loop and fails.
  for (const char* at = text; at && count < 3; ++count) {
    const char* comma = std::strchr(at, ',');
    const std::string value = comma ? std::string(at, comma) : std::string(at);
    if (!ReadNumber(value.c_str(), *values[count])) return false;
    at = comma ? comma + 1 : nullptr;
    if (!at) return count >= 1 && (count == 1 || battle.cameraZoom != 0);
  }
  return false;
}

// The battle's options, each with its value; false (with `error`) for a bad value, and not
// `taken` for an option that is not one of them.
bool ReadBattleOption(const char* option, const char* value, TBattleOptions& battle, bool& taken, std::string& error) {
  taken = true;
  // An argument beginning with "--" counts as the next option, so in "--battle --seed 5" the
  // battle lacks its value.
  const bool hasValue = value && *value && std::strncmp(value, "--", 2) != 0;
  if (std::strcmp(option, "--battle") == 0) {
    if (hasValue) battle.battle = value;
  } else if (std::strcmp(option, "--digest") == 0) {
    if (hasValue) battle.digestFile = value;
  } else if (std::strcmp(option, "--input-file") == 0) {
    if (hasValue) battle.inputFile = value;
  } else if (std::strcmp(option, "--force") == 0) {
    if (hasValue) battle.forceFile = value;
  } else if (std::strcmp(option, "--seed") == 0) {
    // `seeded` records that a seed was given, as 0 is a valid seed and cannot stand for none.
    battle.seeded = hasValue && ReadNumber(value, battle.seed);
    if (!battle.seeded) error = std::string(option) + " needs a seed from 0 to 4294967295";
    return battle.seeded;
  } else if (std::strcmp(option, "--camera") == 0) {
    battle.cameraPlaced = hasValue && ReadCamera(value, battle);
    if (!battle.cameraPlaced) error = std::string(option) + " needs a tile as X,Y, and a zoom from 1 up after it";
    return battle.cameraPlaced;
  } else if (std::strcmp(option, "--ai-sides") == 0) {
    if (hasValue && ReadNumber(value, battle.aiSides) && battle.aiSides <= 3) return true;
    error = std::string(option) + " needs a side mask from 0 to 3";
    return false;
  } else {
    taken = false;
    return true;
  }
  if (!hasValue) error = std::string(option) + " needs a value";
  return hasValue;
}

}  // namespace

bool ParseProgramOptions(int argc, const char* const* argv, TProgramOptions& options, std::string& commandWord,
                         std::string& error) {
  options = TProgramOptions{};
  commandWord.clear();
  int at = 1;
  while (at < argc && std::strncmp(argv[at], "--", 2) == 0) {
    const char* option = argv[at++];
    if (std::strcmp(option, "--") == 0) break;
    bool taken = false;
    // The value is only looked at here; `at` moves past it once the option proves to be taken.
    if (!ReadBattleOption(option, at < argc ? argv[at] : nullptr, options.battle, taken, error)) return false;
    if (taken) {
      ++at;
      continue;
    }
    if (std::strcmp(option, "--unwatched") == 0) {
      options.unwatched = true;
      continue;
    }
    // Points at the field the option fills; if it is still null after the three tests, the option
    // is unknown.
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
    // The screenshot option takes a second value, a file name that may not begin with '-'.
    if (count == &options.screenshotAfterFrames) {
      if (at >= argc || !*argv[at] || argv[at][0] == '-') {
        error = std::string(option) + " needs a number of frames and a file name";
        return false;
      }
      options.screenshotPath = argv[at++];
    }
  }
  if (options.battle.battle.empty() &&
      (options.battle.seeded || options.battle.aiSides != 0 || !options.battle.digestFile.empty() ||
       !options.battle.inputFile.empty() || !options.battle.forceFile.empty() || options.battle.cameraPlaced)) {
    error = "--ai-sides, --seed, --digest, --input-file, --force and --camera go with --battle";
    return false;
  }
  // The force screen is side 0's: the computer there buys nothing on it.
  if (!options.battle.forceFile.empty() && (options.battle.aiSides & 1u) != 0) {
    // Bit 0 of the mask is side 0, so masks 1 and 3 end here and 2 goes through.
    error = "--force buys side 0's force on the force screen: not with the computer on side 0";
    return false;
  }
  if (options.battle.cameraPlaced && !options.battle.digestFile.empty()) {
    error = "--camera changes the camera's waits: no digest with it";
    return false;
  }
  options.battle.unpaced = !options.battle.battle.empty() && options.screenshotAfterFrames != 0;
  // Whatever is left belongs to the command word, even arguments beginning with "--": the
  // arguments "--", "go", "--now" give "go --now".
  for (; at < argc; ++at) {
    if (!commandWord.empty()) commandWord += ' ';
    commandWord += argv[at];
  }
  return true;
}

const char* ProgramOptionsUsage() {
  return "usage: salient [--quit-after-frames N] [--close-after-frames N] [--screenshot-after-frames N FILE] [--unwatched] "
         "[--battle CAMPAIGN/SCENARIO] [--ai-sides M] [--seed N] [--digest FILE] [--input-file FILE] [--force FILE] [--camera X,Y[,ZOOM]] [--] "
         "[command word ...]\n";
}
