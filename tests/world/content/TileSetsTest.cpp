/*
 * Checks CTileSets: reading TILES.TXT files into sets, definitions and 4 x 4 cells, looking them
 * up by name or packed id, and naming styles and groups. The fixture writes tile files below a
 * temporary folder and loads them with it current, while RecordingWorldAssets answers the texture
 * requests. Sets and definitions lie in flat arrays, base data first and campaign data after it,
 * and a set refers to its definitions by a first index and a count. Terrain must be loaded
 * beforehand, as cells store terrain rows. The last test verifies that the real sets are complete
 * enough for auto-tiling.
 */
#include "support/Fatal.h"
#include "support/RecordingWorldAssets.h"
#include "world/WorldFixtures.h"

#include "kernel/files/KernelFileSystem.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "support/NumberedName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using testsupport::MakeTempDir;
using testsupport::WriteFileBytes;

// One textured ground cell at (x, y) of atlas cell (x, y).
std::string Cell(int x, int y, const char* terrain) {
  std::string s;
  // A null terrain leaves the line out altogether, which is how tests build upper-layer cells and
  // ground cells with a missing element.
  if (terrain) s += "TERRAIN_" + std::to_string(x) + "_" + std::to_string(y) + " " + terrain + "\n";
  // The fourth letter tells the tags apart: TEXY_ gets y, while TEXX_ and TEXTURE_ get x. Cell(1,
  // 0, ...) thus writes TEXX_1_0 1, TEXY_1_0 0 and TEXTURE_1_0 1, so column 1 uses texture number
  // 1.
  for (const char* tag : {"TEXX_", "TEXY_", "TEXTURE_"})
    s += std::string(tag) + std::to_string(x) + "_" + std::to_string(y) + " " + std::to_string(tag[3] == 'Y' ? y : x) + "\n";
  return s;
}

class TileSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The terrain names in the cells are matched against this table, so it has to be there before
    // LoadAll.
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    root = MakeTempDir("tilesets");
    sets = std::make_unique<CTileSets>();
  }
  // No pictures are written: the loader's texture requests go to the recorder, which needs no
  // files.
  void WriteSet(const std::string& folder, const std::string& tiles) { WriteFileBytes(root + "/" + folder + "/TILES.TXT", tiles); }
  // The campaign argument is the path of its tiles folder, such as FIRST/TILES, relative to the
  // temporary root.
  void Load(const char* campaign = nullptr) {
    worldtest::ScopedFolder inRoot(root);
    sets->LoadAll(campaign);
  }

  std::string root;
  std::unique_ptr<CTileSets> sets;
  RecordingWorldAssets assets;
};

