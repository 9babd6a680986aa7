#pragma once
// The fixed scenario that the targets of battle files load into: the Duel of data/ with its
// default forces, set up headless from the source tree (the caller keeps the data folder as
// its working folder for the whole input).
#include "tools/HeadlessBattle.h"

#include <cstdint>
#include <string>

namespace fuzzduel {

inline std::string DataFolder() { return std::string(SALIENT_FUZZ_SOURCE_DIR) + "/data"; }

// Makes the Duel's battle screen in `session` for the game mode; a data folder without the
// Duel is a fault of the harness, never of the input.
inline void Set(CHeadlessBattle& session, std::int32_t gameMode) {
  THeadlessOptions options;
  options.dataFolder = DataFolder();
  options.campaign = "CAMPAIGNS/SAMPLES";
  options.scenario = "DUEL";
  options.aiSides = 0;
  options.gameMode = gameMode;
  std::string error;
  if (!session.Set(options, error)) __builtin_trap();
}

}  // namespace fuzzduel
