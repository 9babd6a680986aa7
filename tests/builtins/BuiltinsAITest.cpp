/*
 * Runs the computer player's script built-ins by name and checks the number they return, the
 * battle state they leave and the exact text of their warnings. Warnings gives only what was
 * warned since it was last read, so a bare Warnings() drops older text before a new check. The
 * tests place units with Member, give sight with See, and then change unit fields directly between
 * calls. A side-0 unit's id here is its index, and a side-1 unit's id is 1000 plus its index.
 */
#include "BuiltinsBattleFixture.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateAccess.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using builtinstest::BuiltinsBattleTest;

class BuiltinsAITest : public BuiltinsBattleTest {
 protected:
  void SetUp() override {
    BuildArena();
    // Coordinates run from 0 to 39, so 40 is the first value off the map.
    BuildBattle(40, 40);
  }
  // A unit of the side on (x, y) in the team.
  CUnit& Member(std::uint32_t side, std::uint32_t index, std::int32_t team, std::int32_t x, std::int32_t y) {
    CUnit& unit = Unit(side, index, 0, x, y);
    unit.mTeam = team;
    return unit;
  }
  // Sight holds one byte per side. The side's byte is cleared and its lowest bit set, while the
  // other bytes stay: side 1 clears 0xFF00 and sets 0x0100. The side must be 0 to 3 for the shift
  // to fit the 32-bit mask.
  void See(std::int32_t side, std::int32_t x, std::int32_t y) {
    MapTile& tile = battle->GetMap()->GetTile(x, y);
    tile.sight = (tile.sight & ~(0xFFu << (8 * side))) | (1u << (8 * side));
  }
  // Reads back the list left by the latest MakeClosestUnits call, in its order. Looping to the
  // stored count keeps the index in range, so this adds no warning of its own.
  std::vector<std::int32_t> ClosestIds() {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < battle->Computer().GetClosestUnitCount(); ++i) ids.push_back(Call("GetClosestUnit", {i}));
    return ids;
  }
};

TEST_F(BuiltinsAITest, AIPointsAndTheirWarnings) {
  EXPECT_EQ(Call("SetAIPoint", {23, 30, 31}), 31);
  EXPECT_EQ(Call("GetAIPointX", {23}), 30);
  EXPECT_EQ(Call("GetAIPointY", {23}), 31);
  EXPECT_TRUE(Warnings().empty());

  // Point 2 is a good index, but x 40 is one past the last column. 23 is the last good point index
  // and 24 the first bad one.
  EXPECT_EQ(Call("SetAIPoint", {2, 40, 5}), 0);
  EXPECT_EQ(Call("GetAIPointX", {24}), 0);
  EXPECT_EQ(Call("SetAIPoint", {-1, 1, 1}), 0);
  Call("PlaceAIPoint", {24, 0});
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"SetAIPoint Trying to place AI point off map: 2 (40, 5)",
                                                  "GetAIPointX Invalid AI point index 24",
                                                  "SetAIPoint Invalid AI point index -1",
                                                  "PlaceAIPoint Invalid AI point index:24"}));
  // The refused call must not have written its x of 40.
  EXPECT_EQ(battle->GetMap()->mAIPoints[2].x, 0);

  Call("PlaceAIPoint", {3, 7});
  EXPECT_EQ(ScreenState(battle).mAIPointPlacing, 3);
  EXPECT_EQ(ScreenState(battle).mAIPointMarker, 7);
}

