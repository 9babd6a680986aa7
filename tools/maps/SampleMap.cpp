#include "tools/maps/SampleMap.h"

#include "tools/maps/MapBuildKit.h"

#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"


namespace {

constexpr std::int32_t kBorder = MAP_BORDER;
constexpr std::int32_t kSize = SAMPLE_MAP_PLAY_SIZE + 2 * MAP_BORDER;

// Map coordinates of a playable-area position.
constexpr std::int32_t P(std::int32_t v) { return kBorder + v; }

// The column of the stream and the row of the valley road, in playable coordinates.
constexpr std::int32_t kStream = 22;
constexpr std::int32_t kRoad = 20;

class CSampleMapBuilder : public CMapBuildKit {
 public:
  explicit CSampleMapBuilder(CBattleMap& map) : CMapBuildKit(map) {}

  void Build() {
    Resize(SAMPLE_MAP_PLAY_SIZE, "TEMPERATE");
    Ground();
    Heights();
    Ways();
    // Roads join, then edges, blends and the stream banks; hill pieces go last, since the
    // edge pass clears every edge piece of the upper layers.
    mMap.RecomputeAllRoads(mStyle);
    mMap.RecomputeAllHillsAndEdges(mStyle);
    for (std::int32_t y = P(0); y < P(16); y += 6)
      for (std::int32_t x = P(0); x < P(18); x += 6) mMap.RecomputeTilesAround(x, y, mStyle);
    Objects();
    Units();
    Scenario();
    mMap.BuildTerrainMesh();
  }

 private:
  void Ground() {
    for (std::int32_t y = 0; y < kSize; ++y)
      for (std::int32_t x = 0; x < kSize; ++x) Paint("GROUND", x, y);
    // The hill on the Valdoran side is rough ground and brush.
    PaintRect("ROUGH", 2, 2, 15, 13);
    PaintRect("BRUSH", 6, 5, 10, 9);
    // Woods in the south-west, hedged fields before the stream.
    PaintRect("WOODS", 1, 29, 8, 38);
    PaintRect("WOODS", 9, 33, 11, 38);
    PaintRect("FIELDS", 12, 24, 19, 30);
    PaintRect("FIELDS", 4, 22, 9, 26);
    // Fields behind the village.
    PaintRect("FIELDS", 34, 5, 41, 11);
    // The stream runs the whole length of the map.
    for (std::int32_t y = 0; y < kSize; ++y) Paint("WATER", P(kStream), y);
  }

  void Heights() {
    // A hill: one level over rough ground, two over its brushy crown.
    for (std::int32_t cy = P(3); cy <= P(13); ++cy)
      for (std::int32_t cx = P(3); cx <= P(15); ++cx) mMap.SetCorner(cx, cy, 256);
    for (std::int32_t cy = P(6); cy <= P(9); ++cy)
      for (std::int32_t cx = P(7); cx <= P(10); ++cx) mMap.SetCorner(cx, cy, 512);
  }

  void Ways() {
    // The valley road crosses the whole map and the stream at the ford.
    for (std::int32_t x = 0; x < kSize; ++x) Way("ROAD", x, P(kRoad));
    // A track from the road up to the chapel.
    for (std::int32_t y = P(14); y < P(kRoad); ++y) Way("TRACK", P(30), y);
    // A track along the fields to the mill.
    for (std::int32_t x = P(14); x < P(kStream); ++x) Way("TRACK", x, P(31));
  }

  void Objects() {
    // The chapel in its walled yard; the track comes in through a gap in the south wall.
    Building("2D_CHAPEL", 30, 11, 0);
    for (std::int32_t x = 28; x <= 32; ++x) {
      TopEdge("DEFENCES", "2D_STONEWALL", x, 9);
      if (x != 30) TopEdge("DEFENCES", "2D_STONEWALL", x, 14);
    }
    for (std::int32_t y = 9; y <= 13; ++y) {
      LeftEdge("DEFENCES", "2D_STONEWALL", 28, y);
      LeftEdge("DEFENCES", "2D_STONEWALL", 33, y);
    }
    // The village along the road, the mill by the stream, a ruined wall and a trench.
    Building("2D_HOUSE_SMALL", 26, 18, 2);
    Building("2D_HOUSE_STONE", 29, 18, 2);
    Building("2D_HOUSE_STONE", 33, 18, 2);
    Building("2D_HOUSE_SMALL", 32, 22, 0);
    Building("2D_BARN", 24, 24, 1);
    Building("2D_WALL_RUIN", 35, 25, 0);
    Place("DEFENCES", "2D_TRENCH", 25.5f, 16.5f, 0.0f);
    Place("DEFENCES", "2D_TRENCH", 26.5f, 16.5f, 0.0f);
    // Hedges round the near fields, a fence along the road, bocage on the woods' edge.
    for (std::int32_t x = 12; x <= 19; ++x) {
      TopEdge("DEFENCES", "2D_HEDGE", x, 24);
      TopEdge("DEFENCES", "2D_HEDGE", x, 31);
    }
    for (std::int32_t y = 24; y <= 30; ++y) {
      LeftEdge("DEFENCES", "2D_HEDGE", 12, y);
      LeftEdge("DEFENCES", "2D_HEDGE", 20, y);
    }
    for (std::int32_t x = 4; x <= 9; ++x) TopEdge("DEFENCES", "2D_FENCE", x, 22);
    for (std::int32_t x = 1; x <= 8; ++x) TopEdge("DEFENCES", "2D_BOCAGE", x, 29);
  }

