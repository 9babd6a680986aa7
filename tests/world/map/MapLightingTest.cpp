#include "support/Fatal.h"
#include "battle/state/BattleStateAccess.h"
#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "data/LightingSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace worldtest;

// A light set whose world light shines straight down in the given colour.
CLightingSettings Slot(float r, float g, float b) {
  CLightingSettings slot{};
  slot.loaded = 1;
  slot.world.direction[1] = -1.0f;
  slot.world.colour[0] = r;
  slot.world.colour[1] = g;
  slot.world.colour[2] = b;
  slot.squad = slot.world;
  return slot;
}

class MapLightingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTerrainText(kSmallTerrain);
    ASSERT_TRUE(map.ResizeMap(8, 8, 0, 0, "", false, 0));
  }
  FakeMapHost host;
  ScopedTweak step{TWEAK_HEIGHT_STEP, 10};
  CBattleMap map;
};

TEST_F(MapLightingTest, TimeOfDayPicksTheSlot) {
  const std::uint32_t kDay = 0x0000FF, kTwilight = 0x00FF00, kNight = 0xFF0000;
  map.mLightingSlots[0] = Slot(0, 0, 1);
  map.mLightingSlots[1] = Slot(0, 1, 0);
  map.mLightingSlots[2] = Slot(1, 0, 0);
  map.mCurrentLighting = map.mLightingSlots[0];
  map.mStartTime = 0;
  map.mMinPerTurn = 1;   // turn n is minute n
  struct Case {
    std::int32_t minute;
    std::uint32_t light;
  };
  const Case cases[] = {{0, kNight},       {269, kNight},   {270, kTwilight}, {389, kTwilight},
                        {390, kDay},       {1229, kDay},    {1230, kTwilight}, {1349, kTwilight},
                        {1350, kNight},    {1439, kNight},  {1440, kNight},    {1440 + 600, kDay}};
  for (const Case& c : cases) {
    map.UpdateTimeOfDayLighting(c.minute);
    EXPECT_EQ(map.mFullLight, c.light) << c.minute;
  }

  // 09:00 plus 60 turns of 15 minutes is midnight: night when there is a night slot.
  map.mStartTime = 540;
  map.mMinPerTurn = 15;
  map.UpdateTimeOfDayLighting(0);
  EXPECT_EQ(map.mFullLight, kDay);
  map.UpdateTimeOfDayLighting(60);
  EXPECT_EQ(map.mFullLight, kNight);
  map.mLightingSlots[2].loaded = 0;
  map.UpdateTimeOfDayLighting(60);
  EXPECT_EQ(map.mFullLight, kDay);

  // Without a twilight slot dawn and dusk are day.
  map.mLightingSlots[1].loaded = 0;
  map.mStartTime = 0;
  map.mMinPerTurn = 1;
  map.UpdateTimeOfDayLighting(300);
  EXPECT_EQ(map.mFullLight, kDay);
  map.UpdateTimeOfDayLighting(1300);
  EXPECT_EQ(map.mFullLight, kDay);

  // A negative turn, or no current set, changes nothing.
  map.mLightingSlots[2].loaded = 1;
  int lit = host.sceneLights;
  map.UpdateTimeOfDayLighting(-1);
  EXPECT_EQ(map.mFullLight, kDay);
  map.mCurrentLighting.loaded = 0;
  map.UpdateTimeOfDayLighting(0);
  EXPECT_EQ(map.mFullLight, kDay);
  EXPECT_EQ(host.sceneLights, lit);
}

