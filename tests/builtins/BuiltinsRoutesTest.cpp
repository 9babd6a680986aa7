#include "BuiltinsBattleFixture.h"

#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using builtinstest::Lines;

// A 40 x 40 battle of open ground (play runs over tiles 16..23); WALKER (FOOT: open 4, woods
// 6 x 150% = 9) stands at (17, 20).
class RoutesTest : public builtinstest::BuiltinsBattleTest {
 protected:
  void SetUp() override {
    BuildBattle();
    BuildArena();
    walker = &Unit(0, 0, 0, 17, 20);
  }
  void SetTerrain(int32_t x, int32_t y, const char* name) {
    MapTile& tile = battle->GetMap()->GetTile(x, y);
    tile.terrain = tile.undamagedTerrain = static_cast<uint8_t>(FindTerrainType(name));
  }
  void SeeTile(int32_t x, int32_t y, int32_t side) { battle->GetMap()->GetTile(x, y).sight |= 1u << (8 * side); }
  std::vector<int32_t> CheckRoute() {
    std::vector<int32_t> xy;
    for (int32_t i = 0; i < Call("GetCheckRouteLength"); ++i) {
      xy.push_back(Call("GetCheckRouteX", {i}));
      xy.push_back(Call("GetCheckRouteY", {i}));
    }
    return xy;
  }
  CCombat& Combat() { return *battle->GetCombat(); }

  CUnit* walker = nullptr;
};

