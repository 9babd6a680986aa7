#pragma once
// The terrain table read from "TERRAIN.TXT": what a step onto each kind of ground costs each
// squad type, the cover it gives, whether it is water and what it turns into when damaged.
// The same file names the squad types, so it is read before "SQUADS.CSV".
//
// Rows 0..31 come from the file; row 32 + i is row i with a wreck standing on it.

#include <cstdint>

inline constexpr std::uint32_t MAX_TERRAIN_TYPES = 32;
inline constexpr std::uint32_t MAX_TERRAIN_ROWS = MAX_TERRAIN_TYPES * 2;
inline constexpr std::uint32_t MAX_TERRAIN_SQUAD_TYPES = 32;
inline constexpr std::uint32_t TERRAIN_NAME_MAX = 31;
inline constexpr std::uint32_t TERRAIN_COVER_VALUES = 8;

struct TTerrainType {
  char name[32];
  std::uint16_t moveCost[MAX_TERRAIN_SQUAD_TYPES];   // always even: a diagonal step costs 1.5 times
  std::uint32_t coverFlags;
  std::int32_t cover[TERRAIN_COVER_VALUES];
  std::uint32_t waterColour;                          // non-zero: water
  std::uint8_t damageThreshold;                       // 0: never damaged
  std::uint8_t damagedType;
  std::uint8_t seasonal;                              // costs scale by SeasonalMultiplier
  std::uint8_t animSet;                               // 0..3
};

struct TTerrainTable {
  TTerrainType rows[MAX_TERRAIN_ROWS];
  char squadTypes[MAX_TERRAIN_SQUAD_TYPES][32];
  std::uint32_t rowCount;
  std::uint32_t squadTypeCount;
};

extern TTerrainTable gTerrain;

// The terrain table's two check values, which a battle's state records and compares: the
// checksum of the "TERRAIN.TXT" read, and the table's size (rows << 16 | squad types).
extern std::uint32_t gDataFileChecksums[2];

// Reads "TERRAIN.TXT" from the campaign folder when it has one, else "DATA/TERRAIN.TXT".
// Every error in the file is fatal.
void LoadTerrainTypes(const char* campaignFolder);
// Reads a terrain table from a parsed file (the loader's work, also for tests).
void LoadTerrainTypes(class CParserFile& file);

// Row index of the name (any letter case), -1 when no row read has it.
std::int32_t FindTerrainType(const char* name);
bool IsTerrainWater(std::int32_t index);