TEST_F(MapLightingTest, DuskMirrorsAndTurnsTheCurrentSetNotTheSlot) {
  CLightingSettings twilight = Slot(1, 1, 1);
  const float dir[3] = {0.6f, -0.64f, 0.48f};
  for (int i = 0; i < 3; ++i) twilight.world.direction[i] = twilight.squad.direction[i] = dir[i];
  map.mLightingSlots[0] = Slot(1, 1, 1);
  map.mLightingSlots[1] = twilight;
  map.mCurrentLighting = map.mLightingSlots[0];
  map.mStartTime = 0;
  map.mMinPerTurn = 1;

  map.UpdateTimeOfDayLighting(1300);   // dusk
  for (const TLightSettings* light : {&map.mCurrentLighting.world, &map.mCurrentLighting.squad}) {
    EXPECT_FLOAT_EQ(light->direction[2], -0.48f);
    EXPECT_FLOAT_EQ(light->start[2], -0.48f);
    EXPECT_FLOAT_EQ(light->start[0], 0.6f);
  }
  EXPECT_FLOAT_EQ(map.mLightingSlots[1].world.direction[2], 0.48f);
  map.UpdateTimeOfDayLighting(1300);   // a second dusk turn mirrors the slot again, not the last result
  EXPECT_FLOAT_EQ(map.mCurrentLighting.world.direction[2], -0.48f);

  map.UpdateTimeOfDayLighting(300);    // dawn keeps the slot's direction
  EXPECT_FLOAT_EQ(map.mCurrentLighting.world.direction[2], 0.48f);

  // A quarter turn about the downward axis takes x into z.
  host.lightRotation = 90.0f;
  map.UpdateTimeOfDayLighting(300);
  EXPECT_NEAR(map.mCurrentLighting.world.start[0], -0.48f, 2e-3f);
  EXPECT_NEAR(map.mCurrentLighting.world.start[1], -0.64f, 1e-6f);
  EXPECT_NEAR(map.mCurrentLighting.world.start[2], 0.6f, 2e-3f);
  EXPECT_NEAR(map.mCurrentLighting.squad.start[2], 0.6f, 2e-3f);
}

TEST_F(MapLightingTest, TrianglesTakeFullLightOrBlendByTheirSlope) {
  CLightingSettings slot = Slot(1.0f, 0.5f, 0.25f);
  slot.world.ambient[0] = 0.2f;
  slot.world.ambient[1] = 0.1f;
  slot.fillColour[2] = 2.0f;
  map.mCurrentLighting = slot;
  map.ApplyCurrentLighting();
  EXPECT_EQ(map.mFullLight, 0xFF7F3Fu);
  EXPECT_EQ(host.fillColour, 0x0000FFu);
  for (std::uint32_t light : map.GetTile(3, 3).light) EXPECT_EQ(light, 0xFF7F3Fu);

  // Tile (3, 3) with its right-hand corners one level up at 64 units a level is one plane
  // sloping away from a light straight down: every triangle blends light and ambient.
  ScopedTweak steep(TWEAK_HEIGHT_STEP, 64);
  map.SetCorner(4, 3, 256);
  map.SetCorner(4, 4, 256);
  map.LightTile(3, 3);
  double d = 1.0 / std::sqrt(5.0);   // the normal (-2, 1, 0) / sqrt(5) against (0, -1, 0)
  double f = d / 0.7;
  auto channel = [&](double colour, double ambient) { return static_cast<int>((f * colour + (1 - f) * ambient) * 255.0); };
  const MapTile& tile = map.GetTile(3, 3);
  for (int t = 0; t < 4; ++t) {
    EXPECT_NEAR(static_cast<int>(tile.light[t] >> 16), channel(1.0, 0.2), 1) << t;
    EXPECT_NEAR(static_cast<int>((tile.light[t] >> 8) & 255), channel(0.5, 0.1), 1) << t;
    EXPECT_NEAR(static_cast<int>(tile.light[t] & 255), channel(0.25, 0.0), 1) << t;
  }
  // A light from the side that the slope faces lights it fully, and leaves the flat
  // neighbour at the blend of its own angle.
  const float side[3] = {0.8944272f, -0.4472136f, 0.0f};
  for (int i = 0; i < 3; ++i) map.mCurrentLighting.world.direction[i] = side[i];
  map.LightTile(3, 3);
  map.LightTile(2, 3);
  EXPECT_EQ(map.GetTile(3, 3).light[0], 0xFF7F3Fu);
  EXPECT_NE(map.GetTile(2, 3).light[0], 0xFF7F3Fu);
}

