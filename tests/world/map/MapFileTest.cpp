/*
 * Writes battle maps as tagged text and reads them back, checking that a saved map returns
 * unchanged, that an older layout and sparse files still load, and that faulty files are turned
 * away with the expected message. The tests pass text through files in a temporary folder, then
 * look at the map or save it again and compare the text. One table of faulty files feeds both ways
 * of loading: LoadMapFile ends in a fatal report, while LoadUntrustedMapFile returns false with a
 * reason and leaves the map alone.
 */
#include "support/Fatal.h"
#include "world/MapCompare.h"
#include "world/WorldFixtures.h"

#include "data/StringStore.h"
#include "tools/maps/WorldData.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/content/ObjectManager.h"
#include "world/units/SideArena.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace worldtest;

// The map, the data it names and a folder to write files in.
class MapFileTest : public ::testing::Test {
 protected:
  std::string SaveText(const CBattleMap& map, bool terrainLess = false) {
    std::string path = temp + "/SAVED.RKM";
    // Binary mode keeps the line ends as written, which matters because the tests search the text
    // for exact newlines.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    map.Save(file, terrainLess);
    std::fclose(file);
    return testsupport::ReadFileBytes(path);
  }
  void LoadText(CBattleMap& map, const std::string& text) {
    std::string path = temp + "/LOADED.RKM";
    testsupport::WriteFileBytes(path, text);
    map.LoadMapFile(path.c_str(), nullptr);
  }
  // The caller chooses the high bit, which marks words for the layers above the ground, so even a
  // GROUND definition can be put in an upper layer, as tile (39, 35) does below.
  std::uint32_t Word(const char* set, const char* def, std::uint32_t cx, std::uint32_t cy, bool upper) {
    const TTileDef* d = world.Tiles().FindTileDef(set, def, true);
    EXPECT_NE(d, nullptr) << def;
    std::uint32_t index = static_cast<std::uint32_t>(d - &world.Tiles().GetDef(0));
    return TilePackId(index, cx, cy) | (upper ? 0x80000000u : 0u);
  }
  std::int32_t Template(const char* name) { return world.Arena().FindSquadTemplate(name); }

  FakeMapHost host;
  ScopedTweak step{TWEAK_HEIGHT_STEP, 10};
  std::string temp = testsupport::MakeTempDir("mapfile");
  ScopedFolder folder{RealDataFolder()};
  CWorldData world;
};

