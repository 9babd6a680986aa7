// Everything on a tile that follows from its layers and from the objects on and around it:
// the terrain in force and shown, the edges with their cover levels, the edge mask, the
// blocking byte, the wall and smoke flags, the tallest object heights, the object lists and
// the map checksums the players compare.

#include "world/map/BattleMap.h"

#include "kernel/hash/KernelHash.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kTileWorld = 32.0f;
constexpr std::uint32_t kMapChecksumKey = 0x4F81B3C7;
// An edge byte holds flags in its low three bits and the cover level in the upper five, so 31 is
// the largest level that survives the shift by 3.
constexpr std::uint32_t kEdgeLevelMax = 31;   // five bits
constexpr std::uint8_t kEdgeBlocksSight = 1;
constexpr std::uint8_t kEdgeCover = 2;
constexpr std::uint8_t kTileBlockingHideDamage = 1;
constexpr std::uint8_t kTileWall = 2;
constexpr std::uint8_t kTileSmoke = 4;
// These top bits keep a vertical and a horizontal edge at the same position apart in edgeKey, and
// keep both distinct from 0, which StampObject leaves on objects without an edge.
constexpr std::uint32_t kVerticalEdgeKey = 0x80000000u;
constexpr std::uint32_t kHorizontalEdgeKey = 0x40000000u;

// Whole tiles below a world coordinate, without the maths library. Positions far outside
// any map count as outside rather than overflowing.
std::int32_t FloorTiles(float v) {
  // Written as a negated range test so that NaN, which fails both comparisons, is also sent
  // outside before the cast.
  if (!(v > -1.0e6f && v < 1.0e6f)) return -1000000;
  std::int32_t t = static_cast<std::int32_t>(v);
  // The cast cuts towards zero, so negatives need the step down: -0.5 becomes 0, which is greater
  // than -0.5, and the result is -1.
  return static_cast<float>(t) > v ? t - 1 : t;
}
std::int32_t TruncTiles(float v) {
  if (!(v > -1.0e6f && v < 1.0e6f)) return -1000000;
  return static_cast<std::int32_t>(v);
}

// Quarter turns of a wall from its rotation in radians.
std::uint32_t WallQuarterTurns(float rotation) {
  // Each turn covers the 90 degrees centred on it, upper bound included: 1.57 gives 1 and 3.14
  // gives 2. The last eighth before a full circle falls through to 0, as do negative rotations.
  if (rotation > 0.7853982f && rotation <= 2.3561945f) return 1;
  if (rotation > 2.3561945f && rotation <= 3.9269910f) return 2;
  if (rotation > 3.9269910f && rotation <= 5.4977875f) return 3;
  return 0;
}

}  // namespace

// Flags accumulate even when the level is turned down. A cover edge of level 8 is 66; a blocking
// object of level 4 then makes it 35, both flags with level 4.
void CBattleMap::MarkEdge(std::uint8_t& edge, std::uint32_t level, bool blocking) {
  edge |= blocking ? kEdgeBlocksSight : kEdgeCover;
  // The lowest level that is not 0 wins; a level of 0 replaces whatever is there.
  std::uint32_t existing = edge >> 3;
  if (existing > 0 && level >= existing) return;
  edge = static_cast<std::uint8_t>((edge & 7) | (level << 3));
}

