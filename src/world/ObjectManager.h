#pragma once
// Map-object definitions as the battle map reads them: one record per model or picture of
// an object set, and the sets that group them. The sets are read from "DATA/OBJECTS" by the
// object loader; the map only places, finds and names definitions.

#include <cstdint>

inline constexpr std::uint32_t MAX_OBJECT_DEFS = 2048;
inline constexpr std::uint32_t MAX_OBJECT_SETS = 64;

// Terrain index of a definition: none, or a name the terrain table does not know.
inline constexpr std::uint8_t OBJECT_TERRAIN_NONE = 255;
inline constexpr std::uint8_t OBJECT_TERRAIN_UNKNOWN = 254;

// Flags B of a definition.
inline constexpr std::uint8_t OBJECT_RANDROT = 1;
inline constexpr std::uint8_t OBJECT_BLOCKING = 2;
inline constexpr std::uint8_t OBJECT_EDGE = 4;
inline constexpr std::uint8_t OBJECT_HIDES = 8;

struct CObjectDef {
  char name[32];
  float height;
  float uiHeight;
  float terrainHeight;
  std::int32_t placement;     // -1: anywhere on the tile
  float cluster;
  float randScale;
  std::uint16_t scriptEntry;  // 65535: none
  std::uint8_t group;
  std::uint8_t terrain;       // OBJECT_TERRAIN_NONE / OBJECT_TERRAIN_UNKNOWN or a terrain row
  std::uint8_t damage;
  std::uint8_t flagsA;
  std::uint8_t flagsB;
  std::uint8_t hideDamage;
  std::uint8_t alwaysShow;
  std::uint8_t anim;          // ANIM + 1, 0 none; +128 looping
  std::uint8_t animTable;     // table index + 1, 0 none
  std::uint8_t cover;
};

struct CObjectSet {
  char name[32];
  std::uint16_t firstDef;
  std::uint16_t defCount;
  std::uint8_t campaign;
};

class CObjectManager {
 public:
  CObjectManager();

  // A definition with the defaults of a definition that has no chunk (cover 100, no
  // placement limit, no terrain), appended to the last set (a set's definitions are
  // contiguous); null when there is no set or the store is full.
  CObjectDef* AddDefinition(const char* name);
  // Appends an empty set; its index, or -1 when 64 sets exist.
  std::int32_t AddSet(const char* name);

  // The set that holds the definition (set 0 when none does).
  const CObjectSet& GetObjectSet(const CObjectDef* def) const;

  CObjectDef mDefs[MAX_OBJECT_DEFS];
  std::uint32_t mDefCount = 0;
  CObjectSet mSets[MAX_OBJECT_SETS];
  std::uint32_t mSetCount = 0;
};

extern CObjectManager* gObjectManager;
