/*
 * Places one man of a squad on his tile: a table row is scaled, shifted, shrunk and moved from the
 * tile's centre to its corner.
 */
#include "world/units/UnitFormation.h"

#include "kernel/maths/KernelRandom.h"

TFormationOffset FormationOffset(std::int32_t tileX, std::int32_t tileY, std::uint32_t place, std::uint32_t normalCount,
                                 std::uint8_t scaleByte) {
  if (normalCount <= 1 || place >= 8) return {32, 32};
  const TFormationRow& row = FORMATION_TABLE[place];
  std::int32_t ox = (row.x * row.scale) >> 6;
  std::int32_t oy = (row.y * row.scale) >> 6;
  // One shift for the whole tile, from a generator step on the tile's coordinates.
  std::uint32_t seed = static_cast<std::uint32_t>(tileX) * 47797u + static_cast<std::uint32_t>(tileY) * 47809u;
  // The low two bits give 0 to 3, so the shift runs from -1 to 2.
  std::int32_t jitter = static_cast<std::int32_t>(RandomStep(seed) & 3) - 1;
  ox += jitter;
  oy += jitter;
  if (scaleByte != 0) {
    ox = ox * scaleByte / 255;
    oy = oy * scaleByte / 255;
  }
  return {ox + 32, oy + 32};
}
