/*
 * Checks the built-ins that read and change map tiles by calling them by name and comparing three
 * things: the value returned, the tile or combat fields touched, and the warnings logged. The
 * fixture builds a fresh battle for each test, and tests reach behind the built-ins through Map()
 * to set up tiles or inspect them. Reading Warnings() also empties the log, so each expected list
 * covers just the calls made since the previous read. Good calls are therefore checked for silence
 * before the deliberately bad ones begin.
 */
#include "BuiltinsBattleFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "kernel/maths/KernelRandom.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using builtinstest::Lines;

class MapBuiltinsTest : public builtinstest::BuiltinsBattleTest {
 protected:
  void SetUp() override {
    // The combat object makes WATER count as water in the terrain table the arena loads.
    BuildArena();
    // The map is wider than it is high, so mixing up x and y shows: tile 30, 20 exists, while 20,
    // 30 is off the map.
    BuildBattle(40, 30);
  }
  CBattleMap& Map() { return *battle->GetMap(); }
  // Sets the real, undamaged and last shown terrain together, so that a query gives the same
  // answer whichever of them it reads. A test that needs them to differ changes one afterwards.
  void SetTerrain(int32_t x, int32_t y, const char* name) {
    MapTile& tile = Map().GetTile(x, y);
    tile.terrain = tile.undamagedTerrain = tile.shownTerrain = static_cast<uint8_t>(FindTerrainType(name));
  }
};

TEST_F(MapBuiltinsTest, SizeAndThreatMaps) {
  EXPECT_EQ(Call("GetMapWidth"), 40);
  EXPECT_EQ(Call("GetMapHeight"), 30);

  // The low 8 bits of the value, in every tile, in that map only.
  Call("ClearThreatMap", {1, 300});
  Call("ClearThreatMap", {2, 7});
  // 300 does not fit in a tile's 8 bits, so 300 - 256 = 44 is stored. Clearing wraps the value,
  // unlike SetThreatMapValue below, which holds 300 at 255.
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(Map().GetTile(x, y).threat[1], 44) << x << "," << y;
  EXPECT_EQ(Map().GetTile(0, 0).threat[0], 0);
  // The arguments are x, y, then map; 39, 29 is the last tile, so the clear reached the far
  // corner.
  EXPECT_EQ(Call("GetThreatMapValue", {39, 29, 2}), 7);

  // Setting holds the value to 0..255.
  Call("SetThreatMapValue", {20, 21, 1, 300});
  Call("SetThreatMapValue", {20, 22, 1, -5});
  Call("SetThreatMapValue", {20, 23, 1, 200});
  EXPECT_EQ(Call("GetThreatMapValue", {20, 21, 1}), 255);
  EXPECT_EQ(Call("GetThreatMapValue", {20, 22, 1}), 0);
  EXPECT_EQ(Call("GetThreatMapValue", {20, 23, 1}), 200);
  EXPECT_TRUE(Warnings().empty());

  // A map outside 0..2 (-1 too, which the route built-ins take as no map) and a tile off the
  // map each warn and change nothing; the map index is judged first.
  Call("ClearThreatMap", {-1, 9});
  Call("ClearThreatMap", {3, 0});
  EXPECT_EQ(Call("GetThreatMapValue", {20, 21, 7}), 0);
  Call("SetThreatMapValue", {20, 21, -2, 1});
  EXPECT_EQ(Call("GetThreatMapValue", {20, 21, -1}), 0);
  Call("SetThreatMapValue", {20, 21, -1, 1});
  EXPECT_EQ(Call("GetThreatMapValue", {20, 21, 3}), 0);
  Call("SetThreatMapValue", {20, 21, 3, 1});
  EXPECT_EQ(Call("GetThreatMapValue", {40, 0, 1}), 0);
  Call("SetThreatMapValue", {0, -1, 2, 1});
  // Both the tile and the map index are bad here, and the single warning expected is the one about
  // the index.
  EXPECT_EQ(Call("GetThreatMapValue", {-1, 30, 3}), 0);
  EXPECT_EQ(Warnings(), (Lines{"ClearThreatMap Invalid threatIndex: -1",
                               "ClearThreatMap Invalid threatIndex: 3",
                               "GetThreatMapValue Invalid threatIndex: 20, 21 (7)",
                               "SetThreatMapValue Invalid threatIndex: 20, 21 (-2)",
                               "GetThreatMapValue Invalid threatIndex: 20, 21 (-1)",
                               "SetThreatMapValue Invalid threatIndex: 20, 21 (-1)",
                               "GetThreatMapValue Invalid threatIndex: 20, 21 (3)",
                               "SetThreatMapValue Invalid threatIndex: 20, 21 (3)",
                               "GetThreatMapValue Tile outside map: 40, 0 (1)",
                               "SetThreatMapValue Tile outside map: 0, -1 (2)",
                               "GetThreatMapValue Invalid threatIndex: -1, 30 (3)"}));
  EXPECT_EQ(Call("GetThreatMapValue", {20, 21, 1}), 255);
  // Tile 0, 0 still has what the two good clears left: 0 in map 0, 44 in map 1 and 7 in map 2.
  for (int32_t m = 0; m < 3; ++m) EXPECT_EQ(Map().GetTile(0, 0).threat[m], m == 1 ? 44 : m == 2 ? 7 : 0) << m;
  EXPECT_EQ(Map().GetTile(5, 5).threat[1], 44);
}

