// Tile placement and the passes that make neighbouring tiles join: roads, edges and
// blends, water and hills, and the restyling of a whole map.
#include "world/map/BattleMap.h"

#include "kernel/diagnostics/KernelMessageBox.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/combat/HashRandom.h"
#include "world/map/MapAutoTile.h"
#include "world/map/MapHost.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/units/WorldMath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Set on values stored in layers 1 and 2. Those layers use 0 for empty, so this bit keeps a placed
// tile from reading as an empty layer whatever its packed id is.
constexpr std::uint32_t kUpperLayer = 0x80000000u;


// Definitions store their kind as the constant plus one and keep 0 for "no kind", which is why the
// comparisons here and below add 1.
bool IsHillKind(std::uint32_t edgeKind) {
  return edgeKind == EDGE_KIND_HILL + 1 || edgeKind == EDGE_KIND_HILL_CORNER + 1 || edgeKind == EDGE_KIND_HILL_CORNER_2 + 1;
}

// The junction pieces between two classes are left as they are by the road refresh.
bool IsClassJunction(std::uint32_t roadKind) {
  return roadKind == ROAD_KIND_TRACK_ROAD + 1 || roadKind == ROAD_KIND_TRACK_ROAD_T + 1 ||
         roadKind == ROAD_KIND_ROAD_STREET + 1 || roadKind == ROAD_KIND_ROAD_STREET_T + 1;
}

// The class whose pieces re-derive a road kind: 0 track, 1 road, 2 street.
std::uint32_t RoadClassOf(std::uint32_t roadKind) {
  // Works by comparing ranges, so it depends on the numeric order of the road constants: track
  // pieces and the track-road junctions first, then road pieces and the road-street junctions,
  // then street. A new constant must go inside the range of its class. A kind of 0 would come out
  // as track, so callers filter it first.
  if (roadKind <= ROAD_KIND_TRACK_ROAD_T + 1) return 0;
  if (roadKind <= ROAD_KIND_ROAD_STREET_T + 1) return 1;
  return 2;
}

// The plain constants for one class, without the added 1; PlaceEdgeTile adds it when it compares
// with a definition.
struct TRoadPieces {
  std::uint32_t straight, corner, crossroad, end, t;
};
// Indexed by the result of RoadClassOf, so the rows must stay in the order track, road, street.
const TRoadPieces kRoadPieces[3] = {
    {ROAD_KIND_TRACK, ROAD_KIND_TRACK_CORNER, ROAD_KIND_TRACK_CROSSROAD, ROAD_KIND_TRACK_END, ROAD_KIND_TRACK_T},
    {ROAD_KIND_ROAD, ROAD_KIND_ROAD_CORNER, ROAD_KIND_ROAD_CROSSROAD, ROAD_KIND_ROAD_END, ROAD_KIND_ROAD_T},
    {ROAD_KIND_STREET, ROAD_KIND_STREET_CORNER, ROAD_KIND_STREET_CROSSROAD, ROAD_KIND_STREET_END, ROAD_KIND_STREET_T},
};

// Neighbour bits of the edge and water masks.
constexpr std::uint32_t kLeft = 1, kRight = 2, kUp = 4, kDown = 8;

bool All(std::uint32_t mask, std::uint32_t bits) { return (mask & bits) == bits; }
bool Any(std::uint32_t mask, std::uint32_t bits) { return (mask & bits) != 0; }

}  // namespace

std::uint32_t CBattleMap::GetStyleIndex() const { return gTileSets ? gTileSets->FindStyle(mStyle, false) : 0; }

// Accepts two kinds of number. Below the definition count, tileId names a whole definition and its
// textured cells are laid out; from the count upward it is taken as an already packed cell value.
// The result counts cells that fell off the map, not cells refused for other reasons, and is also
// 0 for a negative id or missing tile sets.
std::uint32_t CBattleMap::PlaceTile(std::int32_t tileId, std::int32_t x, std::int32_t y, std::int32_t rotation,
                                    bool autoEdge, bool strict, bool noRefresh) {
  if (tileId < 0 || !gTileSets || gTileSets->GetDefCount() == 0) return 0;
  auto id = static_cast<std::uint32_t>(tileId);
  if (id >= gTileSets->GetDefCount()) {
    PlaceTileValue(id, x, y, rotation, autoEdge, strict, noRefresh);
    return IsOnMap(x, y) ? 0 : 1;
  }
  // A whole definition lays its textured cells out from (x, y), turned with the editor.
  const TTileDef& def = gTileSets->GetDef(id);
  // The editor turn moves the cells of the layout around (x, y), while the rotation argument turns
  // the picture of the single tile. The two are independent.
  std::int32_t q = GetMapHost().GetEditorRotation() & 3;
  std::uint32_t dropped = 0;
  for (std::uint32_t row = 0; row < TILE_DEF_SIZE; ++row) {
    for (std::uint32_t col = 0; col < TILE_DEF_SIZE; ++col) {
      if (!(def.Cell(col, row).flags & TILE_CELL_TEXTURED)) continue;
      auto tx = static_cast<std::int32_t>(col), ty = static_cast<std::int32_t>(row);
      RotateQuarterTurns(q, tx, ty);
      // A cell off the map is counted here but still passed on, since PlaceTileCell drops it.
      if (!IsOnMap(x + tx, y + ty)) ++dropped;
      PlaceTileValue(TilePackId(id, col, row), x + tx, y + ty, rotation, autoEdge, strict, noRefresh);
    }
  }
  return dropped;
}

