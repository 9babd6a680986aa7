#include "tools/maps/CampaignMaps.h"

#include "tools/maps/ScenarioMapBuilder.h"

#include "world/map/BattleMap.h"


namespace {

class COrchardMapBuilder : public CScenarioMapBuilder {
 public:
  using CScenarioMapBuilder::CScenarioMapBuilder;

  void Build() {
    Ground(ORCHARD_MAP_PLAY_SIZE);
    // The orchard west of the farm, fields round it, brush along the eastern slope.
    PaintRect("WOODS", 8, 14, 15, 21);
    PaintRect("FIELDS", 17, 16, 26, 24);
    PaintRect("FIELDS", 2, 2, 12, 9);
    PaintRect("BRUSH", 28, 6, 31, 12);
    PaintRect("ROUGH", 30, 26, 36, 33);
    for (std::int32_t cy = P(27); cy <= P(33); ++cy)
      for (std::int32_t cx = P(30); cx <= P(36); ++cx) mMap.SetCorner(cx, cy, 256);
    Road(28, 0, ORCHARD_MAP_PLAY_SIZE - 1);
    for (std::int32_t y = 12; y < 28; ++y) Way("TRACK", P(24), P(y));
    mMap.RecomputeAllRoads(mStyle);
    mMap.RecomputeAllHillsAndEdges(mStyle);
    // The farm: house, barn and a fenced yard; hedges round the orchard.
    Building("2D_HOUSE_STONE", 22, 10, 0);
    Building("2D_BARN", 26, 10, 1);
    Building("2D_WALL_RUIN", 20, 13, 0);
    for (std::int32_t x = 20; x <= 27; ++x) TopEdge("DEFENCES", "2D_FENCE", x, 8);
    for (std::int32_t x = 8; x <= 15; ++x) {
      TopEdge("DEFENCES", "2D_HEDGE", x, 14);
      TopEdge("DEFENCES", "2D_HEDGE", x, 22);
    }
    for (std::int32_t y = 14; y <= 21; ++y) LeftEdge("DEFENCES", "2D_HEDGE", 16, y);
    Place("DEFENCES", "2D_TRENCH", 16.5f, 18.5f, 0.0f);
    Units();
    // Valdora deploys in the western half; its carried-over survivors start in the orchard.
    mMap.mDeployment = 1;
    Mark(kDeploySlot, 1, 0, 0, 19, ORCHARD_MAP_PLAY_SIZE - 1);
    Mark(kCarryoverSlot, 1, 9, 15, 14, 20);
    mMap.mScenarioMarks[0] = 1;
    Sides();
    Arrival(0, 1, "IDS_ORCHARD_REINFORCE0", 3);
    Arrival(1, 2, "IDS_ORCHARD_REINFORCE1", 4);
    // The computer's points: orchard and farm. Valdora's teams hold them; the Kessian rifles
    // advance on the orchard and the carrier attacks the farm.
    Point(0, 12, 18);
    Point(1, 23, 11);
    Point(2, 8, 28);
    Team(0, 0, 1, 0);
    Team(0, 1, 1, 1);
    Team(0, 2, 1, 0);
    Team(1, 0, 3, 0);
    Team(1, 1, 3, 1);
    Team(1, 2, 3, 0);
    mMap.BuildTerrainMesh();
  }

 private:
  void Units() {
    Unit(0, "VR_COMMAND", 12, 19, 90, 0);
    Unit(0, "VR_RIFLES", 14, 16, 90, 0);
    Unit(0, "VR_RIFLES", 14, 20, 90, 0);
    Unit(0, "VR_MG", 21, 12, 90, 1);
    // Turn 3: the scout car with the AT gun in tow up the road, and a rifle squad with it:
    // without the survivors a campaign carries over, the orchard fell in four battles of five.
    Unit(0, "VR_SCOUTCAR", 1, 28, 90, 2, "VR_ATGUN", 1);
    Unit(0, "VR_RIFLES", 2, 27, 90, 2, nullptr, 1);
    Unit(1, "KS_COMMAND", 31, 18, 270, 0);
    Unit(1, "KS_RIFLES", 29, 14, 270, 0);
    Unit(1, "KS_RIFLES", 29, 22, 270, 0);
    Unit(1, "KS_RIFLES", 28, 26, 270, 0);
    Unit(1, "KS_RIFLES", 30, 10, 270, 0);
    Unit(1, "KS_MG", 28, 18, 270, 0);
    Unit(1, "KS_CARRIER", 34, 10, 270, 1, "KS_RIFLES");
    Unit(1, "KS_ATROCKET", 32, 27, 270, 1);
    // Turn 4: the heavy tank down the road.
    Unit(1, "KS_HVTANK", 39, 28, 270, 2, nullptr, 2);
  }
};

class CRidgeMapBuilder : public CScenarioMapBuilder {
 public:
  using CScenarioMapBuilder::CScenarioMapBuilder;