TEST_F(MapLightingTest, CornersAverageOnlyTheTrianglesOfTilesInsideTheMap) {
  auto grey = [](std::uint32_t v) { return v << 16 | v << 8 | v; };
  // Tile (0, 0): top 100, right 20, left 60, bottom 200; its neighbours 10 (x + 1) and 30 (y + 1).
  MapTile& corner = map.GetTile(0, 0);
  const std::uint32_t own[4] = {grey(100), grey(20), grey(60), grey(200)};
  for (int t = 0; t < 4; ++t) corner.light[t] = own[t];
  for (std::uint32_t& light : map.GetTile(1, 0).light) light = grey(10);
  for (std::uint32_t& light : map.GetTile(0, 1).light) light = grey(30);
  for (std::uint32_t& light : map.GetTile(1, 1).light) light = grey(250);

  // Corner 0 of the map's corner tile has only the tile's own top and left triangles.
  map.SmoothTileColour(0, 0, 0);
  EXPECT_EQ(map.GetTileData(0, 0, 0), 0xFF000000u | grey((110 + 66) / 2));
  // Corner 2 has all four tiles: (0,0) bottom, right; (0,1) top, right; (1,0) left, bottom;
  // (1,1) top, left; 250 x 110 / 100 = 275 clamps only after averaging.
  map.SmoothTileColour(2, 0, 0);
  std::uint32_t sum = 220 + 22 + 33 + 33 + 11 + 11 + 275 + 275;
  EXPECT_EQ(map.GetTileData(2, 0, 0), 0xFF000000u | grey(sum / 8));
  // The centre takes every contribution of the four corners.
  map.SmoothTileColour(4, 0, 0);
  std::uint32_t c0 = 110 + 66, c1 = 110 + 22 + 11 + 11, c2 = sum, c3 = 66 + 220 + 33 + 33;
  EXPECT_EQ(map.GetTileData(4, 0, 0), 0xFF000000u | grey((c0 + c1 + c2 + c3) / 18));
  // All bright neighbours: the sum clamps to 255.
  for (std::uint32_t& light : corner.light) light = grey(250);
  map.SmoothTileColour(0, 0, 0);
  EXPECT_EQ(map.GetTileData(0, 0, 0), 0xFFFFFFFFu);
}

// A whole relight with the map's ground and light as they were at the last one writes the
// colours it wrote then, whatever the tiles hold now (a battle read back holds the colours of
// its state); any change of ground or light lights anew. Each step is checked against the
// tile-by-tile relight of the whole map.
TEST_F(MapLightingTest, AWholeRelightWritesWhatLightingEveryTileWrites) {
  CLightingSettings slot = Slot(1.0f, 0.5f, 0.25f);
  slot.world.ambient[0] = 0.2f;
  const float side[3] = {0.8944272f, -0.4472136f, 0.0f};
  for (int i = 0; i < 3; ++i) slot.world.direction[i] = side[i];
  map.mCurrentLighting = slot;
  map.SetCorner(4, 3, 256);
  auto colours = [&] {
    std::vector<std::uint32_t> all;
    for (std::int32_t y = 0; y < 8; ++y)
      for (std::int32_t x = 0; x < 8; ++x) {
        const MapTile& tile = map.GetTile(x, y);
        all.insert(all.end(), std::begin(tile.light), std::end(tile.light));
        all.insert(all.end(), std::begin(tile.vertexColour), std::end(tile.vertexColour));
      }
    return all;
  };
  auto scramble = [&](std::uint32_t seed) {
    for (std::int32_t y = 0; y < 8; ++y)
      for (std::int32_t x = 0; x < 8; ++x) {
        MapTile& tile = map.GetTile(x, y);
        for (std::uint32_t& c : tile.light) c = seed += 0x9E3779B9u;
        for (std::uint32_t& c : tile.vertexColour) c = seed += 0x9E3779B9u;
      }
  };
  std::unique_ptr<ScopedTweak> steeper;
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"first", [] {}},
      {"nothing", [] {}},
      {"a corner raised", [&] { map.SetCorner(2, 5, 512); }},
      {"nothing after the corner", [] {}},
      {"the light turned", [&] { map.mCurrentLighting.world.direction[0] = -side[0]; }},
      {"the ambient", [&] { map.mCurrentLighting.world.ambient[2] = 0.5f; }},
      {"the full light", [&] { map.mFullLight ^= 0x010101u; }},
      {"the height step", [&] { steeper = std::make_unique<ScopedTweak>(TWEAK_HEIGHT_STEP, 40); }},
      {"nothing after the step", [] {}},
  };
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    c.apply();
    scramble(seed++);
    map.RelightAll();
    const std::vector<std::uint32_t> whole = colours();
    scramble(seed++);
    map.RelightRegion(0, 0, 7, 7);
    EXPECT_EQ(whole, colours()) << c.change;
  }
}