TEST_F(RoutesTest, RouteCostsWithTheSameCostBitAndTheAvoidanceModes) {
  // A unit the side sees on (18, 20) blocks the straight line; woods lie on (18, 21).
  Unit(1, 0, 1, 18, 20);
  SeeTile(18, 20, 0);
  SetTerrain(18, 21, "WOODS");
  struct Case {
    std::initializer_list<int32_t> args;
    int32_t cost;
    const char* why;
  } cases[] = {
      {{0, 19, 20}, 12, "mode 0: around the unit by the open diagonals"},
      {{0, 19, 20, 0, 3}, 12, "3 is no mode: 0"},
      {{0, 19, 20, 0, 2}, 8, "mode 2: straight through the unit"},
      {{0, 19, 20, 0, 130}, 8, "128 + 2: same costs, through the unit"},
      {{0, 19, 21, 0, 0}, 16, "three open steps (4 + 6 + 6) beat the woods (13 + 4)"},
      {{0, 19, 21, 0, 128}, 17, "same costs: the two steps through the woods, priced by their terrain"},
      {{0, 10, 20}, -1, "the border is closed to a unit in play"},
      {{0, 17, 20}, 0, "its own tile"},
      {{5, 19, 20}, 0, "no unit"},
      {{0, 40, 20}, 0, "off the map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call("GetRouteCost", c.args), c.cost) << c.why;
    EXPECT_EQ(Combat().mFlatCosts, 0) << c.why;
  }
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(RoutesTest, TheSameCostSwitchIsClearedOnEveryWayOut) {
  // Left on by someone else: every route built-in leaves it off, early returns included.
  struct Case {
    const char* name;
    std::initializer_list<int32_t> args;
  } cases[] = {
      {"GetRouteCost", {9, 19, 20, 0, 130}}, {"GetRouteCost", {0, -1, 20, 0, 130}}, {"CheckTileStep", {0, 30, 20}},
      {"CheckTileStep", {0, 18, 20}},        {"SetRoute", {9, 18, 20}},             {"SetRouteUsingThreat", {0, 18, 20, 1}},
      {"GetRouteCostUsingThreat", {0, 50, 20, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Combat().mFlatCosts = 1;
    Call(c.name, c.args);
    EXPECT_EQ(Combat().mFlatCosts, 0) << c.name;
  }
}

TEST_F(RoutesTest, TheCheckRouteHoldsTheLastSearchOrLine) {
  EXPECT_EQ(Call("GetRouteCost", {0, 19, 22}), 12);
  EXPECT_EQ(CheckRoute(), (std::vector<int32_t>{17, 20, 18, 21, 19, 22}));
  EXPECT_EQ(Call("GetCheckRouteCost", {1}), 6);
  for (int32_t index : {-1, 3, 1000}) {
    EXPECT_EQ(Call("GetCheckRouteX", {index}), 0);
    EXPECT_EQ(Call("GetCheckRouteY", {index}), 0);
    EXPECT_EQ(Call("GetCheckRouteCost", {index}), 0);
  }

  // A tile line replaces it, corner tiles included.
  Call("BuildTileLine", {17, 17, 20, 17});
  EXPECT_EQ(CheckRoute(), (std::vector<int32_t>{17, 17, 18, 17, 19, 17, 20, 17}));
  Call("BuildTileLine", {17, 17, 40, 17});
  Call("BuildTileLine", {-1, 17, 20, 17});
  EXPECT_EQ(Warnings(), (Lines{"BuildTileLine Tile out of bounds (17,17)-(40,17)",
                               "BuildTileLine Tile out of bounds (-1,17)-(20,17)"}));
  EXPECT_EQ(Call("GetCheckRouteLength"), 4);

  // With showRoute the battle screen's route display gets a copy.
  CKArray<TRouteStep> shown{16, 16};
  Combat().mDisplayedRoute = &shown;
  Call("GetRouteCost", {0, 18, 20, 0});
  EXPECT_EQ(shown.mArrayCount, 0u);
  Call("GetRouteCost", {0, 18, 20, 1});
  EXPECT_EQ(shown.mArrayCount, 2u);
  Call("GetRouteCostUsingThreat", {0, 19, 20, 1, 0, -1});
  EXPECT_EQ(shown.mArrayCount, 3u);
  Combat().mDisplayedRoute = nullptr;
}

// A route only tested for being below 0, as the computer's stand check asks it, leaves the
// script the check route the search itself leaves: read in the same FUNCTION, read later after
// the program changed the ground, or after a built-in that changes the ground ran first.
TEST_F(RoutesTest, ARouteOnlyTestedBelowZeroLeavesTheCheckRouteTheSearchLeaves) {
  CCScript script("STAND.BSF", R"(FUNCTION Ask(X, Y)
{
  IF (GetRouteCost(0, X, Y, 0, 1) < 0)
  {
    RETURN -1
  }
  RETURN GetCheckRouteLength()
}
FUNCTION AskOnly(X, Y)
{
  IF (GetRouteCost(0, X, Y, 0, 1) < 0)
  {
    RETURN -1
  }
  RETURN 0
}
FUNCTION AskThenDamage(X, Y)
{
  IF (GetRouteCost(0, X, Y, 0, 1) < 0)
  {
    RETURN -1
  }
  DamageTile(18, 21, 255)
  RETURN GetCheckRouteLength()
}
FUNCTION AskThenThreat(X, Y)
{
  IF (GetRouteCost(0, X, Y, 0, 1) < 0)
  {
    RETURN -1
  }
  SetThreatMapValue(18, 21, 0, 255)
  SetThreatMapValue(18, 20, 0, GetThreatMapValue(18, 21, 0))
  RETURN GetCheckRouteLength()
}
)", &Handler(), nullptr);
  CScriptInstance instance(&script, 77);
  auto run = [&instance](const char* name, int32_t x, int32_t y) {
    const TScriptNamedValue values[] = {{"X", x}, {"Y", y}, {"", 0}};
    return instance.CallFunctionNamed(name, values);
  };
  // What the search leaves, asked straight.
  auto searched = [this](int32_t x, int32_t y) {
    const int32_t cost = Call("GetRouteCost", {0, x, y, 0, 1});
    return std::make_pair(cost < 0 ? -1 : Call("GetCheckRouteLength"), CheckRoute());
  };
  // Open ground, the closed border, a tile walled in all round, and one behind a wall's end.
  battle->GetMap()->GetTile(21, 18).mark |= 0xF0;
  battle->GetMap()->GetTile(20, 22).mark |= 0x20;
  for (auto [x, y] : {std::pair{19, 22}, {10, 20}, {21, 18}, {21, 22}}) {
    const auto expected = searched(x, y);
    EXPECT_EQ(run("Ask", x, y), expected.first) << x << "," << y;
    EXPECT_EQ(CheckRoute(), expected.second) << x << "," << y;
  }

  // Woods on the way once the FUNCTION has returned: the route read is the one asked for.
  const uint8_t open = battle->GetMap()->GetTile(18, 21).terrain;
  const auto before = searched(19, 22);
  ASSERT_EQ(run("AskOnly", 19, 22), 0);
  SetTerrain(18, 21, "WOODS");
  EXPECT_EQ(CheckRoute(), before.second);
  EXPECT_NE(searched(19, 22).second, before.second) << "the woods change the route";

  // Damage the script does itself after asking comes after the route too: here damage turns
  // the open ground to woods.
  battle->GetMap()->GetTile(18, 21).terrain = battle->GetMap()->GetTile(18, 21).undamagedTerrain = open;
  struct TDamagedToWoods {
    TTerrainType& row;
    const TTerrainType kept;
    ~TDamagedToWoods() { row = kept; }
  } damaged{gTerrain.rows[open], gTerrain.rows[open]};
  damaged.row.damageThreshold = 1;
  damaged.row.damagedType = static_cast<uint8_t>(FindTerrainType("WOODS"));
  const auto undamaged = searched(19, 22);
  EXPECT_EQ(run("AskThenDamage", 19, 22), undamaged.first);
  EXPECT_EQ(CheckRoute(), undamaged.second);
  EXPECT_FALSE(Combat().OwesQuery());
  const auto damagedRoute = searched(19, 22);
  EXPECT_NE(damagedRoute.second, undamaged.second) << "the damage changes the route";

  // The threat maps the script marks after asking price nothing the stand check asked.
  EXPECT_EQ(run("AskThenThreat", 19, 22), damagedRoute.first);
  EXPECT_EQ(CheckRoute(), damagedRoute.second);
}

TEST_F(RoutesTest, CheckTileStepTestsNeighboursOnly) {
  Unit(1, 0, 1, 18, 20);
  SeeTile(18, 20, 0);
  SetTerrain(17, 21, "WATER");
  Call("BuildTileLine", {16, 16, 23, 16});
  // Two columns away: 0, and no search replaced the check route.
  EXPECT_EQ(Call("CheckTileStep", {0, 19, 20}), 0);
  EXPECT_EQ(Call("GetCheckRouteLength"), 8);
  // Neighbours step whatever stands there or however dear the ground; its own tile is no step.
  EXPECT_EQ(Call("CheckTileStep", {0, 18, 20}), 1);
  EXPECT_EQ(Call("CheckTileStep", {0, 17, 21}), 1);
  EXPECT_EQ(Call("CheckTileStep", {0, 16, 19}), 1);
  EXPECT_EQ(Call("CheckTileStep", {0, 17, 20}), 0);
  // Into the closed border there is no route.
  Unit(0, 1, 0, 16, 20);
  EXPECT_EQ(Call("CheckTileStep", {1, 15, 20}), 0);
}

TEST_F(RoutesTest, SetRouteReactionModesReverseAndThreat) {
  struct Case {
    std::initializer_list<int32_t> args;
    uint8_t mode;
  } cases[] = {{{0, 19, 20}, 255}, {{0, 19, 20, 1}, 255}, {{0, 19, 20, 0}, 0}, {{0, 19, 20, 2}, 2}, {{0, 19, 20, 7}, 255}};
  for (const Case& c : cases) {
    walker->mReactMode = 99;
    EXPECT_EQ(Call("SetRoute", c.args), 0);
    EXPECT_EQ(walker->mReactMode, c.mode);
    EXPECT_EQ(walker->mRouteCount, 3u);
    EXPECT_EQ((walker->mRoute[2].cumulative & ROUTE_REVERSE_BIT), 0u);
  }
  EXPECT_EQ(Call("SetRouteReverse", {0, 19, 20}), 0);
  EXPECT_NE((walker->mRoute[2].cumulative & ROUTE_REVERSE_BIT), 0u);
  EXPECT_EQ(walker->mReactMode, 255);

  // Threat map 1 high on the straight line sends the route round it.
  battle->GetMap()->GetTile(18, 20).threat[1] = 255;
  Call("SetRouteUsingThreat", {0, 19, 20, 1});
  EXPECT_NE(walker->mRoute[1].y, 20);
  // A map outside -1..2 counts as none, with a warning.
  Call("SetRouteUsingThreat", {0, 19, 20, 5});
  EXPECT_EQ(walker->mRoute[1].y, 20);
  EXPECT_EQ(Call("GetRouteCostUsingThreat", {0, 19, 20, 0, 0, 1}), 12);
  EXPECT_EQ(Call("GetRouteCostUsingThreat", {0, 19, 20, 0, 0, 3}), 8);
  EXPECT_EQ(Warnings(), (Lines{"SetRouteUsingThreat Ignoring invalid threat map 5",
                               "GetRouteCostUsingThreat Ignoring invalid threat map 3"}));
}

TEST_F(RoutesTest, GetRouteCostUsingThreatPassesUnitsAsAsked) {
  // The target is held by a unit the side sees; another blocks the straight line.
  Unit(1, 0, 1, 19, 20);
  Unit(1, 1, 1, 18, 20);
  SeeTile(19, 20, 0);
  SeeTile(18, 20, 0);
  EXPECT_EQ(Call("GetRouteCostUsingThreat", {0, 19, 20, 0, 0, -1}), -1);   // the target blocks
  EXPECT_EQ(Call("GetRouteCostUsingThreat", {0, 19, 20, 0, 1, -1}), 12);   // target ignored, around the other
  EXPECT_GE(Call("GetRouteCostUsingThreat", {0, 19, 20, 0, 2, -1}), 8);    // units only make tiles dearer
}

TEST_F(RoutesTest, TileCostsFromTheTerrainInForceOrAsLastSeen) {
  CUnit& tank = Unit(1, 0, 1, 22, 22);
  SetTerrain(20, 20, "WOODS");
  EXPECT_EQ(Call("GetTileCost", {0, 20, 20}), 9);      // 6 x 150 / 100
  EXPECT_EQ(Call("GetTileCost", {1000, 20, 20}), 30);  // 20 x 150 / 100
  EXPECT_EQ(Call("GetTileCost", {0, 21, 20}), 4);
  // Side 0 saw open ground there and does not see the woods now; side 1 sees them.
  battle->GetMap()->GetTile(20, 20).shownTerrain = static_cast<uint8_t>(FindTerrainType("OPEN"));
  SeeTile(20, 20, 1);
  EXPECT_EQ(Call("GetTileCostFromLOS", {0, 20, 20}), 4);
  EXPECT_EQ(Call("GetTileCostFromLOS", {1000, 20, 20}), 30);
  SeeTile(20, 20, 0);
  EXPECT_EQ(Call("GetTileCostFromLOS", {0, 20, 20}), 9);
  // The squad's seasonal multiplier scales seasonal ground.
  tank.SetSquadDef(esaSeasonalMultiplier, 50);
  EXPECT_EQ(Call("GetTileCost", {1000, 20, 20}), 10);

  EXPECT_EQ(Call("GetTileCost", {7, 20, 20}), 0);
  EXPECT_EQ(Call("GetTileCostFromLOS", {0, 20, -1}), 0);
  EXPECT_EQ(Warnings(), (Lines{"GetTileCost Unknown unit: 7", "GetTileCostFromLOS Invalid tile: 20, -1"}));
}

TEST_F(RoutesTest, TheNextTileOfAStandingOrMovingUnit) {
  EXPECT_EQ(Call("GetRouteNextX", {0}), 17);
  EXPECT_EQ(Call("GetRouteNextY", {0}), 20);
  TRouteStep steps[2] = {{18, 21, 6, 6}, {19, 22, 6, 12}};
  walker->SetRoute(steps, 2);
  EXPECT_EQ(Call("GetRouteNextX", {0}), 18);
  EXPECT_EQ(Call("GetRouteNextY", {0}), 21);
  EXPECT_EQ(Call("GetRouteNextX", {1999}), 0);
}

}  // namespace
