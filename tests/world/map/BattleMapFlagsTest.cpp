#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using namespace worldtest;

// Terrain with a damage chain: OPEN -> CRATERS at 10, CRATERS -> MUD at 20; MUD never.
const char* kChainTerrain =
    "TYPE FOOT\n"
    "[OPEN]\nFOOT 4\nDAMAGETHRESHOLD 10\nDAMAGEDTYPE CRATERS\n"
    "[CRATERS]\nFOOT 6\nDAMAGETHRESHOLD 20\nDAMAGEDTYPE MUD\n"
    "[MUD]\nFOOT 8\n"
    "[WOODS]\nFOOT 6\nCOVERFLAGS 1\n"
    "[WATER]\nFOOT 9998\n"
    "[WRECK]\nFOOT 8\n";

class BattleMapFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTerrainText(kChainTerrain);
    objects = std::make_unique<CObjectManager>();
    gObjectManager = objects.get();
    objects->AddSet("BITS");
    ASSERT_TRUE(map.ResizeMap(40, 40, 0, 0, nullptr, false, 0));
  }
  void TearDown() override { gObjectManager = nullptr; }

  CObjectDef* Def(const char* name, std::uint8_t flagsB, std::uint8_t cover = 100) {
    CObjectDef* def = objects->AddDefinition(name);
    def->flagsB = flagsB;
    def->cover = cover;
    return def;
  }
  MapObject* Place(float x, float y, const CObjectDef* def, float rotation = 0.0f) {
    map.mRebuildSuspended = 1;
    MapObject* object = map.AddObject(x, y, def);
    object->rotation = rotation;
    map.mRebuildSuspended = 0;
    map.RebuildTileFlags();
    return object;
  }

  std::unique_ptr<CObjectManager> objects;
  CBattleMap map;
};

TEST_F(BattleMapFlagsTest, EdgeObjectsLieOnTheNearestEdge) {
  const CObjectDef* fence = Def("FENCE", OBJECT_EDGE, 90);
  MapObject* vertical = Place(10.1f, 20.5f, fence);
  EXPECT_EQ(vertical->edgeKey, 10u + (20u << 10) + 0x80000000u);
  EXPECT_EQ(map.VerticalEdge(10, 20), 2 | (18 << 3));   // cover only, level 90 / 5
  EXPECT_EQ(map.GetTile(10, 20).mark >> 4, 0);            // no sight-blocking edge
  EXPECT_EQ(map.GetTileEdgeCover(10, 20, false), 100);    // cover-only edges count only on walled tiles

  map.DeleteObject(vertical->id);
  MapObject* horizontal = Place(10.5f, 20.0f, fence);
  EXPECT_EQ(horizontal->edgeKey, 10u + (20u << 10) + 0x40000000u);
  EXPECT_EQ(map.HorizontalEdge(10, 20), 2 | (18 << 3));
  EXPECT_EQ(map.VerticalEdge(10, 20), 0);

  // A blocking edge object blocks sight, and both tiles beside it know.
  map.DeleteObject(horizontal->id);
  Place(10.5f, 20.0f, Def("BOCAGE", OBJECT_EDGE | OBJECT_BLOCKING, 40));
  EXPECT_EQ(map.HorizontalEdge(10, 20), 1 | (8 << 3));
  EXPECT_EQ(map.GetTile(10, 20).mark >> 4, 1);    // its top
  EXPECT_EQ(map.GetTile(10, 19).mark >> 4, 4);    // the bottom of the tile above
  EXPECT_EQ(map.GetTileEdgeCover(10, 20, false), 40);
  EXPECT_EQ(map.GetTile(10, 20).blocking, 0);     // an edge object does not block its tile
}

