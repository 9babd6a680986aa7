// Terrain cells: the fan's positions, heights and detail coordinates; atlas coordinates at
// each rotation with their inset; water coordinates and water colours averaged with the
// neighbours (map edges included); the batch's breaks; the projected fan.
#include "battleview/ground/BattleTerrainCells.h"

#include "battleview/BattleViewFixture.h"

#include "battle/queries/BattleMath.h"
#include "data/Tweak.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kGrass = 1, kGrassMask = 2, kRoad = 3, kRoadMask = 4, kPond = 5;
constexpr std::uint32_t kLand = 0, kBlueWater = 1, kMudWater = 2;
constexpr std::uint32_t kPondBlue = 0x00204080u, kPondMud = 0x00A08060u;

// Records the batch: "begin", "draw L water W tex A,B n N", and the fans in order.
class CRecordingTerrainBatch : public CBattleTerrainBatch {
 public:
  void Begin() override { calls.push_back("begin"); }
  void Draw(const TTerrainBatchState& s) override {
    calls.push_back("draw " + std::to_string(s.layer) + " water " + std::to_string(s.lastWater) + " tex " +
                    std::to_string(s.textures[0]) + "," + std::to_string(s.textures[1]) + " n " +
                    std::to_string(s.count));
  }
  void AddCell(const CTileVertex (&v)[CTileOverlay::TILE_VERTICES]) override {
    cells.emplace_back(std::begin(v), std::end(v));
    calls.push_back("cell");
  }
  void AddFan(const TProjectedFanVertex (&v)[CTileOverlay::TILE_VERTICES]) override {
    fans.emplace_back(std::begin(v), std::end(v));
  }
  void TextureSize(std::uint32_t texture, std::uint32_t& width, std::uint32_t& height) const override {
    const auto found = sizes.find(texture);
    width = found == sizes.end() ? 0 : found->second.first;
    height = found == sizes.end() ? 0 : found->second.second;
  }
  // The calls with the runs of "cell" counted: "cell x128".
  std::vector<std::string> Summary() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (call == "cell" && !out.empty() && out.back().rfind("cell x", 0) == 0) {
        out.back() = "cell x" + std::to_string(std::stoi(out.back().substr(6)) + 1);
      } else {
        out.push_back(call == "cell" ? "cell x1" : call);
      }
    }
    return out;
  }

  std::vector<std::string> calls;
  std::vector<std::vector<CTileVertex>> cells;
  std::vector<std::vector<TProjectedFanVertex>> fans;
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> sizes{
      {kGrass, {256, 256}}, {kGrassMask, {128, 64}}, {kRoad, {256, 256}}};
};

class BattleTerrainCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTerrain = new TTerrainTable(gTerrain);
    savedStep = gTweak[TWEAK_HEIGHT_STEP];
    gTweak.Set(TWEAK_HEIGHT_STEP, 2);
    gTerrain = TTerrainTable{};
    gTerrain.rowCount = 3;
    gTerrain.rows[kBlueWater].waterColour = kPondBlue;
    gTerrain.rows[kMudWater].waterColour = kPondMud;
    map.Allocate(4, 4, false, 0, 0, 0);
    for (std::int32_t y = 0; y < 4; ++y) {
      for (std::int32_t x = 0; x < 4; ++x) map.GetTile(x, y).terrain = kLand;
    }
    cells.SetMap(&map);
  }
  void TearDown() override {
    gTerrain = *savedTerrain;
    delete savedTerrain;
    gTweak.Set(TWEAK_HEIGHT_STEP, savedStep);
  }

  static TTileCell Cell(std::uint32_t texture, std::uint32_t mask, std::uint8_t texX, std::uint8_t texY,
                        std::uint8_t flags = TILE_CELL_TEXTURED, std::uint8_t terrain = kLand) {
    TTileCell cell{};
    cell.texture = texture;
    cell.mask = mask;
    cell.terrain = terrain;
    cell.texX = texX;
    cell.texY = texY;
    cell.flags = flags;
    return cell;
  }
  TTileCell Pond() const {
    return Cell(kPond, 0, 0, 0, TILE_CELL_TEXTURED | TILE_CELL_WATER, static_cast<std::uint8_t>(kBlueWater));
  }
  void WaterOn(float repeat = 0.25f) {
    TTerrainWater water;
    water.enabled = true;
    water.repeat = repeat;
    cells.SetWater(water);
  }
  std::vector<CTileVertex> Fan(const TTileCell& cell, std::int32_t x, std::int32_t y, std::int32_t rotation = 0,
                               std::uint32_t textureIndex = 0) {
    CTileVertex fan[CTileOverlay::TILE_VERTICES];
    cells.BuildCellFan(cell, x, y, rotation, kLight, textureIndex, fan);
    return {std::begin(fan), std::end(fan)};
  }

  static constexpr std::uint32_t kLight[5] = {0xFF808080u, 0xFFFFFFFFu, 0x80FF0000u, 0xFF00FF00u, 0xFF404040u};
  TTerrainTable* savedTerrain = nullptr;
  std::int32_t savedStep = 0;
  CBattleMap map;
  CRecordingTerrainBatch batch;
  CBattleTerrainCells cells{batch};
};