// The built-ins that read tiles, and the threat maps (which nothing that looks at changed
// tiles reads), leave the tiles off the list of tiles written since the sight pass, the marks and
// the route reach last looked; a tile a built-in changes is on it.
TEST_F(MapBuiltinsTest, ReadingTilesAndWritingThreatListNoTileAsWritten) {
  std::vector<std::uint32_t> noted;
  // Taking the list also empties it. This first take throws away whatever building the battle
  // noted, so that each take in the loop shows only what the call just before it wrote.
  Map().TakeRouteNotedTiles(noted);
  const std::vector<std::pair<const char*, std::vector<int32_t>>> calls = {
      {"GetThreatMapValue", {20, 21, 1}},       {"SetThreatMapValue", {20, 21, 1, 9}},
      {"ClearThreatMap", {2, 3}},               {"GetTerrainCoverValue", {20, 21, 0}},
      {"GetTerrainCoverValueFromLOS", {20, 21, 0, 1}}, {"IsTileWater", {20, 21}},
      {"IsTileSmoke", {20, 21}},                {"GetTileCoverFlag", {20, 21}},
      {"GetTileEdgeCover", {20, 21}},           {"GetTileLOS", {20, 21, 0}},
      {"GetTileDamage", {20, 21}},              {"GetUnitOnTile", {20, 21}},
      {"GetWreckOnTile", {20, 21}}};
  for (const auto& [name, values] : calls) {
    CallWith(name, values);
    ASSERT_TRUE(Map().TakeRouteNotedTiles(noted)) << name;
    EXPECT_TRUE(noted.empty()) << name;
  }
  // The threat writes did take place, even though they noted no tile: 9 from the set, 3 from the
  // clear of map 2.
  EXPECT_EQ(Call("GetThreatMapValue", {20, 21, 1}), 9);
  EXPECT_EQ(Call("GetThreatMapValue", {5, 6, 2}), 3);
  Call("DamageTile", {20, 21, 5});
  ASSERT_TRUE(Map().TakeRouteNotedTiles(noted));
  // A noted tile is its row times the map width plus its column: 21 * 40 + 20 = 860.
  EXPECT_EQ(noted, (std::vector<std::uint32_t>{21 * 40 + 20}));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MapBuiltinsTest, CoverWaterAndSmoke) {
  SetTerrain(20, 20, "WOODS");
  SetTerrain(21, 20, "WATER");
  Map().GetTile(22, 20).objectFlags |= 4;
  EXPECT_EQ(Call("GetTerrainCoverValue", {19, 20, 0}), 100);
  EXPECT_EQ(Call("GetTerrainCoverValue", {20, 20, 0}), 0);
  EXPECT_EQ(Call("GetTileCoverFlag", {20, 20}), 1);
  EXPECT_EQ(Call("GetTileCoverFlag", {19, 20}), 0);
  EXPECT_EQ(Call("IsTileWater", {21, 20}), 1);
  EXPECT_EQ(Call("IsTileWater", {20, 20}), 0);
  EXPECT_EQ(Call("IsTileSmoke", {22, 20}), 1);
  EXPECT_EQ(Call("IsTileSmoke", {21, 20}), 0);
  EXPECT_EQ(Call("GetTileEdgeCover", {20, 20}), 100);

  // Side 1 sees the woods; side 0 last saw open ground there.
  Map().GetTile(20, 20).shownTerrain = static_cast<uint8_t>(FindTerrainType("OPEN"));
  // Sight has one byte for each side, side 0 in the low one, so bit 8 lets side 1 alone see the
  // tile. Side 1 gets the real woods, 0, and side 0 the remembered open ground, 100.
  Map().GetTile(20, 20).sight = 1u << 8;
  EXPECT_EQ(Call("GetTerrainCoverValueFromLOS", {20, 20, 0, 0}), 100);
  EXPECT_EQ(Call("GetTerrainCoverValueFromLOS", {20, 20, 0, 1}), 0);
  EXPECT_TRUE(Warnings().empty());

  // Each row gives exactly one warning, in table order. The first two rows share a tile off the
  // map: index 8 is reported before the tile is looked at, while 7 is a valid index and so the
  // tile is reported. The two edge cover built-ins answer 100 on failure, the same as a tile
  // without edge cover, not 0.
  struct Case {
    const char* name;
    std::initializer_list<int32_t> args;
    int32_t result;
  } bad[] = {
      {"GetTerrainCoverValue", {-1, 20, 8}, 0},          {"GetTerrainCoverValue", {-1, 20, 7}, 0},
      {"GetTerrainCoverValueFromLOS", {20, 20, 0, 2}, 0}, {"GetTerrainCoverValueFromLOS", {20, 30, 0, 0}, 0},
      {"IsTileWater", {40, 0}, 0},                        {"IsTileSmoke", {0, 30}, 0},
      {"GetTileCoverFlag", {40, 40}, 0},                  {"GetTileEdgeCover", {-1, -1}, 100},
      {"GetEdgeCoverModifier", {0, 1000}, 100},
  };
  for (const Case& c : bad) EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
  EXPECT_EQ(Warnings(), (Lines{"GetTerrainCoverValue Invalid index: 8", "GetTerrainCoverValue tile is off map: -1, 20",
                               "GetTerrainCoverValueFromLOS tile is off map, or side invalid: 20, 20 for 2",
                               "GetTerrainCoverValueFromLOS tile is off map, or side invalid: 20, 30 for 0",
                               "IsTileWater tile is off map: 40, 0", "IsTileSmoke tile is off map: 0, 30",
                               "GetTileCoverFlag Off map:  40, 40", "GetTileEdgeCover tile is off map: -1, -1",
                               "GetEdgeCoverModifier Invalid unit"}));
}

