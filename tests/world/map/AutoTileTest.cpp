#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "world/combat/HashRandom.h"
#include "world/map/MapAutoTile.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace worldtest;

// A definition of one textured cell (two for `cells` 2).
std::string Def(const std::string& name, int layer, const std::string& extra, int cells = 1) {
  std::string s = "[" + name + "]\nLAYER " + std::to_string(layer) + "\n" + extra;
  for (int x = 0; x < cells; ++x) {
    std::string c = std::to_string(x) + "_0";
    if (layer == 0) s += "TERRAIN_" + c + " OPEN\n";
    s += "TEXX_" + c + " 0\nTEXY_" + c + " 0\nTEXTURE_" + c + " 0\n";
  }
  return s;
}

// Ground, woods (edges), fields (blends), water, rough ground and hill pieces on the ground
// layer, a piece of every other edge kind and every road kind on layer 1, each named after
// its kind; a second style WINTER with the same ground groups.
std::string FixtureTiles() {
  std::string s = "STYLE SUMMER\n";
  s += Def("GROUND", 0, "GROUP GROUND\nDEFAULT TRUE\n", 2);
  s += Def("WOODS", 0, "GROUP WOODS\nEDGE TAKES_EDGE\n");
  s += Def("FIELDS", 0, "GROUP FIELDS\nEDGE TAKES_BLEND\n");
  s += Def("WATER", 0, "GROUP WATER\nEDGE WATER\nWATER TRUE\n");
  s += Def("ROUGH", 0, "GROUP ROUGH\n");
  s += Def("HILL", 0, "EDGE HILL\n");
  s += Def("HILLTOP", 0, "GROUP HILL\n");
  s += Def("HILL_CORNER", 0, "EDGE HILL_CORNER\n");
  s += Def("HILL_CORNER_2", 0, "EDGE HILL_CORNER_2\n");
  // Sixteen cells of one group, then one more in a second definition; and a ground tile
  // whose terrain the terrain table does not know.
  s += "[PATCH16]\nGROUP PATCH\n";
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      std::string c = std::to_string(x) + "_" + std::to_string(y);
      s += "TERRAIN_" + c + " OPEN\nTEXX_" + c + " 0\nTEXY_" + c + " 0\nTEXTURE_" + c + " 0\n";
    }
  s += Def("PATCH_EXTRA", 0, "GROUP PATCH\n");
  s += "[LAVA]\nTERRAIN_0_0 LAVA\nTEXX_0_0 0\nTEXY_0_0 0\nTEXTURE_0_0 0\n";
  for (std::uint32_t k = EDGE_KIND_EDGE; k < TILE_EDGE_KIND_COUNT; ++k)
    s += Def(kTileEdgeKinds[k], 1, std::string("EDGE ") + kTileEdgeKinds[k] + "\n");
  for (std::uint32_t k = 0; k < TILE_ROAD_KIND_COUNT; ++k)
    s += Def(std::string("R_") + kTileRoadKinds[k], 1, std::string("ROAD ") + kTileRoadKinds[k] + "\n");
  return s;
}

std::string WinterTiles() {
  return "STYLE WINTER\n" + Def("SNOW", 0, "GROUP GROUND\n", 2) + Def("SNOWY_WOODS", 0, "GROUP WOODS\nAUTOROTATE 180\n");
}

class AutoTileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTerrainText(kSmallTerrain);
    std::string root = testsupport::MakeTempDir("autotile");
    testsupport::WriteFileBytes(root + "/DATA/TILES/SUMMER/TILES.TXT", FixtureTiles());
    testsupport::WriteFileBytes(root + "/DATA/TILES/WINTER/TILES.TXT", WinterTiles());
    {
      ScopedFolder inRoot(root);
      sets->LoadAll(nullptr);
    }
    gTileSets = sets.get();
    summer = sets->FindStyle("SUMMER", false);
    winter = sets->FindStyle("WINTER", false);
    Fresh(9, 9);
  }
  void TearDown() override { gTileSets = nullptr; }

  void Fresh(std::int32_t w, std::int32_t h) {
    map = std::make_unique<CBattleMap>();
    ASSERT_TRUE(map->ResizeMap(w, h, 0, 0, "SUMMER", false, Id("GROUND")));
  }
  std::uint32_t Id(const std::string& name) {
    const TTileDef* def = sets->FindTileDef("SUMMER", name.c_str(), true);
    if (!def) def = sets->FindTileDef("WINTER", name.c_str(), true);
    EXPECT_NE(def, nullptr) << name;
    return TilePackId(static_cast<std::uint32_t>(def - &sets->GetDef(0)), 0, 0);
  }
  void Put(const std::string& name, std::int32_t x, std::int32_t y) { map->PlaceTileCell(Id(name), x, y, 0, false, true); }
  std::string Name(std::int32_t x, std::int32_t y, std::uint32_t layer) {
    std::uint32_t word = map->GetTile(x, y).layers[layer];
    if (layer > 0 && word == 0) return "-";
    return sets->GetTileDef(word)->name;
  }
  std::int32_t Rot(std::int32_t x, std::int32_t y, std::uint32_t layer) { return map->GetTile(x, y).rotation[layer]; }
  // The tiles of an 8-neighbour mask around (4, 4) (bits: left, right, up, down, up-left,
  // up-right, down-left, down-right).
  void PutMask(const std::string& name, std::uint32_t mask) {
    static const int kAround[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    Put(name, 4, 4);
    for (int n = 0; n < 8; ++n)
      if (mask & (1u << n)) Put(name, 4 + kAround[n][0], 4 + kAround[n][1]);
  }
  std::int32_t Hash(std::uint32_t n) { return static_cast<std::int32_t>(HashRandom(4, 4, n)); }

  FakeMapHost host;
  ScopedTweak step{TWEAK_HEIGHT_STEP, 10};
  std::unique_ptr<CTileSets> sets = std::make_unique<CTileSets>();
  std::unique_ptr<CBattleMap> map;
  std::uint32_t summer = 0, winter = 0;
};

struct PieceCase {
  std::uint32_t mask;
  const char* piece;   // "-" for nothing placed
  std::int32_t rotation;
};

TEST_F(AutoTileTest, RoadsTakeThePieceOfTheirNeighbours) {
  const std::int32_t h2 = 2 * static_cast<std::int32_t>(HashRandom(4, 4, 2));
  const PieceCase cases[] = {
      {0, "R_ROAD_T", 0},        {3, "R_ROAD", h2},           {12, "R_ROAD", h2 + 1},     {5, "R_ROAD_CORNER", 0},
      {6, "R_ROAD_CORNER", 1},   {10, "R_ROAD_CORNER", 2},   {9, "R_ROAD_CORNER", 3},    {7, "R_ROAD_T", 0},
      {14, "R_ROAD_T", 1},       {11, "R_ROAD_T", 2},        {13, "R_ROAD_T", 3},        {1, "R_ROAD_END", 0},
      {4, "R_ROAD_END", 1},      {2, "R_ROAD_END", 2},       {8, "R_ROAD_END", 3},
      {15, "R_ROAD_CROSSROAD", static_cast<std::int32_t>(HashRandom(4, 4, 4))},
  };
  for (const PieceCase& c : cases) {
    Fresh(9, 9);
    PutMask("R_ROAD_T", c.mask);
    map->RecomputeTileRegion(4, 4, summer);
    EXPECT_EQ(Name(4, 4, 1), c.piece) << c.mask;
    EXPECT_EQ(Rot(4, 4, 1), c.rotation) << c.mask;
  }
  // A street joins a track only through a junction piece; a track crossing class lines
  // counts for both.
  Fresh(9, 9);
  Put("R_STREET", 4, 4);
  Put("R_TRACK", 3, 4);
  Put("R_ROAD_STREET", 5, 4);
  map->RecomputeTileRegion(4, 4, summer);
  EXPECT_EQ(Name(4, 4, 1), "R_STREET_END");
  EXPECT_EQ(Rot(4, 4, 1), 2);
  EXPECT_EQ(Name(5, 4, 1), "R_ROAD_STREET");   // junctions are left alone
  // Off the map every class is there: a road on the edge runs off it.
  Put("R_ROAD", 0, 2);
  map->RecomputeTileRegion(0, 2, summer);
  EXPECT_EQ(Name(0, 2, 1), "R_ROAD_END");
  EXPECT_EQ(Rot(0, 2, 1), 0);
}