TEST_F(BattleMapFlagsTest, LowestCoverWinsWhicheverComesFirst) {
  const CObjectDef* wall = Def("WALL", OBJECT_EDGE, 50);
  const CObjectDef* hedge = Def("HEDGE", OBJECT_EDGE, 25);
  const CObjectDef* open = Def("GAP", OBJECT_EDGE, 3);   // level 0
  for (int order = 0; order < 2; ++order) {
    while (map.GetObjectCount()) map.DeleteObject(map.GetObject(0).id);
    Place(12.5f, 8.0f, order ? hedge : wall);
    Place(12.5f, 8.0f, order ? wall : hedge);
    EXPECT_EQ(map.HorizontalEdge(12, 8) >> 3, 5) << order;
  }
  // A level of 0 replaces what is there.
  Place(12.5f, 8.0f, open);
  EXPECT_EQ(map.HorizontalEdge(12, 8) >> 3, 0);
  // A COVER too large for the level bits counts as the poorest level, not as garbage.
  while (map.GetObjectCount()) map.DeleteObject(map.GetObject(0).id);
  Place(12.5f, 8.0f, Def("HUGE", OBJECT_EDGE, 250));
  EXPECT_EQ(map.HorizontalEdge(12, 8), 2 | (31 << 3));
}

TEST_F(BattleMapFlagsTest, WallsTurnWithTheirObject) {
  CObjectDef* top = Def("TOPWALL", OBJECT_BLOCKING | (1 << OBJECT_WALL_SHIFT), 40);
  CObjectDef* corner = Def("CORNER", 3 << OBJECT_WALL_SHIFT, 50);   // top and right, cover only
  struct Case {
    const CObjectDef* def;
    float rotation;
    std::uint8_t edgeMask;   // top 1, right 2, bottom 4, left 8, as in the mark byte
  } cases[] = {
      {top, 0.0f, 1}, {top, 0.7f, 1}, {top, 1.6f, 2}, {top, 3.0f, 4}, {top, 4.5f, 8}, {top, 6.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    while (map.GetObjectCount()) map.DeleteObject(map.GetObject(0).id);
    Place(20.5f, 20.5f, c.def, c.rotation);
    EXPECT_EQ(map.GetTile(20, 20).mark >> 4, c.edgeMask);
    EXPECT_EQ(map.GetTile(20, 20).objectFlags, 2);   // a wall stands here
    EXPECT_EQ(map.GetTile(20, 20).blocking, 0);
  }
  // Rotated three quarters, top and right become left and top.
  while (map.GetObjectCount()) map.DeleteObject(map.GetObject(0).id);
  Place(20.5f, 20.5f, corner, 4.5f);
  EXPECT_EQ(map.HorizontalEdge(20, 20), 2 | (10 << 3));
  EXPECT_EQ(map.VerticalEdge(20, 20), 2 | (10 << 3));
  EXPECT_EQ(map.VerticalEdge(21, 20), 0);
  EXPECT_EQ(map.GetTileEdgeCover(20, 20, false), 50);
  // A wall outside the map marks the flag of tile (0, 0) and no edge.
  Place(-3.5f, 5.5f, top);
  EXPECT_EQ(map.GetTile(0, 0).objectFlags, 2);
  EXPECT_EQ(map.GetTile(0, 0).mark >> 4, 0);
}

TEST_F(BattleMapFlagsTest, ObjectsFillTheirTileAndItsList) {
  CObjectDef* block = Def("BLOCK", OBJECT_BLOCKING);
  block->hideDamage = 1;
  block->height = 3.0f;
  block->uiHeight = 5.0f;
  block->cluster = 0.5f;
  CObjectDef* smoke = Def("SMOKE", OBJECT_HIDES);
  smoke->flagsA = OBJECT_SMOKE;
  smoke->height = 7.0f;
  CObjectDef* flag = Def("FLAG", 0);
  flag->alwaysShow = 1;
  CObjectDef* mound = Def("MOUND", 0);
  mound->terrainHeight = 1.0f;

  map.mRebuildSuspended = 1;
  map.AddObject(5.5f, 6.5f, block);   // 0
  map.AddObject(5.2f, 6.9f, smoke);   // 1
  map.AddObject(5.5f, 6.5f, flag);    // 2
  map.AddObject(9.5f, 9.5f, mound);   // 3
  map.mRebuildSuspended = 0;
  map.RebuildTileFlags();

  const MapTile& tile = map.GetTile(5, 6);
  EXPECT_EQ(tile.blocking, 1);
  EXPECT_EQ(tile.objectFlags, 1 | 4);   // HIDEDAMAGE of the blocking object, and smoke
  EXPECT_FLOAT_EQ(tile.height, 7.0f);
  EXPECT_FLOAT_EQ(tile.uiHeight, 5.0f);
  EXPECT_EQ(tile.cluster, 127);
  // The tile's list holds the later object first; the always-shown flag is listed on (0, 0).
  EXPECT_EQ(map.GetTileSide(5, 6).firstObject, 1);
  EXPECT_EQ(map.GetObject(1).nextOnTile, 0);
  EXPECT_EQ(map.GetObject(0).nextOnTile, NO_MAP_OBJECT);
  EXPECT_EQ(map.GetTileSide(0, 0).firstObject, 2);
  EXPECT_EQ(map.GetObject(2).tileKey, (6u << 16) | 5u);
  // A hiding object starts unseen; the others are seen by everyone.
  EXPECT_EQ(map.GetObject(0).seenMask, 255);
  EXPECT_EQ(map.GetObject(1).seenMask, 0);
  // TERRAINHEIGHT lifts the tile's corners of grid A to a level.
  for (int cy = 9; cy <= 10; ++cy)
    for (int cx = 9; cx <= 10; ++cx) EXPECT_EQ(map.GetCorner(false, cx, cy), 256);
  EXPECT_EQ(map.GetCorner(true, 9, 9), 0);
}

TEST_F(BattleMapFlagsTest, DamageChainAndWreckRowAfterARebuild) {
  const std::int32_t open = FindTerrainType("OPEN"), craters = FindTerrainType("CRATERS"), mud = FindTerrainType("MUD");
  const std::int32_t woods = FindTerrainType("WOODS");
  struct Case {
    std::int32_t terrain;
    std::uint8_t damage;
    bool wreck;
    std::int32_t expected;
  } cases[] = {
      {open, 0, false, open},      {open, 9, false, open},        {open, 15, false, craters},
      {open, 20, false, mud},      {open, 255, false, mud},       {woods, 200, false, woods},
      {open, 0, true, open + 32},  {mud, 0, true, mud + 32},
  };
  CUnit wreck;
  for (const Case& c : cases) {
    MapTile& tile = map.GetTile(21, 22);
    tile.terrain = static_cast<std::uint8_t>(c.terrain);
    tile.damage = c.damage;
    tile.wreck = c.wreck ? &wreck : nullptr;
    map.RebuildTileFlags();
    EXPECT_EQ(tile.terrain, c.expected) << c.terrain << " " << int(c.damage);
    EXPECT_EQ(tile.undamagedTerrain, c.terrain);
    tile.wreck = nullptr;
  }
}

TEST_F(BattleMapFlagsTest, ASuspendedRebuildChangesNothing) {
  const CObjectDef* wall = Def("WALL", OBJECT_EDGE | OBJECT_BLOCKING, 50);
  map.mRebuildSuspended = 1;
  map.AddObject(14.5f, 14.0f, wall);
  map.RebuildTileFlags();
  EXPECT_EQ(map.HorizontalEdge(14, 14), 0);
  EXPECT_EQ(map.mChecksums[0], 0u);
  map.mRebuildSuspended = 0;
  map.RebuildTileFlags();
  EXPECT_EQ(map.HorizontalEdge(14, 14), 1 | (10 << 3));
  EXPECT_NE(map.mChecksums[0], 0u);
}

TEST_F(BattleMapFlagsTest, TerrainComesFromTheLayersAndHidingObjectsShowItLater) {
  std::string root = testsupport::MakeTempDir("flagtiles");
  testsupport::WriteFileBytes(root + "/DATA/TILES/SET/TILES.TXT",
                              "[GROUND]\nTERRAIN_0_0 OPEN\nTEXX_0_0 0\nTEXY_0_0 0\nTEXTURE_0_0 0\n"
                              "TERRAIN_1_0 MUD\nTEXX_1_0 1\nTEXY_1_0 0\nTEXTURE_1_0 0\n"
                              "[TREES]\nLAYER 1\nTERRAIN_0_0 WOODS\nTEXX_0_0 0\nTEXY_0_0 1\nTEXTURE_0_0 0\n");
  auto tiles = std::make_unique<CTileSets>();
  {
    ScopedFolder inRoot(root);
    tiles->LoadAll(nullptr);
  }
  gTileSets = tiles.get();
  const std::int32_t open = FindTerrainType("OPEN"), mud = FindTerrainType("MUD"), woods = FindTerrainType("WOODS");
  MapTile& tile = map.GetTile(3, 4);
  tile.layers[0] = TilePackId(0, 1, 0);
  map.ResetTileTerrain(3, 4);
  EXPECT_EQ(tile.terrain, mud);
  tile.layers[1] = TilePackId(1, 0, 0);   // without its used bit the layer is empty
  map.ResetTileTerrain(3, 4);
  EXPECT_EQ(tile.terrain, mud);
  tile.layers[1] |= 0x80000000u;
  map.ResetTileTerrain(3, 4);
  EXPECT_EQ(tile.terrain, woods);
  EXPECT_EQ(tile.shownTerrain, woods);

  // A hidden trench: the terrain is in force at once, shown only once the side has seen it.
  CObjectDef* trench = Def("TRENCH", OBJECT_HIDES);
  trench->terrain = static_cast<std::uint8_t>(open);
  MapObject* dug = Place(3.5f, 4.5f, trench);
  EXPECT_EQ(tile.terrain, open);
  EXPECT_EQ(tile.shownTerrain, woods);
  dug->seenMask = 2;
  map.RefreshObjectTerrain(3, 4, 0);
  EXPECT_EQ(tile.shownTerrain, woods);
  map.RefreshObjectTerrain(3, 4, 1);
  EXPECT_EQ(tile.shownTerrain, open);
  EXPECT_EQ(tile.terrain, open);
  gTileSets = nullptr;
}

// Two maps built alike from the game's own object sets, each with its own store.
std::array<std::uint32_t, 7> BuildVillage(float hedgeShift) {
  ScopedFolder inData(RealDataFolder());
  LoadTerrainTypes(nullptr);
  auto objects = std::make_unique<CObjectManager>();
  auto tiles = std::make_unique<CTileSets>();
  objects->Load(nullptr, tiles.get(), nullptr, nullptr);
  gObjectManager = objects.get();
  auto map = std::make_unique<CBattleMap>();
  map->ResizeMap(48, 48, 0, 0, nullptr, false, 0);
  map->AddObject(20.5f, 20.5f, objects->FindObject("BUILDINGS", "2D_HOUSE_SMALL"));
  map->AddObject(22.5f, 20.5f, objects->FindObject("BUILDINGS", "2D_WALL_RUIN"));
  for (int i = 0; i < 6; ++i) map->AddObject(18.5f + i + hedgeShift, 24.0f, objects->FindObject("DEFENCES", "2D_HEDGE"));
  map->AddObject(25.0f, 22.5f, objects->FindObject("DEFENCES", "2D_BOCAGE"));
  map->AddObject(26.5f, 26.5f, objects->FindObject("DEFENCES", "2D_TRENCH"));
  std::array<std::uint32_t, 7> sums;
  for (int i = 0; i < 7; ++i) sums[i] = map->mChecksums[i];
  gObjectManager = nullptr;
  return sums;
}

TEST(BattleMapChecksums, IndependentLoadsAgree) {
  std::array<std::uint32_t, 7> first = BuildVillage(0.0f);
  std::array<std::uint32_t, 7> second = BuildVillage(0.0f);
  EXPECT_EQ(first, second);
  // The village has edges, objects, terrain and walls (but no blocking tile: that image is all
  // zeros, whose value is 0).
  for (int i : {0, 1, 2, 3, 5, 6}) EXPECT_NE(first[i], 0u) << i;
  // Moving the hedges one tile changes the edges and the object keys, nothing else.
  std::array<std::uint32_t, 7> moved = BuildVillage(1.0f);
  EXPECT_NE(moved[0], first[0]);
  EXPECT_EQ(moved[1], first[1]);
  EXPECT_NE(moved[2], first[2]);
  EXPECT_NE(moved[3], first[3]);
  EXPECT_EQ(moved[4], first[4]);
  EXPECT_EQ(moved[5], first[5]);
  EXPECT_EQ(moved[6], first[6]);
}

}  // namespace