// Order matters here: everything derived is cleared, layers supply the base terrain, objects are
// stamped over it, and only then are the finished edges folded into each tile's mask. The
// checksums come last because they read all of these results. While rebuilding is suspended, the
// previous state stays untouched.
void CBattleMap::RebuildTileFlags() {
  if (mRebuildSuspended) return;
  NoteAllTiles();
  std::fill(mHorizontalEdges.begin(), mHorizontalEdges.end(), 0);
  std::fill(mVerticalEdges.begin(), mVerticalEdges.end(), 0);
  mGroundMayDiffer = true;
  for (MapTile& tile : mTiles) {
    tile.blocking = 0;
    tile.objectFlags = 0;
    tile.height = 0.0f;
    tile.uiHeight = 0.0f;
    tile.mark &= TILE_MARK_BITS;
  }
  // The list heads must be emptied before stamping, since StampObject links each object in front
  // of whatever head it finds.
  for (MapTileSide& side : mTileSides) side.firstObject = NO_MAP_OBJECT;
  ResetAllTerrain();
  for (std::uint32_t i = 0; i < mObjectCount; ++i) StampObject(i);
  for (std::int32_t y = 0; y < mHeight; ++y) {
    for (std::int32_t x = 0; x < mWidth; ++x) {
      MapTile& tile = mTiles[static_cast<std::size_t>(y) * mWidth + x];
      // Bit 0 is the edge at y, bit 1 the one at x + 1, bit 2 the one at y + 1 and bit 3 the one
      // at x. If only the two horizontal edges block sight, the mask is 5 and the upper half of
      // mark becomes 5.
      std::uint32_t mask = (HorizontalEdge(x, y) & kEdgeBlocksSight) | (VerticalEdge(x + 1, y) & kEdgeBlocksSight) << 1 |
                           (HorizontalEdge(x, y + 1) & kEdgeBlocksSight) << 2 | (VerticalEdge(x, y) & kEdgeBlocksSight) << 3;
      tile.mark = static_cast<std::uint8_t>((tile.mark & TILE_MARK_BITS) | (mask << 4));
      // Taken after the layers and objects have set the terrain, but before ResolveTerrain is
      // called on the tile.
      tile.undamagedTerrain = tile.terrain;
      ResolveTerrain(tile);
    }
  }
  ComputeChecksums();
}

