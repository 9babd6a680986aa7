/*
 * Turns a style and group into a concrete tile cell or object definition by scanning the global
 * tile sets and object manager in order. The Find functions stop at the first match, while the
 * Choose functions gather a capped candidate list and index it with HashRandom, so a result
 * depends on definition order as well as on the coordinates or seed. Without the global they need
 * they report no match, except that ChooseObjectVariant hands back the object it was given.
 */
#include "world/map/MapAutoTile.h"

#include "kernel/text/KernelText.h"
#include "world/combat/HashRandom.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"

std::uint32_t FindTileByType(std::uint32_t style, std::uint32_t group) {
  if (!gTileSets) return 0;
  for (std::uint32_t d = 0; d < gTileSets->GetDefCount(); ++d) {
    const TTileDef& def = gTileSets->GetDef(d);
    if (def.style != style || def.group != group) continue;
    for (std::uint32_t cy = 0; cy < TILE_DEF_SIZE; ++cy)
      for (std::uint32_t cx = 0; cx < TILE_DEF_SIZE; ++cx)
        if (def.Cell(cx, cy).flags & TILE_CELL_TEXTURED) return TilePackId(d, cx, cy);
  }
  return 0;
}

const CObjectDef* FindObjectByType(std::uint32_t style, std::uint32_t group) {
  if (!gObjectManager) return nullptr;
  for (std::uint32_t s = 0; s < gObjectManager->mSetCount; ++s) {
    const CObjectSet& set = gObjectManager->mSets[s];
    if (set.style != style) continue;
    // The second bound stops a set whose range runs past the definition count from being read
    // beyond it.
    for (std::uint32_t d = set.firstDef; d < set.firstDef + set.defCount && d < gObjectManager->mDefCount; ++d)
      if (gObjectManager->mDefs[d].group == group) return &gObjectManager->mDefs[d];
  }
  return nullptr;
}

const CObjectDef* FindObjectByStyle(std::uint32_t style, const char* name) {
  if (!gObjectManager || !name) return nullptr;
  for (std::uint32_t s = 0; s < gObjectManager->mSetCount; ++s) {
    const CObjectSet& set = gObjectManager->mSets[s];
    if (set.style != style) continue;
    for (std::uint32_t d = set.firstDef; d < set.firstDef + set.defCount && d < gObjectManager->mDefCount; ++d)
      if (KernelStricmp(gObjectManager->mDefs[d].name, name) == 0) return &gObjectManager->mDefs[d];
    // The search ends with the first set of the style, so a name held only by a later set of that
    // style is not found; FindObjectByType goes on to later sets.
    return nullptr;
  }
  return nullptr;
}

bool ChooseTileVariant(std::uint32_t style, std::uint32_t group, std::uint32_t layer, std::int32_t x, std::int32_t y,
                       std::uint32_t& packed, std::int32_t& rotation) {
  if (!gTileSets) return false;
  std::uint32_t candidates[MAX_TILE_CANDIDATES];
  std::uint32_t count = 0;
  for (std::uint32_t d = 0; d < gTileSets->GetDefCount() && count < MAX_TILE_CANDIDATES; ++d) {
    const TTileDef& def = gTileSets->GetDef(d);
    if (def.style != style || def.group != group) continue;
    // Layers 1 and 2 draw from the same pool: definitions with any nonzero layer.
    if (layer == 0 ? def.layer != 0 : def.layer == 0) continue;
    for (std::uint32_t cy = 0; cy < TILE_DEF_SIZE && count < MAX_TILE_CANDIDATES; ++cy)
      for (std::uint32_t cx = 0; cx < TILE_DEF_SIZE && count < MAX_TILE_CANDIDATES; ++cx)
        if (def.Cell(cx, cy).flags & TILE_CELL_TEXTURED) candidates[count++] = TilePackId(d, cx, cy);
  }
  if (count == 0) return false;
  auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
  packed = count == 1 ? candidates[0] : candidates[HashRandom(ux, uy, count)];
  const TTileDef& chosen = gTileSets->GetDef(TileIdDef(packed));
  // The caller's rotation is an input too: without a rotate flag it is kept, reduced to 0..3
  // below.
  std::uint32_t r = static_cast<std::uint32_t>(rotation);
  if (chosen.rotation & TILE_ROTATE_FREE) {
    r = HashRandom(uy, ux, 4);
  } else if (chosen.rotation & TILE_ROTATE_180) {
    // Keeps the parity and picks one of two opposite turns: an incoming 3 gives 1 + 0 = 1 or 1 + 2
    // = 3.
    r = (r % 2) + 2 * HashRandom(uy, ux, 2);
  }
  rotation = static_cast<std::int32_t>(r & 3);
  return true;
}

const CObjectDef* ChooseObjectVariant(const CObjectDef* def, std::uint32_t style, std::uint32_t seed) {
  if (!def || def->group == 0 || !gObjectManager) return def;
  const CObjectDef* candidates[MAX_OBJECT_CANDIDATES];
  std::uint32_t count = 0;
  for (std::uint32_t s = 0; s < gObjectManager->mSetCount && count < MAX_OBJECT_CANDIDATES; ++s) {
    const CObjectSet& set = gObjectManager->mSets[s];
    if (set.style != style) continue;
    for (std::uint32_t d = set.firstDef; d < set.firstDef + set.defCount && d < gObjectManager->mDefCount; ++d) {
      const CObjectDef& other = gObjectManager->mDefs[d];
      if (other.group != def->group || (other.flagsB & OBJECT_EDGE) != (def->flagsB & OBJECT_EDGE) ||
          other.placement != def->placement)
        continue;
      // This can be def itself when its own set has the style, so the choice may leave the object
      // unchanged.
      candidates[count++] = &other;
      if (count == MAX_OBJECT_CANDIDATES) break;
    }
  }
  if (count == 0) return def;
  return count == 1 ? candidates[0] : candidates[HashRandom(seed, seed, count)];
}

bool RoadKindInClass(std::uint32_t roadKind, std::uint32_t roadClass) {
  if (roadKind == 0) return false;
  // Kinds joining two classes count for both: roadKind 6 gives k = 5, ROAD_KIND_TRACK_ROAD, which
  // passes for class 0 and class 1.
  std::uint32_t k = roadKind - 1;
  switch (roadClass) {
    case 0: return k <= ROAD_KIND_TRACK_ROAD_T;
    case 1: return k >= ROAD_KIND_TRACK_ROAD && k <= ROAD_KIND_ROAD_STREET_T;
    case 2: return k >= ROAD_KIND_ROAD_STREET && k <= ROAD_KIND_STREET_T;
    default: return false;
  }
}