TEST_F(BattleTerrainCellsTest, TheFanStandsOnTheCornerHeightsWithItsCentreAtTheirMean) {
  // High bytes 1, 2, 3 and -2 (a negative value keeps its sign); the step is 2.
  map.SetCorner(1, 2, 0x0100);
  map.SetCorner(2, 2, 0x02FF);
  map.SetCorner(2, 3, 0x0300);
  map.SetCorner(1, 3, static_cast<std::int16_t>(-0x0180));
  const std::vector<CTileVertex> fan = Fan(Cell(kGrass, kGrassMask, 0, 0), 1, 2);
  const float expected[5][3] = {{48.0f, 4.0f / 4.0f * 2.0f, -80.0f},
                                {32.0f, 2.0f, -64.0f},
                                {64.0f, 4.0f, -64.0f},
                                {64.0f, 6.0f, -96.0f},
                                {32.0f, -4.0f, -96.0f}};
  // The centre's mean is taken in floats: (1 + 2 + 3 - 2) / 4, not rounded to a grid unit.
  map.SetCorner(1, 3, static_cast<std::int16_t>(-0x0100));
  const float oddMean = Fan(Cell(kGrass, kGrassMask, 0, 0), 1, 2)[0].y;
  EXPECT_FLOAT_EQ(oddMean, 5.0f / 4.0f * 2.0f);
  for (std::uint32_t v = 0; v < 5; ++v) {
    EXPECT_FLOAT_EQ(fan[v].x, expected[v][0]) << "vertex " << v;
    EXPECT_FLOAT_EQ(fan[v].y, expected[v][1]) << "vertex " << v;
    EXPECT_FLOAT_EQ(fan[v].z, expected[v][2]) << "vertex " << v;
    EXPECT_EQ(fan[v].colour, kLight[v == 0 ? 4 : v - 1]) << "vertex " << v;
  }
  // The detail coordinates: one texture over 64 tiles, shifted by 16 tiles.
  const float dx = (1.0f - 16.0f) / 64.0f, dy = (2.0f - 16.0f) / 64.0f, d = 1.0f / 64.0f;
  const float detail[5][2] = {{dx + d / 2, dy + d / 2}, {dx, dy}, {dx + d, dy}, {dx + d, dy + d}, {dx, dy + d}};
  for (std::uint32_t v = 0; v < 5; ++v) {
    EXPECT_FLOAT_EQ(fan[v].u1, detail[v][0]) << "vertex " << v;
    EXPECT_FLOAT_EQ(fan[v].v1, detail[v][1]) << "vertex " << v;
  }
}