TEST_F(MapFileTest, SavingThenLoadingKeepsEverything) {
  host.previewOrEditor = true;   // the map keeps its achievement goals
  CBattleTextManager texts;
  host.texts = &texts;
  host.rain = 3;

  CBattleMap map;
  std::uint32_t ground = Word("TEMPERATE", "GROUND", 0, 0, false);
  ASSERT_TRUE(map.ResizeMap(40, 36, 0, 0, "TEMPERATE", false, ground));
  map.GetTile(3, 4).layers[0] = Word("TEMPERATE", "GROUND", 2, 0, false);
  map.GetTile(3, 4).rotation[0] = 3;
  map.GetTile(3, 4).layers[1] = Word("TEMPERATE", "WAY_ROAD", 0, 0, true);
  map.GetTile(3, 4).rotation[1] = 1;
  map.GetTile(39, 35).layers[2] = Word("WINTER", "GROUND", 0, 0, true);
  map.GetTile(20, 20).layers[1] = Word("TEMPERATE", "WAY_ROAD", 0, 0, true);
  // Goals are reached through a pointer, so the block has to exist before goal 1 is filled in
  // below.
  map.mGoalBlock = std::make_unique<TAutoAchievementGoal[]>(MAX_MAP_GOALS);
  map.SetCorner(5, 5, 512);
  map.GridB()[7] = -300;   // the two grids may differ
  CObjectDef* house = world.Objects().FindObject("BUILDINGS", "2D_HOUSE_SMALL");
  CObjectDef* hedge = world.Objects().FindObject("DEFENCES", "2D_HEDGE");
  for (int i = 0; i < 3; ++i) {
    MapObject* object = map.AddObject(4.5f + i, 5.5f, i == 1 ? hedge : house);
    object->rotation = 1.5707964f * static_cast<float>(i);
    object->scale = 1.0f + 0.125f * static_cast<float>(i);
    object->drawFlag = i == 2;
    map.InitObject(static_cast<std::uint32_t>(i));
  }
  map.DeleteObject(0);   // ids 1 and 2 remain; they read back as 0 and 1
  map.mPlacementCount[0] = 2;
  map.mPlacements[0][0] = {static_cast<std::uint32_t>(Template("VR_RIFLES")), 17, 18, 90, 2, -1, -1, 0, 1 | (3 << 1), 1};
  // Of side 0 only this placement carries a load, so the file gets UNITL_0_1 but no UNITL_0_0; the
  // -1 in the one before means none.
  map.mPlacements[0][1] = {static_cast<std::uint32_t>(Template("VR_SCOUTCAR")), 19, 18, 359, 0, Template("VR_ATGUN"), 2, 0, 0, 0};
  map.mPlacementCount[1] = 1;
  map.mPlacements[1][0] = {static_cast<std::uint32_t>(Template("KS_HVTANK")), 22, 20, 180, 7, -1, 0, 0, 1, 0};
  map.mAITeams[1][3].a = 2;
  map.mAITeams[1][3].d[0] = 11;
  map.mAITeams[1][3].d[3] = -4;
  map.mAIPoints[23] = {30, 31};
  std::strcpy(map.mBonusNames[0][0], "BARRAGE");
  std::strcpy(map.mBonusNames[1][0], "RESUPPLY");
  std::strcpy(map.mBonusNames[1][1], "BARRAGE");
  map.mBonusCount[0] = 1;
  map.mBonusCount[1] = 2;
  // 2 | 64 = 66 reads back, whereas 64 alone in byte 0 is refused, as the D1_1_0 case among the
  // broken files shows.
  map.SetTileDataByte(17, 18, 0, 2 | 64);
  map.SetTileDataByte(17, 18, 1, 1);
  map.SetTileDataByte(30, 2, 3, 255);
  map.mScenarioMarks[1] = 1;
  std::strcpy(map.mReinforcements[1][2].tag, "IDS_REINFORCE");
  map.mReinforcements[1][2].turn = 5;
  map.mReinforcements[1][2].camera = 1;
  std::strcpy(map.mLighting[0], "DEFAULT");
  std::strcpy(map.mLighting[2], "DEFAULT_NIGHT");
  map.mPoints[0] = 400;
  map.mPoints[1] = 350;
  map.mPointsCoop = 200;
  map.mDeployment = 2;
  map.mSideId[0] = 1;
  map.mSideId[1] = 0;
  map.mStartTime = 1110;
  map.mMinPerTurn = 10;
  map.mGoalCount = 2;
  map.mGoalChecksum = 0xDEADBEEF;
  std::strcpy(map.mGoalBlock[1].tag, "HOLD_THE_CHAPEL");
  map.mGoalBlock[1].type = 4;
  map.mGoalBlock[1].prop[2] = 77;
  map.mGoalBlock[1].dprop[63] = 9;
  std::strcpy(map.mGoalBlock[1].message, "IDS_CHAPEL");
  const float at[3] = {100.0f, 0.0f, -200.0f};
  texts.ShowTextMarker(at, "IDS_MARK", 1, 0xFFFFFFFF, 0.0f, -1, 1000);

  std::string first = SaveText(map);
  EXPECT_NE(first.find("\nVERSION 2\n"), std::string::npos);
  EXPECT_NE(first.find("\nFLAGS 3\n"), std::string::npos);
  EXPECT_NE(first.find("\nRAIN 3\n"), std::string::npos);
  // Tiles are numbered row by row, so (3, 4) on a map 40 wide is 4 * 40 + 3 = 163. The two numbers
  // after the tag are a dictionary index and a rotation: ground cell 2 is entry 1 turned 3 times,
  // and the road is entry 2 turned once.
  EXPECT_NE(first.find("\nT163_0 1 3\nT163_1 2 1\n"), std::string::npos);   // tile (3, 4): ground cell 2 and a road
  EXPECT_NE(first.find("\nDE GROUND:TEMPERATE:2:0\n"), std::string::npos);
  EXPECT_EQ(first.find("\nT0_1 "), std::string::npos);   // empty upper layers are not written
  EXPECT_NE(first.find("\nUNITL_0_1 VR_ATGUN\n"), std::string::npos);
  EXPECT_EQ(first.find("UNITL_0_0"), std::string::npos);
  EXPECT_NE(first.find("\n[BTEXT0]\n"), std::string::npos);

  CBattleMap loaded;
  // The marker and the rain are cleared first, so that finding them again after the load proves
  // they came from the file.
  texts.HideTextMarker(1000);
  host.rain = 0;
  LoadText(loaded, first);
  ExpectSameMaps(map, loaded);
  EXPECT_EQ(host.rain, 3);
  EXPECT_STREQ(loaded.mGoalBlock[1].tag, "HOLD_THE_CHAPEL");
  EXPECT_EQ(loaded.mGoalBlock[1].prop[2], 77u);
  EXPECT_EQ(loaded.mGoalBlock[1].dprop[63], 9);
  EXPECT_STREQ(loaded.mGoalBlock[1].message, "IDS_CHAPEL");
  ASSERT_EQ(texts.GetCount(), 1u);
  EXPECT_STREQ(texts.GetEntry(0).tag, "IDS_MARK");
  // A second round gives the same file.
  EXPECT_EQ(SaveText(loaded), first);
}