// Checks a packed value before it reaches PlaceTileCell: the definition must exist and both cell
// indexes must be below TILE_DEF_SIZE, which has to be known before def.Cell is read.
void CBattleMap::PlaceTileValue(std::uint32_t packed, std::int32_t x, std::int32_t y, std::int32_t rotation,
                                bool autoEdge, bool strict, bool noRefresh) {
  if (!gTileSets || TileIdDef(packed) >= gTileSets->GetDefCount()) return;
  const TTileDef& def = gTileSets->GetDef(TileIdDef(packed));
  if (TileIdCellX(packed) >= TILE_DEF_SIZE || TileIdCellY(packed) >= TILE_DEF_SIZE) return;
  const TTileCell& cell = def.Cell(TileIdCellX(packed), TileIdCellY(packed));
  // Refuses textured cells whose terrain is unknown; a cell without a texture passes this test.
  // With strict the problem is raised as a fatal error, otherwise a message box appears and the
  // map stays unchanged.
  if ((cell.flags & TILE_CELL_TEXTURED) && cell.terrain == TILE_TERRAIN_UNKNOWN) {
    char text[128];
    std::snprintf(text, sizeof(text), "Trying to use a tile without a valid terrain definition: tile is %s", def.name);
    if (strict) KernelFatalErrorF("%s", text);
    KernelMessageBoxA(text, "Error", KERNEL_MB_STOP);
    return;
  }
  PlaceTileCell(packed, x, y, rotation, autoEdge, noRefresh);
}

// The write that the placing code in this file ends in. The definition, not the caller, decides
// the layer. The automatic passes come here with noRefresh set and autoEdge off, which keeps a
// placed piece from starting those passes again.
void CBattleMap::PlaceTileCell(std::uint32_t packed, std::int32_t x, std::int32_t y, std::int32_t rotation,
                               bool autoEdge, bool noRefresh) {
  // Cells off the map are dropped (the tile accessor would write over tile (0, 0)).
  if (!IsOnMap(x, y) || !gTileSets) return;
  const TTileDef* def = gTileSets->GetTileDef(packed);
  if (!def) return;
  // A tile has three layers, so a larger layer number in a definition is brought down to 2 to stay
  // inside the arrays. PlaceEdgeTile uses the same limit when it tests whether a layer is free.
  std::uint32_t layer = std::min<std::uint32_t>(def->layer, 2);
  // The id is packed again from its parts so that the upper-layer bit follows the layer actually
  // written and not whatever the caller's value carried.
  std::uint32_t value = TilePackId(TileIdDef(packed), TileIdCellX(packed), TileIdCellY(packed)) | (layer ? kUpperLayer : 0);
  MapTile& tile = GetTile(x, y);
  // Compares the tile value but not its rotation: placing the same tile with another turn stores
  // the turn without redoing the neighbours.
  bool changed = tile.layers[layer] != value;
  tile.layers[layer] = value;
  tile.rotation[layer] = static_cast<std::uint8_t>(rotation & 3);
  // Leaves before the display and terrain steps as well as the neighbour passes. The whole-map
  // callers make up for it with one RebuildTileFlags at their end.
  if (noRefresh) return;
  if (autoEdge && changed) {
    std::uint32_t style = GetStyleIndex();
    RecomputeTileRegion(x, y, style);
    RecomputeEdgeRegion(x, y, style);
  }
  GetMapHost().RefreshMapDisplay();
  ResetTileTerrain(x, y);
  // Copied between the reset and ResolveTerrain, so that undamagedTerrain holds the terrain as the
  // reset left it.
  tile.undamagedTerrain = tile.terrain;
  ResolveTerrain(tile);
}

