#include "tools/maps/MultiplayerMaps.h"

#include "tools/maps/ScenarioMapBuilder.h"

#include "world/map/BattleMap.h"

namespace {

// Map flag bit 0: a scenario for two players.
constexpr std::uint32_t kTwoPlayerFlag = 1;
// Deployment 1: each side deploys in its own zone in its first turn, with the units its force
// bit gave it (in mode 2 the battle makes only the moving side's units, whatever either side
// bought).
constexpr std::int32_t kZoneDeployment = 1;

class CCrossroadsMapBuilder : public CScenarioMapBuilder {
 public:
  using CScenarioMapBuilder::CScenarioMapBuilder;

  void Build() {
    constexpr std::int32_t last = CROSSROADS_MAP_PLAY_SIZE - 1;
    Ground(CROSSROADS_MAP_PLAY_SIZE);
    // The knoll in the north wooded on its crown, the farm's fields in the south, hedged
    // fields and brush on either side: the two halves mirror each other.
    PaintRect("ROUGH", 20, 6, 31, 16);
    PaintRect("WOODS", 23, 8, 28, 13);
    PaintRect("FIELDS", 20, 36, 31, 45);
    PaintRect("FIELDS", 4, 4, 12, 12);
    PaintRect("FIELDS", 39, 39, 47, 47);
    PaintRect("BRUSH", 10, 32, 14, 36);
    PaintRect("BRUSH", 37, 15, 41, 19);
    PaintRect("WOODS", 2, 40, 7, 47);
    PaintRect("WOODS", 44, 4, 49, 11);
    for (std::int32_t cy = P(6); cy <= P(17); ++cy)
      for (std::int32_t cx = P(20); cx <= P(32); ++cx) mMap.SetCorner(cx, cy, 256);
    Road(kCross, 0, last);
    for (std::int32_t y = 0; y <= last; ++y) Way("ROAD", P(kCross), P(y));
    for (std::int32_t x = 10; x < kCross; ++x) Way("TRACK", P(x), P(40));
    mMap.RecomputeAllRoads(mStyle);
    mMap.RecomputeAllHillsAndEdges(mStyle);
    // The village round the crossroads, the farm, walls and hedges to hold.
    Building("2D_CHAPEL", 28, 22, 0);
    Building("2D_HOUSE_STONE", 23, 22, 0);
    Building("2D_HOUSE_SMALL", 23, 28, 2);
    Building("2D_HOUSE_SMALL", 28, 28, 2);
    Building("2D_BARN", 24, 41, 0);
    Building("2D_HOUSE_STONE", 27, 40, 1);
    for (std::int32_t x = 22; x <= 29; ++x) TopEdge("DEFENCES", "2D_STONEWALL", x, 38);
    for (std::int32_t y = 18; y <= 24; ++y) {
      LeftEdge("DEFENCES", "2D_HEDGE", 16, y);
      LeftEdge("DEFENCES", "2D_HEDGE", 36, y + 10);
    }
    Place("DEFENCES", "2D_TRENCH", 25.5f, 14.5f, 0.0f);
    Units();
    mMap.mPoints[0] = mMap.mPoints[1] = CROSSROADS_POINTS;
    mMap.mDeployment = kZoneDeployment;
    mMap.mFlags |= kTwoPlayerFlag;
    Mark(kDeploySlot, 1, 0, 0, kZoneWidth - 1, last);
    Mark(kDeploySlot, 2, last - kZoneWidth + 1, 0, last, last);
    Sides();
    // The objectives, for a player who hands a side to the computer: the knoll, the
    // crossroads, the farm. Each side's teams take the line from the north to the south.
    Point(0, 25, 11);
    Point(1, kCross, kCross);
    Point(2, 25, 41);
    for (std::uint32_t side = 0; side < 2; ++side)
      for (std::uint32_t team = 0; team < 3; ++team) Team(side, team, 2, static_cast<std::int32_t>(team));
    mMap.BuildTerrainMesh();
  }

 private:
  static constexpr std::int32_t kCross = 25;
  // Each side deploys in its third of the map.
  static constexpr std::int32_t kZoneWidth = 17;

  // One side's pool: placements the force purchase may buy, all standing in the side's zone,
  // the infantry first (a battle without the purchase screen takes the pool in this order as
  // far as the points go). Columns count from the side's own map edge. The woods behind the
  // lines lie point for point opposite each other while the pools mirror only east and west:
  // the vehicles stand in rows that are open ground for both sides.
  struct TPoolEntry {
    const char* squad[2];  // Valdora's, Kessia's
    std::int32_t column, row, team;
  };
  static constexpr TPoolEntry kPool[CROSSROADS_POOL_SIZE] = {
      {{"VR_COMMAND", "KS_COMMAND"}, 6, 25, 1},  {{"VR_RIFLES", "KS_RIFLES"}, 10, 10, 0},
      {{"VR_RIFLES", "KS_RIFLES"}, 10, 22, 1},   {{"VR_RIFLES", "KS_RIFLES"}, 10, 28, 1},
      {{"VR_RIFLES", "KS_RIFLES"}, 10, 41, 2},   {{"VR_MG", "KS_MG"}, 12, 12, 0},
      {{"VR_MG", "KS_MG"}, 12, 25, 1},           {{"VR_MG", "KS_MG"}, 12, 39, 2},
      {{"VR_RIFLES", "KS_RIFLES"}, 8, 14, 0},    {{"VR_RIFLES", "KS_RIFLES"}, 8, 36, 2},
      {{"VR_MORTAR", "KS_ATROCKET"}, 4, 20, 1},  {{"VR_ATGUN", "KS_ATROCKET"}, 11, 31, 1},
      {{"VR_SCOUTCAR", "KS_CARRIER"}, 3, 14, 0},  {{"VR_RIFLES", "KS_RIFLES"}, 7, 18, 1},
      {{"VR_RIFLES", "KS_RIFLES"}, 7, 32, 1},    {{"VR_COMMAND", "KS_COMMAND"}, 5, 40, 2},
      {{"VR_MORTAR", "KS_MG"}, 4, 30, 1},        {{"VR_ATGUN", "KS_ATROCKET"}, 11, 18, 1},
      {{"VR_SCOUTCAR", "KS_CARRIER"}, 3, 36, 2}, {{"VR_TANK", "KS_HVTANK"}, 2, 25, 1},
  };