// Reads a version 1 file, where a tile line names its definition in full instead of using a
// dictionary, the rotation has a line of its own, and heights are floats packed into text.
TEST_F(MapFileTest, OlderGenerationsStillRead) {
  CObjectDef* hedge = world.Objects().FindObject("DEFENCES", "2D_HEDGE");
  const float level[2] = {1.5f, -0.5f};
  // A map of 5 x 5 tiles has 6 x 6 corners, with a 4-byte float for each: 144 bytes.
  std::uint8_t heights[6 * 6 * 4] = {};
  std::memcpy(heights, &level[0], 4);
  std::memcpy(heights + 4, &level[1], 4);
  std::string binary;
  // Each byte becomes two characters, low half first, as '0' plus a value of 0 to 15: 0xC0 gives
  // "0<" and 0x3F gives "?3". A new HEIGHT line starts after 127 bytes, so the 144 bytes take one
  // line of 254 characters and one of 34.
  for (std::size_t i = 0; i < sizeof(heights); ++i) {
    if (i % 127 == 0) binary += i ? "\nHEIGHT " : "HEIGHT ";
    binary += static_cast<char>('0' + (heights[i] & 15));
    binary += static_cast<char>('0' + (heights[i] >> 4));
  }
  // Tile 5 on a map 5 wide is (0, 1). Its set is spelled in lower case to show that the lookup
  // ignores case. UNITT gives the squad template by number, where UNITTS in the other tests gives
  // a name.
  std::string text =
      "POINTS 250\nPOINTSCOOP 500\nVERSION 1\nDEPLOY TRUE\nFLAGS 1\n"
      "[TILES]\nWIDTH 5\nHEIGHT 5\n"
      "ROT0_0 0\nTILE0_0 GROUND:TEMPERATE:0:0\n"
      "ROT5_0 1\nTILE5_0 GROUND:temperate:1:0\nROT5_1 2\nTILE5_1 WAY_TRACK:TEMPERATE:0:0\n"
      "[HEIGHT]\n" + binary + "\n"
      "[OBJECTS]\nOBJECTCOUNT 1\nOBJ0 2D_HEDGE:DEFENCES\nOBJPOS0 40 0 -72\nOBJSCALE0 2\nOBJROT0 0.5\nOBJD0 TRUE\n"
      "[UNITS]\nUNITCOUNT_0 1\nUNITT_0_0 3\nUNITFACE_0_0 3\nUNITST_0_0 7\n";
  CBattleMap map;
  LoadText(map, text);
  // One POINTS value serves both sides, and the co-op points are expected to be 250 too, not the
  // 500 in the file.
  EXPECT_EQ(map.mPoints[0], 250);
  EXPECT_EQ(map.mPoints[1], 250);
  EXPECT_EQ(map.mPointsCoop, 250);
  EXPECT_EQ(map.mDeployment, 1);
  EXPECT_EQ(map.GetTile(0, 1).layers[0], Word("TEMPERATE", "GROUND", 1, 0, false));
  EXPECT_EQ(map.GetTile(0, 1).rotation[0], 1);
  EXPECT_EQ(map.GetTile(0, 1).layers[1], Word("TEMPERATE", "WAY_TRACK", 0, 0, true));
  EXPECT_EQ(map.GetTile(0, 1).rotation[1], 2);
  EXPECT_EQ(map.GetTile(1, 1).layers[0], 0u);   // no line: left as allocated
  // Heights are kept in 256ths: 1.5 * 256 = 384 and -0.5 * 256 = -128. The second float belongs to
  // corner (1, 0), so x runs fastest.
  EXPECT_EQ(map.GetCorner(false, 0, 0), 384);
  EXPECT_EQ(map.GetCorner(true, 1, 0), -128);
  ASSERT_EQ(map.GetObjectCount(), 1u);
  MapObject& object = map.GetObject(0);
  EXPECT_EQ(object.def, hedge);
  EXPECT_FLOAT_EQ(object.scale, 2.0f);
  EXPECT_FLOAT_EQ(object.rotation, 0.5f);
  EXPECT_EQ(object.drawFlag, 1);
  EXPECT_FLOAT_EQ(object.X(), 40.0f);
  ASSERT_EQ(map.mPlacementCount[0], 1u);
  EXPECT_EQ(map.mPlacements[0][0].squadTemplate, 3u);
  EXPECT_EQ(map.mPlacements[0][0].heading, 270);
  // A start state of 7 is lowered to 2.
  EXPECT_EQ(map.mPlacements[0][0].startState, 2);
  EXPECT_EQ(map.mPlacements[0][0].flags, 1);   // fixed unless told otherwise
  EXPECT_EQ(map.mPlacements[0][0].loadedTemplate, -1);
  EXPECT_STREQ(map.mStyle, "TEMPERATE");   // from tile (0, 0)
}

