#pragma once
// The script fragment the editor exports for one reinforcement group: a StartTurn FUNCTION
// whose body places the group's units on the turn they arrive, for the author to paste into
// the scenario script.
#include <cstdint>
#include <string>
#include <vector>

// One unit of the group (a unit carried by another is given with its carrier).
struct TReinforcementUnit {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t heading = 0;   // degrees
  std::int32_t team = 0;
  std::string squad;
  std::string carriedSquad;   // empty when it carries none
};

struct TReinforcementGroupExport {
  std::int32_t group = 0;
  std::int32_t side = 0;
  std::int32_t turn = 0;
  bool camera = false;
  // The announcement's tag, empty for none.
  std::string messageTag;
  std::vector<TReinforcementUnit> units;
};

// The fragment's text (LF line ends). False when the half-turn the group arrives on
// (side + 2 x turn) does not fit a script value.
bool BuildReinforcementScript(const TReinforcementGroupExport& group, std::string& text);

// The last number tried for a free "REINFORCEMENTS<n>.BSF".
inline constexpr std::int32_t MAX_REINFORCEMENT_EXPORTS = 9999;
// The user-folder path of the first "REINFORCEMENTS<n>.BSF" (n from 0) that does not exist
// yet; empty when all are taken.
std::string FreeReinforcementExportPath();