TEST_F(BattleTerrainCellsTest, AtlasCoordinatesTurnWithTheRotationAndKeepHalfATexelIn) {
  // Square (2, 5) of a 256 x 256 atlas: half a texel is 1/512.
  const float i = 0.5f / 256.0f;
  const float uL = 2.0f / 8 + i, uR = 3.0f / 8 - i, vT = 5.0f / 8 + i, vB = 6.0f / 8 - i;
  struct Case {
    std::int32_t rotation;
    float corners[4][2];
  };
  const Case cases[] = {
      {0, {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}}},
      {1, {{uL, vB}, {uL, vT}, {uR, vT}, {uR, vB}}},
      {2, {{uR, vB}, {uL, vB}, {uL, vT}, {uR, vT}}},  // half a turn: corner 0 takes (uR, vB)
      {3, {{uR, vT}, {uR, vB}, {uL, vB}, {uL, vT}}},
      {7, {{uR, vT}, {uR, vB}, {uL, vB}, {uL, vT}}},  // any other value acts as 3
      {-1, {{uR, vT}, {uR, vB}, {uL, vB}, {uL, vT}}},
  };
  for (const Case& c : cases) {
    const std::vector<CTileVertex> fan = Fan(Cell(kGrass, kGrassMask, 2, 5), 1, 1, c.rotation);
    EXPECT_FLOAT_EQ(fan[0].u0, 2.0f / 8 + 1.0f / 16) << "rotation " << c.rotation;   // no inset
    EXPECT_FLOAT_EQ(fan[0].v0, 5.0f / 8 + 1.0f / 16) << "rotation " << c.rotation;
    for (std::uint32_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(fan[k + 1].u0, c.corners[k][0]) << "rotation " << c.rotation << " corner " << k;
      EXPECT_FLOAT_EQ(fan[k + 1].v0, c.corners[k][1]) << "rotation " << c.rotation << " corner " << k;
    }
  }
}

TEST_F(BattleTerrainCellsTest, TheTextureIndexChoosesWhoseTexelSizeSetsTheInset) {
  // Texture 0 is 256 x 256, texture 1 (the mask) 128 x 64; an index of 2 or more is texture 0.
  struct Case {
    std::uint32_t index;
    float insetU, insetV;
  };
  const Case cases[] = {{0, 0.5f / 256, 0.5f / 256}, {1, 0.5f / 128, 0.5f / 64}, {2, 0.5f / 256, 0.5f / 256},
                        {5, 0.5f / 256, 0.5f / 256}};
  for (const Case& c : cases) {
    const std::vector<CTileVertex> fan = Fan(Cell(kGrass, kGrassMask, 0, 0), 1, 1, 0, c.index);
    EXPECT_FLOAT_EQ(fan[1].u0, c.insetU) << "index " << c.index;
    EXPECT_FLOAT_EQ(fan[1].v0, c.insetV) << "index " << c.index;
    EXPECT_FLOAT_EQ(fan[3].u0, 1.0f / 8 - c.insetU) << "index " << c.index;
  }
  // A texture whose size is not known gets no inset, never an infinite one.
  const std::vector<CTileVertex> unknown = Fan(Cell(99, 98, 1, 1), 1, 1);
  EXPECT_FLOAT_EQ(unknown[1].u0, 1.0f / 8);
  EXPECT_FLOAT_EQ(unknown[3].v0, 2.0f / 8);
}

TEST_F(BattleTerrainCellsTest, WaterCellsRepeatTheWaterTextureUnturnedWhileTheSurfaceIsOn) {
  // With the surface off a water cell is an atlas cell like any other, turned as asked.
  const std::vector<CTileVertex> off = Fan(Cell(kGrass, 0, 1, 0, TILE_CELL_TEXTURED | TILE_CELL_WATER, kBlueWater),
                                           2, 1, 2);
  EXPECT_FLOAT_EQ(off[1].u0, 2.0f / 8 - 0.5f / 256);
  EXPECT_EQ(off[1].colour, kLight[0]);

  WaterOn(0.25f);
  const std::vector<CTileVertex> fan = Fan(Pond(), 2, 1, 2);   // the rotation is ignored
  const float uL = 0.5f, vT = 0.25f, uR = 0.75f, vB = 0.5f;
  const float corners[4][2] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
  EXPECT_FLOAT_EQ(fan[0].u0, uL + 0.125f);
  EXPECT_FLOAT_EQ(fan[0].v0, vT + 0.125f);
  for (std::uint32_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(fan[k + 1].u0, corners[k][0]) << "corner " << k;
    EXPECT_FLOAT_EQ(fan[k + 1].v0, corners[k][1]) << "corner " << k;
  }
}