void CBattleMap::StampObject(std::uint32_t index) {
  MapObject& object = mObjects[index];
  const CObjectDef* def = object.def;
  // Results of an earlier stamping are dropped first, so an object without a definition or off the
  // map keeps no stale link or key.
  object.nextOnTile = NO_MAP_OBJECT;
  object.edgeKey = 0;
  object.tileKey = TILE_KEY_OUTSIDE;
  if (!def) return;
  if (!(def->flagsB & OBJECT_HIDES)) object.seenMask = 255;

  // World Z runs against tile y, hence the sign. X = 80 and Z = -40 give 2.5 and 1.25, so tile (2,
  // 1) and a tileKey of 65538.
  float tileX = object.X() / kTileWorld, tileY = -object.Z() / kTileWorld;
  std::int32_t x = FloorTiles(tileX), y = FloorTiles(tileY);
  bool inside = IsOnMap(x, y);

  // Such objects join the list of tile (0, 0) wherever they stand, even off the map. The inside
  // branch skips linking them, because one nextOnTile can serve only one list.
  if (def->alwaysShow) {
    MapTileSide& shown = GetTileSide(0, 0);
    object.nextOnTile = shown.firstObject;
    shown.firstObject = static_cast<std::uint16_t>(index);
  }
  if (def->flagsA & OBJECT_SMOKE) GetTile(x, y).objectFlags |= kTileSmoke;

  if (inside) {
    MapTile& tile = GetTile(x, y);
    if (!def->alwaysShow) {
      MapTileSide& side = GetTileSide(x, y);
      object.nextOnTile = side.firstObject;
      side.firstObject = static_cast<std::uint16_t>(index);
    }
    object.tileKey = static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x);
    // Objects are stamped in index order, so the last one with a terrain decides. One that hides
    // changes the terrain in force but leaves the shown terrain alone.
    if (def->terrain < OBJECT_TERRAIN_NONE) {
      tile.terrain = def->terrain;
      if (!(def->flagsB & OBJECT_HIDES)) tile.shownTerrain = def->terrain;
    }
    tile.height = std::max(tile.height, def->height);
    // Any height other than 0 lifts the tile's four corners to at least 0, or to at least 256 when
    // above 0.5. Corners already higher stay, and the grid has one more column than the map.
    if (def->terrainHeight != 0.0f) {
      std::int16_t floor = def->terrainHeight > 0.5f ? 256 : 0;
      std::int16_t* grid = GridA();
      for (std::int32_t cy = y; cy <= y + 1; ++cy)
        for (std::int32_t cx = x; cx <= x + 1; ++cx) {
          std::int16_t& corner = grid[static_cast<std::size_t>(cy) * (mWidth + 1) + cx];
          corner = std::max(corner, floor);
        }
    }
    tile.uiHeight = std::max(tile.uiHeight, def->uiHeight);
    if (def->cluster != 0.0f) tile.cluster = static_cast<std::uint8_t>(def->cluster * 255.0f);
  }

  // A COVER above 155 would not fit the five bits of a level; it counts as the poorest.
  std::uint32_t level = std::min<std::uint32_t>(def->cover / 5u, kEdgeLevelMax);
  bool blocking = (def->flagsB & OBJECT_BLOCKING) != 0;
  if (def->flagsB & OBJECT_EDGE) {
    // Cutting towards zero keeps an object slightly left of the map, at -0.1, on edge 0; flooring
    // would give -1.
    std::int32_t ex = TruncTiles(tileX), ey = TruncTiles(tileY);
    float off = tileX - static_cast<float>(ex);
    std::uint32_t key = static_cast<std::uint32_t>(ex) + (static_cast<std::uint32_t>(ey) << 10);
    // Near a whole x the object lies on a vertical edge, otherwise on a horizontal one: (3.0, 2.5)
    // marks vertical edge (3, 2), and (3.5, 2.0) marks horizontal edge (3, 2). The key is stored
    // even if the edge is off the map and goes unmarked.
    if (off < 0.25f && off > -0.25f) {
      object.edgeKey = key + kVerticalEdgeKey;
      if (ex >= 0 && ex <= mWidth && ey >= 0 && ey < mHeight) MarkEdge(VerticalEdge(ex, ey), level, blocking);
    } else {
      object.edgeKey = key + kHorizontalEdgeKey;
      if (ex >= 0 && ex < mWidth && ey >= 0 && ey <= mHeight) MarkEdge(HorizontalEdge(ex, ey), level, blocking);
    }
  } else if (def->Wall()) {
    GetTile(x, y).objectFlags |= kTileWall;
    if (!inside) return;
    std::uint32_t q = WallQuarterTurns(object.rotation);
    std::uint32_t sides = def->Wall();
    // A four-bit rotation, one step per quarter turn: sides 9 turned once become 3, as bit 3 wraps
    // round to bit 0.
    sides = ((sides << q) | (sides >> (4 - q))) & 15;
    if (sides & 1) MarkEdge(HorizontalEdge(x, y), level, blocking);
    if (sides & 2) MarkEdge(VerticalEdge(x + 1, y), level, blocking);
    if (sides & 4) MarkEdge(HorizontalEdge(x, y + 1), level, blocking);
    // Only blocking objects that are neither edges nor walls block the tile itself. The last one
    // stamped decides the hide-damage bit; the smoke and wall bits are kept.
    if (sides & 8) MarkEdge(VerticalEdge(x, y), level, blocking);
  } else if (blocking && inside) {
    MapTile& tile = GetTile(x, y);
    tile.blocking = 1;
    tile.objectFlags = static_cast<std::uint8_t>((tile.objectFlags & ~kTileBlockingHideDamage) |
                                                 (def->hideDamage ? kTileBlockingHideDamage : 0));
  }
}

void CBattleMap::ResetTileTerrain(std::int32_t x, std::int32_t y) {
  if (!IsOnMap(x, y) || !gTileSets) return;
  MapTile& tile = GetTile(x, y);
  for (std::uint32_t layer = 0; layer < 3; ++layer) {
    std::uint32_t word = tile.layers[layer];
    // The bottom layer always counts, the upper two only with their top bit set. Later layers
    // override earlier ones, and if none supplies a terrain the tile keeps its present one.
    if (layer > 0 && !(word & 0x80000000u)) continue;
    const TTileCell* cell = gTileSets->GetTileVariant(word);
    if (cell && cell->terrain < TILE_TERRAIN_NONE) {
      tile.terrain = cell->terrain;
      tile.shownTerrain = cell->terrain;
    }
  }
}

