#pragma once
// Runs the built program as a player runs it: in a data folder, with a Documents folder of
// the test's own, its standard output and error kept.
#include "support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct TProgramRun {
  int status = -1;  // the wait status
  std::string out;
  std::string err;
  bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Starts the program; its output goes to files in `scratch`. `environment` holds "NAME=value"
// entries set after the usual ones (SDL_VIDEODRIVER=dummy, say). The process id, or -1.
inline pid_t StartProgram(const std::string& dataFolder, const std::string& documents, const std::string& scratch,
                          const std::vector<std::string>& arguments = {},
                          const std::vector<std::string>& environment = {}) {
  const std::string out = scratch + "/stdout.txt", err = scratch + "/stderr.txt";
  std::vector<std::string> args = {SALIENT_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dataFolder.c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
      _exit(127);
    setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const std::string& entry : environment) {
      const size_t equals = entry.find('=');
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    execv(SALIENT_PROGRAM, argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for a started program to end.
inline TProgramRun FinishProgram(pid_t pid, const std::string& scratch) {
  TProgramRun run;
  if (pid > 0) waitpid(pid, &run.status, 0);
  run.out = ReadFileBytes(scratch + "/stdout.txt");
  run.err = ReadFileBytes(scratch + "/stderr.txt");
  return run;
}

inline TProgramRun RunProgram(const std::string& dataFolder, const std::string& documents, const std::string& scratch,
                              const std::vector<std::string>& arguments = {},
                              const std::vector<std::string>& environment = {}) {
  return FinishProgram(StartProgram(dataFolder, documents, scratch, arguments, environment), scratch);
}

inline std::string DataFolder() { return SourceDir() + "/data"; }

// The program plays a battle of data/ ("SAMPLES/DUEL"), the computer on both sides from seed
// 1, and writes its 60th frame to `shotPath`; `more` options go before the battle's. The
// player's options and settings are those the kept pictures were made with: no ground shadows
// (ShadowType 0) and the water as its atlas picture (NoWater 1).
inline TProgramRun RunBattleShot(const std::string& scratch, const std::string& battle, const std::string& shotPath,
                                 const std::vector<std::string>& more = {}) {
  const std::string user = scratch + "/Documents/My Games/Salient";
  std::filesystem::create_directories(user);
  std::ofstream(user + "/OPTIONS.TXT") << "ShadowType 0\n";
  std::ofstream(user + "/USER.TXT") << "NoWater 1\n";
  std::vector<std::string> arguments = more;
  for (const char* argument : {"--battle", battle.c_str(), "--ai-sides", "3", "--seed", "1", "--quit-after-frames",
                               "61", "--screenshot-after-frames", "60", shotPath.c_str()})
    arguments.emplace_back(argument);
  return RunProgram(DataFolder(), scratch + "/Documents", scratch, arguments,
                    {"SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1"});
}

// Played for a digest, the Duel runs unpaced: every frame is one step of the interface and the
// picture of a frame is the same on every run, however busy the machine.
inline TProgramRun RunDuelShot(const std::string& scratch, const std::string& shotPath) {
  return RunBattleShot(scratch, "SAMPLES/DUEL", shotPath, {"--digest", scratch + "/duel-digest.txt"});
}

}  // namespace testsupport
