#include "battle/UnitsFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using battletest::UnitsFixture;

// The unit script of these tests. MOVE's check gives TILEX - 10, so the target column picks
// the result against the unit's 20 action points; its parameters are bound by name whatever
// their order. HOLD has no check.
const char* kOrderScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION TILE_MOVE(UNIT, TILEY, ME, TILEX)\n{\nLog(\"move\", TILEX, TILEY, UNIT, ME, Rand())\nRETURN 0\n}\n"
    "FUNCTION CHECK_TILE_MOVE(TILEX, TILEY, UNIT, ME)\n{\nRETURN TILEX - 10\n}\n"
    "FUNCTION DEPLOYCHECK_TILE_MOVE(TILEX)\n{\nRETURN 0\n}\n"
    "FUNCTION ALL_WAIT(ME)\n{\nLog(\"wait\", ME)\nRETURN 0\n}\n"
    "FUNCTION CHECK_ALL_WAIT(ME)\n{\nRETURN 1\n}\n";

class BattleOrdersTest : public UnitsFixture {
 protected:
  BattleOrdersTest() {
    testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/$default.BSF", kOrderScript);
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  }

  // A unit made on the tile with the 20 action points its turn gives it.
  CUnit& Ready(std::int32_t side, const char* squad, std::int32_t x, std::int32_t y) {
    CUnit& unit = Made(side, squad, x, y);
    unit.SetSquadDef(esaAP, 20);
    return unit;
  }

  // Unit `index` of side 0 selected, its choices built against (x, y).
  void Offer(std::int32_t index, std::int32_t x, std::int32_t y) {
    ScreenState(battle).mSelectedUnit = index;
    battle->Orders().BuildUnitOrderChoices(x, y);
  }

  std::vector<std::string>& Log() { return handler->log; }
};

TEST_F(BattleOrdersTest, ChoicesAreLabelledAndEnabledByTheirCheckAgainstTheActionPoints) {
  Ready(0, "WALKER", 20, 20);
  struct TCase {
    std::int32_t x;
    bool offered;
    const char* label;
    bool enabled;
  } cases[] = {
      {25, true, "MOVE (15/20)", true},  {30, true, "MOVE (20/20)", true}, {31, true, "MOVE (21/20)", false},
      {10, true, "MOVE (0/20)", true},   {9, true, "MOVE", false},         {8, false, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    Offer(0, c.x, 22);
    // MOVE comes first in the script; WAIT always follows it.
    ASSERT_EQ(ScreenState(battle).mOrderChoices.size(), c.offered ? 2u : 1u);
    const TOrderChoice& wait = ScreenState(battle).mOrderChoices.back();
    EXPECT_EQ(wait.label, "WAIT (1/20)");
    if (!c.offered) continue;
    const TOrderChoice& move = ScreenState(battle).mOrderChoices[0];
    EXPECT_EQ(move.label, c.label);
    EXPECT_EQ(move.enabled, c.enabled);
    EXPECT_EQ(move.kind, ORDER_KIND_UNIT);
    EXPECT_EQ(move.owner, 0);
  }

  // In deployment the DEPLOYCHECK_ companion decides; one without it is hidden.
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  Offer(0, 9, 22);
  ASSERT_EQ(ScreenState(battle).mOrderChoices.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mOrderChoices[0].label, "MOVE (0/20)");
}

TEST_F(BattleOrdersTest, AnOrderWithoutItsCheckIsAFatalReport) {
  testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/$default.BSF",
                              "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\nFUNCTION ALL_JUMP(ME)\n{\nRETURN 0\n}\n");
  Ready(0, "WALKER", 20, 20);
  EXPECT_FATAL(Offer(0, 21, 21), "Failed to find function CHECK_ALL_JUMP");
  TOrderChoice bonus;
  bonus.kind = ORDER_KIND_BONUS;
  bonus.owner = 1 << 8 | 3;
  EXPECT_FATAL(battle->Orders().GetOrderScript(bonus), "Invalid bonus index passed in option: 103");
}

TEST_F(BattleOrdersTest, OrdersOfOneFrameShareATickRunInIssueOrderAndKeepTheirSeeds) {
  CUnit& first = Ready(0, "WALKER", 20, 20);
  CUnit& second = Ready(0, "WALKER", 22, 20);
  Ready(1, "TANK", 25, 22);
  ScreenState(battle).mTurnTick = 5;
  // The first order targets the tank's tile, the second an empty one.
  Offer(0, 25, 22);
  battle->Orders().IssueOrder(0, 25, 22);
  Offer(1, 26, 23);
  battle->Orders().IssueOrder(0, 26, 23);
  battle->Orders().IssueOrder(7, 26, 23);  // past the choices: nothing
  EXPECT_EQ(first.mActed, 1);
  EXPECT_EQ(second.mActed, 1);
  ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), 2u);

  CCombat& combat = *battle->GetCombat();
  const std::uint32_t start = combat.mSeed;
  combat.mLosRequest = 0;
  ScreenState(battle).mTurnTick = 6;
  battle->Orders().ExecutePendingOrders();
  EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].rfind("move:25,22,1000,0,", 0), 0u) << Log()[0];
  EXPECT_EQ(Log()[1].rfind("move:26,23,-1,1,", 0), 0u) << Log()[1];
  EXPECT_EQ(combat.mLosRequest, 1);

  // Each record carries the tick it ran at, which the replay runs it at.
  const std::vector<TOrderRecord>& replay = ScreenState(battle).mReplayOrders;
  ASSERT_EQ(replay.size(), 2u);
  for (const TOrderRecord& record : replay) {
    EXPECT_EQ(record.kind, ORDER_KIND_UNIT);
    EXPECT_EQ(record.tick, 6);
    EXPECT_STREQ(record.name, "TILE_MOVE");
  }
  EXPECT_EQ(replay[0].owner, 0);
  EXPECT_EQ(replay[1].owner, 1);
  EXPECT_EQ(replay[0].seedBefore, start);
  EXPECT_NE(replay[0].seedAfter, start);
  EXPECT_EQ(replay[1].seedBefore, replay[0].seedAfter);
  EXPECT_EQ(replay[1].seedAfter, combat.mSeed);

  // A replayed record runs alike and keeps what it carries; it is not kept twice. The sight
  // hold keeps the sight pass back.
  TOrderRecord again = replay[1];
  again.seedBefore = again.seedAfter = 0;
  combat.mSeed = replay[1].seedBefore;
  combat.mLosRequest = 0;
  ScreenState(battle).mSightHold = 1;
  battle->Orders().ExecuteOrder(again, true);
  EXPECT_EQ(Log()[2], Log()[1]);
  EXPECT_EQ(again.seedBefore, 0u);
  EXPECT_EQ(again.seedAfter, 0u);
  EXPECT_EQ(ScreenState(battle).mReplayOrders.size(), 2u);
  EXPECT_EQ(combat.mLosRequest, 0);

  // The end of the turn goes straight into the replay, its two seeds alike.
  battle->Orders().QueueEndTurnMessage();
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 3u);
  const TOrderRecord& end = ScreenState(battle).mReplayOrders.back();
  EXPECT_EQ(end.kind, ORDER_KIND_NO_FUNCTION);
  EXPECT_EQ(end.owner, -1);
  EXPECT_EQ(end.tick, 6);
  EXPECT_EQ(end.seedBefore, combat.mSeed);
  EXPECT_EQ(end.seedAfter, combat.mSeed);
}