TEST_F(AutoTileTest, EdgesAndBlendsFollowTheNeighbourMask) {
  const PieceCase edges[] = {
      {255, "-", 0},          {0, "EDGING", Hash(4)},   {55, "EDGE", 3},         {174, "EDGE", 0},
      {203, "EDGE", 1},       {93, "EDGE", 2},          {191, "EDGE_CORNER_2", 3}, {127, "EDGE_CORNER_2", 2},
      {239, "EDGE_CORNER_2", 0}, {223, "EDGE_CORNER_2", 1}, {111, "EDGE_CORNER_2", 2 * Hash(2)},
      {159, "EDGE_CORNER_2", 2 * Hash(2) + 1}, {21, "EDGE_CORNER_1", 2}, {38, "EDGE_CORNER_1", 3},
      {138, "EDGE_CORNER_1", 0}, {73, "EDGE_CORNER_1", 1}, {1, "EDGING", Hash(4)},
  };
  for (const PieceCase& c : edges) {
    Fresh(9, 9);
    PutMask("WOODS", c.mask);
    map->GetTile(4, 4).layers[2] = Id("R_TRACK") | 0x80000000u;   // not an edge piece: stays
    map->RecomputeEdgeRegion(4, 4, summer);
    EXPECT_EQ(Name(4, 4, 1), c.piece) << c.mask;
    EXPECT_EQ(Rot(4, 4, 1), c.rotation) << c.mask;
    EXPECT_EQ(Name(4, 4, 2), "R_TRACK");
  }
  // Blends try the indented pieces first.
  const PieceCase blends[] = {{207, "INDENTED_EDGE", 0}, {95, "INDENTED_EDGE", 1}, {63, "INDENTED_EDGE", 2},
                              {175, "INDENTED_EDGE", 3}, {55, "BLEND", 3},          {0, "BLENDING", Hash(4)}};
  for (const PieceCase& c : blends) {
    Fresh(9, 9);
    PutMask("FIELDS", c.mask);
    map->RecomputeEdgeRegion(4, 4, summer);
    EXPECT_EQ(Name(4, 4, 1), c.piece) << c.mask;
    EXPECT_EQ(Rot(4, 4, 1), c.rotation) << c.mask;
  }
  // With fields two tiles above, mask 207 is no indent but a side.
  Fresh(9, 9);
  PutMask("FIELDS", 207);
  Put("FIELDS", 4, 2);
  map->RecomputeEdgeRegion(4, 4, summer);
  EXPECT_EQ(Name(4, 4, 1), "BLEND");
  EXPECT_EQ(Rot(4, 4, 1), 1);
  // The tip: a notch whose far side is all fields.
  Fresh(9, 9);
  PutMask("FIELDS", 200);
  for (int x = 3; x <= 5; ++x) Put("FIELDS", x, 6);
  map->RecomputeEdgeRegion(4, 4, summer);
  EXPECT_EQ(Name(4, 4, 1), "INDENTED_EDGE_TIP");
  EXPECT_EQ(Rot(4, 4, 1), 0);
  // Woods at the map's edge treat the outside as woods.
  Fresh(9, 9);
  Put("WOODS", 0, 0);
  map->RecomputeEdgeRegion(0, 0, summer);
  EXPECT_EQ(Name(0, 0, 1), "EDGE_CORNER_1");   // the outside counts: mask 117
  EXPECT_EQ(Rot(0, 0, 1), 2);
}

TEST_F(AutoTileTest, WaterFollowsTheNeighbourMask) {
  const PieceCase cases[] = {
      {3, "STREAM", 2 * Hash(2)},      {131, "STREAM", 2 * Hash(2)},   {12, "STREAM", 2 * Hash(2) + 1},
      {6, "STREAM_BEND", 2},           {5, "STREAM_BEND", 1},          {10, "STREAM_BEND", 3},
      {9, "STREAM_BEND", 0},           {1, "STREAM_END", 0},           {4, "STREAM_END", 1},
      {2, "STREAM_END", 2},            {8, "STREAM_END", 3},           {7, "RIVER_EDGE", 2},
      {14, "RIVER_EDGE", 3},           {11, "RIVER_EDGE", 0},          {13, "RIVER_EDGE", 1},
      {191, "RIVER_BEND_2", 3},        {127, "RIVER_BEND_2", 2},       {239, "RIVER_BEND_2", 0},
      {223, "RIVER_BEND_2", 1},        {21, "RIVER_BEND_1", 1},        {38, "RIVER_BEND_1", 2},
      {138, "RIVER_BEND_1", 3},        {73, "RIVER_BEND_1", 0},        {175, "RIVER_T", 3},
      {207, "RIVER_T", 0},             {95, "RIVER_T", 1},             {63, "RIVER_T", 2},
      {0, "BLENDING", Hash(4)},        {240, "BLENDING", Hash(4)},     {15, "-", 0},
      {255, "-", 0},
  };
  for (const PieceCase& c : cases) {
    Fresh(9, 9);
    PutMask("WATER", c.mask);
    map->RecomputeEdgeRegion(4, 4, summer);
    EXPECT_EQ(Name(4, 4, 1), c.piece) << c.mask;
    EXPECT_EQ(Rot(4, 4, 1), c.rotation) << c.mask;
  }
}

