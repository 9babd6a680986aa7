#pragma once
// What the sample scenario builders place through the game's own map code: ground of a tile
// group, road and track pieces, map objects (edges along a tile's top or left side, buildings
// in a tile's middle) and unit placements. Positions are playable coordinates, inside the
// border, except Paint and Way, which take map coordinates. Missing content is fatal: a sample
// map is built from the data the repository holds.
//
// The world data (terrain, tile sets, objects, squads and sides) must be loaded.
#include <cstdint>

class CBattleMap;
struct MapObject;
struct MapUnitPlacement;

class CMapBuildKit {
 public:
  explicit CMapBuildKit(CBattleMap& map) : mMap(map) {}

 protected:
  // A square map of `playSize` playable tiles in the style; the style's index is kept.
  void Resize(std::int32_t playSize, const char* style);
  // A variant of the group's ground at the map tile.
  void Paint(const char* group, std::int32_t x, std::int32_t y);
  // The group's ground over a rectangle of playable tiles, corners included.
  void PaintRect(const char* group, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  // The first piece of a road group on its upper layer; the road pass turns it to fit.
  void Way(const char* group, std::int32_t x, std::int32_t y);
  MapObject* Place(const char* set, const char* name, float x, float y, float rotation);
  void TopEdge(const char* set, const char* name, std::int32_t x, std::int32_t y);
  void LeftEdge(const char* set, const char* name, std::int32_t x, std::int32_t y);
  void Building(const char* name, std::int32_t x, std::int32_t y, std::int32_t quarterTurns);
  // A fixed placement of the side; `group` 0 is on the map from the start.
  // When reinforcement group `group` (1 and up, as Unit takes it) of the side arrives, with the
  // text shown then.
  void Arrival(std::uint32_t side, std::uint32_t group, const char* tag, std::int32_t turn);
  MapUnitPlacement& Unit(std::uint32_t side, const char* name, std::int32_t x, std::int32_t y, std::int32_t heading,
                         std::int32_t team, const char* loaded = nullptr, std::uint8_t group = 0);

  CBattleMap& mMap;
  std::uint32_t mStyle = 0;
};