TEST_F(BuiltinsAITest, UnitListCountAndPasses) {
  // 63 is the last entry of the list; 64 is refused.
  Call("SetAIUnitListEntry", {63, 5});
  EXPECT_EQ(Call("GetAIUnitListEntry", {63}), 5);
  Call("SetAIUnitListEntry", {64, 5});
  EXPECT_EQ(Call("GetAIUnitListEntry", {-1}), 0);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"SetAIUnitListEntry Invalid index: 64", "GetAIUnitListEntry Invalid index: -1"}));

  struct Case {
    std::int32_t count, stored;
    bool warns;
  };
  // 64 is a good count although it is a bad index. A count out of range stores 0 instead of
  // keeping the old value, which the 9 set before each call makes visible.
  for (const Case& c : {Case{64, 64, false}, Case{0, 0, false}, Case{65, 0, true}, Case{-1, 0, true}}) {
    ScreenState(battle).mAIUnitCount = 9;
    Call("SetAIUnitListCount", {c.count});
    EXPECT_EQ(ScreenState(battle).mAIUnitCount, c.stored) << c.count;
    EXPECT_EQ(Warnings().size(), c.warns ? 1u : 0u) << c.count;
  }

  // The stored limit is one less than the passes asked for and does not go below 0: 3 gives 2,
  // while 1 and 0 both give 0.
  for (auto [passes, limit] : std::vector<std::pair<int, int>>{{3, 2}, {1, 0}, {0, 0}}) {
    Call("SetAIPasses", {passes});
    EXPECT_EQ(ScreenState(battle).mAIPassLimit, limit);
  }
  // A negative number warns and leaves the limit alone, unlike a bad list count, which resets to
  // 0.
  ScreenState(battle).mAIPassLimit = 4;
  Call("SetAIPasses", {-2});
  EXPECT_EQ(ScreenState(battle).mAIPassLimit, 4);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"SetAIPasses Invalid passes: -2"});
}

// Side 1 and team 7 are the last valid pair, so a mix-up of side and team in the indexing would
// show here.
TEST_F(BuiltinsAITest, TeamsKeepTheirFieldsPerSideAndTeam) {
  Call("SetTeamAggression", {1, 7, 80});
  Call("SetTeamDone", {1, 7, 3});
  Call("SetTeamDestination", {1, 7, 12, 14});
  Call("SetTeamData", {1, 7, 3, 99});
  Call("SetTeamOrder", {1, 7, 5, 0x01020304});
  EXPECT_EQ(Call("GetTeamAggression", {1, 7}), 80);
  EXPECT_EQ(Call("GetTeamDone", {1, 7}), 3);
  EXPECT_EQ(Call("GetTeamDestinationX", {1, 7}), 12);
  EXPECT_EQ(Call("GetTeamDestinationY", {1, 7}), 14);
  EXPECT_EQ(Call("GetTeamData", {1, 7, 3}), 99);
  EXPECT_EQ(Call("GetTeamOrder", {1, 7, 5}), 0x01020304);
  // The other side's team of the same number is untouched; data 0 starts unset.
  EXPECT_EQ(Call("GetTeamAggression", {0, 7}), 0);
  EXPECT_EQ(Call("GetTeamData", {0, 7, 0}), -1);
  EXPECT_TRUE(Warnings().empty());

  // Out-of-range sides and teams are silent; bad indices warn.
  for (auto [side, team] : std::vector<std::pair<int, int>>{{2, 0}, {-1, 0}, {0, 8}, {0, -1}}) {
    Call("SetTeamAggression", {side, team, 5});
    EXPECT_EQ(Call("GetTeamAggression", {side, team}), 0);
    EXPECT_EQ(Call("GetTeamX", {side, team}), 0);
  }
  EXPECT_TRUE(Warnings().empty());
  // Data indices run from 0 to 3 and order indices from 0 to 5; these calls use the first bad one
  // of each.
  Call("SetTeamData", {0, 0, 4, 1});
  EXPECT_EQ(Call("GetTeamOrder", {0, 0, 6}), 0);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"SetTeamData Invalid team data index 4",
                                                  "GetTeamOrder Invalid team order index 6"}));
}

// Slots 0 to 5 start as 1 to 6. Each order moves down one slot and the last slot is not cleared,
// so 6 stands twice afterwards.
TEST_F(BuiltinsAITest, PopTeamOrderMovesOrdersUpAndKeepsTheLast) {
  for (int i = 0; i < 6; ++i) Call("SetTeamOrder", {0, 2, i, i + 1});
  Call("PopTeamOrder", {0, 2});
  std::vector<std::int32_t> orders;
  for (int i = 0; i < 6; ++i) orders.push_back(Call("GetTeamOrder", {0, 2, i}));
  EXPECT_EQ(orders, (std::vector<std::int32_t>{2, 3, 4, 5, 6, 6}));
}