  void Build() {
    Ground(RIDGE_MAP_PLAY_SIZE);
    // The ridge runs north to south across the middle, wooded on its crest; the village and
    // the crossroads lie beyond it.
    PaintRect("ROUGH", 24, 6, 33, 41);
    PaintRect("WOODS", 27, 10, 30, 20);
    PaintRect("BRUSH", 27, 27, 30, 36);
    PaintRect("FIELDS", 6, 6, 16, 16);
    PaintRect("FIELDS", 36, 30, 44, 40);
    for (std::int32_t cy = P(6); cy <= P(42); ++cy)
      for (std::int32_t cx = P(24); cx <= P(34); ++cx) mMap.SetCorner(cx, cy, 256);
    for (std::int32_t cy = P(9); cy <= P(38); ++cy)
      for (std::int32_t cx = P(27); cx <= P(31); ++cx) mMap.SetCorner(cx, cy, 512);
    Road(24, 0, RIDGE_MAP_PLAY_SIZE - 1);
    for (std::int32_t y = 0; y < RIDGE_MAP_PLAY_SIZE; ++y) Way("TRACK", P(38), P(y));
    mMap.RecomputeAllRoads(mStyle);
    mMap.RecomputeAllHillsAndEdges(mStyle);
    // The village north of the crossroads.
    Building("2D_HOUSE_SMALL", 40, 19, 0);
    Building("2D_HOUSE_STONE", 43, 19, 0);
    Building("2D_HOUSE_SMALL", 41, 16, 1);
    Building("2D_CHAPEL", 44, 15, 0);
    Building("2D_BARN", 35, 28, 0);
    for (std::int32_t x = 39; x <= 45; ++x) TopEdge("DEFENCES", "2D_STONEWALL", x, 22);
    for (std::int32_t y = 26; y <= 34; ++y) LeftEdge("DEFENCES", "2D_BOCAGE", 20, y);
    Place("DEFENCES", "2D_TRENCH", 31.5f, 23.5f, 0.0f);
    Place("DEFENCES", "2D_TRENCH", 31.5f, 25.5f, 0.0f);
    Units();
    // Valdora's force: 400 points (more with the campaign's supply), deployed in the west.
    mMap.mPoints[0] = 400;
    mMap.mDeployment = 1;
    Mark(kDeploySlot, 1, 0, 0, 15, RIDGE_MAP_PLAY_SIZE - 1);
    mMap.mStartTime = 18 * 60 + 30;
    mMap.mMinPerTurn = 10;
    Sides();
    Arrival(1, 1, "IDS_RIDGE_REINFORCE", 6);
    Point(0, 29, 24);
    Point(1, 38, 24);
    Point(2, 42, 20);
    Team(0, 0, 2, 0);
    Team(1, 0, 1, 0);
    Team(1, 1, 2, 1);
    Team(1, 2, 1, 2);
    Team(1, 3, 0, 0);
    mMap.BuildTerrainMesh();
  }

 private:
  // A placement the force purchase may buy. The pool costs 345, within the 400 points: a
  // battle without the purchase screen takes all of it.
  void Bought(const char* name, std::int32_t x, std::int32_t y) {
    MapUnitPlacement& p = Unit(0, name, x, y, 90, 0);
    p.flags = 0;
    p.SetSelectionValue(1);
  }
  void Ambush(const char* name, std::int32_t x, std::int32_t y, std::int32_t team) {
    Unit(1, name, x, y, 270, team).startState = -1;
  }
  void Units() {
    Unit(0, "VR_TANK", 4, 20, 90, 0);
    Unit(0, "VR_TANK", 4, 28, 90, 0);
    Bought("VR_RIFLES", 8, 18);
    Bought("VR_RIFLES", 8, 24);
    Bought("VR_RIFLES", 8, 30);
    Bought("VR_COMMAND", 6, 24);
    Bought("VR_MG", 10, 22);
    Bought("VR_MORTAR", 3, 24);
    Ambush("KS_RIFLES", 29, 14, 0);
    Ambush("KS_RIFLES", 29, 30, 0);
    Ambush("KS_MG", 30, 22, 0);
    // An anti-tank team on the reverse slope, a team of its own that holds its ground: one that
    // joins the ridge's counter-attack leaves its cover to the tanks and is lost at once.
    Ambush("KS_ATROCKET", 32, 23, 3);
    Ambush("KS_RIFLES", 37, 23, 1);
    Ambush("KS_MG", 41, 21, 2);
    Ambush("KS_COMMAND", 42, 18, 2);
    Unit(1, "KS_CARRIER", 47, 24, 270, 1, "KS_RIFLES", 1);
    // A second anti-tank team in the crest's wood, so that the ridge can hold against tanks.
    Ambush("KS_ATROCKET", 28, 19, 0);
  }
};

}  // namespace

void BuildOrchardMap(CBattleMap& map) { COrchardMapBuilder(map).Build(); }
void BuildRidgeMap(CBattleMap& map) { CRidgeMapBuilder(map).Build(); }