TEST_F(MapFileTest, OptionalChunksMayBeMissingAndAMissingFileIsDefaultGround) {
  CBattleMap map;
  // Leftovers as from an earlier map: the file has no UNITS or BONUS chunk, so the zeros below
  // show that loading resets what it does not find.
  map.mPlacementCount[0] = 3;
  map.mBonusCount[1] = 2;
  LoadText(map, "VERSION 2\n[TILES]\nWIDTH 2\nHEIGHT 3\n[OBJECTS]\n");
  EXPECT_EQ(map.GetWidth(), 2);
  EXPECT_EQ(map.GetHeight(), 3);
  EXPECT_EQ(map.mPlacementCount[0], 0u);
  EXPECT_EQ(map.mBonusCount[1], 0u);
  EXPECT_EQ(map.mAITeams[0][0].d[0], -1);
  EXPECT_EQ(map.GetObjectCount(), 0u);
  EXPECT_EQ(map.mDeployment, 0);
  EXPECT_NE(map.mFileChecksum, 0u);

  // An absent file is not fatal here: the map becomes 64 x 64 of the default tile, with a checksum
  // of 0.
  map.LoadMapFile((temp + "/NONE.RKM").c_str(), nullptr);
  EXPECT_EQ(map.GetWidth(), 64);
  EXPECT_EQ(map.GetHeight(), 64);
  EXPECT_EQ(map.GetTile(63, 63).layers[0], world.Tiles().GetDefaultTile());
  EXPECT_EQ(map.mFileChecksum, 0u);
}