TEST_F(BuiltinsAITest, TeamTargetAndAverage) {
  Member(1, 0, 3, 10, 10);
  Member(1, 1, 3, 13, 21);
  CUnit& dead = Member(1, 2, 3, 30, 30);
  dead.mDead = 1;
  Member(1, 3, 4, 32, 30);
  // The average takes living members only and drops the fraction: x is (10 + 13) / 2 = 11 and y is
  // (10 + 21) / 2 = 15. Counting the dead unit would give x 17.
  EXPECT_EQ(Call("GetTeamX", {1, 3}), 11);
  EXPECT_EQ(Call("GetTeamY", {1, 3}), 15);
  EXPECT_EQ(Call("GetTeamX", {1, 5}), 0);

  Call("SetTeamTarget", {0, 1, 1001});
  EXPECT_EQ(Call("GetTeamTarget", {0, 1}), 1001);
  // Being carried makes a unit unfit as a target, so the id that was just returned now reads as
  // -1. An id with no unit behind it reads the same.
  battle->GetSide(1).mUnits[1].mCarrier = 0;
  EXPECT_EQ(Call("GetTeamTarget", {0, 1}), -1);
  Call("SetTeamTarget", {0, 1, 1050});
  EXPECT_EQ(Call("GetTeamTarget", {0, 1}), -1);
}

TEST_F(BuiltinsAITest, ClosestUnitsHoldEachEnemyOnceAtItsSmallestDistance) {
  Member(0, 0, 1, 10, 10);
  Member(0, 1, 1, 20, 10);
  Member(0, 2, 2, 30, 30);  // another team
  Member(1, 0, 0, 21, 12);  // 5 from the second member, 125 from the first
  Member(1, 1, 0, 10, 13);  // 9 from the first
  Member(1, 2, 0, 10, 7);   // 9 from the first too: stays after the earlier enemy
  // At squared distance 1 from the first member this unit would head the list, were carried units
  // not left out.
  CUnit& loaded = Member(1, 3, 0, 11, 10);
  loaded.mCarrier = 0;
  Member(1, 4, 0, 25, 25);  // hidden
  for (auto [x, y] : std::vector<std::pair<int, int>>{{21, 12}, {10, 13}, {10, 7}, {11, 10}}) See(0, x, y);

  // Distances are squares, dx * dx + dy * dy, and the list runs from nearest to farthest. Each
  // enemy keeps its smallest value over the team's members, so enemy 1000 is listed with 5 and not
  // also with 125.
  EXPECT_EQ(Call("MakeClosestUnitsToTeamList", {0, 1}), 3);
  EXPECT_EQ(ClosestIds(), (std::vector<std::int32_t>{1000, 1001, 1002}));
  EXPECT_EQ(battle->Computer().GetClosestUnitEntry(0).distance, 5);

  // A revealed enemy counts as seen; with includeHidden every enemy that counts is listed.
  battle->GetSide(1).mUnits[4].mForceVisible = 1;
  EXPECT_EQ(Call("MakeClosestUnitsToTeamList", {0, 1}), 4);
  battle->GetSide(1).mUnits[4].mForceVisible = 0;
  EXPECT_EQ(Call("MakeClosestUnitsToTeamList", {0, 1, 1}), 4);
  // The hidden enemy comes last: from (20, 10) to (25, 25) is 25 + 225 = 250.
  EXPECT_EQ(ClosestIds().back(), 1004);

  // A team without members lists nothing; the index past the end warns.
  EXPECT_EQ(Call("MakeClosestUnitsToTeamList", {0, 6}), 0);
  Warnings();
  EXPECT_EQ(Call("GetClosestUnit", {0}), -1);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"GetClosestUnit Invalid index 0"});

  // One unit, even a dead one, measures from its own tile against the other side.
  battle->GetSide(0).mUnits[2].mDead = 1;
  // From (30, 30) the enemy at (25, 25) is nearest with 50, ahead of 405 for the one at (21, 12).
  // The second argument includes hidden enemies, but the carried one is still left out, hence 4.
  EXPECT_EQ(Call("MakeClosestUnitsToUnitList", {2, 1}), 4);
  EXPECT_EQ(ClosestIds().front(), 1004);
  EXPECT_EQ(Call("MakeClosestUnitsToUnitList", {1050}), 0);
}

TEST_F(BuiltinsAITest, DistanceFromTeam) {
  Member(0, 0, 1, 10, 10);
  Member(0, 1, 1, 20, 10);
  EXPECT_EQ(Call("FindDistanceFromTeam", {0, 1, 10, 10}), 0);
  // The result is the whole root of the smallest squared distance: (20, 10) to (23, 14) is 9 + 16
  // = 25, giving 5.
  EXPECT_EQ(Call("FindDistanceFromTeam", {0, 1, 23, 14}), 5);
  EXPECT_EQ(Call("FindDistanceFromTeam", {0, 1, 27, 14}), 8);  // 65 rounds down
  // A team without members gives -1, but a bad side gives 0, the same answer as standing on the
  // tile.
  EXPECT_EQ(Call("FindDistanceFromTeam", {0, 2, 10, 10}), -1);
  EXPECT_EQ(Call("FindDistanceFromTeam", {3, 1, 10, 10}), 0);
}