TEST_F(BattleTerrainCellsTest, WaterColoursAreAveragedWithTheWaterTilesMeetingAtEachCorner) {
  WaterOn();
  const auto scaled = [](std::uint32_t light, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ScaleColour(light, r, g, b);
  };
  // Alone among land: W at every corner, and W at the centre.
  std::vector<CTileVertex> fan = Fan(Pond(), 1, 1);
  for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(fan[k + 1].colour, scaled(kLight[k], 0x20, 0x40, 0x80)) << k;
  EXPECT_EQ(fan[0].colour, scaled(kLight[4], 0x20, 0x40, 0x80));
  EXPECT_EQ(fan[3].colour >> 24, 0x80u);   // alpha kept

  // Mud water to the right of (1, 1) and below-right: corners 1 and 2 meet it.
  map.GetTile(2, 1).terrain = kMudWater;
  map.GetTile(2, 2).terrain = kMudWater;
  map.GetTile(0, 0).terrain = kBlueWater;   // meets corner 0 only
  fan = Fan(Pond(), 1, 1);
  // Corner 0: W and (0, 0)'s blue: blue. Corner 1: W and (2, 1)'s mud. Corner 2: W and two muds.
  const std::uint32_t c1[3] = {(0x20 + 0xA0) / 2, (0x40 + 0x80) / 2, (0x80 + 0x60) / 2};
  const std::uint32_t c2[3] = {(0x20 + 2 * 0xA0) / 3, (0x40 + 2 * 0x80) / 3, (0x80 + 2 * 0x60) / 3};
  EXPECT_EQ(fan[1].colour, scaled(kLight[0], 0x20, 0x40, 0x80));
  EXPECT_EQ(fan[2].colour, scaled(kLight[1], c1[0], c1[1], c1[2]));
  EXPECT_EQ(fan[3].colour, scaled(kLight[2], c2[0], c2[1], c2[2]));
  EXPECT_EQ(fan[4].colour, scaled(kLight[3], 0x20, 0x40, 0x80));
  // The centre: four times W and the four corner averages, over 8.
  const std::uint32_t centre[3] = {(4 * 0x20 + 0x20 + c1[0] + c2[0] + 0x20) >> 3,
                                   (4 * 0x40 + 0x40 + c1[1] + c2[1] + 0x40) >> 3,
                                   (4 * 0x80 + 0x80 + c1[2] + c2[2] + 0x80) >> 3};
  EXPECT_EQ(fan[0].colour, scaled(kLight[4], centre[0], centre[1], centre[2]));

  // On the first row and column only the neighbours inside the map count. The pond's own
  // tile (0, 0) is mud: a tile outside the map read as tile (0, 0) would show as mud.
  map.GetTile(0, 0).terrain = kMudWater;
  map.GetTile(1, 0).terrain = kMudWater;
  map.GetTile(1, 1).terrain = kMudWater;
  map.GetTile(0, 1).terrain = kMudWater;
  map.GetTile(2, 2).terrain = kLand;
  fan = Fan(Pond(), 0, 0);
  const std::uint32_t one[3] = {(0x20 + 0xA0) / 2, (0x40 + 0x80) / 2, (0x80 + 0x60) / 2};
  const std::uint32_t three[3] = {(0x20 + 3 * 0xA0) / 4, (0x40 + 3 * 0x80) / 4, (0x80 + 3 * 0x60) / 4};
  EXPECT_EQ(fan[1].colour, scaled(kLight[0], 0x20, 0x40, 0x80));
  EXPECT_EQ(fan[2].colour, scaled(kLight[1], one[0], one[1], one[2]));
  EXPECT_EQ(fan[3].colour, scaled(kLight[2], three[0], three[1], three[2]));
  EXPECT_EQ(fan[4].colour, scaled(kLight[3], one[0], one[1], one[2]));

  // A water cell whose own terrain is not water keeps the tile's light.
  fan = Fan(Cell(kPond, 0, 0, 0, TILE_CELL_TEXTURED | TILE_CELL_WATER, kLand), 1, 1);
  for (std::uint32_t v = 0; v < 5; ++v) EXPECT_EQ(fan[v].colour, kLight[v == 0 ? 4 : v - 1]) << v;
}

