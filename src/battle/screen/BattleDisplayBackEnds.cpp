// The battle screen's back ends of built-ins: tiles placed and read on the map, and effect
// markers.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattlePresenter.h"
#include "battle/seams/GameContext.h"
#include "kernel/text/KernelText.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

namespace {

// Bit 31 of an upper layer's value marks the layer as used.
constexpr std::uint32_t kUsedLayer = 0x80000000u;

// Whether an id names a tile definition (an index below the count) or a cell of one.
bool IsKnownTileId(std::int32_t id) {
  if (id < 0 || !gTileSets || gTileSets->GetDefCount() == 0) return false;
  auto value = static_cast<std::uint32_t>(id);
  if (value < gTileSets->GetDefCount()) return true;
  return TileIdDef(value) < gTileSets->GetDefCount() && TileIdCellX(value) < TILE_DEF_SIZE &&
         TileIdCellY(value) < TILE_DEF_SIZE;
}

}  // namespace

// Puts tile `id` (a tile definition index, or a packed tile id) at (x, y) in its layer, the
// rotation taken modulo 4; PLACE_TILE_UNKNOWN (nothing placed) for an id no definition has, else
// the number of its cells that fell off the map.
std::int32_t CBattleDisplay::PlaceTile(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t rotation,
                                       bool autoEdge) {
  if (!mMap || !IsKnownTileId(id)) return PLACE_TILE_UNKNOWN;
  return static_cast<std::int32_t>(mMap->PlaceTile(id, x, y, rotation & 3, autoEdge, false, false));
}

// The tile id in a layer of the tile; -1 off the map, for a layer other than 0..2 and for an empty
// upper layer.
std::int32_t CBattleDisplay::GetTileOnTile(std::int32_t layer, std::int32_t x, std::int32_t y) const {
  if (!mMap || !mMap->IsOnMap(x, y) || layer < 0 || layer > 2) return -1;
  std::uint32_t value = mMap->GetTile(x, y).layers[layer];
  if (layer > 0 && !(value & kUsedLayer)) return -1;
  return static_cast<std::int32_t>(value & ~kUsedLayer);
}

// An animation shown at a map point (tiles) until hidden, as an effect marker of that id.
void CBattleDisplay::ShowEffectMarker(float x, float y, const char* animFile, std::int32_t effect, std::int32_t id,
                                      std::int32_t showSide, std::uint32_t minimapColour) {
  TSpotAnimation marker;
  marker.x = x;
  marker.y = y;
  marker.name = animFile;
  marker.effect = effect;
  marker.ticks = -1;  // until hidden
  marker.showSide = showSide;
  marker.markerId = id;
  marker.minimapColour = minimapColour;
  mEffects.PlayBattleAnim(x, y, animFile, effect, -1, 0, id, showSide, minimapColour, 0);
  Presenter().StartSpotAnimation(marker);
}

void CBattleDisplay::HideEffectMarker(std::int32_t id) {
  mEffects.HideAnimSlots(id);
  Presenter().HideEffectMarker(id);
}