TEST_F(TileSetsTest, ReadsDefinitionsCellsAndKinds) {
  WriteSet("DATA/TILES/Green",
           "STYLE summer\n"
           "[Grass]\nGROUP grass\nDEFAULT TRUE\n" + Cell(0, 0, "open") + Cell(1, 0, "woods") + Cell(0, 1, "lava") +
           "[Lake]\nWATER TRUE\nEDGE water\nAUTOROTATE 180\nSTYLE winter\n" + Cell(0, 0, "WATER") +
           "[Lane]\nLAYER 1\nROAD track_corner\nGROUP ignored\n" + Cell(0, 0, nullptr) +
           "[Rim]\nLAYER 2\nEDGE Edge_Corner_1\nAUTOROTATE yes\n" + Cell(0, 0, nullptr) +
           "[Base]\nEDGE TAKES_EDGE\nGROUP grass\nDEFAULT TRUE\n" + Cell(0, 0, "OPEN"));
  Load();

  ASSERT_EQ(sets->GetSetCount(), 1u);
  const TTileSet& set = sets->GetSet(0);
  EXPECT_STREQ(set.name, "Green");
  EXPECT_EQ(set.firstDef, 0u);
  EXPECT_EQ(set.defCount, 5u);
  ASSERT_EQ(sets->GetDefCount(), 5u);

  const TTileDef& grass = sets->GetDef(0);
  // Grass names no style and takes the one given before the first chunk. Lake below overrides it
  // with its own.
  EXPECT_STREQ(sets->GetStyleName(grass.style), "SUMMER");
  EXPECT_STREQ(sets->GetGroupName(grass.group), "GRASS");
  EXPECT_EQ(grass.layer, 0);
  EXPECT_EQ(grass.rotation, TILE_ROTATE_FREE);   // ground turns freely unless told otherwise
  EXPECT_EQ(grass.Cell(0, 0).terrain, FindTerrainType("OPEN"));
  EXPECT_EQ(grass.Cell(1, 0).terrain, FindTerrainType("WOODS"));
  // A cell whose terrain name is not in the table is marked differently from a cell that gives no
  // terrain at all.
  EXPECT_EQ(grass.Cell(0, 1).terrain, TILE_TERRAIN_UNKNOWN);
  EXPECT_EQ(grass.Cell(1, 1).terrain, TILE_TERRAIN_NONE);
  EXPECT_EQ(grass.Cell(1, 0).flags, TILE_CELL_TEXTURED);
  EXPECT_EQ(grass.Cell(1, 1).flags, 0);
  EXPECT_EQ(grass.Cell(1, 0).texX, 1);
  EXPECT_EQ(grass.Cell(0, 1).texY, 1);
  EXPECT_NE(grass.Cell(0, 0).texture, 0u);
  EXPECT_NE(grass.Cell(0, 0).mask, grass.Cell(0, 0).texture);

  const TTileDef& lake = sets->GetDef(1);
  EXPECT_STREQ(sets->GetStyleName(lake.style), "WINTER");
  // Edge and road kinds are numbered from 1 in the order of their name tables, so the index into
  // the table is the kind less one.
  EXPECT_EQ(lake.edgeKind, 3);   // WATER
  // Lake names no group and takes that of its edge kind. For Lane below, the road kind even
  // replaces the GROUP line it has.
  EXPECT_STREQ(sets->GetGroupName(lake.group), "WATER");
  EXPECT_EQ(lake.rotation, TILE_ROTATE_180);
  EXPECT_EQ(lake.Cell(0, 0).flags, TILE_CELL_TEXTURED | TILE_CELL_WATER);
  // WATER TRUE marks the whole 4 x 4 block, including cells without a picture.
  EXPECT_EQ(lake.Cell(3, 3).flags, TILE_CELL_WATER);

  const TTileDef& lane = sets->GetDef(2);
  EXPECT_EQ(lane.layer, 1);
  EXPECT_EQ(lane.roadKind, 2);   // TRACK_CORNER
  EXPECT_STREQ(sets->GetGroupName(lane.group), "TRACK_CORNER");
  // Layers above the ground do not turn unless AUTOROTATE asks for it, as Rim does below.
  EXPECT_EQ(lane.rotation, 0);
  EXPECT_EQ(lane.Cell(0, 0).terrain, TILE_TERRAIN_NONE);

  EXPECT_EQ(sets->GetDef(3).edgeKind, 8);   // EDGE_CORNER_1
  EXPECT_STREQ(sets->GetGroupName(sets->GetDef(3).group), "EDGE_CORNER_1");
  EXPECT_EQ(sets->GetDef(3).rotation, TILE_ROTATE_FREE);
  // Tiles that take edges keep their own group.
  EXPECT_EQ(sets->GetDef(4).edgeKind, 1);
  EXPECT_STREQ(sets->GetGroupName(sets->GetDef(4).group), "GRASS");

  // The first DEFAULT wins.
  ASSERT_TRUE(sets->HasDefaultTile());
  // The default is a packed tile id; 0 means definition 0, cell (0, 0). Base also says DEFAULT
  // TRUE, but comes later.
  EXPECT_EQ(sets->GetDefaultTile(), 0u);
  EXPECT_EQ(sets->GetDefaultGroup(), grass.group);

  // The textures come from the set's folder, by number.
  EXPECT_EQ(assets.textures[0], "DATA/TILES/Green/CRATERS.TGA");
  EXPECT_EQ(assets.textures[1], "DATA/TILES/Green/CRATERS_M.TGA");
  EXPECT_EQ(assets.textures[2], "DATA/TILES/Green/TEX0.tga");
  EXPECT_EQ(assets.textures[3], "DATA/TILES/Green/TEX0_M.tga");
  EXPECT_EQ(assets.textures[4], "DATA/TILES/Green/TEX1.tga");
}