TEST_F(MapLightingTest, TheMeshHasACornerVertexEachAndThirtyTwoBitIndices) {
  ASSERT_TRUE(map.ResizeMap(256, 256, 0, 0, "", false, 0));
  const CTerrainMesh* mesh = map.GetTerrainMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->positions.size(), 257u * 257u * 3u);
  ASSERT_EQ(mesh->indices.size(), 256u * 256u * 6u);
  EXPECT_EQ(mesh->indices.back(), 257u * 257u - 1u);
  // Tile (2, 1): v = 1 * 257 + 2.
  std::uint32_t v = 257 + 2;
  std::size_t first = (256 + 2) * 6;
  const std::uint32_t expected[6] = {v, v + 258, v + 1, v, v + 257, v + 258};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->indices[first + i], expected[i]);
  EXPECT_FLOAT_EQ(mesh->positions[v * 3], 64.0f);
  EXPECT_FLOAT_EQ(mesh->positions[v * 3 + 2], -32.0f);

  // Height edits reach the vertices.
  map.AdjustTileHeight(2, 1, 2, true);
  EXPECT_FLOAT_EQ(mesh->positions[(v + 258) * 3 + 1], 20.0f);
  map.SetCorner(0, 0, 3 * 256 + 200);   // part levels are dropped
  map.BuildTerrainMesh();
  EXPECT_FLOAT_EQ(map.GetTerrainMesh()->positions[1], 30.0f);
}

TEST_F(MapLightingTest, PickingFindsTheTriangleUnderARay) {
  map.AdjustTileHeight(5, 5, 1, true);
  float hit[3] = {};
  const float down[3] = {0.0f, -1.0f, 0.0f};
  const float above[3] = {5 * 32 + 8, 100.0f, -(5 * 32 + 20)};
  ASSERT_TRUE(map.PickTerrain(above, down, 0, 0, 7, 7, hit));
  EXPECT_FLOAT_EQ(hit[0], 168.0f);
  EXPECT_NEAR(hit[1], 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(hit[2], -180.0f);
  EXPECT_FALSE(map.PickTerrain(above, down, 0, 0, 4, 4, hit));   // tile (5, 5) not in range
  const float up[3] = {0.0f, 1.0f, 0.0f};
  EXPECT_FALSE(map.PickTerrain(above, up, 0, 0, 7, 7, hit));
}

class LightingFilesTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, int blur) {
    testsupport::WriteFileBytes(root + "/" + path, "BLOOMBLUR " + std::to_string(blur) + "\n");
  }
  std::string root = testsupport::MakeTempDir("lighting");
  FakeMapHost host;
};