TEST_F(AutoTileTest, HillsEdgeRoughGroundAlongSteps) {
  // Rough ground everywhere; the corners from column 5 on one level up: the tiles of
  // column 4 step up to the right.
  for (std::int32_t y = 0; y < 9; ++y)
    for (std::int32_t x = 0; x < 9; ++x) Put("ROUGH", x, y);
  for (std::int32_t cy = 0; cy <= 9; ++cy)
    for (std::int32_t cx = 5; cx <= 9; ++cx) map->SetCorner(cx, cy, 256);
  Put("GROUND", 4, 2);   // the default group gets no hill piece
  map->RecomputeTilesAround(4, 4, summer);
  EXPECT_EQ(Name(4, 4, 0), "HILL");
  EXPECT_EQ(Rot(4, 4, 0), 1);
  EXPECT_EQ(Name(4, 2, 0), "GROUND");
  EXPECT_EQ(Name(3, 4, 0), "ROUGH");   // flat
  EXPECT_EQ(Name(5, 4, 0), "ROUGH");

  // A step down the other way, and a corner where two steps meet.
  Fresh(9, 9);
  for (std::int32_t y = 0; y < 9; ++y)
    for (std::int32_t x = 0; x < 9; ++x) Put("ROUGH", x, y);
  for (std::int32_t cy = 0; cy <= 4; ++cy)
    for (std::int32_t cx = 0; cx <= 4; ++cx) map->SetCorner(cx, cy, 512);
  map->RecomputeTilesAround(4, 4, summer);
  EXPECT_EQ(Name(4, 2, 0), "HILL");   // the right-hand corners of column 4 are low
  EXPECT_EQ(Rot(4, 2, 0), 3);
  EXPECT_EQ(Name(2, 4, 0), "HILL");
  EXPECT_EQ(Rot(2, 4, 0), 0);
  EXPECT_EQ(Name(4, 4, 0), "HILL_CORNER");
  EXPECT_EQ(Rot(4, 4, 0), 0);

  // Flattened again, hill pieces become plain ground of their group.
  for (std::int32_t cy = 0; cy <= 9; ++cy)
    for (std::int32_t cx = 0; cx <= 9; ++cx) map->SetCorner(cx, cy, 0);
  map->RecomputeTilesAround(4, 4, summer);
  std::uint32_t packed = 0;
  std::int32_t rotation = 0;
  ASSERT_TRUE(ChooseTileVariant(summer, sets->AddGroupName("HILL", false), 0, 4, 2, packed, rotation));
  EXPECT_EQ(map->GetTile(4, 2).layers[0], packed);
  EXPECT_EQ(Name(4, 4, 0), "HILL_CORNER");   // its own group holds only itself
}