// Asks for another tile of the same style, group and layer at this position. Both reference
// arguments are changed together on success and left alone on failure, which is why the rotation
// is worked on in a copy.
bool CBattleMap::AutoSelectTileVariant(std::uint32_t& value, std::int32_t& rotation, std::int32_t x, std::int32_t y) const {
  if (!gTileSets) return false;
  const TTileDef* def = gTileSets->GetTileDef(value);
  if (!def) return false;
  std::uint32_t packed = 0;
  std::int32_t r = rotation;
  if (!ChooseTileVariant(def->style, def->group, def->layer, x, y, packed, r)) return false;
  value = packed | (value & kUpperLayer);
  rotation = r;
  return true;
}

// Collects the textured cells of the definitions that have this style and kind, then picks one by
// position. A false result means that nothing was placed; AutoTileEdge and RefreshHills use it to
// fall back to another choice. The kind is a road constant or an edge constant depending on the
// road flag, without the added 1.
bool CBattleMap::PlaceEdgeTile(std::uint32_t kind, std::uint32_t style, std::int32_t x, std::int32_t y,
                               std::int32_t rotation, bool road) {
  if (!gTileSets || !IsOnMap(x, y)) return false;
  std::uint32_t candidates[MAX_TILE_CANDIDATES];
  std::uint32_t count = 0;
  const MapTile& tile = GetTile(x, y);
  // The search stops once the candidate array is full, so with very many matching cells those in
  // later definitions are not considered.
  for (std::uint32_t d = 0; d < gTileSets->GetDefCount() && count < MAX_TILE_CANDIDATES; ++d) {
    const TTileDef& def = gTileSets->GetDef(d);
    if (def.style != style) continue;
    if (road ? def.roadKind != kind + 1 : def.edgeKind != kind + 1) continue;
    // An edge piece for an upper layer is skipped when that layer is occupied, so it cannot
    // overwrite a road or other overlay. Pieces for layer 0 replace the ground, and road pieces
    // are exempt from the test.
    if (!road && def.layer > 0 && tile.layers[std::min<std::uint32_t>(def.layer, 2)] != 0) continue;
    for (std::uint32_t cy = 0; cy < TILE_DEF_SIZE && count < MAX_TILE_CANDIDATES; ++cy)
      for (std::uint32_t cx = 0; cx < TILE_DEF_SIZE && count < MAX_TILE_CANDIDATES; ++cx)
        if (def.Cell(cx, cy).flags & TILE_CELL_TEXTURED) candidates[count++] = TilePackId(d, cx, cy);
  }
  if (count == 0) return false;
  std::uint32_t pick = count == 1 ? 0 : HashRandom(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), count);
  // The old road piece may sit on a different layer from the new one, so both upper layers are
  // cleared of roads first. This comes after the candidate check: a style without the needed piece
  // keeps its old road.
  if (road) ClearTileKinds(x, y, true);
  PlaceTileCell(candidates[pick], x, y, rotation, false, true);
  return true;
}

// Tells whether a road of this class can be joined at (x, y). Off the map the answer is true, so a
// road that reaches the border is drawn as running on instead of ending. The lowest layer with a
// road kind decides alone. gTileSets must be set.
bool CBattleMap::TileHasRoadClass(std::uint32_t roadClass, std::int32_t x, std::int32_t y) const {
  if (!IsOnMap(x, y)) return true;
  const MapTile& tile = GetTile(x, y);
  for (std::uint32_t l = 0; l < 3; ++l) {
    // Zero means empty on the upper layers, but on layer 0 it is looked up like other values.
    if (l > 0 && tile.layers[l] == 0) continue;
    const TTileDef* def = gTileSets->GetTileDef(tile.layers[l]);
    if (def && def->roadKind) return RoadKindInClass(def->roadKind, roadClass);
  }
  return false;
}

// Compares ground layers by edge kind and group; style is not compared, so a partly restyled map
// still joins. Places off the map count as the same, which avoids edges along the border, and a
// definition without an edge kind matches everywhere.
bool CBattleMap::IsSameEdge(const TTileDef& def, std::int32_t x, std::int32_t y) const {
  if (!IsOnMap(x, y) || def.edgeKind == 0) return true;
  const TTileDef* other = gTileSets->GetTileDef(GetTile(x, y).layers[0]);
  return other && other->edgeKind == def.edgeKind && other->group == def.group;
}

// Removes road pieces or edge pieces from layers 1 and 2. Layer 0 is left out because a tile needs
// its ground. The position must be on the map, as GetTile is used without a check.
void CBattleMap::ClearTileKinds(std::int32_t x, std::int32_t y, bool roads) {
  MapTile& tile = GetTile(x, y);
  for (std::uint32_t l = 1; l < 3; ++l) {
    if (tile.layers[l] == 0) continue;
    const TTileDef* def = gTileSets->GetTileDef(tile.layers[l]);
    if (def && (roads ? def->roadKind : def->edgeKind) != 0) {
      tile.layers[l] = 0;
      tile.rotation[l] = 0;
    }
  }
}

