#include "world/routes/RouteFinder.h"

#include "kernel/KernelReport.h"
#include "world/routes/AStar.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/units/Unit.h"

#include <algorithm>

CRouteFinder::CRouteFinder() = default;
CRouteFinder::~CRouteFinder() = default;

void CRouteFinder::BuildCostMap(const CUnit& unit, const std::int32_t* target, std::int32_t threat,
                                std::int32_t occupancy, bool ignoreTarget) {
  if (mCostMapFreeze >= COST_MAP_FROZEN) return;
  KASSERT(mMap != nullptr);
  const CBattleMap& map = *mMap;
  const std::int32_t w = map.GetWidth(), h = map.GetHeight();
  KASSERT(w == mCostWidth && h == mCostHeight);

  const std::uint32_t squadType = std::min<std::uint32_t>(unit.GetSquadTemplate().mSquadType, MAX_TERRAIN_SQUAD_TYPES - 1);
  const std::uint64_t seasonal = static_cast<std::uint32_t>(std::max(unit.GetSquadDef(esaSeasonalMultiplier), 0));
  const std::uint32_t sightShift = 8 * static_cast<std::uint32_t>(unit.mSide & 3);
  const bool useThreat = threat >= 0 && threat <= 2;

  std::int32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
  if (map.IsPlayable(unit.mTileX, unit.mTileY)) {
    // The band outside play is closed to a unit that stands in play.
    for (std::int32_t y = 0; y < h; ++y) {
      std::uint32_t* row = &mCostMap[static_cast<std::size_t>(y) * w];
      if (y < MAP_BORDER || y >= h - MAP_BORDER) {
        std::fill(row, row + w, COST_BLOCKED);
      } else {
        std::fill(row, row + MAP_BORDER, COST_BLOCKED);
        std::fill(row + w - MAP_BORDER, row + w, COST_BLOCKED);
      }
    }
    x0 = y0 = MAP_BORDER;
    x1 = w - MAP_BORDER;
    y1 = h - MAP_BORDER;
  }

  // What each terrain row costs this unit, worked out once rather than once a tile; rows past
  // the table cost the most and take no threat.
  std::uint64_t rowCost[256];
  bool known[256];
  for (std::uint32_t t = 0; t < 256; ++t) {
    known[t] = t < MAX_TERRAIN_ROWS;
    rowCost[t] = 0xFFFF;
    if (!known[t]) continue;
    const TTerrainType& row = gTerrain.rows[t];
    rowCost[t] = row.moveCost[squadType];
    if (row.seasonal) rowCost[t] = rowCost[t] * seasonal / 100;
  }
  const bool checkTarget = ignoreTarget && target;

  for (std::int32_t y = y0; y < y1; ++y) {
    // Rows of the tile grid are whole and in order: one look-up a row, not one a tile.
    const MapTile* tiles = &map.GetTile(x0, y) - x0;
    std::uint32_t* cells = &mCostMap[static_cast<std::size_t>(y) * w];
    for (std::int32_t x = x0; x < x1; ++x) {
      const MapTile& tile = tiles[x];
      std::uint32_t flags = (tile.mark >> 4) & COST_EDGE_BITS;

      const CUnit* occupant = tile.unit;
      if (occupant && checkTarget && x == target[0] && y == target[1]) occupant = nullptr;
      if (occupant && !(x == unit.mTileX && y == unit.mTileY)) {
        switch (occupancy) {
          case OCCUPANCY_BLOCK:
            // A unit the side cannot see does not stop the plan; the move finds it.
            if (occupant->mForceVisible || ((tile.sight >> sightShift) & 0xFF) == 1) flags |= COST_BLOCKED;
            break;
          case OCCUPANCY_AVOID:
            flags |= COST_COSTLIER;
            break;
          case OCCUPANCY_OWN_TEAM:
            flags |= occupant->mSide == unit.mSide && occupant->mTeam == unit.mTeam ? COST_COSTLIER : COST_BLOCKED;
            break;
          default:
            break;
        }
      }

      std::uint64_t cost = rowCost[tile.terrain];
      if (useThreat && known[tile.terrain]) cost = (cost * tile.threat[threat]) >> 4;
      if (mFlatCosts) cost = 32;
      // Saturates: a wrapped cost would make the dearest ground the cheapest.
      cost = std::min<std::uint64_t>(cost, 0xFFFF);
      cells[x] = flags | static_cast<std::uint32_t>(cost << 16);
    }
  }

  if (mCostMapFreeze == COST_MAP_FREEZE_NEXT) mCostMapFreeze = COST_MAP_FROZEN;
}
