#pragma once
// The program itself started inside a benchmark's process, offscreen on data/, over a user
// folder of its own made afresh (1024 x 768, windowed, past its first run).
#include "BenchMain.h"
#include "data/Tweak.h"
#include "game/Game.h"
#include "shell/StaticObjects.h"
#include "shell/SystemStartup.h"
#include "shell/core/ProgramOptions.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The user folder ("<Documents>/My Games/Salient") of a fresh Documents folder of that name.
inline std::string BenchFreshUserFolder(const std::string& name, std::string& documents) {
  documents = BenchTempFolder(name).string();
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

// The program started on a battle of data/ ("<campaign>/<scenario>") over a fresh user folder
// of that name, the computer on the sides of the mask, from the seed; with `tutorialSeen` the
// player has seen the tutorial's popups before. Frames then come as fast as the machine draws
// them. The start-up's result.
inline int BenchStartBattle(const std::string& name, const char* battle, std::uint32_t aiSides, std::uint32_t seed,
                            bool tutorialSeen) {
  std::string documents;
  const std::string user = BenchFreshUserFolder(name, documents);
  if (tutorialSeen) std::ofstream(user + "/TUT.INF", std::ios::binary) << std::string(64, '\1');
  TProgramOptions options;
  options.battle.battle = battle;
  options.battle.aiSides = aiSides;
  options.battle.seeded = true;
  options.battle.seed = seed;
  const int result = BenchStartProgram(documents, options);
  if (result == STARTUP_RUN_GAME) gTweak.Set(TWEAK_FPS_LIMIT, 0);
  return result;
}