// Builds a mask of the neighbours with a matching road, 1 left, 2 right, 4 up and 8 down, and
// looks up the piece and its turn. For example, a road at x = 0 with its only neighbour to the
// right gets 1 for the border plus 2, so mask 3 gives a straight piece and not an end.
void CBattleMap::AutoTileRoad(std::uint32_t style, std::int32_t x, std::int32_t y, std::uint32_t roadKind) {
  std::uint32_t roadClass = RoadClassOf(roadKind);
  const TRoadPieces& pieces = kRoadPieces[roadClass];
  std::uint32_t mask = (TileHasRoadClass(roadClass, x - 1, y) ? 1u : 0u) | (TileHasRoadClass(roadClass, x + 1, y) ? 2u : 0u) |
                       (TileHasRoadClass(roadClass, x, y - 1) ? 4u : 0u) | (TileHasRoadClass(roadClass, x, y + 1) ? 8u : 0u);
  auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
  std::uint32_t piece = 0;
  std::int32_t rotation = 0;
  switch (mask) {
    // A straight piece looks right after a half turn, so the hash picks rotation 0 or 2 here, and
    // 1 or 3 for the vertical case.
    case 3: piece = pieces.straight; rotation = 2 * static_cast<std::int32_t>(HashRandom(ux, uy, 2)); break;
    case 12: piece = pieces.straight; rotation = 2 * static_cast<std::int32_t>(HashRandom(ux, uy, 2)) + 1; break;
    case 5: piece = pieces.corner; rotation = 0; break;
    case 6: piece = pieces.corner; rotation = 1; break;
    case 10: piece = pieces.corner; rotation = 2; break;
    case 9: piece = pieces.corner; rotation = 3; break;
    case 7: piece = pieces.t; rotation = 0; break;
    case 14: piece = pieces.t; rotation = 1; break;
    case 11: piece = pieces.t; rotation = 2; break;
    case 13: piece = pieces.t; rotation = 3; break;
    case 15: piece = pieces.crossroad; rotation = static_cast<std::int32_t>(HashRandom(ux, uy, 4)); break;
    case 1: piece = pieces.end; rotation = 0; break;
    case 4: piece = pieces.end; rotation = 1; break;
    case 2: piece = pieces.end; rotation = 2; break;
    case 8: piece = pieces.end; rotation = 3; break;
    // The cases cover masks 1 to 15, so this is mask 0: a road tile with no neighbours keeps the
    // piece it has.
    default: return;
  }
  PlaceEdgeTile(piece, style, x, y, rotation, true);
}

// Redoes the road pieces on the upper layers in a rectangle whose right and bottom are included. A
// road on the ground layer counts as a neighbour in TileHasRoadClass but is not itself replaced
// here.
void CBattleMap::RefreshRoads(std::uint32_t style, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (!gTileSets) return;
  ClampRectToMap(left, top, right, bottom);
  for (std::int32_t y = top; y <= bottom; ++y) {
    for (std::int32_t x = left; x <= right; ++x) {
      const MapTile& tile = GetTile(x, y);
      for (std::uint32_t l = 1; l < 3; ++l) {
        if (tile.layers[l] == 0) continue;
        const TTileDef* def = gTileSets->GetTileDef(tile.layers[l]);
        if (!def || def->roadKind == 0 || IsClassJunction(def->roadKind)) continue;
        AutoTileRoad(style, x, y, def->roadKind);
        // AutoTileRoad may have cleared and rewritten both upper layers, so the scan of this tile
        // must not go on.
        break;
      }
    }
  }
}

