/*
 * Takes the editor clipboard round its whole path: a rectangle of a map becomes tile, object and
 * unit entries placed relative to its corner, these go out to a text file and come back, and a
 * paste sets them down at another point. The fixture builds a 30 x 30 map from the real data, and
 * the tests read back the entries, the file text or the map. Pasted units go to a fake creator
 * that appends them to side arrays. Tests that paste first point the global options at a local
 * object that holds the copy flags.
 */
#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "data/Options.h"
#include "kernel/diagnostics/KernelReport.h"
#include "tools/maps/WorldData.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"
#include "world/content/ObjectManager.h"
#include "world/units/Side.h"
#include "world/units/SideArena.h"
#include "world/content/TileSets.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace worldtest;

// The battle's two sides as the editor fills them; tile (0, 20) fails the placement tests.
class FakeUnitCreator : public CMapUnitCreator {
 public:
  std::uint32_t GetUnitCount(std::uint32_t side) const override { return sides[side].mUnitCount; }
  // Appends the unit to its side and returns a pointer into that side's array, so a test can
  // compare addresses. A carrier has to be created before its load, because the load stores the
  // carrier's index. The count is not limited here, so a full side has to be noticed by the
  // caller.
  CUnit* CreateUnit(std::uint32_t side, std::uint32_t squadTemplate, std::int32_t x, std::int32_t y, std::int32_t heading,
                    std::int32_t startState, std::int32_t team, CUnit* carrier) override {
    if (x == 0 && y == 20) return nullptr;
    CSide& s = sides[side];
    CUnit& unit = s.mUnits[s.mUnitCount];
    unit.mSide = static_cast<std::int32_t>(side);
    unit.mIndex = static_cast<std::int32_t>(s.mUnitCount++);
    unit.mSquadTemplate = squadTemplate;
    unit.mTileX = x;
    unit.mTileY = y;
    unit.mMen[0].heading = heading;
    unit.mStartState = static_cast<std::int8_t>(startState);
    unit.mTeam = team;
    unit.mCarrier = carrier ? carrier->mIndex : -1;
    return &unit;
  }
  const CSide* GetSides() const override { return sides.get(); }
  std::unique_ptr<CSide[]> sides{new CSide[2]};
};

// Members are built in the order declared, so the host, the height step and the data folder are in
// place before the world data and the map, and outlive them at the end.
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(map.ResizeMap(30, 30, 0, 0, "TEMPERATE", false, Word("GROUND", 0)));
  }
  // The tests store the address of a local in gOptions; by now that local is gone, so the pointer
  // must not reach the next test.
  void TearDown() override { gOptions = nullptr; }
  // Builds the word a tile layer holds. The definition's index is its distance from definition 0,
  // packed with column cx and row 0; the high bit is set when the definition has a non-zero layer.
  std::uint32_t Word(const char* def, std::uint32_t cx) {
    const TTileDef* d = world.Tiles().FindTileDef("TEMPERATE", def, true);
    EXPECT_NE(d, nullptr) << def;
    return TilePackId(static_cast<std::uint32_t>(d - &world.Tiles().GetDef(0)), cx, 0) | (d->layer ? 0x80000000u : 0u);
  }
  std::uint32_t Template(const char* name) { return static_cast<std::uint32_t>(world.Arena().FindSquadTemplate(name)); }

  FakeMapHost host;
  ScopedTweak step{TWEAK_HEIGHT_STEP, 10};
  std::string temp = testsupport::MakeTempDir("clipboard");
  ScopedFolder folder{RealDataFolder()};
  CWorldData world;
  CBattleMap map;
};