TEST_F(BattleTerrainCellsTest, TheBatchBreaksOnTextureWaterChangesAndFullBatches) {
  const TTileCell grass = Cell(kGrass, kGrassMask, 0, 0);
  const TTileCell grassOtherMask = Cell(kGrass, kRoadMask, 1, 0);
  const TTileCell road = Cell(kRoad, kRoadMask, 0, 0);
  const TTileCell pond = Pond();
  const TTileCell otherPond = Cell(kRoad, 0, 0, 0, TILE_CELL_TEXTURED | TILE_CELL_WATER, kMudWater);
  WaterOn();
  const auto run = [&](const std::vector<TTileCell>& cellsToDraw, std::int32_t layer = 0) {
    batch.calls.clear();
    cells.BeginLayer();
    for (const TTileCell& cell : cellsToDraw) cells.DrawTerrainPass(cell, 1, 1, 0, layer, kLight, 0);
    cells.DrawBatch();
    return batch.Summary();
  };
  using Lines = std::vector<std::string>;
  // 128 cells fill a batch: the 129th starts a new one, with the same pair again.
  EXPECT_EQ(run(std::vector<TTileCell>(129, grass)),
            (Lines{"begin", "cell x128", "draw 0 water 0 tex 1,2 n 128", "begin", "cell x1", "draw 0 water 0 tex 1,2 n 1"}));
  // Texture 0 breaks a run of normal cells; texture 1 alone does not.
  EXPECT_EQ(run({grass, grassOtherMask, road}, 2),
            (Lines{"begin", "cell x2", "draw 2 water 0 tex 1,2 n 2", "begin", "cell x1", "draw 2 water 0 tex 3,4 n 1"}));
  // Water cells gather whatever their textures; a normal cell after them always breaks, and
  // a water cell after a normal one too.
  EXPECT_EQ(run({pond, otherPond, grass, pond}),
            (Lines{"begin", "cell x2", "draw 0 water 1 tex 0,0 n 2", "begin", "cell x1", "draw 0 water 0 tex 1,2 n 1",
                   "begin", "cell x1", "draw 0 water 1 tex 0,0 n 1"}));
  // A layer's first cell never breaks, water or not, whatever the layer before ended with.
  EXPECT_EQ(run({pond}), (Lines{"begin", "cell x1", "draw 0 water 1 tex 0,0 n 1"}));
  EXPECT_EQ(run({grass}, 1), (Lines{"begin", "cell x1", "draw 1 water 0 tex 1,2 n 1"}));
  EXPECT_EQ(run({pond}), (Lines{"begin", "cell x1", "draw 0 water 1 tex 0,0 n 1"}));
  // With the surface off water cells are normal cells, batched by texture.
  cells.SetWater(TTerrainWater{});
  EXPECT_EQ(run({pond, otherPond}),
            (Lines{"begin", "cell x1", "draw 0 water 0 tex 5,0 n 1", "begin", "cell x1", "draw 0 water 0 tex 3,0 n 1"}));
}

TEST_F(BattleTerrainCellsTest, TheLayerValueOfTheLastCallIsTheOneTheBatchIsDrawnWith) {
  cells.BeginLayer();
  cells.DrawTerrainPass(Cell(kGrass, kGrassMask, 0, 0), 1, 1, 0, 0, kLight, 0);
  cells.DrawTerrainPass(Cell(kRoad, kRoadMask, 0, 0), 1, 1, 0, 1, kLight, 0);   // breaks: drawn as layer 1
  cells.DrawBatch();
  EXPECT_EQ(batch.calls[2], "draw 1 water 0 tex 1,2 n 1");
}