  void Units() {
    // Valdora attacks from the west: three rifle squads, command, a machine gun on the
    // hill and the mortar behind it. The southern rifles, the MG and the mortar are the
    // computer's second team, the one that takes the ford and holds it.
    Unit(0, "VR_COMMAND", 5, 18, 90, 0);
    Unit(0, "VR_RIFLES", 6, 16, 90, 0);
    Unit(0, "VR_RIFLES", 7, 21, 90, 0);
    Unit(0, "VR_RIFLES", 10, 27, 90, 1);
    Unit(0, "VR_MG", 9, 10, 90, 1);
    Unit(0, "VR_MORTAR", 2, 19, 90, 1);
    // The Kessian outpost holds the village and the chapel.
    Unit(1, "KS_COMMAND", 31, 16, 270, 0);
    Unit(1, "KS_RIFLES", 26, 16, 270, 0);
    Unit(1, "KS_RIFLES", 29, 24, 270, 0);
    Unit(1, "KS_MG", 30, 12, 270, 0);
    Unit(1, "KS_ATROCKET", 27, 21, 270, 0);
    // Its carrier group comes down the road on turn 5.
    Unit(1, "KS_CARRIER", 42, kRoad, 270, 1, "KS_RIFLES", 1);
  }

  void Scenario() {
    mMap.mSideId[0] = gSideArena->FindSide("VALDORA");
    mMap.mSideId[1] = gSideArena->FindSide("KESSIA");
    Arrival(1, 1, "IDS_CROSSING_REINFORCE", 5);
    // The computer's points: chapel, ford, mill; the village team holds, the carriers make
    // for the mill.
    const std::int32_t points[3][2] = {{30, 11}, {kStream, kRoad}, {24, 24}};
    for (std::int32_t i = 0; i < 3; ++i) mMap.mAIPoints[i] = {P(points[i][0]), P(points[i][1])};
    mMap.mAITeams[1][0].a = 1;
    mMap.mAITeams[1][0].d[0] = 0;
    mMap.mAITeams[1][1].a = 2;
    mMap.mAITeams[1][1].d[0] = 2;
  }
};

// The duel field: small enough for battles that end in a few turns.
class CDuelMapBuilder : public CMapBuildKit {
 public:
  explicit CDuelMapBuilder(CBattleMap& map) : CMapBuildKit(map) {}

  void Build() {
    Resize(DUEL_MAP_PLAY_SIZE, "TEMPERATE");
    constexpr std::int32_t size = DUEL_MAP_PLAY_SIZE + 2 * kBorder;
    for (std::int32_t y = 0; y < size; ++y)
      for (std::int32_t x = 0; x < size; ++x) Paint("GROUND", x, y);
    PaintRect("ROUGH", 4, 4, 7, 7);
    PaintRect("WOODS", 4, 0, 7, 2);
    PaintRect("FIELDS", 3, 9, 6, 11);
    for (std::int32_t cy = P(5); cy <= P(7); ++cy)
      for (std::int32_t cx = P(5); cx <= P(7); ++cx) mMap.SetCorner(cx, cy, 256);
    mMap.RecomputeAllHillsAndEdges(mStyle);
    Place("BUILDINGS", "2D_HOUSE_SMALL", 6.5f, 6.5f, 0.0f);
    for (std::int32_t x = 3; x <= 6; ++x) TopEdge("DEFENCES", "2D_HEDGE", x, 9);
    // The two forces stand mirrored about the middle of the rise; each side's team attacks
    // the crest beside the farm, so that they meet on it under their machine guns.
    Unit(0, "VR_RIFLES", 1, 5, 90, 0);
    Unit(0, "VR_MG", 0, 7, 90, 0);
    Unit(1, "KS_RIFLES", 10, 5, 270, 0);
    Unit(1, "KS_MG", 11, 7, 270, 0);
    mMap.mSideId[0] = gSideArena->FindSide("VALDORA");
    mMap.mSideId[1] = gSideArena->FindSide("KESSIA");
    mMap.mAIPoints[0] = {P(5), P(5)};
    mMap.mAIPoints[1] = {P(6), P(5)};
    for (std::uint32_t side = 0; side < 2; ++side) {
      mMap.mAITeams[side][0].a = 3;
      mMap.mAITeams[side][0].d[0] = static_cast<std::int32_t>(side);
    }
    mMap.BuildTerrainMesh();
  }
};

}  // namespace

void BuildSampleMap(CBattleMap& map) { CSampleMapBuilder(map).Build(); }
void BuildDuelMap(CBattleMap& map) { CDuelMapBuilder(map).Build(); }