// The text of a map file and the message it must produce, shared by the fatal and the refusing
// tests.
struct TBrokenMap {
  std::string text;
  std::string message;
};

// Map files that do not read, each with the report that names its fault.
std::vector<TBrokenMap> BrokenMaps(const std::string& file) {
  // A good beginning, to which most cases add a single fault, so that the message can be traced to
  // that line. Limits are tried one step over: 257 tiles on a side against 256, 65 units against
  // 64, a data byte of 256 against 255.
  const std::string tiles = "VERSION 2\n[TILES]\nWIDTH 4\nHEIGHT 4\nDIC 1\nDE GROUND:TEMPERATE:0:0\n";
  const std::string objects = "[OBJECTS]\nOBJECTCOUNT 0\n";
  return {
      {"VERSION 2\n" + objects, "Missing TILES chunk in map file: " + file},
      {tiles, "Missing OBJECTS chunk in map file: " + file},
      {tiles + "T7_0 0 4\n" + objects, "Bad ROT value T7_0 = 4"},
      {"VERSION 2\n[TILES]\nWIDTH 4\nHEIGHT 4\nDIC 1\nDE GROUND:TEMPERATE:0\nT0_0 0 0\n" + objects,
       "Malformed line: GROUND:TEMPERATE:0\nin file " + file},
      {"VERSION 2\n[TILES]\nWIDTH 4\nHEIGHT 4\nDIC 1\nDE GROUND:TEMPERATE:4:0\nT0_0 0 0\n" + objects,
       "Tile coords out of range in GROUND:TEMPERATE:4:0\nin " + file},
      {"[TILES]\nWIDTH 257\nHEIGHT 4\n" + objects, "Map size 257 x 4 in " + file + " is invalid (must be 1 to 256 on each side)"},
      {"[TILES]\nWIDTH 4\nHEIGHT 0\n" + objects, "Map size 4 x 0 in " + file + " is invalid (must be 1 to 256 on each side)"},
      {tiles + "[OBJECTS]\nOBJECTCOUNT 8193\n", "index<MAX_MAP_OBJECTS"},
      {tiles + "[OBJECTS]\nOBJECTCOUNT 1\nDIC 0\nO 0\n", "Missing OBJ entry O\nin " + file},
      {tiles + "[OBJECTS]\nOBJECTCOUNT 1\nDIC 1\nDE 2D_HEDGE\nO 0\n", "Malformed OBJ entry 2D_HEDGE\nin " + file},
      {tiles + "[OBJECTS]\nOBJECTCOUNT 1\nDIC 1\nDE 2D_HEDGE:DEFENCES\nO 0\n", "Missing OBJPOS entry OP\nin " + file},
      {tiles + objects + "[UNITS]\nUNITCOUNT_1 65\n", "Bad UNITCOUNT_1 = 65 in map file " + file + " (at most 64)"},
      {tiles + objects + "[UNITS]\nUNITCOUNT_0 1\nUNITTS_0_0 NOBODY\n",
       "Failed to find squad type NOBODY in map file " + file + " for UNITTS_0_0"},
      {tiles + objects + "[UNITS]\nUNITCOUNT_0 1\nUNITTS_0_0 VR_RIFLES\nUNITL_0_0 NOBODY\n",
       "Failed to find loaded squad type NOBODY in map file " + file + " for UNITL_0_0"},
      {tiles + objects + "[UNITS]\nUNITCOUNT_0 1\nUNITT_0_0 13\n", "Failed to find squad type 13 in map file " + file + " for UNITT_0_0"},
      {tiles + objects + "[UNITS]\nUNITCOUNT_0 1\nUNITTS_0_0 VR_RIFLES\nUNITX_0_0 100000\n",
       "Unit 0 of side 0 at 100000, 0 is off the 4 x 4 map in " + file},
      {tiles + objects + "[UNITS]\nUNITCOUNT_1 2\nUNITTS_1_0 VR_RIFLES\nUNITTS_1_1 VR_RIFLES\nUNITX_1_1 3\nUNITY_1_1 -5\n",
       "Unit 1 of side 1 at 3, -5 is off the 4 x 4 map in " + file},
      {tiles + objects + "[BONUS]\nBONUS0 " + std::string(64, 'B') + "\n",
       "Scenario bonus name too long: " + std::string(64, 'B')},
      {tiles + objects + "[TILEDATA]\nD1_1 3\n", "Invalid TILEDATA entry"},
      {tiles + objects + "[TILEDATA]\nD1_1_1 256\n", "Invalid data in TILEDATA entry"},
      {tiles + objects + "[TILEDATA]\nD1_1_0 64\n", "side>=0 && side<MAX_CAMPAIGN_SCENARIOS"},
  };
}

