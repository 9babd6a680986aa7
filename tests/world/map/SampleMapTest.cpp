/*
 * Checks the sample map file from two sides. One test loads it and compares sides, placements,
 * objects, tiles, heights and mesh with fixed expectations. The other builds the map in memory,
 * saves it and requires the same bytes as the file, then loads the file and compares the two maps.
 * Both depend on the fixture, which sets up the host, height step, data folder and world data
 * before a map is constructed.
 */
#include "support/Fatal.h"
#include "world/MapCompare.h"
#include "world/WorldFixtures.h"

#include "tools/maps/SampleMap.h"
#include "tools/maps/WorldData.h"
#include "world/map/BattleMap.h"
#include "world/content/ObjectManager.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace worldtest;

// Positions below are written as B plus an offset into the playable area, because tile coordinates
// count the border too.
constexpr std::int32_t B = MAP_BORDER;

// Members are constructed in declaration order, so the folder and height step are in place before
// the world data, and outlast it on teardown.
class SampleMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.campaign = "CAMPAIGNS/ASTERVALLEY";
    host.scenario = "CROSSING.RKM";
  }
  // Each call overwrites the same file, so the text is returned as a string that outlives the next
  // call. Closing before reading flushes the buffered output.
  std::string Text(const CBattleMap& map) {
    std::string path = temp + "/MAP.RKM";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    map.Save(file, false);
    std::fclose(file);
    return testsupport::ReadFileBytes(path);
  }
  // A zero word above layer 0 means that nothing lies there and gives an empty name; on layer 0,
  // zero is looked up like any other word.
  const char* DefName(const CBattleMap& map, std::int32_t x, std::int32_t y, std::uint32_t layer) {
    std::uint32_t word = map.GetTile(x, y).layers[layer];
    return layer > 0 && word == 0 ? "" : world.Tiles().GetTileDef(word)->name;
  }

  FakeMapHost host;
  ScopedTweak step{TWEAK_HEIGHT_STEP, 10};
  std::string temp = testsupport::MakeTempDir("sample");
  ScopedFolder folder{RealDataFolder()};
  CWorldData world;
};

