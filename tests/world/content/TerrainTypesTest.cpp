/*
 * Checks the terrain table: how its text is parsed, which data errors stop the load, and how rows
 * are used by the map and by combat. Tests pass text to the loader and read the result from the
 * global gTerrain, which a later load replaces. Besides its plain row, a terrain has a wrecked
 * variant MAX_TERRAIN_TYPES places further on. A tile's final row comes from following the damage
 * chain and then switching to that variant if a wreck stands there.
 */
#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using worldtest::LoadTerrainText;

TEST(TerrainTypesTest, ReadsTypesRowsAndMergesWreckRows) {
  LoadTerrainText(
      "TYPE foot\nTYPE WHEELS\n"
      "[Open]\nFOOT 4\nWHEELS 0\nCOVERFLAGS 3\nCOVERVALUE0 10\nCOVERVALUE1 10\nCOVERVALUE2 10\nCOVERVALUE3 10\n"
      "COVERVALUE4 7\nANIMSET 2\n"
      "[Wreck]\nFOOT 8\nWHEELS 6\nCOVERFLAGS 1\nCOVERVALUE0 5\nCOVERVALUE1 20\nCOVERVALUE2 5\nCOVERVALUE3 20\n"
      "[WATER]\nFOOT 9998\nWHEELS 9998\nWATERCOLOUR 5A7890\n");
  ASSERT_EQ(gTerrain.squadTypeCount, 2u);
  EXPECT_STREQ(gTerrain.squadTypes[0], "FOOT");
  ASSERT_EQ(gTerrain.rowCount, 3u);
  EXPECT_STREQ(gTerrain.rows[0].name, "OPEN");
  EXPECT_EQ(FindTerrainType("open"), 0);
  EXPECT_EQ(FindTerrainType("WRECK"), 1);   // "Wreck" in any case is the wreck row
  EXPECT_EQ(FindTerrainType("MUD"), -1);
  // Row 2 is water as soon as it is loaded; it has a WATERCOLOUR. Row 3 is past the last row and
  // simply answers false.
  EXPECT_TRUE(IsTerrainWater(2));
  EXPECT_FALSE(IsTerrainWater(0));
  EXPECT_FALSE(IsTerrainWater(3));
  EXPECT_EQ(gTerrain.rows[0].animSet, 2);

  // The wrecked form of OPEN merges both rows. Cover values 0 and 1 take the lower number (10 and
  // 5 give 5, 10 and 20 give 10), while 2 and 3 take the higher (10 and 20). Value 4, which the
  // wreck row does not give, stays 7.
  const TTerrainType& wrecked = gTerrain.rows[MAX_TERRAIN_TYPES + 0];
  EXPECT_EQ(wrecked.cover[0], 5);
  EXPECT_EQ(wrecked.cover[1], 10);
  EXPECT_EQ(wrecked.cover[2], 10);
  EXPECT_EQ(wrecked.cover[3], 20);
  EXPECT_EQ(wrecked.cover[4], 7);
  EXPECT_EQ(wrecked.coverFlags, 1u);
  // The costs 8 and 6 are the wreck row's, here also the higher of each pair.
  EXPECT_EQ(wrecked.moveCost[0], 8);
  EXPECT_EQ(wrecked.moveCost[1], 6);
  EXPECT_NE(gDataFileChecksums[0], 0u);
}

TEST(TerrainTypesTest, DataErrorsStopLoading) {
  // These shared pieces are valid, so a case that uses them differs from a good table just by the
  // error it tests.
  const std::string types = "TYPE FOOT\nTYPE WHEELS\n";
  const std::string wreck = "[WRECK]\nFOOT 8\nWHEELS 6\n";
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {types + "[OPEN]\nFOOT 3\nWHEELS 2\n" + wreck,
       "Found an odd number terrain cost.  This is invalid, due to the way we cost diagonal movement.\nFOOT, OPEN"},
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\n", "Cannot find a Wreck terrain type"},
      {types + "[OPEN]\nFOOT 4\n" + wreck, "Missing tag WHEELS in chunk OPEN"},
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\nCOVERVALUE9 4\n" + wreck, "Found unused/bad strings in terrain chunk OPEN"},
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\nANIMSET 4\n" + wreck, "ANIMSET must be [0,3]: 4 (OPEN) <FromData>"},
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\nDAMAGETHRESHOLD 256\nDAMAGEDTYPE WRECK\n" + wreck,
       "Terrain type OPEN has DAMAGETHRESHOLD greater than 255"},
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\nDAMAGETHRESHOLD 20\n" + wreck,
       "Terrain type OPEN has DAMAGETHRESHOLD but no DAGAMEDTYPE"},
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\nDAMAGETHRESHOLD 20\nDAMAGEDTYPE LAVA\n" + wreck,
       "DAMAGEDTYPE LAVA invalid in terrain type OPEN"},
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\nDAMAGETHRESHOLD 20\nDAMAGEDTYPE HOLE\n[HOLE]\nFOOT 4\nWHEELS 2\n"
               "DAMAGETHRESHOLD 10\nDAMAGEDTYPE OPEN\n" + wreck,
       "Terrain type HOLE has a lower DAMAGETHRESHOLD than parent type OPEN"},
      // Equal thresholds pass the check above, so only the loop check stops this table.
      {types + "[OPEN]\nFOOT 4\nWHEELS 2\nDAMAGETHRESHOLD 20\nDAMAGEDTYPE HOLE\n[HOLE]\nFOOT 4\nWHEELS 2\n"
               "DAMAGETHRESHOLD 20\nDAMAGEDTYPE OPEN\n" + wreck,
       "DAMAGEDTYPE chain of terrain type OPEN loops"},
      {"TYPE ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\n" + wreck,
       "Terrain type ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456 name is too long (must be 31 or less)"},
  };
  for (const Case& c : cases) EXPECT_FATAL(LoadTerrainText(c.text), c.message);

  std::string many;
  // The loop makes 33 types, T0 to T32, one above the limit. No chunks follow, so the count has to
  // be checked before the missing wreck row is reported.
  for (int i = 0; i < 33; ++i) many += "TYPE T" + std::to_string(i) + "\n";
  EXPECT_FATAL(LoadTerrainText(many), "Too many squad types in terrain file (must be 32 or less)");
}