// Sets a bit for each neighbour with the same edge: 1 left, 2 right, 4 up, 8 down, then the
// diagonals 16 up-left, 32 up-right, 64 down-left and 128 down-right. A tile in the middle of its
// area gets 255. The literal masks in the two functions below depend on this order.
std::uint32_t CBattleMap::EdgeMask(const TTileDef& def, std::int32_t x, std::int32_t y) const {
  static const std::int8_t kNeighbours[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  std::uint32_t mask = 0;
  for (std::uint32_t n = 0; n < 8; ++n)
    if (IsSameEdge(def, x + kNeighbours[n][0], y + kNeighbours[n][1])) mask |= 1u << n;
  return mask;
}

// Chooses the piece that borders an area of ground, using one set of kinds for blends and another
// for edges. The tests overlap, so their order matters. A mask of 255 has no border and gets
// nothing.
void CBattleMap::AutoTileEdge(const TTileDef& def, std::uint32_t style, std::int32_t x, std::int32_t y) {
  bool blend = def.edgeKind == EDGE_KIND_TAKES_BLEND + 1;
  std::uint32_t side = blend ? EDGE_KIND_BLEND : EDGE_KIND_EDGE;
  std::uint32_t corner1 = blend ? EDGE_KIND_BLEND_CORNER_1 : EDGE_KIND_EDGE_CORNER_1;
  std::uint32_t corner2 = blend ? EDGE_KIND_BLEND_CORNER_2 : EDGE_KIND_EDGE_CORNER_2;
  std::uint32_t fill = blend ? EDGE_KIND_BLENDING : EDGE_KIND_EDGING;
  std::uint32_t m = EdgeMask(def, x, y);
  // Used for tiles two steps away, which the mask does not cover. This reach is why
  // RecomputeEdgeRegion must go at least two tiles out.
  auto S = [&](std::int32_t dx, std::int32_t dy) { return IsSameEdge(def, x + dx, y + dy); };
  auto hash = [&](std::uint32_t n) {
    return static_cast<std::int32_t>(HashRandom(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), n));
  };
  auto place = [&](std::uint32_t kind, std::int32_t rotation) { return PlaceEdgeTile(kind, style, x, y, rotation, false); };

  if (blend) {
    // The indented pieces: the first pattern that holds is tried, and when no piece fits
    // the general rules follow.
    std::int32_t kind = -1, rotation = 0;
    // 207 is 255 without 16 and 32, so just the two upper diagonals differ, and the tile two above
    // must differ too. The next three patterns are its turns. The tip patterns ignore two
    // diagonals: (m & 207) == 200 wants the three tiles below the same and left, right and up
    // different.
    if (m == 207 && !S(0, -2)) { kind = EDGE_KIND_INDENTED_EDGE; rotation = 0; }
    else if (m == 95 && !S(2, 0)) { kind = EDGE_KIND_INDENTED_EDGE; rotation = 1; }
    else if (m == 63 && !S(0, 2)) { kind = EDGE_KIND_INDENTED_EDGE; rotation = 2; }
    else if (m == 175 && !S(-2, 0)) { kind = EDGE_KIND_INDENTED_EDGE; rotation = 3; }
    else if ((m & 207) == 200 && S(-1, 2) && S(0, 2) && S(1, 2)) { kind = EDGE_KIND_INDENTED_EDGE_TIP; rotation = 0; }
    else if ((m & 95) == 81 && S(-2, -1) && S(-2, 0) && S(-2, 1)) { kind = EDGE_KIND_INDENTED_EDGE_TIP; rotation = 1; }
    else if ((m & 63) == 52 && S(-1, -2) && S(0, -2) && S(1, -2)) { kind = EDGE_KIND_INDENTED_EDGE_TIP; rotation = 2; }
    else if ((m & 175) == 162 && S(2, -1) && S(2, 0) && S(2, 1)) { kind = EDGE_KIND_INDENTED_EDGE_TIP; rotation = 3; }
    if (kind >= 0 && place(static_cast<std::uint32_t>(kind), rotation)) return;
  }

  // The side rule wants three sides and the two diagonals between them. 55 is left, right, up and
  // both upper diagonals; the fourth side may match only if both diagonals next to it differ. So
  // 55 and 63 give a side, while 127 fails these rules and, lacking just the down-right diagonal,
  // becomes corner 2. Masks 111 and 159 lack two opposite diagonals, so two turns fit. What no
  // rule takes gets a fill piece in one of four turns.
  if (All(m, 55) && !(Any(m, 8) && Any(m, 192))) place(side, 3);
  else if (All(m, 174) && !(Any(m, 1) && Any(m, 80))) place(side, 0);
  else if (All(m, 203) && !(Any(m, 4) && Any(m, 48))) place(side, 1);
  else if (All(m, 93) && !(Any(m, 2) && Any(m, 160))) place(side, 2);
  else if (m == 191) place(corner2, 3);
  else if (m == 127) place(corner2, 2);
  else if (m == 239) place(corner2, 0);
  else if (m == 223) place(corner2, 1);
  else if (m == 111) place(corner2, 2 * hash(2));
  else if (m == 159) place(corner2, 2 * hash(2) + 1);
  else if (All(m, 21) && !All(m, 2 | 32) && !All(m, 8 | 64)) place(corner1, 2);
  else if (All(m, 38) && !All(m, 1 | 16) && !All(m, 8 | 128)) place(corner1, 3);
  else if (All(m, 138) && !All(m, 4 | 32) && !All(m, 1 | 64)) place(corner1, 0);
  else if (All(m, 73) && !All(m, 4 | 16) && !All(m, 2 | 128)) place(corner1, 1);
  else if (m != 255) place(fill, hash(4));
}

