#pragma once
// The layout of the battle state that the battle writes into its byte store, block by block:
//   1 u32 0                         8 script globals of every instance
//   2 u32 synchronised seed         9 running battle animations: per slot name + record
//   3 unit FUNCTION names           10 the combat object's counters
//   4 both sides' unit tables       11 the misc block
//   5 the map                       12 the battle texts
//   6 the effects                   13 the three lighting names (first, third, second)
//   7 the units' squad textures     14 the universal variables and the 8 universal arrays
// Every record is little-endian, written field by field (docs/formats.md).
#include <cstdint>

inline constexpr std::uint32_t BATTLE_STATE_VERSION = 4101;
// The version before the misc block's second record held the data files' checksums: its states
// are read, their data compared by the counts alone.
inline constexpr std::uint32_t BATTLE_STATE_VERSION_COUNTS_ONLY = 4100;
inline constexpr std::uint32_t STATE_FUNCTION_NAME_SIZE = 68;
inline constexpr std::uint32_t STATE_TEXTURE_NAME_SIZE = 260;
inline constexpr const char* STATE_NO_TEXTURE = "dummy.tga";

// The furthest the battle's counters go. A turn's tick counts the frames of one side's turn
// (30 or more a second): 2^20 is over nine hours of it, and a replay fast-forwards a record's
// tick at 250 a frame. The half-turn counter and the end-of-battle countdown stay far below
// theirs. A save or turn file beyond them is refused or brought back to the default.
inline constexpr std::int32_t MAX_TURN_TICK = 1 << 20;
inline constexpr std::int32_t MAX_HALF_TURN = 1 << 16;
inline constexpr std::int32_t MAX_END_COUNTDOWN = 1 << 16;

// The misc block: three records of 256, 128 and 32 bytes.
inline constexpr std::uint32_t MISC_VALUES_SIZE = 256;
inline constexpr std::uint32_t MISC_CHECKS_SIZE = 128;
inline constexpr std::uint32_t MISC_FLAGS_SIZE = 32;
// Offsets in the 256-byte record.
inline constexpr std::uint32_t MISC_TURN_TICK = 0;
inline constexpr std::uint32_t MISC_HALF_TURN = 4;
inline constexpr std::uint32_t MISC_PHASE = 8;
inline constexpr std::uint32_t MISC_WINNER = 12;
inline constexpr std::uint32_t MISC_SELECTED_UNIT = 16;
inline constexpr std::uint32_t MISC_SIDE_TO_MOVE = 20;
inline constexpr std::uint32_t MISC_END_COUNTDOWN = 24;
inline constexpr std::uint32_t MISC_DEPLOYMENT = 28;
inline constexpr std::uint32_t MISC_WEATHER = 32;  // 0 none (as in states written before it), 1 rain, 2 snow
inline constexpr std::uint32_t MISC_COOP_PHASE = 132;
inline constexpr std::uint32_t MISC_ACHIEVEMENTS_MET = 136;
inline constexpr std::uint32_t MISC_COOP_SLOT = 140;       // (slot + 1) << 8 | hold
inline constexpr std::uint32_t MISC_TEMPLATE_COUNT = 160;
inline constexpr std::uint32_t MISC_UNIT_SCRIPT_COUNTER = 164;
inline constexpr std::uint32_t MISC_VIZ_SEQUENCE_0 = 168;
inline constexpr std::uint32_t MISC_VIZ_SEQUENCE_1 = 172;
inline constexpr std::uint32_t MISC_OBJECT_COUNT = 176;
inline constexpr std::uint32_t MISC_LOBBY_VALUE = 180;
// Offsets in the 128-byte record: the checksums of the data files the battle was played with.
inline constexpr std::uint32_t MISC_CHECK_SQUAD_TEMPLATES = 0;
inline constexpr std::uint32_t MISC_CHECK_TERRAIN_FILE = 4;
inline constexpr std::uint32_t MISC_CHECK_TERRAIN_SIZE = 8;
inline constexpr std::uint32_t MISC_CHECK_BONUS_VALUES = 12;
inline constexpr std::uint32_t MISC_CHECK_MAP = 16;        // 0: no map file (a generated map)
inline constexpr std::uint32_t MISC_CHECK_ARMY_LIST = 20;  // 0: not a multiplayer battle
// Offsets in the 32-byte record.
inline constexpr std::uint32_t MISC_FLAG_DEPLOYMENT_TURN = 0;
inline constexpr std::uint32_t MISC_FLAG_SHOW_ALL = 1;
inline constexpr std::uint32_t MISC_FLAG_NO_STOP = 2;