TEST_F(BuiltinsAITest, CheckTeamDestinationJudgesEachMemberAgainstItsOwnDestination) {
  // With no members nothing can fail, so the answer is 1 and the total is 0.
  EXPECT_EQ(Call("CheckTeamDestination", {0, 1, 5, 5}), 1);
  EXPECT_EQ(Call("GetCheckTeamTotal"), 0);

  CUnit& there = Member(0, 0, 1, 10, 10);
  there.mDestX = 10;
  there.mDestY = 10;
  CUnit& none = Member(0, 1, 1, 12, 10);  // no destination
  CUnit& walker = Member(0, 2, 1, 14, 10);
  walker.mDestX = 14;
  walker.mDestY = 20;
  walker.SetSquadDef(esaAP, 10000);
  // Only the walker fails, being 10 tiles from its destination with points to spare. The unit
  // already there and the one without a destination pass, yet both count in the total.
  EXPECT_EQ(Call("CheckTeamDestination", {0, 1, 30, 30}), 0);
  EXPECT_EQ(Call("GetCheckTeamTotal"), 3);
  EXPECT_EQ(Call("GetCheckTeamFailed"), 1);
  // The check must not leave a route on the unit it tried.
  EXPECT_FALSE(walker.HasRoute());

  // A step the unit cannot pay for this turn lets it pass.
  walker.SetSquadDef(esaAP, 1);
  EXPECT_EQ(Call("CheckTeamDestination", {0, 1, 30, 30}), 1);
  EXPECT_EQ(Call("GetCheckTeamFailed"), 0);

  // A friend on the asked tile and a short route let it pass too.
  walker.SetSquadDef(esaAP, 10000);
  walker.mDestY = 12;
  Member(0, 3, 5, 30, 30);
  EXPECT_EQ(Call("CheckTeamDestination", {0, 1, 30, 30}), 1);
  (void)none;

  // Out of range: 0 and the totals stay.
  Call("CheckTeamDestination", {0, 1, 50, 50});
  EXPECT_EQ(Call("GetCheckTeamTotal"), 3);
}

TEST_F(BuiltinsAITest, UnitDestinationsTargetsTeamsAndIds) {
  Member(0, 0, 0, 10, 10);
  // A removed unit keeps its slot: further down it still counts in GetUnitCount and has an id, but
  // IsUnitValid gives 0 for it.
  Member(0, 1, 0, 11, 10).mRemoved = 1;
  Call("SetUnitDestination", {0, 12, 13});
  EXPECT_EQ(Call("GetUnitDestinationX", {0}), 12);
  EXPECT_EQ(Call("GetUnitDestinationY", {0}), 13);
  // A destination off the map is ignored without a warning and the old one stays.
  Call("SetUnitDestination", {0, 40, 13});
  EXPECT_EQ(Call("GetUnitDestinationX", {0}), 12);
  Call("ClearUnitDestination", {0});
  EXPECT_EQ(Call("GetUnitDestinationY", {0}), -1);
  EXPECT_EQ(Call("GetUnitDestinationX", {77}), 0);

  Call("SetUnitTarget", {0, 1000});
  EXPECT_EQ(Call("GetUnitTarget", {0}), 1000);
  EXPECT_EQ(Call("GetUnitTeam", {77}), -1);
  // The result is -1 both here, where the team changes, and for the refused team 8, so only
  // GetUnitTeam tells them apart.
  EXPECT_EQ(Call("SetUnitTeam", {0, 7}), -1);
  EXPECT_EQ(Call("GetUnitTeam", {0}), 7);
  EXPECT_EQ(Call("SetUnitTeam", {0, 8}), -1);
  EXPECT_EQ(Call("GetUnitTeam", {0}), 7);
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "SetUnitTeam Failed to set team.  team value 8 out of range (must be >=0 and <8)."});

  // In co-operative play a side-0 unit whose team changes parity is dressed again.
  seams.game.mode = GAME_MODE_COOP;
  // From team 7 to 5 stays odd and refreshes nothing; from 5 to 2 turns even, which gives the
  // single refresh of unit 0.
  Call("SetUnitTeam", {0, 5});
  Call("SetUnitTeam", {0, 2});
  EXPECT_EQ(seams.presenter.textureRefreshes, std::vector<std::int32_t>{0});

  EXPECT_EQ(Call("GetSideCount"), 2);
  EXPECT_EQ(Call("GetUnitCount", {0}), 2);
  EXPECT_EQ(Call("IsUnitValid", {0}), 1);
  EXPECT_EQ(Call("IsUnitValid", {1}), 0);
  EXPECT_EQ(Call("IsUnitValid", {1000}), 0);
  EXPECT_EQ(Call("GetUnitID", {0, 1}), 1);
  // Index 2 is past the two units and gives 0, which is also the id of the first unit; only the
  // warning marks the failure.
  EXPECT_EQ(Call("GetUnitID", {0, 2}), 0);
  EXPECT_EQ(Call("GetUnitCount", {2}), 0);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"GetUnitID Invalid side index 2 (max is 2)", "GetUnitCount Invalid side 2"}));
}

