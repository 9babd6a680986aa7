#include "battleview/objects/MapObjectChoice.h"

#include "battle/view/VisibleTiles.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"

#include <algorithm>

namespace {

// An edge object's anchor: tile x in bits 0-9, y in bits 10-19; bit 31 set for the left side
// of the tile (its neighbour lies to the left), clear for its top (the neighbour above).
constexpr std::uint32_t kEdgeLeftSide = 0x80000000u;

bool Hidden(const TObjectViewInput& input, std::int32_t x, std::int32_t y) {
  return input.tileHidden && input.tileHidden(x, y);
}

std::uint8_t DamageAt(const CBattleMap& map, std::int32_t x, std::int32_t y) {
  return map.IsOnMap(x, y) ? map.GetTile(x, y).damage : 0;
}

}  // namespace

CMapObjectChoice::CMapObjectChoice() {
  mOpaque.reserve(MAX_MAP_OBJECTS);
  mSeeThrough.reserve(MAX_MAP_OBJECTS);
}

bool CMapObjectChoice::ChooseOne(const TObjectViewInput& input, std::uint32_t index, std::uint8_t& variant,
                                 bool& seeThrough, float& distance2) {
  CBattleMap& map = *input.map;
  if (index >= map.GetObjectCount()) return false;
  const MapObject& object = map.GetObject(index);
  const CObjectDef* def = object.def;
  if (!def || (def->flagsA & OBJECT_NEVER_DRAWN)) return false;
  const std::uint32_t side = static_cast<std::uint32_t>(input.viewingSide);
  const bool seenBefore = side < 8 && (object.seenMask >> side & 1u);
  if (!input.editor && !input.revealAll && !seenBefore) return false;
  const bool outside = object.tileKey == TILE_KEY_OUTSIDE;
  const auto tileX = static_cast<std::int32_t>(object.tileKey & 0xFFFFu);
  const auto tileY = static_cast<std::int32_t>(object.tileKey >> 16);
  const bool inView = !outside && input.tiles && input.tiles->IsVisible(tileX, tileY);
  if (!inView && !def->alwaysShow) return false;

  std::int32_t v = object.drawFlag ? 3 : 1;
  const float dx = object.X() - input.eyeX, dz = object.Z() - input.eyeZ;
  distance2 = dx * dx + dz * dz;
  // Squared on both sides: no root is needed to compare distances that are not negative.
  seeThrough = input.nearFade && input.nearFadeDistance > 0.0f &&
               distance2 < input.nearFadeDistance * input.nearFadeDistance;
  const CBattleMap& tiles = map;
  std::uint8_t damage = 0;
  if (object.edgeKey == 0) {
    const bool seen = !outside && !Hidden(input, tileX, tileY);
    if (seen || input.revealAll || input.forcePurchase) {
      --v;
      // A unit inside shows through its building; never on a tile the side does not see.
      if ((def->flagsA & OBJECT_FADE) && !outside && tiles.GetTile(tileX, tileY).unit) seeThrough = true;
    }
    if (!outside) damage = DamageAt(tiles, tileX, tileY);
  } else {
    const auto ex = static_cast<std::int32_t>(object.edgeKey & 0x3FFu);
    const auto ey = static_cast<std::int32_t>(object.edgeKey >> 10 & 0x3FFu);
    const bool left = (object.edgeKey & kEdgeLeftSide) != 0;
    const std::int32_t nx = left ? ex - 1 : ex, ny = left ? ey : ey - 1;
    damage = std::max(DamageAt(tiles, ex, ey), DamageAt(tiles, nx, ny));
    // A wall between a seen and a hidden tile counts as seen.
    if (input.revealAll || !Hidden(input, ex, ey) || !Hidden(input, nx, ny)) --v;
  }
  if (def->damage != 0 && damage >= def->damage && v < 2) v += 2;
  variant = static_cast<std::uint8_t>(v);
  return true;
}

void CMapObjectChoice::TakeChain(const TObjectViewInput& input, std::uint16_t first) {
  CBattleMap& map = *input.map;
  // A chain never holds more than every object once: a broken link cannot hold the frame.
  std::uint32_t steps = 0;
  for (std::uint16_t index = first; index != NO_MAP_OBJECT && index < map.GetObjectCount() && steps < MAX_MAP_OBJECTS;
       index = map.GetObject(index).nextOnTile, ++steps) {
    std::uint8_t variant = 0;
    bool seeThrough = false;
    float distance2 = 0.0f;
    if (!ChooseOne(input, index, variant, seeThrough, distance2)) continue;
    if (seeThrough)
      mSeeThrough.push_back({distance2, index, variant});
    else
      mOpaque.push_back({map.GetObject(index).def, index, variant});
  }
}

void CMapObjectChoice::Choose(const TObjectViewInput& input) {
  mOpaque.clear();
  mSeeThrough.clear();
  if (!input.map || !input.tiles) return;
  CBattleMap& map = *input.map;
  const CVisibleTiles& tiles = *input.tiles;
  const std::int32_t left = std::max(tiles.mMinX, 0), top = std::max(tiles.mMinY, 0);
  const std::int32_t right = std::min(tiles.mMaxX, map.GetWidth() - 1);
  const std::int32_t bottom = std::min(tiles.mMaxY, map.GetHeight() - 1);
  const bool borrowFirst = left != 0 || top != 0;
  for (std::int32_t y = top; y <= bottom; ++y) {
    for (std::int32_t x = left; x <= right; ++x) {
      TakeChain(input, map.GetTileSide(x, y).firstObject);
      if (borrowFirst && x == left && y == top) TakeChain(input, map.GetTileSide(0, 0).firstObject);
    }
  }
  // Objects of one model follow each other; the order between models means nothing.
  std::sort(mOpaque.begin(), mOpaque.end(), [](const TOpaqueObject& a, const TOpaqueObject& b) {
    const bool da = IsDamagedVariant(a.variant), db = IsDamagedVariant(b.variant);
    if (da != db) return db;
    return std::less<const CObjectDef*>()(a.def, b.def);
  });
}