TEST_F(TileSetsTest, LookupsFallBackToTheFirstRecord) {
  WriteSet("DATA/TILES/A", "[ONE]\n" + Cell(0, 0, "OPEN") + "[TWO]\n" + Cell(0, 0, "OPEN") + Cell(1, 0, "WOODS"));
  WriteSet("DATA/TILES/B", "[THREE]\n" + Cell(0, 0, "WATER"));
  Load();

  // Definitions are numbered across sets: ONE and TWO of A are 0 and 1, and THREE of B is 2.
  EXPECT_EQ(sets->FindTileDef("a", "two", true), &sets->GetDef(1));
  EXPECT_EQ(sets->FindTileDef("B", "three", true), &sets->GetDef(2));
  EXPECT_EQ(sets->FindTileDef("B", "two", true), nullptr);    // TWO is in set A
  // The last argument decides what a miss returns: null when it is true, definition 0 when it is
  // false.
  EXPECT_EQ(sets->FindTileDef("B", "two", false), &sets->GetDef(0));

  // The id packs definition, column and row, so this is cell (1, 0) of TWO, the one with woods.
  const std::uint32_t two1 = TilePackId(1, 1, 0);
  EXPECT_EQ(sets->GetTileDef(two1), &sets->GetDef(1));
  EXPECT_EQ(sets->GetTileVariant(two1)->terrain, FindTerrainType("WOODS"));
  EXPECT_EQ(sets->GetTileVariant(two1 | 0x80000000u), sets->GetTileVariant(two1));   // the layer's used bit
  EXPECT_EQ(sets->GetGroupForTile(TilePackId(2, 0, 0)), &sets->GetSet(1));
  // A definition past the count reads definition 0, set 0 and its cell (0, 0).
  const std::uint32_t beyond = TilePackId(3, 1, 0);
  EXPECT_EQ(sets->GetTileDef(beyond), &sets->GetDef(0));
  EXPECT_EQ(sets->GetGroupForTile(beyond), &sets->GetSet(0));
  EXPECT_EQ(sets->GetTileVariant(beyond), &sets->GetDef(0).Cell(0, 0));
  // So does a cell outside the 4 x 4 block, of its own definition.
  EXPECT_EQ(sets->GetTileVariant(TilePackId(1, 7, 0)), &sets->GetDef(1).Cell(0, 0));
}