void CBattleMap::ResetAllTerrain() {
  for (std::int32_t y = 0; y < mHeight; ++y)
    for (std::int32_t x = 0; x < mWidth; ++x) ResetTileTerrain(x, y);
}

void CBattleMap::RefreshObjectTerrain(std::int32_t x, std::int32_t y, std::uint32_t viewingSide) {
  MapTile& reset = GetTile(x, y);
  ResetTileTerrain(x, y);
  reset.undamagedTerrain = reset.terrain;
  ResolveTerrain(reset);
  // The reset tile needs its objects' terrain back, and the pass covers every object on the map,
  // so other tiles are updated for this side too.
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    const MapObject& object = mObjects[i];
    if (!object.def || object.def->terrain >= OBJECT_TERRAIN_NONE) continue;
    std::int32_t ox = FloorTiles(object.X() / kTileWorld), oy = FloorTiles(-object.Z() / kTileWorld);
    if (!IsOnMap(ox, oy)) continue;
    MapTile& tile = GetTile(ox, oy);
    tile.terrain = object.def->terrain;
    // A side outside 0 to 7 sees no object terrain. With a seenMask of 4, only side 2 gets the
    // shown terrain updated.
    if (viewingSide < 8 && (object.seenMask >> viewingSide) & 1) tile.shownTerrain = object.def->terrain;
    tile.undamagedTerrain = tile.terrain;
    ResolveTerrain(tile);
  }
}

void CBattleMap::ComputeChecksums() {
  mChecksums[0] = KernelCRC32(kMapChecksumKey, mHorizontalEdges.data(), static_cast<std::uint32_t>(mHorizontalEdges.size()));
  mChecksums[1] = KernelCRC32(kMapChecksumKey, mVerticalEdges.data(), static_cast<std::uint32_t>(mVerticalEdges.size()));

  // Fixed-size images, so that the values do not depend on how many objects or tiles exist
  // beyond what they hold. Past what the map fills, an image is zeros: only the filled part is
  // read, and the CRC moved on over the rest.
  static_assert(MAX_MAP_OBJECTS * 4 == 32768 && MAX_MAP_TILES == 65536);
  // One buffer serves every image in turn, so each CRC must be finished before the next image is
  // filled.
  std::uint8_t image[MAX_MAP_TILES];
  auto imageCrc = [&](std::uint32_t filled, std::uint32_t size) {
    return KernelCRC32Zeros(kMapChecksumKey, KernelCRC32(kMapChecksumKey, image, filled), size - filled);
  };
  auto objectImage = [&](std::uint32_t MapObject::*field) {
    const std::uint32_t count = std::min(mObjectCount, MAX_MAP_OBJECTS);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t v = mObjects[i].*field;
      // Bytes are written lowest first, so the checksum does not depend on the machine's byte
      // order. Ten objects fill 40 bytes, and the CRC then runs over 32728 zeros.
      for (std::uint32_t b = 0; b < 4; ++b) image[4 * i + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return imageCrc(4 * count, MAX_MAP_OBJECTS * 4);
  };
  mChecksums[2] = objectImage(&MapObject::edgeKey);
  mChecksums[3] = objectImage(&MapObject::tileKey);
  auto tileImage = [&](std::uint8_t MapTile::*field) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(mTiles.size(), MAX_MAP_TILES));
    for (std::uint32_t i = 0; i < count; ++i) image[i] = mTiles[i].*field;
    return imageCrc(count, MAX_MAP_TILES);
  };
  // Shown terrain, which can differ with what a side has seen, is left out; the terrain in force
  // is compared.
  mChecksums[4] = tileImage(&MapTile::blocking);
  mChecksums[5] = tileImage(&MapTile::terrain);
  mChecksums[6] = tileImage(&MapTile::objectFlags);
}
