// Plays a scenario without a window and prints its digest (tools/headless/HeadlessBattle.h); the
// options and the exit codes are in HeadlessUsage (--help). The run's log goes where the
// program's goes, error.log in the user folder, and standard error tells how many warning
// lines it holds.
#include "data/UserFile.h"
#include "game/achievements/Achievements.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/KernelUserFolder.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessCardValues.h"
#include "tools/headless/HeadlessCampaign.h"
#include "tools/headless/HeadlessDebugger.h"
#include "tools/headless/HeadlessGames.h"
#include "tools/headless/HeadlessPbem.h"
#include "tools/headless/HeadlessSkirmish.h"
#include "tools/headless/HeadlessTurnFiles.h"
#include "tools/headless/HeadlessWatchdog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The log in the user folder, its folder made when missing; "" with the reason in `why` when the
// path does not fit or the folder cannot be made.
std::string UseUserLog(std::string& why) {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath("error.log", path)) {
    why = KernelUserPathProblem("error.log", UserFilesFolder());
    return std::string();
  }
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
  if (failed) {
    why = "cannot make " + std::filesystem::path(path).parent_path().string() + ": " + failed.message();
    return std::string();
  }
  // Emptied now, as the program's first line empties it: no warning of an earlier run is
  // counted for this one.
  std::ofstream(path, std::ios::trunc);
  KernelSetLogPath(path);
  return path;
}

// The lines of the log that carry a warning: the kernel's and the script built-ins'.
unsigned CountWarningLines(const std::string& path) {
  std::ifstream log(path, std::ios::binary);
  unsigned count = 0;
  for (std::string line; std::getline(log, line);) count += line.find("WARNING") != std::string::npos ? 1u : 0u;
  return count;
}

// A fatal report ends the run with its own code and the report on standard error, where the
// program would show it in a box and stop on a trap.
[[noreturn]] void EndOnFatalReport(const char* message, const char*, int) {
  std::fprintf(stderr, "battle_headless: stopped on an error:\n%s\n", message);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(HEADLESS_EXIT_FATAL);
}

}  // namespace

int main(int argc, char** argv) {
  UseGameCardValues();
  THeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "battle_headless: %s (--help lists the options)\n", error.c_str());
    return HEADLESS_EXIT_USAGE;
  }
  if (options.help) {
    std::fputs(HeadlessUsage(), stdout);
    return HEADLESS_EXIT_OK;
  }
  // The run works inside --data: a relative user folder named before it would land there.
  if (const char* documents = std::getenv("SALIENT_DOCUMENTS"); documents && documents[0] && documents[0] != '/') {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(documents, failed);
    if (failed) {
      std::fprintf(stderr, "battle_headless: SALIENT_DOCUMENTS %s has no absolute path\n", documents);
      return HEADLESS_EXIT_USAGE;
    }
    setenv("SALIENT_DOCUMENTS", absolute.lexically_normal().c_str(), 1);
  }
  std::string why;
  const std::string log = UseUserLog(why);
  if (log.empty()) {
    std::fprintf(stderr, "battle_headless: cannot use the user folder: %s\n", why.c_str());
    return HEADLESS_EXIT_USAGE;
  }
  // Reports go to the log alone from the start: standard error carries the runner's own lines,
  // also before a battle is set up (the play-by-mail client's HTTP replies come before it).
  KernelSetDebuggerOutputEnabled(false);
  KernelSetFatalHook(&EndOnFatalReport);
  CAchievements achievements;
  if (!options.achievements.empty()) {
    if (!achievements.Load(options.achievements.c_str())) {
      std::fprintf(stderr, "battle_headless: bad achievement record name %s (--help lists the options)\n",
                   options.achievements.c_str());
      return HEADLESS_EXIT_USAGE;
    }
    options.achievementRecord = &achievements;
  }
  // The terminal answers the debugger; the digest keeps standard output to itself.
  CTerminalDebugFrontEnd terminal(stdin, stderr);
  if (options.debug) ScriptDebuggerInstall(&terminal);
  // A script stopped in the debugger waits on the terminal for as long as it takes.
  CHeadlessWatchdog watchdog(options.debug ? 0 : options.scriptTimeLimit);
  std::string digest;
  const HeadlessBattleRun battle = options.skirmish.empty() ? &RunHeadlessBattle : &RunHeadlessSkirmish;
  const int result = options.campaignRun             ? RunHeadlessCampaign(options, digest, error)
                     : !options.pbem.server.empty() ? RunHeadlessPbem(options, digest, error)
                     : options.games > 0           ? RunHeadlessGames(options, digest, error, battle)
                     // A skirmish's receiver is the skirmish runner's: it reads the map from the files.
                     : !options.receiveTurns.empty() && options.skirmish.empty() ? RunHeadlessReceiver(options, digest, error)
                                                   : battle(options, digest, error);
  ScriptDebuggerInstall(nullptr);
  std::fwrite(digest.data(), 1, digest.size(), stdout);
  if (!error.empty()) std::fprintf(stderr, "battle_headless: %s\n", error.c_str());
  if (!log.empty()) std::fprintf(stderr, "battle_headless: %u warning lines in %s\n", CountWarningLines(log), log.c_str());
  return result;
}
