#pragma once
// What the game hands the battle when it sets one up; the game fills the rest of its record.
#include <cstdint>
#include <string>

struct TBattleSetupRecord {
  std::string scenarioPath;
  // The map when it is not the scenario's own file: a skirmish map restored from a save.
  std::string mapPath;
  std::string scenarioName;
  std::int32_t playerSide = 0;
  std::string sourceText;
  // A battle without a window (the headless runner, tests): it loads no plug-ins.
  bool headless = false;
  // A game played online: the end of a turn goes back to the lobby.
  bool online = false;
};
