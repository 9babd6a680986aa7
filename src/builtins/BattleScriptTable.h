#pragma once
// The table of the built-in functions that scripts call: for each its name, the range of
// argument counts it accepts and one line of documentation. The rows come from the data file
// "DATA/BUILTINS.TXT" (one FUNCTION line each); a row's index is the built-in's identity in
// compiled scripts, queued visual steps, the profiler and the script trace.

#include <cstdint>

inline constexpr uint32_t BATTLE_SCRIPT_FUNCTION_COUNT = 429;
inline constexpr uint32_t BATTLE_SCRIPT_NAME_SIZE = 32;   // at most 31 characters
inline constexpr uint32_t BATTLE_SCRIPT_DOC_SIZE = 310;   // at most 309 characters
inline constexpr const char* BATTLE_SCRIPT_TABLE_FILE = "DATA/BUILTINS.TXT";
inline constexpr const char* BATTLE_SCRIPT_TABLE_CHUNK = "BUILTINS";
// The row after the last built-in: it names no function and closes the table.
inline constexpr const char* BATTLE_SCRIPT_END_NAME = "MAX_BattleScript";

// One row: name, fewest and most arguments, documentation "(" parameters ")" description.
struct TBattleScriptFunction {
  char name[BATTLE_SCRIPT_NAME_SIZE];
  uint16_t minParams;
  uint16_t maxParams;
  char doc[BATTLE_SCRIPT_DOC_SIZE];
};
static_assert(sizeof(TBattleScriptFunction) == 346);

// Reads the table file (relative to the working folder, the data root) into `rows`: the
// built-ins in index order, then the closing row. The file ships with the game, so a missing
// or broken file is fatal, with the file and the line in the message.
void LoadBattleScriptTable(const char* fileName, TBattleScriptFunction (&rows)[BATTLE_SCRIPT_FUNCTION_COUNT + 1]);