TEST_F(BattleTerrainCellsTest, TheProjectedFanIsThePlainFanWithItsWorldPositionAsTextureCoordinate) {
  map.SetCorner(2, 1, 0x0400);
  map.SetCorner(3, 2, 0x0200);
  cells.AddProjectedTileFan(2, 1);
  ASSERT_EQ(batch.fans.size(), 1u);
  const std::vector<CTileVertex> cell = Fan(Cell(kGrass, kGrassMask, 0, 0), 2, 1);
  for (std::uint32_t v = 0; v < 5; ++v) {
    const TProjectedFanVertex& p = batch.fans[0][v];
    EXPECT_FLOAT_EQ(p.x, cell[v].x);
    EXPECT_FLOAT_EQ(p.y, cell[v].y);
    EXPECT_FLOAT_EQ(p.z, cell[v].z);
    EXPECT_EQ(p.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(p.s, cell[v].x);
    EXPECT_FLOAT_EQ(p.t, 0.0f);
    EXPECT_FLOAT_EQ(p.r, cell[v].z);
    EXPECT_FLOAT_EQ(p.q, 1.0f);
  }
  EXPECT_FLOAT_EQ(batch.fans[0][0].y, 6.0f / 4.0f * 2.0f);
}

TEST_F(BattleTerrainCellsTest, WithoutAMapNothingIsQueued) {
  cells.SetMap(nullptr);
  cells.BeginLayer();
  cells.DrawTerrainPass(Cell(kGrass, kGrassMask, 0, 0), 1, 1, 0, 0, kLight, 0);
  cells.AddProjectedTileFan(1, 1);
  EXPECT_TRUE(batch.cells.empty());
  EXPECT_TRUE(batch.fans.empty());
}

// On a battle's map with its tile set: a tile of one colour whose corners lie on one plane is
// two triangles, its cells' fans and its projected fan alike putting the centre on corner 0,
// whose position, colour and coordinates it then has; any other tile keeps its centre, in
// every fan alike.
class BattleTerrainCellsOnMapTest : public battleviewtest::BattleViewFixture {};

TEST_F(BattleTerrainCellsOnMapTest, APlaneTileOfOneColourIsDrawnAsTwoTrianglesByEveryFan) {
  const std::uint32_t pond = TilePackId(1, 0, 0);
  struct Case {
    const char* what;
    bool raised, sloped, unevenColour, pondBelow, waterOn;
    bool two;
  } cases[] = {
      {"flat, one colour", false, false, false, false, false, true},
      {"a corner raised", true, false, false, false, false, false},
      {"a sloping plane", false, true, false, false, false, true},
      {"the centre's colour apart", false, false, true, false, false, false},
      {"on a pond drawn as water", false, false, false, true, true, false},
      {"on a pond drawn as ground", false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t x = 20, y = 20 + 2 * static_cast<std::int32_t>(&c - cases);  // no corner shared
    MapTile& tile = map->GetTile(x, y);
    std::fill(std::begin(tile.vertexColour), std::end(tile.vertexColour), 0xFF607080u);
    const auto raise = [&](std::int32_t cx, std::int32_t cy) {
      map->SetCorner(cx, cy, static_cast<std::int16_t>(map->GetCorner(false, cx, cy) + 0x0100));
    };
    if (c.raised) raise(x + 1, y + 1);
    if (c.sloped) {  // the east side a step up: the plane tilts
      raise(x + 1, y);
      raise(x + 1, y + 1);
    }
    if (c.unevenColour) tile.vertexColour[4] = 0xFF000000u;
    if (c.pondBelow) tile.layers[0] = pond;
    CRecordingTerrainBatch batch;
    CBattleTerrainCells cells(batch);
    cells.SetMap(map);
    TTerrainWater water;
    water.enabled = c.waterOn;
    cells.SetWater(water);
    TTileCell grass{};
    grass.texture = 1;
    grass.flags = TILE_CELL_TEXTURED;
    CTileVertex fan[CTileOverlay::TILE_VERTICES];
    cells.BuildCellFan(grass, x, y, 1, tile.vertexColour, 0, fan);
    cells.AddProjectedTileFan(x, y);
    ASSERT_EQ(batch.fans.size(), 1u);
    const std::vector<TProjectedFanVertex>& projected = batch.fans[0];
    EXPECT_EQ(cells.DrawnInTwo(x, y), c.two);
    EXPECT_EQ(std::memcmp(&fan[0], &fan[1], sizeof fan[0]) == 0, c.two);
    EXPECT_EQ(std::memcmp(&projected[0], &projected[1], sizeof projected[0]) == 0, c.two);
    if (!c.two) {
      EXPECT_FLOAT_EQ(fan[0].x, 32.0f * static_cast<float>(x) + 16.0f);
      EXPECT_FLOAT_EQ(projected[0].z, -32.0f * static_cast<float>(y) - 16.0f);
    }
  }
  // Colours given apart from the tile's keep the centre's own colour: the fan stays whole.
  const std::uint32_t mixed[5] = {0xFF607080u, 0xFF607080u, 0xFF607080u, 0xFF607080u, 0xFF000000u};
  CRecordingTerrainBatch batch;
  CBattleTerrainCells cells(batch);
  cells.SetMap(map);
  TTileCell grass{};
  grass.texture = 1;
  grass.flags = TILE_CELL_TEXTURED;
  CTileVertex fan[CTileOverlay::TILE_VERTICES];
  cells.BuildCellFan(grass, 20, 20, 0, mixed, 0, fan);
  EXPECT_EQ(fan[0].colour, 0xFF000000u);
}

}  // namespace
