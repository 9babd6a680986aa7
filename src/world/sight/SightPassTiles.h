#pragma once
// What a sight pass and its sweeps read of a tile: its kind as a target, its sides' sight
// bytes, and whether its occupant is seen whatever the lines say.

#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace sightpass {

// An object flag of a tile: it lies behind walls.
constexpr std::uint8_t kTileWall = 2;
// Sides whose sight bytes a tile holds.
constexpr std::uint32_t kSightPlanes = 4;

// What a sweep asks of a target tile: behind walls, and cover terrain.
constexpr std::uint8_t kKindWalled = 1, kKindCover = 2;
inline std::uint8_t KindOf(const MapTile& tile) {
  const bool cover = tile.terrain < MAX_TERRAIN_ROWS && (gTerrain.rows[tile.terrain].coverFlags & 1);
  return static_cast<std::uint8_t>(((tile.objectFlags & kTileWall) ? kKindWalled : 0) | (cover ? kKindCover : 0));
}

inline bool HoldsForceVisible(const MapTile& tile) { return tile.unit && tile.unit->mForceVisible; }

// A side's sight byte as a sweep reads it: a force-visible occupant's tile counts as seen.
inline std::uint8_t SweepByte(bool forceVisible, std::uint32_t sight, std::uint32_t side) {
  return forceVisible ? 1 : static_cast<std::uint8_t>(sight >> (8 * side));
}

// Eight bytes as one word, the first in the low byte whatever the machine's order.
inline std::uint64_t EightBytes(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace sightpass