TEST_F(SampleMapTest, TheCrossingLoadsWithWhatItShouldHold) {
  CBattleMap map(SAMPLE_MAP_PATH, nullptr);
  ASSERT_EQ(map.GetWidth(), SAMPLE_MAP_PLAY_SIZE + 2 * B);
  ASSERT_EQ(map.GetHeight(), SAMPLE_MAP_PLAY_SIZE + 2 * B);
  EXPECT_STREQ(map.mStyle, "TEMPERATE");
  EXPECT_NE(map.mFileChecksum, 0u);
  EXPECT_EQ(map.mSideId[0], world.Arena().FindSide("VALDORA"));
  EXPECT_EQ(map.mSideId[1], world.Arena().FindSide("KESSIA"));

  // Both sides' placements, all inside the playable area; the carriers bring riflemen.
  std::map<std::string, int> squads[2];
  for (std::uint32_t s = 0; s < 2; ++s) {
    for (std::uint32_t i = 0; i < map.mPlacementCount[s]; ++i) {
      const MapUnitPlacement& p = map.mPlacements[s][i];
      EXPECT_TRUE(map.IsPlayable(p.x, p.y)) << p.x << "," << p.y;
      // Side 0 expects the mask 1 and side 1 the mask 2, so a template carrying both bits would
      // fail.
      EXPECT_EQ(world.Arena().GetSquadTemplate(p.squadTemplate).mMadeBy, 1u << s);
      ++squads[s][world.Arena().GetSquadTemplateName(p.squadTemplate)];
    }
  }
  EXPECT_EQ(squads[0], (std::map<std::string, int>{{"VR_COMMAND", 1}, {"VR_MG", 1}, {"VR_MORTAR", 1}, {"VR_RIFLES", 3}}));
  EXPECT_EQ(squads[1], (std::map<std::string, int>{
                           {"KS_ATROCKET", 1}, {"KS_CARRIER", 1}, {"KS_COMMAND", 1}, {"KS_MG", 1}, {"KS_RIFLES", 2}}));
  // Relies on the carrier being side 1's last placement. Its riflemen are a loaded template, so
  // they are not among the two KS_RIFLES counted above.
  const MapUnitPlacement& carrier = map.mPlacements[1][map.mPlacementCount[1] - 1];
  EXPECT_EQ(carrier.loadedTemplate, world.Arena().FindSquadTemplate("KS_RIFLES"));
  // The shift drops bit 0, so flags of 2 or 3 both pass as group 1.
  EXPECT_EQ(carrier.flags >> 1, 1);
  // Placement group 1 arrives with the side's first reinforcement entry.
  EXPECT_EQ(map.mReinforcements[1][0].turn, 5);

  // Buildings, walls, hedges and the rest of the objects.
  std::map<std::string, int> objects;
  for (std::uint32_t i = 0; i < map.GetObjectCount(); ++i) ++objects[map.GetObject(i).def->name];
  EXPECT_EQ(objects["2D_CHAPEL"], 1);
  EXPECT_EQ(objects["2D_HOUSE_SMALL"] + objects["2D_HOUSE_STONE"], 4);
  EXPECT_EQ(objects["2D_BARN"], 1);
  EXPECT_GE(objects["2D_STONEWALL"], 10);
  EXPECT_GE(objects["2D_HEDGE"], 10);
  EXPECT_GT(objects["2D_FENCE"], 0);
  EXPECT_GT(objects["2D_TRENCH"], 0);
  EXPECT_GT(objects["2D_BOCAGE"], 0);

  // The derived tiles: the chapel's tile is a building, a hedge gives cover on its edge.
  std::int32_t building = FindTerrainType("BUILDING");
  EXPECT_EQ(map.GetTile(B + 30, B + 11).terrain, building);
  std::uint8_t hedge = map.mHorizontalEdges[static_cast<std::size_t>(B + 24) * map.GetWidth() + B + 15];
  // Cover sits above the low three bits in steps of 5: 70 is stored as 14.
  EXPECT_EQ(hedge >> 3, 70 / 5);
  EXPECT_TRUE(hedge & 2);

  // The valley road runs across the whole map and over the stream at the ford; the stream
  // runs down the whole map; the hill stands two levels high with hill pieces on its sides.
  for (std::int32_t x = 0; x < map.GetWidth(); ++x) EXPECT_EQ(std::string(DefName(map, x, B + 20, 1)).rfind("WAY_ROAD", 0), 0u) << x;
  for (std::int32_t y = 0; y < map.GetHeight(); ++y) EXPECT_STREQ(DefName(map, B + 22, y, 0), "WATER") << y;
  EXPECT_STREQ(DefName(map, B + 22, B + 5, 1), "BANKS_STREAM");
  EXPECT_EQ(map.GetTile(B + 22, B + 5).terrain, FindTerrainType("STREAM"));
  // The ford keeps WATER on layer 0, yet its terrain comes out as ROAD, not STREAM.
  EXPECT_EQ(map.GetTile(B + 22, B + 20).terrain, FindTerrainType("ROAD"));
  std::int16_t top = 0;
  // Corners number one more than tiles in each direction, hence the inclusive bounds.
  for (std::int32_t cy = 0; cy <= map.GetHeight(); ++cy)
    for (std::int32_t cx = 0; cx <= map.GetWidth(); ++cx) top = std::max(top, map.GetCorner(false, cx, cy));
  EXPECT_EQ(top, 512);
  EXPECT_STREQ(DefName(map, B + 2, B + 7, 1), "HILL");
  EXPECT_STREQ(DefName(map, B + 2, B + 2, 1), "HILL_CORNER");

  // Loaded as a scenario: lit by the default lights, with its terrain mesh.
  EXPECT_EQ(map.mCurrentLighting.loaded, 1);
  ASSERT_NE(map.GetTerrainMesh(), nullptr);
  EXPECT_EQ(map.GetTerrainMesh()->indices.size(), static_cast<std::size_t>(map.GetWidth()) * map.GetHeight() * 6);
  // Vertices run in rows of width + 1 with three floats each, and + 1 selects the height: two
  // levels at a step of 10 give 20.
  EXPECT_EQ(map.GetTerrainMesh()->positions[(static_cast<std::size_t>(B + 8) * (map.GetWidth() + 1) + B + 8) * 3 + 1], 20.0f);
}

TEST_F(SampleMapTest, TheFileIsWhatTheToolBuildsAndReadsBackTheSame) {
  CBattleMap built;
  BuildSampleMap(built);
  std::string text = Text(built);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both whole files.
  EXPECT_TRUE(text == testsupport::ReadFileBytes(SAMPLE_MAP_PATH)) << "run gen_sample_map";

  CBattleMap loaded(SAMPLE_MAP_PATH, nullptr);
  ExpectSameMaps(built, loaded);
  // Saving the loaded map again shows that reading loses nothing that Save writes.
  EXPECT_TRUE(Text(loaded) == text);
}

}  // namespace