TEST_F(LightingFilesTest, SlotsLoadFromTheFirstFileFound) {
  host.campaign = "CAMPAIGNS/ONE";
  host.scenario = "Ridge.rkm";
  ScopedFolder folder(root);
  CBattleMap map;
  CLightingSettings slot{};
  auto blurFor = [&](const char* name, std::uint32_t index) {
    map.LoadLightingSlot(slot, name, index);
    return slot.loaded ? slot.bloomBlur : -1;
  };
  EXPECT_EQ(blurFor("SUNNY", 0), -1);
  Write("DATA/LIGHTING/DEFAULT_NIGHT.TXT", 9);
  EXPECT_EQ(blurFor("SUNNY", 2), 9);
  Write("CAMPAIGNS/ONE/DATA/LIGHTING/DEFAULT_NIGHT.TXT", 8);
  EXPECT_EQ(blurFor("SUNNY", 2), 8);
  Write("CAMPAIGNS/ONE/SCENARIOS/Ridge_LIGHTING_NIGHT.TXT", 7);
  EXPECT_EQ(blurFor("SUNNY", 2), 7);
  EXPECT_EQ(blurFor("SUNNY", 0), -1);   // no Ridge_LIGHTING.TXT, no day default
  Write("DATA/LIGHTING/SUNNY.TXT", 6);
  EXPECT_EQ(blurFor("SUNNY", 2), 6);
  Write("CAMPAIGNS/ONE/DATA/LIGHTING/SUNNY.TXT", 5);
  EXPECT_EQ(blurFor("SUNNY", 2), 5);

  // A name from a map may not reach out of the lighting folders.
  Write("DATA/SECRET.TXT", 4);
  EXPECT_EQ(blurFor("../SECRET", 2), 7);
  EXPECT_EQ(blurFor("..\\SECRET", 2), 7);
  // A name too long for a path never opens the file its cut path would name.
  Write("DATA/LIGHTING/" + std::string(245, 'L'), 3);
  EXPECT_EQ(blurFor(std::string(250, 'L').c_str(), 2), 7);

  // SetLightingNames keeps the names and fills the three slots.
  map.SetLightingNames("SUNNY", nullptr, "SUNNY");
  EXPECT_STREQ(map.mLighting[0], "SUNNY");
  EXPECT_STREQ(map.mLighting[1], "");
  EXPECT_EQ(map.mLightingSlots[0].bloomBlur, 5);
  EXPECT_FALSE(map.mLightingSlots[1].loaded);
  EXPECT_EQ(map.mLightingSlots[2].bloomBlur, 5);
}

TEST_F(LightingFilesTest, SetLightingShowsTheTurnOrTheFirstTurnInTheEditor) {
  testsupport::WriteFileBytes(root + "/DATA/LIGHTING/A.TXT", "[WORLDLIGHT]\nCOLOUR 1, 0, 0\n");
  testsupport::WriteFileBytes(root + "/DATA/LIGHTING/B.TXT", "[WORLDLIGHT]\nCOLOUR 0, 0, 1\n");
  ScopedFolder folder(root);
  CBattleMap map;
  map.mCurrentLighting.loaded = 1;
  map.mStartTime = 0;
  map.mMinPerTurn = 300;
  host.turn = 1;   // minute 300: dawn
  map.SetLighting("A", "B", nullptr);
  EXPECT_EQ(map.mFullLight, 0x0000FFu);
  host.previewOrEditor = true;   // minute 0 without a night slot: day
  map.SetLighting(map.mLighting[0], map.mLighting[1], nullptr);
  EXPECT_EQ(map.mFullLight, 0xFF0000u);
  EXPECT_STREQ(map.mLighting[1], "B");
}