// The cost word's bits 24 and 25 choose how other units count in the search (seen in the cost
// map it leaves): mode 0 blocks at both, bit 24 makes both costlier, bit 25 (which wins) lets
// only the own team's unit be passed. The limit is the low 24 bits.
TEST_F(BuiltinsAITest, RouteWithCostTakesItsModeAndLimitFromTheCostWord) {
  CBattleMap& map = *battle->GetMap();
  map.SetAllTilesVisibility(0x0101);
  // The mover's straight way from (20, 10) to (20, 17) runs over both other units: a stranger from
  // team 2 at y 12 and a teammate at y 14.
  CUnit& mover = Member(0, 0, 1, 20, 10);
  Member(0, 1, 2, 20, 12);
  Member(0, 2, 1, 20, 14);
  const std::int32_t through = 1 << 24, ownTeam = 1 << 25, plenty = 1000;
  CCombat& combat = *battle->GetCombat();

  struct Case {
    std::int32_t cost;
    std::uint32_t stranger, teammate;
  };
  const Case cases[] = {
      {plenty, COST_BLOCKED, COST_BLOCKED},
      {plenty | through, COST_COSTLIER, COST_COSTLIER},
      {plenty | ownTeam, COST_BLOCKED, COST_COSTLIER},
      {plenty | ownTeam | through, COST_BLOCKED, COST_COSTLIER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cost);
    EXPECT_GT(Call("SetRouteWithCost", {0, 20, 17, c.cost}), 0);
    // The flags are read before the next search, which leaves its own marks in the cost map.
    EXPECT_EQ(CostCellFlags(combat.GetCostCell(20, 12)) & (COST_BLOCKED | COST_COSTLIER), c.stranger);
    EXPECT_EQ(CostCellFlags(combat.GetCostCell(20, 14)) & (COST_BLOCKED | COST_COSTLIER), c.teammate);
    // The last step holds the cost of the whole route, which must keep within the limit. The mask
    // takes out the cost part of the word.
    EXPECT_LE(mover.mRoute[mover.mRouteCount - 1].cumulative & ROUTE_CUMULATIVE_MASK, static_cast<std::uint32_t>(plenty));
    // Each case must start with no route left from the one before.
    mover.CancelRoute(false);
  }
  // A failed search gives -1, whereas an unknown unit or a tile off the map gives 0.
  EXPECT_EQ(Call("SetRouteWithCost", {0, 20, 17, 1 | through}), -1) << "less than one step";
  EXPECT_FALSE(mover.HasRoute());

  EXPECT_EQ(Call("SetRouteWithCost", {55, 20, 17, plenty}), 0);
  EXPECT_EQ(Call("SetRouteWithCost", {0, 20, 44, plenty}), 0);
  Warnings();
  // Threat maps -1 to 2 are accepted; 3 and -2 lie just outside and warn.
  for (std::int32_t threat : {3, -2, 2, -1}) Call("SetRouteWithCostWithThreat", {0, 20, 16, plenty, threat});
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"SetRouteWithCostWithThreat Ignoring invalid threat map 3",
                                                  "SetRouteWithCostWithThreat Ignoring invalid threat map -2"}));
}

}  // namespace