TEST_F(ClipboardTest, CopyTakesTilesObjectsAndUnitsOfTheRectangle) {
  CClipboard clip;
  EXPECT_EQ(clip.Copy(4, 5, 6, 6, map), 6u);   // 3 x 2, upper layers empty
  map.GetTile(5, 6).layers[1] = Word("WAY_ROAD", 0);
  map.GetTile(5, 6).rotation[1] = 3;
  CObjectDef* hedge = world.Objects().FindObject("DEFENCES", "2D_HEDGE");
  map.AddObject(5.25f, 5.5f, hedge);
  map.AddObject(7.0f, 5.5f, hedge);   // just right of the rectangle
  map.mPlacementCount[1] = 2;
  map.mPlacements[1][0] = {Template("KS_RIFLES"), 6, 6, 90, 1, -1, 0, 0, 1, 0};
  map.mPlacements[1][1] = {Template("KS_RIFLES"), 7, 6, 90, 1, -1, 0, 0, 1, 0};
  // Seven tile entries (six ground, one road), one object and one unit; column 7 is past the
  // inclusive right edge 6.
  EXPECT_EQ(clip.Copy(4, 5, 6, 6, map), 9u);
  EXPECT_EQ(clip.GetWidth(), 3);
  EXPECT_EQ(clip.GetHeight(), 2);
  ASSERT_EQ(clip.GetTiles().mArrayCount, 7u);
  const TClipTile& road = clip.GetTiles()[4];   // x outer, y inner, layers within: (5,5) (5,6) (5,6)+
  EXPECT_EQ(road.x, 1u);
  EXPECT_EQ(road.y, 1u);
  EXPECT_EQ(road.value, Word("WAY_ROAD", 0));
  EXPECT_EQ(road.rotation, 3);
  ASSERT_EQ(clip.GetObjects().mArrayCount, 1u);
  // Objects are stored in world units from the rectangle's corner, 32 to a tile: (5.25 - 4) * 32 =
  // 40 and (5.5 - 5) * 32 = 16.
  EXPECT_FLOAT_EQ(clip.GetObjects()[0].x, 40.0f);
  EXPECT_FLOAT_EQ(clip.GetObjects()[0].y, 16.0f);
  ASSERT_EQ(clip.GetUnits().mArrayCount, 1u);
  EXPECT_EQ(clip.GetUnits()[0].side, 1);
  EXPECT_EQ(clip.GetUnits()[0].placement.x, 2);
  EXPECT_EQ(clip.GetUnits()[0].placement.y, 1);

  std::int32_t rect[4];
  clip.GetPasteRect(10, 10, rect);
  // The rectangle is centred on the point with the half size rounded down: 10 - 3 / 2 = 9 and 10 -
  // 2 / 2 = 9. The far edges are inclusive, so they are 9 + 3 - 1 = 11 and 9 + 2 - 1 = 10.
  EXPECT_EQ(rect[0], 9);
  EXPECT_EQ(rect[1], 9);
  EXPECT_EQ(rect[2], 11);
  EXPECT_EQ(rect[3], 10);

  // Only one clipboard may exist at a time, so making a second while clip is alive is fatal.
  EXPECT_FATAL(CClipboard second, "mClipboard == NULL");
}