TEST_F(LightingFilesTest, ARestoreReadsOnlyNamesTheMapHasNotLoaded) {
  testsupport::WriteFileBytes(root + "/DATA/LIGHTING/A.TXT", "[WORLDLIGHT]\nCOLOUR 1, 0, 0\n");
  testsupport::WriteFileBytes(root + "/DATA/LIGHTING/B.TXT", "[WORLDLIGHT]\nCOLOUR 0, 0, 1\n");
  ScopedFolder folder(root);
  CBattleMap map;
  map.mCurrentLighting.loaded = 1;
  map.mStartTime = 0;
  map.mMinPerTurn = 300;
  host.turn = 2;   // minute 600: day
  map.SetLighting("A", "B", nullptr);
  EXPECT_EQ(map.mFullLight, 0xFF0000u);
  // The files the map read are not read again: a changed one shows only once named anew.
  testsupport::WriteFileBytes(root + "/DATA/LIGHTING/A.TXT", "[WORLDLIGHT]\nCOLOUR 0, 1, 0\n");
  host.turn = 1;   // minute 300: dawn, the twilight slot
  map.RestoreLighting("A", "B", nullptr);
  EXPECT_EQ(map.mFullLight, 0x0000FFu);
  host.turn = 2;
  map.RestoreLighting("A", "B", nullptr);
  EXPECT_EQ(map.mFullLight, 0xFF0000u);
  map.RestoreLighting("B", "A", nullptr);
  EXPECT_EQ(map.mFullLight, 0x0000FFu);
  EXPECT_EQ(map.mLightingSlots[1].world.colour[1], 1.0f);
  EXPECT_STREQ(map.mLighting[0], "B");
}

TEST_F(LightingFilesTest, FilesFillTheSetAndMissingOnesLeaveTheDefaults) {
  CLightingSettings lighting;
  LoadLighting(lighting, (root + "/NONE.TXT").c_str());
  EXPECT_EQ(lighting.loaded, 0);
  EXPECT_FLOAT_EQ(lighting.world.direction[1], 1.0f);
  EXPECT_FLOAT_EQ(lighting.squad.colour[2], 1.0f);
  EXPECT_EQ(lighting.fogColourPacked, 0x80808080u);
  EXPECT_FLOAT_EQ(lighting.fogStart, 3000.0f);
  EXPECT_EQ(lighting.bloomSharpness, 5);
  EXPECT_EQ(lighting.bloomBlur, 4);
  EXPECT_EQ(lighting.shadowColour, 0u);

  testsupport::WriteFileBytes(root + "/L.TXT",
                              "SHADOWCOLOUR 1, 1, 2\nFILLCOLOUR 0.5 0.25 0\n[WORLDLIGHT]\nDIRECTION 0, 0, 0\n"
                              "[SQUADLIGHT]\nDIRECTION 0, -3, 4\nAMBIENT 1, 0.5, 0\n[FOG]\nCOLOUR 1, 0, 0\n");
  LoadLighting(lighting, (root + "/L.TXT").c_str());
  EXPECT_EQ(lighting.loaded, 1);
  EXPECT_EQ(lighting.shadowColour, 0xFFFFFFu);
  EXPECT_FLOAT_EQ(lighting.fillColour[1], 0.25f);
  EXPECT_FLOAT_EQ(lighting.world.direction[0], 0.0f);
  EXPECT_FLOAT_EQ(lighting.world.direction[1], 0.0f);
  EXPECT_NEAR(lighting.squad.direction[1], -0.6f, 1e-3f);
  EXPECT_NEAR(lighting.squad.start[2], 0.8f, 1e-3f);
  EXPECT_EQ(lighting.squadAmbient, 0xFF7F00u);
  EXPECT_EQ(lighting.fogColourPacked, 0xFF0000u);
  EXPECT_FLOAT_EQ(lighting.fogEnd, 7000.0f);
}

TEST(LightingData, TheDefaultLightsLoadAndLightAFlatMap) {
  FakeMapHost host;
  ScopedTweak step(TWEAK_HEIGHT_STEP, 10);
  ScopedFolder folder(RealDataFolder());
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(4, 4, 0, 0, "", false, 0));
  map.SetLightingNames(nullptr, nullptr, nullptr);
  for (const CLightingSettings& slot : map.mLightingSlots) {
    EXPECT_EQ(slot.loaded, 1);
    EXPECT_LT(slot.world.direction[1], -0.3f);   // every default light shines downward
  }
  map.mCurrentLighting = map.mLightingSlots[0];
  map.ApplyCurrentLighting();
  EXPECT_EQ(map.GetTile(1, 1).light[0], map.mFullLight);
  EXPECT_EQ(map.mFullLight, 0xFFF7E5u);
}

}  // namespace