TEST_F(MapBuiltinsTest, TileSightPerSide) {
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  CCombat& combat = *battle->GetCombat();
  // Cleared by hand before each step, so that a 1 afterwards can come only from the call under
  // test.
  combat.mLosRequest = 0;
  Call("SetTileLOS", {20, 20, 1, 5});
  // The value 5 is just a yes: it sets the lowest bit of side 1's byte and is not stored as a
  // number.
  EXPECT_EQ(Map().GetTile(20, 20).sight, 1u << 8);
  EXPECT_EQ(Call("GetTileLOS", {20, 20, 1}), 1);
  EXPECT_EQ(Call("GetTileLOS", {20, 20, 0}), 0);
  EXPECT_EQ(combat.mLosRequest, 1);

  // Hiding asks for a sight pass only in battle turns.
  combat.mLosRequest = 0;
  Call("SetTileLOS", {20, 20, 1, 0});
  EXPECT_EQ(Call("GetTileLOS", {20, 20, 1}), 0);
  EXPECT_EQ(combat.mLosRequest, 0);
  ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  // Side 1's byte holds 2 here, not the 1 that SetTileLOS writes. Hiding must clear the whole
  // byte, not just its lowest bit, and leave side 0's byte alone.
  Map().GetTile(20, 20).sight = 0x0201;
  Call("SetTileLOS", {20, 20, 1, 0});
  EXPECT_EQ(Map().GetTile(20, 20).sight, 0x0001u);
  EXPECT_EQ(combat.mLosRequest, 1);

  // Bad tiles and sides do nothing and read 0, silently.
  Call("SetTileLOS", {20, 20, 2, 1});
  Call("SetTileLOS", {-1, 20, 0, 1});
  EXPECT_EQ(Call("GetTileLOS", {20, 20, 2}), 0);
  EXPECT_EQ(Call("GetTileLOS", {20, 30, 0}), 0);
  EXPECT_EQ(Map().GetTile(20, 20).sight, 0x0001u);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MapBuiltinsTest, DamageIsHeldTo0To255AndSmokeNeverMovesTheBattleSeed) {
  CCombat& combat = *battle->GetCombat();
  const uint32_t seed = combat.mSeed;
  Call("DamageTile", {20, 20, -500});
  EXPECT_EQ(Call("GetTileDamage", {20, 20}), 0);
  Call("DamageTile", {20, 20, 500});
  EXPECT_EQ(Call("GetTileDamage", {20, 20}), 255);
  Call("DamageTile", {20, 20, 10});
  // The tile already stands at 255, so adding INT32_MAX would overflow 32 bits; the result must
  // still be 255 and not wrap round to a negative number.
  Call("DamageTile", {20, 20, INT32_MAX});
  EXPECT_EQ(Call("GetTileDamage", {20, 20}), 255);
  Call("DamageTile", {20, 20, INT32_MIN});
  EXPECT_EQ(Call("GetTileDamage", {20, 20}), 0);

  // Heavy damage on dry ground now and then leaves smoke inside the tile; water never does.
  SetTerrain(22, 20, "WATER");
  SetRandomSeed(77);
  seams.presenter.spots.clear();
  for (int i = 0; i < 200; ++i) Call("DamageTile", {22, 20, 40});
  EXPECT_TRUE(seams.presenter.spots.empty());
  // 31 is one below the amount that can smoke. The tile reaches 255 on the ninth hit, yet nothing
  // appears, so the amount of a single call decides, not the damage built up.
  for (int i = 0; i < 200; ++i) Call("DamageTile", {21, 20, 31});
  EXPECT_TRUE(seams.presenter.spots.empty());
  // The next number must be the first one after seed 77, which shows that neither loop drew any.
  // This check draws one itself, so the seed is set again below.
  EXPECT_EQ(RandomNumber() , [] { uint32_t s = 77; return static_cast<int32_t>(RandomStep(s)); }())
      << "nothing drew from the shared generator";
  SetRandomSeed(77);
  for (int i = 0; i < 200; ++i) Call("DamageTile", {20, 20, 32});
  EXPECT_GT(seams.presenter.spots.size(), 2u);
  for (const auto& spot : seams.presenter.spots) {
    EXPECT_EQ(spot.name, "crater_smoke");
    EXPECT_EQ(spot.showSide, -1);
    // Smoke stays in the middle half of the tile on both axes, from 0.25 up to but not including
    // 0.75.
    EXPECT_TRUE(spot.x >= 20.25f && spot.x < 20.75f && spot.y >= 20.25f && spot.y < 20.75f) << spot.x << "," << spot.y;
  }
  // The smoke's chance and place must come from a generator other than the battle's own, whose
  // seed is unchanged after all those hits.
  EXPECT_EQ(combat.mSeed, seed);

  Call("DamageTile", {40, 0, 1});
  EXPECT_EQ(Call("GetTileDamage", {0, 30}), 0);
  EXPECT_EQ(Warnings(), (Lines{"DamageTile Off map:  40, 0", "GetTileDamage Tile out of range: 0, 30"}));
}