// Chooses the overlay for a water tile from the same mask. Narrow water becomes streams, wider
// water gets river banks and bends, and a tile with no water on its four sides gets a blending
// piece. Water with a mask of 255 is left bare.
void CBattleMap::AutoTileWater(const TTileDef& def, std::uint32_t style, std::int32_t x, std::int32_t y) {
  std::uint32_t m = EdgeMask(def, x, y);
  auto hash = [&](std::uint32_t n) {
    return static_cast<std::int32_t>(HashRandom(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), n));
  };
  auto place = [&](std::uint32_t kind, std::int32_t rotation) { PlaceEdgeTile(kind, style, x, y, rotation, false); };
  auto oneOf = [&](std::initializer_list<std::uint32_t> masks) {
    return std::find(masks.begin(), masks.end(), m) != masks.end();
  };
  std::uint32_t sides = m & 15;
  // The list and the two masked tests together accept left and right without up or down, whatever
  // the diagonals are; the next branch does the same for up and down.
  if (oneOf({3, 131, 67, 35, 19, 99, 195, 51, 147}) || (m & 95) == 83 || (m & 175) == 163) {
    place(EDGE_KIND_STREAM, 2 * hash(2));
  } else if (oneOf({12, 172, 92, 44, 140, 28, 76, 156, 108}) || (m & 207) == 204 || (m & 63) == 60) {
    place(EDGE_KIND_STREAM, 2 * hash(2) + 1);
  } else if ((m & 47) == 6) {
    place(EDGE_KIND_STREAM_BEND, 2);
  } else if ((m & 31) == 5) {
    place(EDGE_KIND_STREAM_BEND, 1);
  } else if ((m & 143) == 10) {
    place(EDGE_KIND_STREAM_BEND, 3);
  } else if ((m & 79) == 9) {
    place(EDGE_KIND_STREAM_BEND, 0);
  } else if (sides == kLeft || sides == kUp || sides == kRight || sides == kDown) {
    place(EDGE_KIND_STREAM_END, sides == kLeft ? 0 : sides == kUp ? 1 : sides == kRight ? 2 : 3);
  } else if (sides == 7 || sides == 14 || sides == 11 || sides == 13) {
    place(EDGE_KIND_RIVER_EDGE, sides == 7 ? 2 : sides == 14 ? 3 : sides == 11 ? 0 : 1);
  } else if (oneOf({191, 127, 239, 223})) {
    place(EDGE_KIND_RIVER_BEND_2, m == 191 ? 3 : m == 127 ? 2 : m == 239 ? 0 : 1);
  } else if ((m & ~224u) == 21) {
    place(EDGE_KIND_RIVER_BEND_1, 1);
  } else if ((m & ~208u) == 38) {
    place(EDGE_KIND_RIVER_BEND_1, 2);
  } else if ((m & ~112u) == 138) {
    place(EDGE_KIND_RIVER_BEND_1, 3);
  } else if ((m & ~176u) == 73) {
    place(EDGE_KIND_RIVER_BEND_1, 0);
  } else if (oneOf({175, 207, 95, 63})) {
    place(EDGE_KIND_RIVER_T, m == 175 ? 3 : m == 207 ? 0 : m == 95 ? 1 : 2);
  } else if (sides == 0) {
    place(EDGE_KIND_BLENDING, hash(4));
  }
}

// Redoes the edge and water overlays in an inclusive rectangle. The ground layer of a tile decides
// whether it gets a land edge, a water piece or nothing.
void CBattleMap::RefreshEdges(std::uint32_t style, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (!gTileSets) return;
  ClampRectToMap(left, top, right, bottom);
  for (std::int32_t y = top; y <= bottom; ++y) {
    for (std::int32_t x = left; x <= right; ++x) {
      // Old overlays must go first, as PlaceEdgeTile will not use an occupied upper layer. It also
      // removes pieces left on ground that no longer takes an edge.
      ClearTileKinds(x, y, false);
      const TTileDef* def = gTileSets->GetTileDef(GetTile(x, y).layers[0]);
      if (!def) continue;
      if (def->edgeKind == EDGE_KIND_TAKES_EDGE + 1 || def->edgeKind == EDGE_KIND_TAKES_BLEND + 1) {
        AutoTileEdge(*def, style, x, y);
      } else if (def->edgeKind == EDGE_KIND_WATER + 1) {
        AutoTileWater(*def, style, x, y);
      }
    }
  }
}

