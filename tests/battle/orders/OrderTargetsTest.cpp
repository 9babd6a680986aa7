#include "battle/UnitsFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using battletest::CTestBuiltins;
using battletest::UnitsFixture;

// The test built-ins and Mark(value), which leaves the order value a check hands back.
class CMarkingBuiltins : public CTestBuiltins {
 public:
  static constexpr std::int32_t kMark = 100;
  std::int32_t CallFunction(std::int32_t index, const std::int32_t* values, std::int32_t count,
                            CScriptInstance* context) override {
    if (index != kMark) return CTestBuiltins::CallFunction(index, values, count, context);
    ScreenState(GetBattleDisplay()).mIconMask = static_cast<std::uint8_t>(values[0]);
    return 0;
  }
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    if (std::string(name) != "Mark") return CTestBuiltins::FindFunction(name, minParams, maxParams);
    minParams = maxParams = 1;
    return kMark;
  }
};

// MOVE may target a tile from column 22 on and marks it with its column less 20; WAIT marks
// nothing. The bonus card's ART targets any tile.
const char* kTargetScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION UNIT_MOVE(TILEX)\n{\nRETURN 0\n}\n"
    "FUNCTION CHECK_UNIT_MOVE(TILEX, TILEY, UNIT, ME)\n{\nLog(\"check\", UNIT, ME)\nMark(TILEX - 20)\n"
    "RETURN TILEX - 22\n}\n"
    "FUNCTION UNIT_WAIT(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION CHECK_UNIT_WAIT(ME)\n{\nRETURN 1\n}\n";
const char* kBonusScript =
    "FUNCTION BONUS_ART(TILEY, TILEX, UNIT, ME)\n{\nRETURN 0\n}\n"
    "FUNCTION CHECK_BONUS_ART(TILEX)\n{\nRETURN 500\n}\n";

class OrderTargetsTest : public UnitsFixture {
 protected:
  OrderTargetsTest() : UnitsFixture(std::make_unique<CMarkingBuiltins>()) {
    testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/$default.BSF", kTargetScript);
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  }

  // The unit made on the tile, seen by side 0 unless `seen` is false.
  CUnit& Seen(std::int32_t side, const char* squad, std::int32_t x, std::int32_t y, bool seen = true) {
    CUnit& unit = Made(side, squad, x, y);
    battle->GetMap()->GetTile(x, y).sight = seen ? 1 : 0;
    return unit;
  }
};

TEST_F(OrderTargetsTest, TheSelectedUnitsChecksMarkTheUnitsTheSideToMoveSees) {
  Seen(0, "WALKER", 20, 20);
  Seen(0, "WALKER", 21, 20);
  CUnit& tank = Seen(1, "TANK", 25, 22);
  Seen(1, "SCOUT", 26, 22, false);   // not seen
  CUnit& forced = Seen(1, "SCOUT", 27, 22, false);
  forced.mForceVisible = 1;          // not seen, but shown to all
  Seen(1, "SCOUT", 28, 22).mDead = 1;
  ScreenState(battle).mSelectedUnit = 0;
  ScreenState(battle).mTargetMarks[0][1] = 0x40;  // last pass's mark goes

  battle->Orders().CheckUnitOrders();
  // Every unit that stands and is seen is checked, the selected one too, in side order.
  EXPECT_EQ(handler->log, (std::vector<std::string>{"check:0,0", "check:1,0", "check:1000,0", "check:1002,0"}));
  EXPECT_EQ(ScreenState(battle).mTargetMarks[0][0], 0);  // refused (-2)
  EXPECT_EQ(ScreenState(battle).mTargetMarks[0][1], 0);  // refused (-1)
  EXPECT_EQ(ScreenState(battle).mTargetMarks[1][tank.mIndex], 5);
  EXPECT_EQ(ScreenState(battle).mTargetMarks[1][1], 0);
  EXPECT_EQ(ScreenState(battle).mTargetMarks[1][forced.mIndex], 7);

  // A side that only watches marks nothing.
  ScreenState(battle).mViewingSide = 1;
  battle->Orders().CheckUnitOrders();
  EXPECT_EQ(ScreenState(battle).mTargetMarks[1][tank.mIndex], 0);
}

TEST_F(OrderTargetsTest, EverySightPassAndEveryNewSelectionMarkTheTargetsAfresh) {
  Seen(0, "WALKER", 20, 20);
  Seen(0, "WALKER", 21, 20);
  CUnit& tank = Seen(1, "TANK", 25, 22, false);
  ScreenState(battle).mSelectedUnit = 0;

  // The pass finds the tank in sight and the selection's checks mark it.
  battle->UpdateLineOfSight();
  ASSERT_EQ(battle->GetMap()->GetTile(25, 22).sight & 0xFF, 1u);
  EXPECT_EQ(ScreenState(battle).mTargetMarks[1][tank.mIndex], 5);

  // No selection, no marks; another selection marks again.
  battle->SetCurrentSelectedUnit(-1);
  EXPECT_EQ(ScreenState(battle).mTargetMarks[1][tank.mIndex], 0);
  battle->SetCurrentSelectedUnit(1);
  EXPECT_EQ(ScreenState(battle).mTargetMarks[1][tank.mIndex], 5);
}

TEST_F(OrderTargetsTest, ABonusCardsOrderIsOwnedByItsSideAndIndexAndGivesTheSelectionBack) {
  Seen(0, "WALKER", 20, 20);
  Seen(0, "WALKER", 21, 20);
  Seen(1, "TANK", 25, 22);
  ScreenState(battle).mBonusScripts[0][0] = Script("BONUS/ART.BSF", kBonusScript, 0x5000);
  ScreenState(battle).mBonusScriptCount[0] = 1;
  ScreenState(battle).mRememberedSelection[0] = 1;
  ScreenState(battle).mSelectedUnit = -1;
  ScreenState(battle).mSelectedBonus = 0;
  ScreenState(battle).mTurnTick = 9;

  std::int32_t usable = 0;
  ScreenState(battle).mOrderChoices =
      battle->Orders().BuildOrderChoices(ORDER_KIND_BONUS, 0 << 8 | 0, 1000000, ScreenState(battle).mBonusScripts[0][0],
                                         "BONUS_", 1000, 25, 22, MAX_ORDER_CHOICES, &usable);
  ASSERT_EQ(ScreenState(battle).mOrderChoices.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mOrderChoices[0].label, "ART (500/1000000)");
  EXPECT_EQ(usable, 1);
  battle->Orders().IssueOrder(0, 25, 22);

  ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
  const TOrderRecord& record = ScreenState(battle).mPendingOrders[0];
  EXPECT_EQ(record.kind, ORDER_KIND_BONUS);
  EXPECT_EQ(record.owner, 0);
  EXPECT_EQ(record.tick, 9);
  EXPECT_EQ(record.scriptId, 0x5000u);
  // Bound by name: TILEY, TILEX, UNIT, ME (no unit selected).
  EXPECT_EQ(record.args[0], 22);
  EXPECT_EQ(record.args[1], 25);
  EXPECT_EQ(record.args[2], 1000);
  EXPECT_EQ(record.args[3], -1);
  EXPECT_EQ(ScreenState(battle).mSelectedBonus, -1);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
}

}  // namespace