TEST_F(AutoTileTest, VariantsComeFromTheCellHashAndDrawNothing) {
  CCombat combat(12345);
  ScopedBattleContext context;
  context.context.combat = &combat;

  // Ground has two cells: the cell comes from HashRandom(x, y, 2), a free rotation from
  // HashRandom(y, x, 4).
  std::uint32_t ground = sets->AddGroupName("GROUND", false);
  for (std::int32_t x : {0, 1, 7}) {
    std::uint32_t packed = 0;
    std::int32_t rotation = 2;
    ASSERT_TRUE(ChooseTileVariant(summer, ground, 0, x, 3, packed, rotation));
    EXPECT_EQ(TileIdCellX(packed), HashRandom(static_cast<std::uint32_t>(x), 3, 2));
    EXPECT_EQ(rotation, static_cast<std::int32_t>(HashRandom(3, static_cast<std::uint32_t>(x), 4)));
  }
  std::uint32_t packed = 0;
  std::int32_t rotation = 0;
  EXPECT_FALSE(ChooseTileVariant(summer, ground, 1, 0, 0, packed, rotation));   // no upper ground
  // Only the first sixteen cells of a group can be chosen.
  std::uint32_t patch = sets->AddGroupName("PATCH", false);
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = 0; x < 40; ++x) {
      ASSERT_TRUE(ChooseTileVariant(summer, patch, 0, x, y, packed, rotation));
      ASSERT_EQ(packed >> 16, Id("PATCH16") >> 16);
    }
  EXPECT_EQ(FindTileByType(summer, ground), Id("GROUND"));
  EXPECT_EQ(FindTileByType(winter, sets->AddGroupName("ROUGH", false)), 0u);

  // Restyling: every grouped tile takes a variant of the new style; twice gives the same.
  Put("WOODS", 2, 2);
  map->PlaceTileCell(Id("R_ROAD"), 6, 6, 1, false, true);
  map->RecomputeAllTiles(winter, false);
  EXPECT_EQ(Name(0, 0, 0), "SNOW");
  EXPECT_EQ(Name(2, 2, 0), "SNOWY_WOODS");
  std::int32_t woodsRotation = Rot(2, 2, 0);
  EXPECT_TRUE(woodsRotation == static_cast<std::int32_t>(2 * HashRandom(2, 2, 2)));   // 180 only, from 0
  EXPECT_EQ(Name(6, 6, 1), "R_ROAD");   // no winter road: kept
  std::vector<std::uint32_t> once;
  for (std::int32_t y = 0; y < 9; ++y)
    for (std::int32_t x = 0; x < 9; ++x)
      for (std::uint32_t l = 0; l < 3; ++l) once.push_back(map->GetTile(x, y).layers[l] << 2 | Rot(x, y, l));
  map->RecomputeAllTiles(winter, true);
  map->RecomputeAllTiles(winter, true);
  std::vector<std::uint32_t> twice;
  for (std::int32_t y = 0; y < 9; ++y)
    for (std::int32_t x = 0; x < 9; ++x)
      for (std::uint32_t l = 0; l < 3; ++l) twice.push_back(map->GetTile(x, y).layers[l] << 2 | Rot(x, y, l));
  EXPECT_EQ(once, twice);
  EXPECT_EQ(combat.mSeed, 12345u);
}

TEST_F(AutoTileTest, PlacingTilesFollowsThePackedIdAndTheEditorRotation) {
  // A whole definition lays its two cells out from (x, y), turned by the editor.
  std::uint32_t ground = Id("GROUND") >> 16;
  Fresh(9, 9);
  map->PlaceTile(static_cast<std::int32_t>(Id("ROUGH") >> 16), 2, 2, 3, false, false, false);
  EXPECT_EQ(Name(2, 2, 0), "ROUGH");
  EXPECT_EQ(Rot(2, 2, 0), 3);
  map->PlaceTile(static_cast<std::int32_t>(ground), 4, 4, 0, false, false, false);
  EXPECT_EQ(map->GetTile(5, 4).layers[0], TilePackId(ground, 1, 0));
  host.editorRotation = 1;   // (1, 0) turns to (0, 1)
  map->PlaceTile(static_cast<std::int32_t>(ground), 6, 6, 0, false, false, false);
  EXPECT_EQ(map->GetTile(6, 7).layers[0], TilePackId(ground, 1, 0));
  // A packed id (at or above the definition count) places its one cell at (x, y); upper
  // layers carry bit 31.
  std::uint32_t snow = Id("SNOW") >> 16;
  map->PlaceTile(static_cast<std::int32_t>(TilePackId(snow, 1, 0)), 1, 1, 2, false, false, false);
  map->PlaceTile(static_cast<std::int32_t>(Id("R_TRACK")), 1, 1, 1, false, false, false);
  EXPECT_EQ(map->GetTile(1, 1).layers[0], TilePackId(snow, 1, 0));
  EXPECT_EQ(map->GetTile(2, 1).layers[0], Id("GROUND"));
  EXPECT_EQ(map->GetTile(1, 1).layers[1], Id("R_TRACK") | 0x80000000u);
  EXPECT_EQ(Rot(1, 1, 1), 1);
  // Off the map nothing is written, not even tile (0, 0).
  std::uint32_t corner = map->GetTile(0, 0).layers[0];
  map->PlaceTile(static_cast<std::int32_t>(Id("ROUGH")), -1, 3, 0, false, false, false);
  EXPECT_EQ(map->GetTile(0, 0).layers[0], corner);
  // A tile whose terrain the table does not know is refused: a message, or fatal when strict.
  map->PlaceTile(static_cast<std::int32_t>(Id("LAVA") >> 16), 3, 3, 0, false, false, false);
  EXPECT_EQ(Name(3, 3, 0), "GROUND");
  EXPECT_FATAL(map->PlaceTile(static_cast<std::int32_t>(Id("LAVA") >> 16), 3, 3, 0, false, true, false),
               "Trying to use a tile without a valid terrain definition: tile is LAVA");
  // With auto-edge, roads around a new road piece join it.
  Put("R_ROAD", 4, 3);
  map->PlaceTile(static_cast<std::int32_t>(Id("R_ROAD")), 4, 2, 0, true, false, false);
  EXPECT_EQ(Name(4, 3, 1), "R_ROAD_END");
  EXPECT_EQ(Rot(4, 3, 1), 1);
  EXPECT_GT(host.displayRefreshes, 0);
}