TEST_F(TileSetsTest, BrokenDefinitionsStopLoading) {
  const std::string path = "DATA/TILES/A/TILES.TXT";
  struct Case {
    std::string tiles;
    std::string message;
  } cases[] = {
      {"[NOPICTURE]\n" + Cell(1, 0, "OPEN"),
       "Tile NOPICTURE (" + path + "):  All tiles must have at least one tile at 0,0"},
      {"[GROUNDLESS]\n" + Cell(0, 0, nullptr) + Cell(1, 1, nullptr),
       "Tile GROUNDLESS (" + path + ") is missing some elements:\nTERRAIN_0_0\nTERRAIN_1_1\n"},
      {"[HALF]\nLAYER 1\nTEXX_0_0 1\nTEXTURE_0_0 0\nTERRAIN_2_0 OPEN\n",
       "Tile HALF (" + path + ") is missing some elements:\nTEXY_0_0\nTEXX_2_0\nTEXY_2_0\nTEXTURE_2_0\n"},
      {"[HIGH]\nLAYER 3\n" + Cell(0, 0, "OPEN"), "LAYER value invalid in HIGH (" + path + ")"},
      {"[BARE]\nTERRAIN_0_0\n" + Cell(0, 0, nullptr),
       "Invalid tag TERRAIN_0_0 in BARE (" + path + ") missing terrain string"},
      {"[ABCDEFGHIJKLMNOPQRSTUVWXYZ012345]\n" + Cell(0, 0, "OPEN"),
       "Tile Def name is too long (ABCDEFGHIJKLMNOPQRSTUVWXYZ012345), max is 31.\nIn " + path},
  };
  // The same file is overwritten for each case. The missing-element messages list all gaps at
  // once: in HALF, a lone TERRAIN_2_0 makes the three texture tags of that cell required too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteSet("DATA/TILES/A", c.tiles);
    EXPECT_FATAL(Load(), c.message);
  }
  // Upper layers need no terrain.
  WriteSet("DATA/TILES/A", "[OVERLAY]\nLAYER 1\n" + Cell(0, 0, nullptr));
  Load();
  EXPECT_EQ(sets->GetDefCount(), 1u);

  // Set A is taken away and the new set's file is empty, leaving the 32-character folder name as
  // the thing to refuse.
  std::filesystem::remove_all(root + "/DATA/TILES/A");
  WriteSet("DATA/TILES/ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "");
  EXPECT_FATAL(Load(), "Dir name is too long for tile directory:\nABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST_F(TileSetsTest, SetsFollowTheSortedListingAndCampaignSetsComeAfterTheBase) {
  WriteSet("DATA/TILES/zeta", "[Z]\n" + Cell(0, 0, "OPEN"));
  WriteSet("DATA/TILES/Alpha", "[A]\n" + Cell(0, 0, "OPEN"));
  // Neither a folder starting with a dot nor a loose file counts as a set; the set count of 3
  // below would otherwise be higher.
  WriteFileBytes(root + "/DATA/TILES/.hidden/TILES.TXT", "[H]\n");
  WriteFileBytes(root + "/DATA/TILES/LOOSE.TXT", "");
  WriteSet("FIRST/TILES/Camp", "[C1]\nDEFAULT TRUE\n" + Cell(0, 0, "OPEN") + "[C2]\n" + Cell(0, 0, "OPEN"));
  WriteSet("SECOND/TILES/Other", "[O]\n" + Cell(0, 0, "WATER"));

  Load("FIRST/TILES");
  ASSERT_EQ(sets->GetSetCount(), 3u);
  EXPECT_STREQ(sets->GetSet(0).name, "Alpha");
  EXPECT_STREQ(sets->GetSet(1).name, "zeta");
  EXPECT_STREQ(sets->GetSet(2).name, "Camp");
  EXPECT_EQ(sets->GetBaseSetCount(), 2u);
  EXPECT_EQ(sets->GetBaseDefCount(), 2u);
  EXPECT_EQ(sets->GetSet(2).firstDef, 2u);
  // A campaign tile may be the default when the base names none. C1 is definition 2, after the two
  // base definitions.
  EXPECT_EQ(sets->GetDefaultTile(), TilePackId(2, 0, 0));
  EXPECT_EQ(sets->GetDef(3).set, 2);

  // The second load drops Camp with its two definitions, keeps the base, and puts Other in the
  // same place, so index 2 now means another tile.
  Load("SECOND/TILES");
  ASSERT_EQ(sets->GetSetCount(), 3u);
  EXPECT_STREQ(sets->GetSet(2).name, "Other");
  EXPECT_EQ(sets->GetDefCount(), 3u);
  EXPECT_STREQ(sets->GetDef(2).name, "O");
  EXPECT_FALSE(sets->HasDefaultTile());   // the default went with the first campaign

  // Without a campaign the previous one is still removed, leaving the two base sets.
  Load();
  EXPECT_EQ(sets->GetSetCount(), 2u);
}

TEST_F(TileSetsTest, StylesAndGroupsAreNamedWithoutCase) {
  EXPECT_EQ(sets->GetStyleCount(), 2u);
  EXPECT_STREQ(sets->GetStyleName(TILE_STYLE_NOSTYLE), "NOSTYLE");
  EXPECT_EQ(sets->GetGenericStyle(), TILE_STYLE_GENERIC);
  EXPECT_EQ(sets->FindStyle("generic", false), TILE_STYLE_GENERIC);
  // An unknown name with adding switched off returns 0 and leaves the table as it was.
  EXPECT_EQ(sets->FindStyle("autumn", false), 0u);
  EXPECT_EQ(sets->GetStyleCount(), 2u);

  std::uint32_t autumn = sets->FindStyle("AutumnLeavesAndMore", true);
  EXPECT_EQ(autumn, 2u);
  EXPECT_STREQ(sets->GetStyleName(autumn), "AUTUMNLEAVESAND");   // 15 characters kept
  // The searched name is cut to the same 15 characters before comparing, so different long names
  // can share a style. A shorter name that is merely a prefix does not match.
  EXPECT_EQ(sets->FindStyle("autumnleavesandmud", false), autumn);
  EXPECT_EQ(sets->FindStyle("AUTUMNLEAVES", false), 0u);

  // Index 0 is the built-in group NONE, so the first added group gets 1, and adding it again in
  // other case returns the same index.
  EXPECT_EQ(sets->AddGroupName("none", false), 0u);
  EXPECT_EQ(sets->AddGroupName("hedges", true), 1u);
  EXPECT_EQ(sets->AddGroupName("HEDGES", true), 1u);
  EXPECT_STREQ(sets->GetGroupName(1), "HEDGES");

  // The table is filled to its limit with distinct names, each landing at the next index, so that
  // the following add meets a full table.
  for (std::uint32_t i = sets->GetStyleCount(); i < MAX_TILE_STYLES; ++i)
    EXPECT_EQ(sets->FindStyle(NumberedName("S", i).c_str(), true), i);
  EXPECT_EQ(sets->FindStyle("one too many", true), 0u);   // warned, and refused
  EXPECT_EQ(sets->GetStyleCount(), MAX_TILE_STYLES);
  for (std::uint32_t i = sets->GetGroupCount(); i < MAX_TILE_GROUPS; ++i)
    sets->AddGroupName(NumberedName("G", i).c_str(), true);
  EXPECT_EQ(sets->AddGroupName("one too many", true), 0u);
}

TEST(TileSetsData, TheGamesOwnTileSetsLoad) {
  worldtest::ScopedFolder inData(worldtest::RealDataFolder());
  LoadTerrainTypes(nullptr);
  RecordingWorldAssets assets;
  auto sets = std::make_unique<CTileSets>();
  sets->LoadAll(nullptr);

  ASSERT_EQ(sets->GetSetCount(), 2u);
  EXPECT_STREQ(sets->GetSet(0).name, "TEMPERATE");
  EXPECT_STREQ(sets->GetSet(1).name, "WINTER");
  ASSERT_TRUE(sets->HasDefaultTile());
  // The default is a packed id and has to go through GetTileDef to reach its definition.
  EXPECT_STREQ(sets->GetTileDef(sets->GetDefaultTile())->name, "GROUND");

  for (std::uint32_t s = 0; s < 2; ++s) {
    const TTileSet& set = sets->GetSet(s);
    SCOPED_TRACE(set.name);
    // Kinds count from 1, so the arrays have one extra slot, and slot 0 collects tiles without
    // such a kind.
    bool edges[TILE_EDGE_KIND_COUNT + 1] = {}, roads[TILE_ROAD_KIND_COUNT + 1] = {};
    // A set's definitions are contiguous, so the first index and the count are enough to visit
    // them.
    for (std::uint32_t d = set.firstDef; d < set.firstDef + set.defCount; ++d) {
      const TTileDef& def = sets->GetDef(d);
      EXPECT_STREQ(sets->GetStyleName(def.style), set.name) << def.name;
      edges[def.edgeKind] = true;
      roads[def.roadKind] = true;
      for (std::uint32_t y = 0; y < TILE_DEF_SIZE; ++y)
        for (std::uint32_t x = 0; x < TILE_DEF_SIZE; ++x) {
          const TTileCell& cell = def.Cell(x, y);
          // Cells without a picture are unused places in the block, so their terrain and atlas
          // position are not checked.
          if (!(cell.flags & TILE_CELL_TEXTURED)) continue;
          // Atlas positions run from 0 to 7 in both directions.
          EXPECT_LT(cell.texX, 8) << def.name;
          EXPECT_LT(cell.texY, 8) << def.name;
          // Ground cells need a real terrain row. Upper layers may leave terrain out, but a name
          // they do give has to be known.
          if (def.layer == 0) EXPECT_LT(cell.terrain, TILE_TERRAIN_UNKNOWN) << def.name;
          else EXPECT_NE(cell.terrain, TILE_TERRAIN_UNKNOWN) << def.name;
        }
    }
    // Everything the auto-tiling asks for is there in both looks.
    for (std::uint32_t k = 1; k <= TILE_EDGE_KIND_COUNT; ++k) EXPECT_TRUE(edges[k]) << kTileEdgeKinds[k - 1];
    for (std::uint32_t k = 1; k <= TILE_ROAD_KIND_COUNT; ++k) EXPECT_TRUE(roads[k]) << kTileRoadKinds[k - 1];
    // The exact lookup returns null on a miss, so a set lacking this road fails here instead of
    // being given another tile.
    const TTileDef* road = sets->FindTileDef(set.name, "WAY_ROAD_T", true);
    ASSERT_NE(road, nullptr);
    EXPECT_STREQ(sets->GetGroupName(road->group), "ROAD_T");
  }
  // Every picture the sets name is on disk.
  for (const std::string& path : assets.textures) EXPECT_TRUE(KernelFileExists(path.c_str())) << path;
}

}  // namespace
