#pragma once
// What the scenario map builders of data/ share over the build kit: the open ground of a
// square map, tile data over rectangles, roads, the two sides, and the computer's points and
// teams. Positions are playable coordinates.
#include "tools/maps/MapBuildKit.h"

#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

// A playable coordinate on the map.
constexpr std::int32_t P(std::int32_t v) { return MAP_BORDER + v; }

// Tile data slot 1 holds the sides that may deploy on a tile (bit 0 side 0, bit 1 side 1);
// slot 0 the carried-over units that start there: (mission + 1) | side x 64, the Crossing
// being mission 0.
constexpr std::int32_t kDeploySlot = 1;
constexpr std::int32_t kCarryoverSlot = 0;

class CScenarioMapBuilder : public CMapBuildKit {
 public:
  using CMapBuildKit::CMapBuildKit;

 protected:
  void Ground(std::int32_t playSize) {
    Resize(playSize, "TEMPERATE");
    const std::int32_t size = playSize + 2 * MAP_BORDER;
    for (std::int32_t y = 0; y < size; ++y)
      for (std::int32_t x = 0; x < size; ++x) Paint("GROUND", x, y);
  }
  // Tile data over a rectangle of playable tiles.
  void Mark(std::int32_t slot, std::uint8_t value, std::int32_t left, std::int32_t top, std::int32_t right,
            std::int32_t bottom) {
    for (std::int32_t y = top; y <= bottom; ++y)
      for (std::int32_t x = left; x <= right; ++x) mMap.GetTileSide(P(x), P(y)).data[slot] = value;
  }
  void Road(std::int32_t row, std::int32_t from, std::int32_t to) {
    for (std::int32_t x = from; x <= to; ++x) Way("ROAD", P(x), P(row));
  }
  void Sides() {
    mMap.mSideId[0] = gSideArena->FindSide("VALDORA");
    mMap.mSideId[1] = gSideArena->FindSide("KESSIA");
  }
  void Point(std::int32_t index, std::int32_t x, std::int32_t y) { mMap.mAIPoints[index] = {P(x), P(y)}; }
  void Team(std::uint32_t side, std::uint32_t team, std::int32_t aggression, std::int32_t point) {
    mMap.mAITeams[side][team].a = aggression;
    mMap.mAITeams[side][team].d[0] = point;
  }
};
