#pragma once
// The program itself started inside a benchmark's process, offscreen on data/, over a user
// folder of its own made afresh (1024 x 768, windowed, past its first run).
#include "game/Game.h"
#include "shell/ProgramOptions.h"
#include "shell/StaticObjects.h"
#include "shell/SystemStartup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The user folder ("<Documents>/My Games/Salient") of a fresh Documents folder of that name.
inline std::string BenchFreshUserFolder(const std::string& name, std::string& documents) {
  documents = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(documents);
  const std::string user = documents + "/My Games/Salient";
  std::filesystem::create_directories(user);
  std::ofstream(user + "/OPTIONS.TXT") << "RezX 1024\nRezY 768\nFullscreen 0\nFirstRun 1\n";
  return user;
}

// The start-up's result (STARTUP_RUN_GAME when the game runs).
inline int BenchStartProgram(const std::string& documents, const TProgramOptions& options) {
  setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  if (chdir(SALIENT_BENCH_SOURCE_DIR "/data") != 0) return -1;
  BuildStaticObjects();
  return SystemStartup("", &CreateGame, options);
}