TEST_F(MapBuiltinsTest, HeightsInHundredthsShiftedDown) {
  EXPECT_EQ(Call("GetTileHeight", {20, 20}), 0);
  Call("SetTileHeight", {20, 20, 1});
  EXPECT_EQ(Call("GetTileHeight", {20, 20}), 100);
  Call("SetTileHeight", {20, 20, -2, 1});
  EXPECT_EQ(Call("GetTileHeight", {20, 20}), -200);
  // A centre 1/256 of a level below ground is -1 (an arithmetic shift, not a division).
  for (int32_t c = 0; c < 4; ++c) Map().SetCorner(30 + (c & 1), 20 + (c >> 1), -1);
  EXPECT_EQ(Call("GetTileHeight", {30, 20}), -1);
  for (int32_t c = 0; c < 4; ++c) Map().SetCorner(30 + (c & 1), 20 + (c >> 1), 1);
  EXPECT_EQ(Call("GetTileHeight", {30, 20}), 0);
  Call("GetTileHeight", {40, 0});
  Call("SetTileHeight", {0, 30, 1});
  EXPECT_EQ(Warnings(), (Lines{"GetTileHeight Tile out of range: 40, 0", "SetTileHeight Tile out of range: 0, 30"}));
}

TEST_F(MapBuiltinsTest, EffectsOnTheMenOfTheMask) {
  CUnit& unit = Unit(1, 2, 0, 20, 20);
  unit.mManCount = 3;
  // The mask has bits 0, 2, 5 and 6 set, but the unit has three men, so only men 0 and 2 get the
  // effect and the higher bits are ignored. The call for 1003 adds no effect.
  Call("PlayEffect", {1002, 0b1100101, Str("sparks")});
  Call("PlayEffect", {1003, 1, Str("nobody")});
  EXPECT_EQ(seams.presenter.manEffects, (std::vector<std::string>{"1002 0 sparks", "1002 2 sparks"}));
}

}  // namespace
