/*
 * Paints the minimap in layers, a later one overwriting an earlier one: the sight of each playable
 * tile, then the animation markers, then the units of both sides. Rebuild works out the playable
 * columns and rows once and hands them to both painters, which test against them before writing,
 * since Texel checks no bounds. SightOf serves the ground and the units alike, so that both follow
 * the same rule.
 */
#include "battleview/ground/MinimapTexels.h"

#include "world/map/BattleMap.h"
#include "world/units/Side.h"

#include <algorithm>

namespace {

// Never seen, in sight, seen before.
constexpr std::uint32_t kSightColours[3] = {0x80000000u, 0x80333333u, 0x80332200u};
constexpr std::uint32_t kUnitAlpha = 0xE0u;
constexpr std::uint32_t kFlashDimAlpha = 0x70u;

}  // namespace

CMinimapTexels::CMinimapTexels()
    : mTexels(static_cast<std::size_t>(MINIMAP_TEXTURE_SIDE) * MINIMAP_TEXTURE_SIDE, 0u) {}

std::int32_t CMinimapTexels::PlayableTexels(std::int32_t mapSide) {
  // The border comes off both ends: at 16 tiles, a map side of 100 gives 68 texels, 20 gives 0 and
  // 300 is cut to 256.
  return std::clamp(mapSide - 2 * MAP_BORDER, 0, MINIMAP_TEXTURE_SIDE);
}

std::uint32_t CMinimapTexels::SightOf(const CBattleMap& map, std::int32_t x, std::int32_t y, std::int32_t side) {
  const MapTile& tile = map.GetTile(x, y);
  if (tile.unit && tile.unit->mForceVisible) return 1;
  if (side < 0 || side > 3) return 0;
  // Each side has one byte: 0x00020100 reads 0 for side 0, 1 for side 1 and 2 for side 2.
  return (tile.sight >> (8 * side)) & 0xFFu;
}

void CMinimapTexels::Rebuild(const TMinimapScene& scene) {
  if (scene.turnTick == 0) std::fill(mTexels.begin(), mTexels.end(), MINIMAP_CLEAR_COLOUR);
  if (!scene.map) return;
  const CBattleMap& map = *scene.map;
  const std::int32_t columns = PlayableTexels(map.GetWidth());
  const std::int32_t rows = PlayableTexels(map.GetHeight());
  for (std::int32_t row = 0; row < rows; ++row) {
    for (std::int32_t column = 0; column < columns; ++column) {
      const std::uint32_t sight = SightOf(map, column + MAP_BORDER, row + MAP_BORDER, scene.viewingSide);
      // A sight byte only a save could hold shows as never seen.
      Texel(column, row) = kSightColours[sight < 3 ? sight : 0];
    }
  }
  PaintMarkers(scene, columns, rows);
  PaintUnits(scene, columns, rows);
}

void CMinimapTexels::PaintMarkers(const TMinimapScene& scene, std::int32_t columns, std::int32_t rows) {
  if (!scene.markers) return;
  for (std::uint32_t i = 0; i < BATTLE_ANIM_SLOTS; ++i) {
    const TBattleAnimSlot& slot = scene.markers[i];
    if (!slot.IsUsed() || slot.minimapColour == 0 || !slot.IsSeenBy(scene.viewingSide)) continue;
    const std::uint32_t colour = slot.minimapColour;
    // The slot's point is in world units; only a point on the image is truncated to its tile
    // (a NaN fails every test here).
    const float x = slot.position[0] / 32.0f, y = slot.position[2] / -32.0f;
    const float right = static_cast<float>(MAP_BORDER + columns), bottom = static_cast<float>(MAP_BORDER + rows);
    if (!(x >= 0.0f && y >= 0.0f && x < right && y < bottom)) continue;
    // A tile is 32 units and z runs against the rows: x 640 and z -800 are tile (20, 25), texel
    // (4, 9).
    const std::int32_t column = static_cast<std::int32_t>(x) - MAP_BORDER;
    const std::int32_t row = static_cast<std::int32_t>(y) - MAP_BORDER;
    // A point in the map's border passes the test above but lies before the first texel.
    if (column < 0 || row < 0) continue;
    Texel(column, row) = colour;
  }
}

void CMinimapTexels::PaintUnits(const TMinimapScene& scene, std::int32_t columns, std::int32_t rows) {
  if (!scene.sides) return;
  const CBattleMap& map = *scene.map;
  for (std::int32_t side = 0; side < 2; ++side) {
    const CSide& units = scene.sides[side];
    const std::uint32_t count = std::min(units.mUnitCount, MAX_UNITS_PER_SIDE);
    const bool moving = side == scene.sideToMove;
    for (std::uint32_t i = 0; i < count; ++i) {
      const CUnit& unit = units.mUnits[i];
      if (unit.mRemoved || unit.mDead || unit.IsCarried()) continue;
      const std::int32_t column = unit.mTileX - MAP_BORDER;
      const std::int32_t row = unit.mTileY - MAP_BORDER;
      if (column < 0 || row < 0 || column >= columns || row >= rows) continue;
      // Ground seen before (2) is not enough; the unit's tile must be in sight now.
      if (!scene.showHidden && SightOf(map, unit.mTileX, unit.mTileY, scene.viewingSide) != 1) continue;

      std::uint32_t alpha = kUnitAlpha;
      // Units that can still act take their alpha from the low four bits of the countdown: 15
      // gives 224, 5 gives 74, and 16 gives 0, from where it climbs again at 31.
      if (scene.flash != 0)
        alpha = unit.mActed || !moving ? kFlashDimAlpha : (scene.flash & 15u) * kUnitAlpha / 15u;
      const bool selected = moving && static_cast<std::int32_t>(i) == scene.selectedUnit;
      std::uint32_t colour = alpha << 24 | (selected ? MINIMAP_SELECTED_COLOUR : scene.sideColours[side] & 0xFFFFFFu);
      // The mask has 64 bits and a shift by 64 or more is undefined, hence the limit on i. The
      // partner's colour brings its own alpha, so it replaces both the selection and the flash.
      if (moving && i < 64 && (scene.partnerUnits >> i & 1u)) colour = MINIMAP_PARTNER_COLOUR;
      Texel(column, row) = colour;
    }
  }
}
