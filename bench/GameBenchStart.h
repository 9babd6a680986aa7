#pragma once
// The program itself started once in the process of the front end's benchmarks, offscreen,
// over a user folder of its own that holds 500 saved games.
#include "game/saves/SaveHeader.h"
#include "shell/MainLoop.h"

#include "BenchProgram.h"

#include <cstdio>
#include <filesystem>
#include <string>

inline constexpr int kGameBenchSaves = 500;

// False when the program could not start.
inline bool GameBenchStartProgram() {
  static int result = -1;
  if (result != -1) return result == STARTUP_RUN_GAME;
  std::string documents;
  const std::string user = BenchFreshUserFolder("salient-bench-game", documents);
  std::filesystem::create_directories(user + "/SAVES");
  for (int i = 1; i <= kGameBenchSaves; ++i) {
    TSaveHeader header;
    const std::u16string name = u"Save " + std::u16string(1, char16_t(u'A' + i % 26));
    header.SetSaveName(name.c_str());
    header.SetCampaign("CAMPAIGNS/SAMPLES");
    header.autoNumber = i % 7;
    std::FILE* out = std::fopen((user + "/SAVES/" + std::to_string(i) + ".LSF").c_str(), "wb");
    if (!out) return false;
    header.Write(out);
    // A save goes on with the game's chunks; the list reads only the header.
    std::fputs("[CAMPAIGN]\nMISSION 0\n", out);
    std::fclose(out);
  }
  result = BenchStartProgram(documents, TProgramOptions{});
  return result == STARTUP_RUN_GAME && RunFrame();
}