  void Units() {
    constexpr std::int32_t last = CROSSROADS_MAP_PLAY_SIZE - 1;
    for (std::uint32_t side = 0; side < 2; ++side) {
      for (const TPoolEntry& entry : kPool) {
        const std::int32_t x = side == 0 ? entry.column : last - entry.column;
        MapUnitPlacement& p = Unit(side, entry.squad[side], x, entry.row, side == 0 ? 90 : 270, entry.team);
        p.flags = 0;
        p.SetSelectionValue(1);
      }
    }
  }
};

class CStonebridgeMapBuilder : public CScenarioMapBuilder {
 public:
  using CScenarioMapBuilder::CScenarioMapBuilder;

  void Build() {
    constexpr std::int32_t last = STONEBRIDGE_MAP_PLAY_SIZE - 1;
    Ground(STONEBRIDGE_MAP_PLAY_SIZE);
    PaintRect("WOODS", 2, 2, 9, 10);
    PaintRect("FIELDS", 4, 26, 14, 34);
    PaintRect("FIELDS", 28, 4, 36, 12);
    PaintRect("BRUSH", 24, 28, 30, 33);
    for (std::int32_t y = 0; y <= last; ++y) Paint("WATER", P(kStream), P(y));
    Road(kRoad, 0, last);
    for (std::int32_t y = 4; y < kRoad; ++y) Way("TRACK", P(14), P(y));
    mMap.RecomputeAllRoads(mStyle);
    mMap.RecomputeAllHillsAndEdges(mStyle);
    // The mill at the bridge's western end, the farm up the track behind it.
    Building("2D_HOUSE_STONE", 16, 17, 0);
    Building("2D_HOUSE_STONE", 13, 5, 0);
    Building("2D_BARN", 16, 6, 1);
    for (std::int32_t y = 21; y <= 27; ++y) LeftEdge("DEFENCES", "2D_STONEWALL", 17, y);
    Place("DEFENCES", "2D_TRENCH", 17.5f, 14.5f, 0.0f);
    Units();
    mMap.mDeployment = 1;
    Mark(kDeploySlot, 1, 0, 0, kStream - 1, last);
    Sides();
    // The bridge and the mill for both; the farm behind for the defence's reserve.
    Point(0, kStream, kRoad);
    Point(1, 16, 17);
    Point(2, 14, 6);
    Team(0, 0, 1, 0);
    Team(0, 1, 1, 1);
    // The Kessian rifle companies advance from cover to cover: in the open the defence outguns
    // them. The tank attacks without waiting for them: the defence's gun seldom goes through
    // its front.
    Team(1, 0, 2, 0);
    Team(1, 1, 2, 1);
    Team(1, 2, 3, 0);
    mMap.BuildTerrainMesh();
  }

 private:
  static constexpr std::int32_t kStream = 20;
  static constexpr std::int32_t kRoad = 20;

  void Units() {
    // The first player's company (team 0) at the bridge, the second's (team 1) at the mill.
    Unit(0, "VR_COMMAND", 14, 20, 90, 0);
    Unit(0, "VR_RIFLES", 18, 18, 90, 0);
    Unit(0, "VR_RIFLES", 18, 23, 90, 0);
    Unit(0, "VR_MG", 17, 20, 90, 0);
    Unit(0, "VR_ATGUN", 15, 21, 90, 0);
    Unit(0, "VR_COMMAND", 12, 15, 90, 1);
    Unit(0, "VR_RIFLES", 17, 15, 90, 1);
    Unit(0, "VR_RIFLES", 18, 12, 90, 1);
    Unit(0, "VR_MORTAR", 11, 17, 90, 1);
    Unit(0, "VR_MG", 16, 13, 90, 1);
    // The Kessian attack: two companies on the bridge and the mill, the first with a carrier
    // that brings up a third squad of riflemen, and a tank on its own.
    Unit(1, "KS_COMMAND", 34, 20, 270, 0);
    Unit(1, "KS_RIFLES", 28, 18, 270, 0);
    Unit(1, "KS_RIFLES", 28, 22, 270, 0);
    Unit(1, "KS_MG", 30, 20, 270, 0);
    Unit(1, "KS_RIFLES", 27, 14, 270, 1);
    Unit(1, "KS_RIFLES", 29, 11, 270, 1);
    Unit(1, "KS_ATROCKET", 31, 15, 270, 1);
    Unit(1, "KS_CARRIER", 36, 24, 270, 0, "KS_RIFLES");
    Unit(1, "KS_HVTANK", 37, 20, 270, 2);
  }
};

}  // namespace

void BuildCrossroadsMap(CBattleMap& map) { CCrossroadsMapBuilder(map).Build(); }
void BuildStonebridgeMap(CBattleMap& map) { CStonebridgeMapBuilder(map).Build(); }
