/*
 * Prepares the combat object in two steps: construction takes the seed and readies the water
 * terrain, then InitRouteGrid attaches the map.
 */
#include "world/combat/Combat.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/routes/AStar.h"
#include "world/map/BattleMap.h"
#include "world/content/TerrainTypes.h"

CCombat::CCombat(std::uint32_t firstSeed) {
  mSeed = firstSeed;
  std::int32_t water = FindTerrainType("Water");
  if (water < 0) KernelFatalErrorF("Cannot find a Water terrain type");
  if (gTerrain.rows[water].waterColour == 0) gTerrain.rows[water].waterColour = 0xFFFFFFFFu;
}

CCombat::~CCombat() = default;

void CCombat::InitRouteGrid(CBattleMap* map) {
  mMap = map;
  // Without a map the cost map is sized 0 by 0.
  SizeCostMap(map ? map->GetWidth() : 0, map ? map->GetHeight() : 0);
}