// Matches the ground to the height of the terrain: sloping tiles get a hill piece and flat ones
// lose theirs. Tiles of the default group, and tiles on a slope that already hold a hill piece,
// stay as they are.
void CBattleMap::RefreshHills(std::uint32_t style, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (!gTileSets) return;
  ClampRectToMap(left, top, right, bottom);
  // Corner heights are stored in steps of 1/256, so 256 becomes 1.0. Heights are then compared
  // with a tolerance of 0.01.
  auto corner = [&](std::int32_t cx, std::int32_t cy) { return static_cast<float>(GetCorner(true, cx, cy)) / 256.0f; };
  auto differ = [](float a, float b) { return a - b > 0.01f || b - a > 0.01f; };
  for (std::int32_t y = top; y <= bottom; ++y) {
    for (std::int32_t x = left; x <= right; ++x) {
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // A tile counts as sloping when its middle differs in height from the middle of at least one
      // of its four sides.
      float middle = GetHeightAt(fx + 0.5f, fy + 0.5f);
      bool step = differ(middle, GetHeightAt(fx, fy + 0.5f)) || differ(middle, GetHeightAt(fx + 1.0f, fy + 0.5f)) ||
                  differ(middle, GetHeightAt(fx + 0.5f, fy)) || differ(middle, GetHeightAt(fx + 0.5f, fy + 1.0f));
      MapTile& tile = GetTile(x, y);
      const TTileDef* def = gTileSets->GetTileDef(tile.layers[0]);
      if (!def) continue;
      if (!step) {
        // A flat tile that holds a hill piece becomes a plain tile of its group.
        std::uint32_t packed = 0;
        std::int32_t rotation = tile.rotation[0];
        if (IsHillKind(def->edgeKind) && ChooseTileVariant(style, def->group, 0, x, y, packed, rotation))
          PlaceTileCell(packed, x, y, rotation, false, true);
        continue;
      }
      if (def->group == gTileSets->GetDefaultGroup() || IsHillKind(def->edgeKind)) continue;
      // The side pairs (first corner, second corner) of sides 1, 2, 4 and 8.
      const std::int32_t sides[4][4] = {{x, y + 1, x, y}, {x + 1, y + 1, x + 1, y}, {x + 1, y, x, y}, {x + 1, y + 1, x, y + 1}};
      // Both values live outside the level loop on purpose: sides found at a high level stay in
      // the mask while lower levels add more. The direction in up comes from the last differing
      // side tested.
      std::uint32_t mask = 0;
      bool up = false;
      // Goes from high ground to low so that the steepest reaching sides are tried first. If the
      // corners at y + 1 are at 1.0 and those at y at 0, levels 3 and 2 find nothing; at level 1
      // the limit is 0.99, the left and right sides both differ, and mask 3 with up set gives a
      // hill with rotation 2. At level 0 the limit is below zero, so height excludes no side.
      for (std::int32_t level = 3; level >= 0; --level) {
        for (std::uint32_t s = 0; s < 4; ++s) {
          float h1 = corner(sides[s][0], sides[s][1]), h2 = corner(sides[s][2], sides[s][3]);
          float limit = static_cast<float>(level) - 0.01f;
          bool high = (h1 < 0 ? -h1 : h1) > limit || (h2 < 0 ? -h2 : h2) > limit;
          if (high && differ(h1, h2)) {
            mask |= 1u << s;
            up = h1 > h2;
          }
        }
        std::uint32_t kind = 0;
        std::int32_t rotation = 0;
        switch (mask) {
          case 3: kind = EDGE_KIND_HILL; rotation = up ? 2 : 0; break;
          case 12: kind = EDGE_KIND_HILL; rotation = up ? 1 : 3; break;
          case 5: kind = up ? EDGE_KIND_HILL_CORNER_2 : EDGE_KIND_HILL_CORNER; rotation = 0; break;
          case 9: kind = up ? EDGE_KIND_HILL_CORNER_2 : EDGE_KIND_HILL_CORNER; rotation = 3; break;
          case 6: kind = up ? EDGE_KIND_HILL_CORNER : EDGE_KIND_HILL_CORNER_2; rotation = 1; break;
          case 10: kind = up ? EDGE_KIND_HILL_CORNER : EDGE_KIND_HILL_CORNER_2; rotation = 2; break;
          // This continues the level loop, not the tile loop: a mask without a piece gets another
          // chance with the sides of the next lower level.
          default: continue;
        }
        if (PlaceEdgeTile(kind, style, x, y, rotation, false)) break;
      }
    }
  }
}