// A unit order runs only when its check still allows it where it runs, as the other machine's
// replay checks it there: what changed since its button was offered decides.
TEST_F(BattleOrdersTest, AnOrderIsCheckedAgainWhereItRuns) {
  struct TCase {
    const char* what;
    std::function<void(CUnit& unit, std::int32_t row)> meanwhile;
    bool runs;
  } cases[] = {
      {"nothing changed", [](CUnit&, std::int32_t) {}, true},
      {"its points spent", [](CUnit& unit, std::int32_t) { unit.SetSquadDef(esaAP, 10); }, false},
      {"a unit stepped onto its target", [this](CUnit&, std::int32_t row) { Ready(1, "TANK", 26, row); }, false},
  };
  std::int32_t index = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t row = 20 + 3 * index;
    CUnit& unit = Ready(0, "WALKER", 20, row);
    Offer(index++, 26, row);  // costs 16 of the unit's 20 points
    battle->Orders().IssueOrder(0, 26, row);
    ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
    c.meanwhile(unit, row);
    Log().clear();
    ScreenState(battle).mReplayOrders.clear();
    battle->Orders().ExecutePendingOrders();
    EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());
    EXPECT_EQ(Log().size(), c.runs ? 1u : 0u);
    EXPECT_EQ(ScreenState(battle).mReplayOrders.size(), c.runs ? 1u : 0u);
  }
}