TEST_F(MapFileTest, BrokenFilesStopWithTheirMessage) {
  // The same map takes all the files in turn, so a load that stopped partway must not keep the
  // next from reporting its own fault.
  CBattleMap map;
  std::string file = temp + "/LOADED.RKM";
  const std::string tiles = "VERSION 2\n[TILES]\nWIDTH 4\nHEIGHT 4\nDIC 1\nDE GROUND:TEMPERATE:0:0\n";
  const std::string objects = "[OBJECTS]\nOBJECTCOUNT 0\n";
  for (const TBrokenMap& c : BrokenMaps(file)) {
    testsupport::WriteFileBytes(file, c.text);
    SCOPED_TRACE(c.text);
    EXPECT_FATAL(map.LoadMapFile(file.c_str(), nullptr), c.message);
  }
  std::string bonuses = tiles + objects + "[BONUS]\n";
  // Seventeen names, B0 to B16, are one more than the limit of 16.
  for (int i = 0; i < 17; ++i) bonuses += "BONUS1 B" + std::to_string(i) + "\n";
  testsupport::WriteFileBytes(file, bonuses);
  EXPECT_FATAL(map.LoadMapFile(file.c_str(), nullptr), "Trying to load too many BONUS entries into the map, max is 16");
}

// A refused file must leave nothing behind: the map is saved once before and again after every
// refusal, and the two texts must match.
TEST_F(MapFileTest, MapsFromOutsideAreRefusedAndTheMapStaysAsItWas) {
  CBattleMap map;
  LoadText(map, "VERSION 2\nPOINTS 300\n[TILES]\nWIDTH 3\nHEIGHT 2\nDIC 1\nDE WAY_ROAD:TEMPERATE:0:0\nT1_1 0 2\n"
                "[OBJECTS]\nOBJECTCOUNT 1\nDIC 1\nDE 2D_HEDGE:DEFENCES\nO 0\nOP 40 0 -40\n"
                "[UNITS]\nUNITCOUNT_1 1\nUNITTS_1_0 VR_RIFLES\nUNITX_1_0 2\n");
  const std::string before = SaveText(map);
  const std::string file = temp + "/OUTSIDE.RKM";
  std::vector<TBrokenMap> cases = BrokenMaps(file);
  std::string bonuses = "VERSION 2\n[TILES]\nWIDTH 4\nHEIGHT 4\n[OBJECTS]\n[BONUS]\n";
  for (int i = 0; i < 17; ++i) bonuses += "BONUS1 B" + std::to_string(i) + "\n";
  cases.push_back({bonuses, "Trying to load too many BONUS entries into the map, max is 16"});
  // An infinite coordinate is refused in the same way as an unreadable one: the message speaks of
  // failing to read the vector.
  cases.push_back({"VERSION 2\n[TILES]\nWIDTH 4\nHEIGHT 4\n[OBJECTS]\nOBJECTCOUNT 1\nDIC 1\n"
                   "DE 2D_HEDGE:DEFENCES\nO 0\nOP 1 inf 1\n",
                   "Failed to read the vector from tag OP in " + file});
  for (const TBrokenMap& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::WriteFileBytes(file, c.text);
    std::string reason;
    EXPECT_FALSE(map.LoadUntrustedMapFile(file.c_str(), nullptr, reason));
    EXPECT_EQ(reason, c.message);
    EXPECT_EQ(SaveText(map), before);
  }
  std::string reason;
  testsupport::WriteFileBytes(file, "VERSION 2\n[TILES]\nWIDTH 5\nHEIGHT 4\n[OBJECTS]\n");
  // After all those refusals the map still takes a good file, and the hedge it held is gone.
  EXPECT_TRUE(map.LoadUntrustedMapFile(file.c_str(), nullptr, reason)) << reason;
  EXPECT_EQ(map.GetWidth(), 5);
  EXPECT_EQ(map.GetObjectCount(), 0u);
}