TEST_F(ClipboardTest, SaveThenLoadGivesTheSameEntries) {
  CClipboard clip;
  map.GetTile(2, 3).layers[0] = Word("GROUND", 2);
  map.GetTile(2, 3).rotation[0] = 1;
  map.GetTile(3, 3).layers[2] = Word("WAY_TRACK", 0);
  MapObject* house = map.AddObject(2.5f, 3.5f, world.Objects().FindObject("BUILDINGS", "2D_HOUSE_STONE"));
  house->scale = 1.25f;
  house->rotation = 0.5f;
  house->drawFlag = 1;
  map.mPlacementCount[0] = 1;
  // The flags 1 | (2 << 1) = 5 hold two values: the low bit is saved as FIX TRUE and the rest, 5
  // >> 1 = 2, as REINF 2. The final 1 is saved as CAR TRUE.
  map.mPlacements[0][0] = {Template("VR_SCOUTCAR"), 3, 4, 45, 2, static_cast<std::int32_t>(Template("VR_ATGUN")), -1, 0,
                           1 | (2 << 1), 1};
  clip.Copy(2, 3, 4, 4, map);
  std::string path = temp + "/COPY.CLP";
  ASSERT_TRUE(clip.Save(path.c_str()));
  std::string text = testsupport::ReadFileBytes(path);
  EXPECT_EQ(text.rfind("WIDTH 3\nHEIGHT 2\n", 0), 0u);
  EXPECT_NE(text.find("\n[TILE_0]\nX 0\nY 0\nROT 1\nTILE GROUND:TEMPERATE:2:0\n"), std::string::npos);
  EXPECT_NE(text.find("\n[OBJECT_0]\nOBJ 2D_HOUSE_STONE:BUILDINGS\nX 16.000000\nY 16.000000\nSCALE 1.250000\nROT 0.500000\nD TRUE\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n[UNIT_0]\nSIDE 0\nUNIT VR_SCOUTCAR\nX 1\nY 1\nROT 45\nTEAM 2\nFIX TRUE\nST -1\nCAR TRUE\n"
                      "LOADED VR_ATGUN\nREINF 2\n"),
            std::string::npos);

  CClipboard* held = &clip;
  CKArray<TClipTile> tiles = held->GetTiles();
  CKArray<TClipObject> objects = held->GetObjects();
  CKArray<TClipUnit> units = held->GetUnits();
  clip.Load(path.c_str());
  EXPECT_EQ(clip.GetWidth(), 3);
  EXPECT_EQ(clip.GetHeight(), 2);
  ASSERT_EQ(clip.GetTiles().mArrayCount, tiles.mArrayCount);
  for (std::uint32_t i = 0; i < tiles.mArrayCount; ++i) {
    EXPECT_EQ(clip.GetTiles()[i].x, tiles[i].x);
    EXPECT_EQ(clip.GetTiles()[i].y, tiles[i].y);
    EXPECT_EQ(clip.GetTiles()[i].value, tiles[i].value) << i;
    EXPECT_EQ(clip.GetTiles()[i].rotation, tiles[i].rotation);
  }
  ASSERT_EQ(clip.GetObjects().mArrayCount, 1u);
  EXPECT_EQ(clip.GetObjects()[0].def, objects[0].def);
  EXPECT_FLOAT_EQ(clip.GetObjects()[0].scale, 1.25f);
  EXPECT_FLOAT_EQ(clip.GetObjects()[0].rotation, 0.5f);
  EXPECT_EQ(clip.GetObjects()[0].drawFlag, 1);
  ASSERT_EQ(clip.GetUnits().mArrayCount, 1u);
  // A byte comparison takes in the whole placement, so a field added to it must also survive the
  // file.
  EXPECT_EQ(std::memcmp(&clip.GetUnits()[0].placement, &units[0].placement, sizeof(MapUnitPlacement)), 0);
}

// An unknown name is handled by kind: a tile falls back to definition 0, an object stays with a
// null definition, and a unit is dropped.
TEST_F(ClipboardTest, LoadingDropsWhatNoLongerExists) {
  CClipboard clip;
  std::string path = temp + "/OLD.CLP";
  testsupport::WriteFileBytes(path,
                              "WIDTH 2\nHEIGHT 2\n"
                              "[TILE_0]\nX 1\nY 0\nTILE NOTHING:NOWHERE:1:0\n"   // the first definition
                              "[TILE_1]\nX 1\nY 1\nTILE GROUND:TEMPERATE:4:0\n"   // cell out of range
                              "[TILE_2]\nTILE GROUND:TEMPERATE:1\n"                // too few fields
                              "[TILE_3]\nTILE WAY_ROAD:TEMPERATE:0:0\nROT 2\n"
                              "[TILE_5]\nTILE GROUND:TEMPERATE:0:0\n"              // after a gap
                              "[OBJECT_0]\nOBJ 2D_UFO:DEFENCES\nX 3\n"
                              "[OBJECT_1]\nOBJ 2D_HEDGE:DEFENCES\n"
                              "[UNIT_0]\nSIDE 0\nUNIT NOBODY\n"
                              "[UNIT_1]\nSIDE 2\nUNIT VR_RIFLES\n"
                              "[UNIT_2]\nSIDE 1\nUNIT KS_MG\nLOADED NOBODY\nST 9\n");
  clip.Load(path.c_str());
  // TILE_1 and TILE_2 are skipped one by one, but reading stops at the first missing number, so
  // the absent TILE_4 hides TILE_5. TILE_0 and TILE_3 are left.
  ASSERT_EQ(clip.GetTiles().mArrayCount, 2u);
  EXPECT_EQ(clip.GetTiles()[0].value, TilePackId(0, 1, 0));
  EXPECT_EQ(clip.GetTiles()[1].value, Word("WAY_ROAD", 0));
  EXPECT_EQ(clip.GetTiles()[1].rotation, 2);
  ASSERT_EQ(clip.GetObjects().mArrayCount, 2u);
  EXPECT_EQ(clip.GetObjects()[0].def, nullptr);
  EXPECT_FLOAT_EQ(clip.GetObjects()[0].x, 3.0f);
  EXPECT_EQ(clip.GetObjects()[1].def, world.Objects().FindObject("DEFENCES", "2D_HEDGE"));
  // UNIT_0 has an unknown template and UNIT_1 a side other than 0 or 1. UNIT_2 stays, since an
  // unknown load only becomes -1.
  ASSERT_EQ(clip.GetUnits().mArrayCount, 1u);
  EXPECT_EQ(clip.GetUnits()[0].side, 1);
  EXPECT_EQ(clip.GetUnits()[0].placement.loadedTemplate, -1);
  // A start state of 9 is brought down to 2.
  EXPECT_EQ(clip.GetUnits()[0].placement.startState, 2);

  EXPECT_FATAL(clip.Load((temp + "/NONE.CLP").c_str()), "Could not open file " + temp + "/NONE.CLP to parse");
}