TEST_F(BattleOrdersTest, AScriptedControllerIssuesOnlyWhatTheCheckAllows) {
  Ready(0, "WALKER", 20, 20);
  CUnit& other = Ready(0, "WALKER", 21, 20);
  Ready(1, "TANK", 25, 22);

  // `clicked`: the order went as far as the clicks on the unit and the target, which select
  // the unit and leave it selected with the target cleared, as the order button leaves them.
  struct TCase {
    std::int32_t unit;
    const char* function;
    std::int32_t x;
    bool issued;
    bool clicked;
  } cases[] = {
      {1, "tile_move", 30, true, true},    // the limit itself, the name without regard to case
      {1, "TILE_MOVE", 31, false, true},   // beyond the unit's action points
      {1, "TILE_MOVE", 9, false, true},    // the check refuses
      {1, "UNIT_FLY", 25, false, true},    // no such order
      {1000, "ALL_WAIT", 25, false, false}, // not the side to move
      {1, "TILE_MOVE", -1, false, false},  // off the map
      {77, "ALL_WAIT", 25, false, false},  // no such unit
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.x));
    Offer(0, 12, 12);
    ScreenState(battle).mPendingOrders.clear();
    EXPECT_EQ(battle->Orders().IssueUnitOrder(c.unit, c.function, c.x, 20), c.issued);
    ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), c.issued ? 1u : 0u);
    if (c.issued) {
      const TOrderRecord& record = ScreenState(battle).mPendingOrders[0];
      EXPECT_EQ(record.owner, 1);
      EXPECT_EQ(record.scriptId, other.mScript->GetId());
      EXPECT_EQ(record.args[3], c.x);  // TILEX, bound by name
    }
    // An order of the side to move's unit selects it, and it stays selected.
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.unit == 1 ? 1 : 0);
    EXPECT_EQ(ScreenState(battle).mTargetX, c.clicked ? -1 : 12);
  }
}

TEST_F(BattleOrdersTest, APlayersOrderFindsTheListFullAndIsDropped) {
  Ready(0, "WALKER", 20, 20);
  ScreenState(battle).mPendingOrders.assign(MAX_PENDING_ORDERS, TOrderRecord{});
  Offer(0, 25, 20);
  battle->Orders().IssueOrder(0, 25, 20);
  battle->Orders().IssueOrder(0, 25, 20);
  EXPECT_EQ(ScreenState(battle).mPendingOrders.size(), MAX_PENDING_ORDERS);
  EXPECT_EQ(ScreenState(battle).mDroppedOrders, 2u);
  ScreenState(battle).mPendingOrders.clear();
  battle->Orders().IssueOrder(0, 25, 20);
  ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mDroppedOrders, 0u);
}

TEST_F(BattleOrdersTest, TheDeselectOptionClearsTheSelectionAfterAnOrder) {
  Ready(0, "WALKER", 20, 20);
  Offer(0, 25, 20);
  battle->Orders().IssueOrder(0, 25, 20);
  seams.game.options["DeselectMode"] = 1;
  battle->Orders().ExecutePendingOrders();
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
}

}  // namespace
