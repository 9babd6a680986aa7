#pragma once
// Choosing tiles and objects by kind. A script or the editor asks for a tile (or an object)
// of a style and group; these pick a concrete cell, rotation or object variant. Every
// choice is made with HashRandom of the cell, so the same map and edits give the same tiles
// everywhere and nothing is drawn from the synchronised generator. The map's own passes that
// join roads, edges, water and hills are CBattleMap's (BattleMapAutoTile.cpp).
#include <cstdint>

struct CObjectDef;

// Edge kinds and road kinds by their position in the tile sets' lists (a definition holds
// the position + 1).
enum ETileEdgeKind : std::uint32_t {
  EDGE_KIND_TAKES_EDGE,
  EDGE_KIND_TAKES_BLEND,
  EDGE_KIND_WATER,
  EDGE_KIND_HILL,
  EDGE_KIND_HILL_CORNER,
  EDGE_KIND_HILL_CORNER_2,
  EDGE_KIND_EDGE,
  EDGE_KIND_EDGE_CORNER_1,
  EDGE_KIND_EDGE_CORNER_2,
  EDGE_KIND_BLEND,
  EDGE_KIND_BLEND_CORNER_1,
  EDGE_KIND_BLEND_CORNER_2,
  EDGE_KIND_EDGING,
  EDGE_KIND_BLENDING,
  EDGE_KIND_INDENTED_EDGE,
  EDGE_KIND_INDENTED_EDGE_TIP,
  EDGE_KIND_STREAM,
  EDGE_KIND_STREAM_BEND,
  EDGE_KIND_STREAM_END,
  EDGE_KIND_RIVER_EDGE,
  EDGE_KIND_RIVER_BEND_1,
  EDGE_KIND_RIVER_BEND_2,
  EDGE_KIND_RIVER_T,
};

enum ETileRoadKind : std::uint32_t {
  ROAD_KIND_TRACK,
  ROAD_KIND_TRACK_CORNER,
  ROAD_KIND_TRACK_CROSSROAD,
  ROAD_KIND_TRACK_END,
  ROAD_KIND_TRACK_T,
  ROAD_KIND_TRACK_ROAD,
  ROAD_KIND_TRACK_ROAD_T,
  ROAD_KIND_ROAD,
  ROAD_KIND_ROAD_CORNER,
  ROAD_KIND_ROAD_CROSSROAD,
  ROAD_KIND_ROAD_END,
  ROAD_KIND_ROAD_T,
  ROAD_KIND_ROAD_STREET,
  ROAD_KIND_ROAD_STREET_T,
  ROAD_KIND_STREET,
  ROAD_KIND_STREET_CORNER,
  ROAD_KIND_STREET_CROSSROAD,
  ROAD_KIND_STREET_END,
  ROAD_KIND_STREET_T,
};

// At most this many cells are candidates of one choice.
inline constexpr std::uint32_t MAX_TILE_CANDIDATES = 16;
inline constexpr std::uint32_t MAX_OBJECT_CANDIDATES = 20;

// The packed id of the first textured cell (row by row) of the first definition, in set and
// definition order, of the style and group; 0 when there is none.
std::uint32_t FindTileByType(std::uint32_t style, std::uint32_t group);
// The first definition, in set order, of a set of the style whose group matches; null for none.
const CObjectDef* FindObjectByType(std::uint32_t style, std::uint32_t group);
// The definition of that name (any case) in the first set of the style; null for none.
const CObjectDef* FindObjectByStyle(std::uint32_t style, const char* name);

// A cell of the style and group for a layer (0: ground definitions, 1 and 2: upper ones),
// chosen for the cell (x, y), and its rotation by the definition's rotation rule; false when
// no definition fits.
bool ChooseTileVariant(std::uint32_t style, std::uint32_t group, std::uint32_t layer, std::int32_t x, std::int32_t y,
                       std::uint32_t& packed, std::int32_t& rotation);
// Another definition of the object's group in a set of the style, with the same EDGE flag
// and PLACEMENT, chosen by the seed; the object itself when it has no group or none fits.
const CObjectDef* ChooseObjectVariant(const CObjectDef* def, std::uint32_t style, std::uint32_t seed);

// Whether a road kind (1-based, as a definition holds it) belongs to road class 0 (track),
// 1 (road) or 2 (street).
bool RoadKindInClass(std::uint32_t roadKind, std::uint32_t roadClass);
