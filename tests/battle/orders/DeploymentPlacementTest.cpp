/*
 * Checks how a unit is moved during deployment: which tiles it may take, what changes when it
 * takes one, and what goes into the replay. The fixture writes a script with two deployment
 * checks, makes a walker and a tank, and gives the walker an entry in the map's placement table.
 * The tests then call PlaceDeployingUnit and compare the unit, the tile occupancy, the placement
 * entry and the replay list, which have to agree after a move and stay untouched after a refusal.
 */
#include "battle/UnitsFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using battletest::UnitsFixture;

// The tile check refuses columns beyond 30, the all-tiles check row 5; each logs what it saw.
const char* kDeployScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION deploycheck_tile_move(TILEX, UNIT, ME)\n{\nLog(\"tile\", TILEX, UNIT, ME)\nIF (TILEX > 30)\n{\n"
    "RETURN -1\n}\nRETURN 0\n}\n"
    "FUNCTION DEPLOYCHECK_ALL_MOVE(TILEY)\n{\nIF (TILEY == 5)\n{\nRETURN -1\n}\nRETURN 0\n}\n";

class DeploymentPlacementTest : public UnitsFixture {
 protected:
  DeploymentPlacementTest() {
    testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/$default.BSF", kDeployScript);
    ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
    CUnit& unit = Made(0, "WALKER", 20, 20);
    unit.mAttribs[esaAP] = 20;
    // The map's entry the unit was made from.
    CBattleMap& map = *battle->GetMap();
    map.mPlacements[0][0] = {};
    map.mPlacements[0][0].squadTemplate = unit.mSquadTemplate;
    map.mPlacements[0][0].x = 20;
    map.mPlacements[0][0].y = 20;
    map.mPlacementCount[0] = 1;
    // The tank holds (25, 25), a tile both script checks would allow, so the "occupied" case can
    // fail on occupancy alone.
    Made(1, "TANK", 25, 25);
  }

  CUnit& Walker() { return battle->GetSide(0).mUnits[0]; }
  std::vector<std::string>& Log() { return handler->log; }
};

TEST_F(DeploymentPlacementTest, AnAllowedMoveIsMadeAndRecordedWithoutASightPass) {
  CCombat& combat = *battle->GetCombat();
  // A tick other than zero shows that the record takes its tick from the battle state.
  ScreenState(battle).mTurnTick = 3;
  ASSERT_TRUE(battle->Orders().PlaceDeployingUnit(0, 22, 21));
  EXPECT_EQ(Walker().mTileX, 22);
  EXPECT_EQ(Walker().mTileY, 21);
  // Both ends of the move count: the new tile points at the same unit object and the old one is
  // released.
  EXPECT_EQ(battle->GetMap()->GetTile(22, 21).unit, &Walker());
  EXPECT_EQ(battle->GetMap()->GetTile(20, 20).unit, nullptr);
  EXPECT_EQ(battle->GetMap()->mPlacements[0][0].x, 22);
  EXPECT_EQ(battle->GetMap()->mPlacements[0][0].y, 21);
  EXPECT_EQ(combat.mLosRequest, 0);
  // The tile check hears no target unit.
  EXPECT_EQ(Log(), (std::vector<std::string>{"tile:22,-1,0"}));

  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
  const TOrderRecord& record = ScreenState(battle).mReplayOrders[0];
  EXPECT_EQ(record.kind, ORDER_KIND_NO_FUNCTION);
  EXPECT_EQ(record.tick, 3);
  EXPECT_EQ(record.owner, 0);
  // Both seeds equal the current combat seed, so the placement drew no random number.
  EXPECT_EQ(record.seedBefore, combat.mSeed);
  EXPECT_EQ(record.seedAfter, combat.mSeed);
  EXPECT_EQ(record.args[0], 22);
  EXPECT_EQ(record.args[1], 21);
  EXPECT_EQ(record.args[2], 0);
  EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());

  // Without a tile under the cursor the last one offered is taken again; the unit stands
  // there already, so nothing moves.
  EXPECT_FALSE(battle->Orders().PlaceDeployingUnit(0, -1, -1));
  EXPECT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
}

// Each case breaks one rule only: column 31 fails the tile check on an allowed row, and row 5
// fails the all-tiles check at column 22. The last case reuses (22, 21), which is accepted with 20
// action points, so -1 points decide it. As every refusal leaves the unit at (20, 20), the cases
// need no reset between them.
TEST_F(DeploymentPlacementTest, ATileTheUnitMayNotTakeLeavesItWhereItStands) {
  struct TCase {
    const char* name;
    std::int32_t x, y;
    std::int32_t ap;
  } cases[] = {
      {"occupied", 25, 25, 20},
      {"the tile check refuses", 31, 20, 20},
      {"the all-tiles check refuses", 22, 5, 20},
      {"the terrain costs more than the action points", 22, 21, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Walker().mAttribs[esaAP] = c.ap;
    EXPECT_FALSE(battle->Orders().PlaceDeployingUnit(0, c.x, c.y));
    EXPECT_EQ(Walker().mTileX, 20);
    EXPECT_EQ(Walker().mTileY, 20);
    EXPECT_EQ(battle->GetMap()->mPlacements[0][0].x, 20);
    EXPECT_TRUE(ScreenState(battle).mReplayOrders.empty());
  }
}

TEST_F(DeploymentPlacementTest, WithoutAScriptTheSideMustSeeTheTileAndTheEditorAsksNothing) {
  // Kept so that the script can be put back for the moves further down.
  CScriptInstance* script = Walker().mScript;
  Walker().mScript = nullptr;
  EXPECT_FALSE(battle->Orders().PlaceDeployingUnit(0, 22, 21));
  // Sight is the only thing changed between the refused call and the accepted one.
  battle->GetMap()->GetTile(22, 21).sight = 1;
  EXPECT_TRUE(battle->Orders().PlaceDeployingUnit(0, 22, 21));
  Walker().mScript = script;

  // The editor lets the unit go where the scripts refuse and records nothing; outside the
  // deployment phase nothing is recorded either.
  ScreenState(battle).mReplayOrders.clear();
  ScreenState(battle).mEditorMode = 1;
  // Column 40 is beyond the tile check's limit of 30.
  EXPECT_TRUE(battle->Orders().PlaceDeployingUnit(0, 40, 20));
  ScreenState(battle).mEditorMode = 0;
  ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  EXPECT_TRUE(battle->Orders().PlaceDeployingUnit(0, 23, 20));
  EXPECT_EQ(Walker().mTileX, 23);
  EXPECT_TRUE(ScreenState(battle).mReplayOrders.empty());
}

}  // namespace