// A 3 x 2 rectangle admits tiles and units with x from 0 to 2 and y from 0 to 1, and objects with
// x from 0 to just below 3 * 32 = 96.
TEST_F(ClipboardTest, EntriesOutsideTheRectangleAreLeftOutAtLoad) {
  COptions options;
  gOptions = &options;
  CClipboard clip;
  const std::string path = temp + "/FAR.CLP";
  testsupport::WriteFileBytes(path,
                              "WIDTH 3\nHEIGHT 2\n"
                              "[TILE_0]\nX 2\nY 1\nTILE GROUND:TEMPERATE:0:0\n"
                              "[TILE_1]\nX 4294967295\nY 0\nTILE GROUND:TEMPERATE:0:0\n"
                              "[TILE_2]\nX 0\nY 2\nTILE GROUND:TEMPERATE:0:0\n"
                              "[OBJECT_0]\nOBJ 2D_HEDGE:DEFENCES\nX 95.5\nY 63\n"
                              "[OBJECT_1]\nOBJ 2D_HEDGE:DEFENCES\nX 96\nY 1\n"
                              "[OBJECT_2]\nOBJ 2D_HEDGE:DEFENCES\nX -0.5\nY 1\n"
                              "[OBJECT_3]\nOBJ 2D_HEDGE:DEFENCES\nX 1e38\nY 1\n"
                              "[UNIT_0]\nSIDE 0\nUNIT VR_RIFLES\nX 2147483647\nY 1\n"
                              "[UNIT_1]\nSIDE 0\nUNIT VR_RIFLES\nX 1\nY -2147483648\n"
                              "[UNIT_2]\nSIDE 0\nUNIT VR_RIFLES\nX 2\nY 1\n");
  clip.Load(path.c_str());
  ASSERT_EQ(clip.GetTiles().mArrayCount, 1u);
  EXPECT_EQ(clip.GetTiles()[0].x, 2u);
  ASSERT_EQ(clip.GetObjects().mArrayCount, 1u);
  EXPECT_FLOAT_EQ(clip.GetObjects()[0].x, 95.5f);
  ASSERT_EQ(clip.GetUnits().mArrayCount, 1u);
  EXPECT_EQ(clip.GetUnits()[0].placement.x, 2);
  EXPECT_NE(testsupport::ReadFileBytes(KernelGetLogPath()).find("Clipboard unit 0 of " + path + " lies outside its rectangle"),
            std::string::npos);

  // What is left pastes next to the point.
  options.SetOption("EditorCopyFlags", CLIPBOARD_TILES | CLIPBOARD_OBJECTS | CLIPBOARD_UNITS);
  FakeUnitCreator units;
  clip.Paste(5, 5, map, &units);
  // Pasting at (5, 5) puts the corner at (4, 4), so relative tile (2, 1) lands on (6, 5).
  EXPECT_EQ(map.GetTile(6, 5).layers[0], Word("GROUND", 0));
  ASSERT_EQ(units.GetUnitCount(0), 1u);
  EXPECT_EQ(units.sides[0].mUnits[0].mTileX, 6);

  // A rectangle no map could hold refuses the whole clipboard.
  for (const char* size : {"WIDTH 257\nHEIGHT 1\n", "WIDTH 1\nHEIGHT -1\n", "WIDTH 2147483647\nHEIGHT 2\n"}) {
    testsupport::WriteFileBytes(path, std::string(size) + "[TILE_0]\nTILE GROUND:TEMPERATE:0:0\n");
    clip.Load(path.c_str());
    // The load before this loop left a width of 3 and one tile, so the zeros show that a refused
    // file also clears the old content.
    EXPECT_EQ(clip.GetWidth(), 0) << size;
    EXPECT_EQ(clip.GetTiles().mArrayCount, 0u) << size;
  }
}