// Runs the road pass. A road piece depends on its four direct neighbours, so one tile around the
// change is the least that must be covered.
void CBattleMap::RecomputeTileRegion(std::int32_t x, std::int32_t y, std::uint32_t style) {
  RefreshRoads(style, x - 1, y - 1, x + 2, y + 2);
}

// Runs the edge pass with a margin of at least two tiles, because the indented pieces look that
// far.
void CBattleMap::RecomputeEdgeRegion(std::int32_t x, std::int32_t y, std::uint32_t style) {
  RefreshEdges(style, x - 2, y - 2, x + 3, y + 3);
}

// Runs the hill pass alone; edges and roads are not redone here.
void CBattleMap::RecomputeTilesAround(std::int32_t x, std::int32_t y, std::uint32_t style) {
  RefreshHills(style, x - 2, y - 2, x + 3, y + 3);
}

void CBattleMap::RecomputeAllRoads(std::uint32_t style) {
  RefreshRoads(style, 0, 0, mWidth - 1, mHeight - 1);
  RebuildTileFlags();
}

// Hills go first because they can replace the ground tile, and the edge pass reads the ground of a
// tile and its neighbours.
void CBattleMap::RecomputeAllHillsAndEdges(std::uint32_t style) {
  RefreshHills(style, 0, 0, mWidth - 1, mHeight - 1);
  RefreshEdges(style, 0, 0, mWidth - 1, mHeight - 1);
  RebuildTileFlags();
}

// Removes overlays in one of two modes. With water set, those on water ground go and the rest
// stays. Otherwise those on edge and blend ground go, and hill pieces are replaced by a
// default-group tile of their own style; if there is no such variant the hill piece remains.
void CBattleMap::StripEdges(bool water) {
  if (!gTileSets) return;
  for (std::int32_t y = 0; y < mHeight; ++y) {
    for (std::int32_t x = 0; x < mWidth; ++x) {
      MapTile& tile = GetTile(x, y);
      const TTileDef* def = gTileSets->GetTileDef(tile.layers[0]);
      if (!def) continue;
      if (water) {
        if (def->edgeKind == EDGE_KIND_WATER + 1) ClearTileKinds(x, y, false);
        continue;
      }
      if (def->edgeKind == EDGE_KIND_TAKES_EDGE + 1 || def->edgeKind == EDGE_KIND_TAKES_BLEND + 1) {
        ClearTileKinds(x, y, false);
      } else if (IsHillKind(def->edgeKind)) {
        std::uint32_t packed = 0;
        std::int32_t rotation = tile.rotation[0];
        if (ChooseTileVariant(def->style, gTileSets->GetDefaultGroup(), 0, x, y, packed, rotation))
          PlaceTileCell(packed, x, y, rotation, false, true);
      }
    }
  }
  RebuildTileFlags();
}

// Moves the map to another style by swapping tiles for a variant of the same group. Tiles of group
// 0, tiles already in the style and tiles without a variant are kept. These placements run with
// refresh on, so terrain is reset tile by tile.
void CBattleMap::RecomputeAllTiles(std::uint32_t style, bool autoEdge) {
  if (!gTileSets) return;
  for (std::int32_t y = 0; y < mHeight; ++y) {
    for (std::int32_t x = 0; x < mWidth; ++x) {
      for (std::uint32_t l = 0; l < 3; ++l) {
        const MapTile& tile = GetTile(x, y);
        if (l > 0 && tile.layers[l] == 0) continue;
        const TTileDef* def = gTileSets->GetTileDef(tile.layers[l]);
        if (!def || def->group == 0 || def->style == style) continue;
        std::uint32_t packed = 0;
        std::int32_t rotation = tile.rotation[l];
        if (ChooseTileVariant(style, def->group, l, x, y, packed, rotation))
          PlaceTileCell(packed, x, y, rotation, autoEdge, false);
      }
    }
  }
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    // The index is passed along with the old definition for the choice of variant. InitObject
    // follows because the object now has a different definition.
    mObjects[i].def = ChooseObjectVariant(mObjects[i].def, style, i);
    InitObject(i);
  }
  // Placements in the loop joined tiles whose neighbours were not yet converted, and used the
  // style from GetStyleIndex. These passes go over the finished map with the requested style,
  // hills before edges because they change the ground.
  if (autoEdge) {
    RefreshHills(style, 0, 0, mWidth - 1, mHeight - 1);
    RefreshEdges(style, 0, 0, mWidth - 1, mHeight - 1);
    RefreshRoads(style, 0, 0, mWidth - 1, mHeight - 1);
  }
  RebuildTileFlags();
}