// The expected headings are the facing's remainder by 4, times 90, in that order. 23860930 * 90 =
// 2147483700 would overflow a 32-bit int, while 23860930 % 4 = 2 gives 180. The remainder keeps
// its sign, so -1 gives -90 rather than 270.
TEST_F(MapFileTest, AUnitFacingIsAQuarterTurnCountedOnceRound) {
  const std::int32_t cases[][2] = {{0, 0},     {1, 90},           {3, 270},         {4, 0},   {-1, -90},
                                   {23860930, 180}, {2147483647, 270}, {-2147483647 - 1, 0}};
  for (const auto& c : cases) {
    CBattleMap map;
    LoadText(map, "VERSION 2\n[TILES]\nWIDTH 2\nHEIGHT 2\n[OBJECTS]\n[UNITS]\nUNITCOUNT_0 1\nUNITT_0_0 3\nUNITFACE_0_0 " +
                      std::to_string(c[0]) + "\n");
    EXPECT_EQ(map.mPlacements[0][0].heading, c[1]) << c[0];
  }
}

// Saves a map without its terrain: the size, the units and part of the tile data stay, while
// tiles, objects and AI teams go.
TEST_F(MapFileTest, TheTerrainLessFormKeepsOnlyTheScenario) {
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(20, 20, 0, 0, "TEMPERATE", false, Word("TEMPERATE", "GROUND", 0, 0, false)));
  map.AddObject(3.5f, 3.5f, world.Objects().FindObject("DEFENCES", "2D_HEDGE"));
  // Byte 0 of a tile's data is written in this form and byte 1 is not, so both are set here to
  // show the difference.
  map.SetTileDataByte(2, 2, 0, 5);
  map.SetTileDataByte(2, 2, 1, 1);
  map.mAITeams[0][0].a = 3;
  map.mPlacementCount[1] = 1;
  map.mPlacements[1][0] = {static_cast<std::uint32_t>(Template("KS_RIFLES")), 4, 5, 0, 0, -1, 0, 0, 1, 0};
  std::string text = SaveText(map, true);
  EXPECT_EQ(text.find("[TEAM]"), std::string::npos);
  // The size is still written although no tiles follow, so the loader can make a map of 20 x 20
  // for the units and data bytes.
  EXPECT_NE(text.find("[TILES]\nWIDTH 20\nHEIGHT 20\nDIC 0\n\n"), std::string::npos);
  EXPECT_NE(text.find("[OBJECTS]\nOBJECTCOUNT 0\nDIC 0\n\n"), std::string::npos);
  EXPECT_NE(text.find("D2_2_0 5\n"), std::string::npos);
  EXPECT_EQ(text.find("D2_2_1"), std::string::npos);

  // Read as the skirmish map, the empty tile dictionary skips the tile entries, and the file
  // has no checksum.
  host.skirmish = true;
  CBattleMap skirmish;
  LoadText(skirmish, text);
  EXPECT_EQ(skirmish.mFileChecksum, 0u);
  EXPECT_EQ(skirmish.GetTile(5, 5).layers[0], 0u);
  EXPECT_EQ(skirmish.mPlacementCount[1], 1u);
  EXPECT_EQ(skirmish.GetTileDataByte(2, 2, 0), 5);
}

}  // namespace