TEST_F(ClipboardTest, PasteFollowsTheCopyFlags) {
  COptions options;
  gOptions = &options;
  CClipboard clip;
  map.GetTile(1, 1).layers[0] = Word("GROUND", 3);
  map.GetTile(2, 1).layers[1] = Word("WAY_ROAD", 0);
  map.GetTile(2, 1).rotation[1] = 1;
  map.AddObject(1.5f, 1.5f, world.Objects().FindObject("DEFENCES", "2D_HEDGE"));
  map.mPlacementCount[0] = 1;
  map.mPlacements[0][0] = {Template("VR_SCOUTCAR"), 2, 2, 90, 3, static_cast<std::int32_t>(Template("VR_RIFLES")), 1, 0, 1, 1};
  clip.Copy(1, 1, 3, 2, map);
  FakeUnitCreator units;

  options.SetOption("EditorCopyFlags", CLIPBOARD_TILES);
  clip.Paste(11, 11, map, &units);   // rectangle 10, 10 .. 12, 11
  EXPECT_EQ(map.GetTile(10, 10).layers[0], Word("GROUND", 3));
  EXPECT_EQ(map.GetTile(11, 10).layers[1], Word("WAY_ROAD", 0));
  EXPECT_EQ(map.GetTile(11, 10).rotation[1], 1);
  EXPECT_EQ(map.GetObjectCount(), 1u);
  EXPECT_EQ(units.GetUnitCount(0), 0u);
  EXPECT_EQ(map.mPlacementCount[0], 1u);

  options.SetOption("EditorCopyFlags", CLIPBOARD_OBJECTS | CLIPBOARD_UNITS);
  clip.Paste(21, 21, map, &units);   // rectangle 20, 20 .. 22, 21
  EXPECT_EQ(map.GetTile(21, 20).layers[1], 0u);
  ASSERT_EQ(map.GetObjectCount(), 2u);
  // The hedge stood half a tile in from the copied corner, so it lands half a tile in from (20,
  // 20); map rows run along negative Z.
  EXPECT_FLOAT_EQ(map.GetObject(1).X(), 20.5f * 32.0f);
  EXPECT_FLOAT_EQ(map.GetObject(1).Z(), -20.5f * 32.0f);
  // One placement makes two units: the car first, then the squad loaded in it, whose carrier is
  // index 0.
  ASSERT_EQ(units.GetUnitCount(0), 2u);
  const CUnit& car = units.sides[0].mUnits[0];
  EXPECT_EQ(car.mTileX, 21);
  EXPECT_EQ(car.mTileY, 21);
  EXPECT_EQ(car.mAttribs[world.Arena().FindAttrib("System_Carryover")], 1);
  EXPECT_EQ(map.GetTile(21, 21).unit, &car);
  EXPECT_EQ(units.sides[0].mUnits[1].mCarrier, 0);
  // The placements are those of the units now on the map.
  ASSERT_EQ(map.mPlacementCount[0], 1u);
  // Still one placement: the old one at (2, 2) has been replaced, and the loaded squad is folded
  // into its carrier's entry instead of getting its own.
  EXPECT_EQ(map.mPlacements[0][0].x, 21);
  EXPECT_EQ(map.mPlacements[0][0].loadedTemplate, static_cast<std::int32_t>(Template("VR_RIFLES")));
  EXPECT_EQ(map.mPlacements[0][0].carryOver, 1);

  // Units refused by the placement tests, off the map or beyond a full side are dropped.
  clip.Paste(0, 20, map, &units);   // the car would stand on (0, 20)
  clip.Paste(-5, 5, map, &units);
  EXPECT_EQ(units.GetUnitCount(0), 2u);
  // The count is forced to its limit; the fake would go on appending, so Paste itself has to stop.
  units.sides[0].mUnitCount = MAX_MAP_PLACEMENTS;
  clip.Paste(25, 25, map, &units);
  EXPECT_EQ(map.GetTile(25, 25).unit, nullptr);
}

}  // namespace