TEST_F(AutoTileTest, AFourByFourTileTurnsWithTheEditorAndAutoEdgeFollowsOnlyChangedSlots) {
  // Cells (3, 0) and (1, 2) of the 4 x 4 definition placed at (5, 5) under each editor turn.
  const std::uint32_t patch = Id("PATCH16") >> 16;
  struct Case {
    std::int32_t turn;
    std::int32_t x30, y30, x12, y12;
  } cases[] = {{0, 8, 5, 6, 7}, {1, 5, 8, 3, 6}, {2, 2, 5, 4, 3}, {3, 5, 2, 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    Fresh(12, 12);
    host.editorRotation = c.turn;
    EXPECT_EQ(map->PlaceTile(static_cast<std::int32_t>(patch), 5, 5, c.turn, false, false, false), 0u);
    EXPECT_EQ(map->GetTile(c.x30, c.y30).layers[0], TilePackId(patch, 3, 0));
    EXPECT_EQ(map->GetTile(c.x12, c.y12).layers[0], TilePackId(patch, 1, 2));
    EXPECT_EQ(Rot(c.x12, c.y12, 0), c.turn);
    std::int32_t placed = 0;
    for (std::int32_t y = 0; y < 12; ++y)
      for (std::int32_t x = 0; x < 12; ++x) placed += Name(x, y, 0) == "PATCH16";
    EXPECT_EQ(placed, 16);
  }
  host.editorRotation = 0;

  // A cell placed where the same slot value already lies leaves its neighbours alone; a new
  // one edges them.
  Fresh(9, 9);
  Put("R_ROAD", 4, 2);
  Put("R_ROAD", 4, 3);
  map->PlaceTile(static_cast<std::int32_t>(Id("R_ROAD")), 4, 2, 0, true, false, false);
  EXPECT_EQ(Name(4, 3, 1), "R_ROAD");
  map->GetTile(4, 2).layers[1] = 0;
  map->PlaceTile(static_cast<std::int32_t>(Id("R_ROAD")), 4, 2, 0, true, false, false);
  EXPECT_EQ(Name(4, 3, 1), "R_ROAD_END");
}

TEST_F(AutoTileTest, ObjectVariantsKeepGroupEdgeAndPlacement) {
  CObjectManager objects;
  gObjectManager = &objects;
  objects.AddSet("SUMMER_OBJECTS");
  objects.mSets[0].style = static_cast<std::uint8_t>(summer);
  CObjectDef* oak = objects.AddDefinition("OAK");
  oak->group = 7;
  objects.AddSet("WINTER_OBJECTS");
  objects.mSets[1].style = static_cast<std::uint8_t>(winter);
  CObjectDef* fence = objects.AddDefinition("FENCE");
  fence->group = 7;
  fence->flagsB = OBJECT_EDGE;
  CObjectDef* pine = objects.AddDefinition("PINE");
  pine->group = 7;
  CObjectDef* fir = objects.AddDefinition("FIR");
  fir->group = 7;
  CObjectDef* rock = objects.AddDefinition("ROCK");
  rock->group = 7;
  rock->placement = 4;

  for (std::uint32_t seed = 0; seed < 6; ++seed)
    EXPECT_EQ(ChooseObjectVariant(oak, winter, seed), HashRandom(seed, seed, 2) ? fir : pine) << seed;
  EXPECT_EQ(ChooseObjectVariant(fence, winter, 0), fence);
  CObjectDef* loner = objects.AddDefinition("LONER");
  EXPECT_EQ(ChooseObjectVariant(loner, winter, 0), loner);
  EXPECT_EQ(FindObjectByType(winter, 7), fence);
  EXPECT_EQ(FindObjectByStyle(winter, "fir"), fir);
  EXPECT_EQ(FindObjectByStyle(summer, "fir"), nullptr);
  gObjectManager = nullptr;
}

}  // namespace
