#pragma once
// Where the men of a unit stand on their tile, in 1/64 tile from the tile's corner.

#include <cstdint>

struct TFormationRow {
  std::int32_t scale;
  std::int32_t x;
  std::int32_t y;
};

// Row k is the place of the k-th man still in the normal state.
inline constexpr TFormationRow FORMATION_TABLE[8] = {
    {20, -64, 0}, {20, 0, 64}, {20, 64, 0}, {20, 0, -64}, {0, 0, 0}, {20, -44, 0}, {20, 44, 0}, {20, 0, 44},
};

struct TFormationOffset {
  std::int32_t x;
  std::int32_t y;
};

// The offset of place `place` (0..7) when `normalCount` men are in the normal state on tile
// (tileX, tileY). A lone man stands in the middle. The whole formation is shifted by one
// value per tile, so neighbouring squads do not line up exactly, and shrunk by the tile's
// scale byte (the cluster byte that objects stamp, 0 leaving it as it is).
TFormationOffset FormationOffset(std::int32_t tileX, std::int32_t tileY, std::uint32_t place, std::uint32_t normalCount,
                                 std::uint8_t scaleByte);
