/*
 * Paints the whole square, border included, as plain ground, names the two sides and then builds
 * the terrain mesh from the finished tiles.
 */
#include "tools/maps/SkirmishMap.h"

#include "tools/maps/MapBuildKit.h"

#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

namespace {

class CSkirmishMapBuilder : public CMapBuildKit {
 public:
  using CMapBuildKit::CMapBuildKit;

  void Build() {
    Resize(SKIRMISH_MAP_PLAY_SIZE, "TEMPERATE");
    // The border counts twice: 12 playable tiles and 16 on either side make 44.
    const std::int32_t size = SKIRMISH_MAP_PLAY_SIZE + 2 * MAP_BORDER;
    for (std::int32_t y = 0; y < size; ++y)
      for (std::int32_t x = 0; x < size; ++x) Paint("GROUND", x, y);
    mMap.mSideId[0] = gSideArena->FindSide("VALDORA");
    mMap.mSideId[1] = gSideArena->FindSide("KESSIA");
    mMap.mDeployment = 2;
    mMap.BuildTerrainMesh();
  }
};

}  // namespace

void BuildSkirmishMap(CBattleMap& map) { CSkirmishMapBuilder(map).Build(); }