TEST(TerrainTypesTest, DamageChainAndWreckResolveTheTileTerrain) {
  LoadTerrainText(
      "TYPE FOOT\n[A]\nFOOT 2\nDAMAGETHRESHOLD 10\nDAMAGEDTYPE B\n[B]\nFOOT 2\nDAMAGETHRESHOLD 20\nDAMAGEDTYPE C\n"
      "[C]\nFOOT 2\n[WRECK]\nFOOT 2\n");
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(20, 20, 0, 0, nullptr, false, 0));
  MapTile& tile = map.GetTile(3, 3);
  // Reaching a threshold is enough to move on: 9 stays on A, 15 passes 10 and gives B, and exactly
  // 20 gives C. C has no threshold, so even 255 ends there.
  const struct {
    std::uint8_t damage;
    std::uint8_t terrain;
  } steps[] = {{0, 0}, {9, 0}, {15, 1}, {20, 2}, {255, 2}};
  for (auto step : steps) {
    tile.damage = step.damage;
    // The tile's terrain is brought up to date by this call, so it must follow the change of
    // damage.
    map.ResolveTerrainAt(3, 3);
    EXPECT_EQ(tile.terrain, step.terrain) << int(step.damage);
  }
  CUnit wreck;
  tile.wreck = &wreck;
  map.ResolveTerrainAt(3, 3);
  // Damage is still 255 from the last step, so the tile resolves to C, row 2, and the wreck
  // selects that row's wrecked variant.
  EXPECT_EQ(tile.terrain, MAX_TERRAIN_TYPES + 2);
}

TEST(TerrainTypesTest, CombatMakesTheWaterRowWater) {
  LoadTerrainText("TYPE FOOT\n[water]\nFOOT 9998\n[WRECK]\nFOOT 2\n");
  // This water row has no WATERCOLOUR, so loading alone does not make it water. Constructing a
  // CCombat finds the row by name and marks it.
  EXPECT_FALSE(IsTerrainWater(0));
  {
    CCombat combat(worldtest::kTestSeed);
    EXPECT_TRUE(IsTerrainWater(0));
    EXPECT_EQ(combat.mSeed, worldtest::kTestSeed);
    EXPECT_EQ(combat.mLosRequest, 1);
    EXPECT_EQ(combat.mReactionMode, 255);
  }
  // The new table has no WATER row, so the constructor itself must stop.
  LoadTerrainText("TYPE FOOT\n[OPEN]\nFOOT 2\n[WRECK]\nFOOT 2\n");
  EXPECT_FATAL(CCombat combat(worldtest::kTestSeed), "Cannot find a Water terrain type");
}

TEST(TerrainTypesTest, TheGamesOwnTerrainFileLoads) {
  worldtest::ScopedFolder folder(worldtest::RealDataFolder());
  LoadTerrainTypes(nullptr);
  EXPECT_EQ(gTerrain.squadTypeCount, 5u);
  EXPECT_GE(FindTerrainType("WRECK"), 0);
  EXPECT_TRUE(IsTerrainWater(FindTerrainType("WATER")));
  std::int32_t woods = FindTerrainType("WOODS");
  ASSERT_GE(woods, 0);
  EXPECT_EQ(gTerrain.rows[woods].damagedType, FindTerrainType("BROKENWOODS"));
  // Move costs must be even because of how diagonal movement is costed; the loader refuses odd
  // ones.
  for (std::uint32_t r = 0; r < gTerrain.rowCount; ++r)
    for (std::uint32_t t = 0; t < gTerrain.squadTypeCount; ++t) EXPECT_EQ(gTerrain.rows[r].moveCost[t] % 2, 0);
}

}  // namespace
