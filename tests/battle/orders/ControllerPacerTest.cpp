#include "battle/UnitsFixture.h"
#include "battle/orders/ControllerPacer.h"
#include "battle/state/BattleStateAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using battletest::UnitsFixture;

class ControllerPacerTest : public UnitsFixture {
 protected:
  ControllerPacerTest() {
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mHalfTurn = 2;
    ScreenState(battle).mTurnTick = 5;
  }
  // What the pacer says for each frame, as "order <unit> <frame>[ give]", "end" or "-".
  std::vector<std::string> Frames(CControllerPacer& pacer, const std::vector<bool>& player) {
    std::vector<std::string> said;
    for (bool p : player) {
      const TControllerStep step = pacer.BeforeInput(*battle, p, false);
      if (step.action == CONTROLLER_ORDER) {
        said.push_back("order " + std::to_string(step.line->unitId) + " " + std::to_string(step.frame) +
                       (step.give ? " give" : ""));
      } else {
        said.push_back(step.action == CONTROLLER_END_TURN ? "end" : "-");
      }
    }
    return said;
  }
};

TEST_F(ControllerPacerTest, AnOrderTakesItsFramesOfInputThenTheTurnEnds) {
  CControllerPacer pacer(2);
  // A line of an earlier half-turn is passed over; the next half-turn's waits.
  pacer.SetLines(0, {{0, 9, "TILE_MOVE", 1, 1}, {2, 0, "TILE_MOVE", 20, 21}, {2, 1, "ALL_WAIT", 3, 3},
                     {4, 0, "ALL_WAIT", 3, 3}});
  // A frame without input (the computer's, or a blocked battle) starts the order again.
  EXPECT_EQ(Frames(pacer, {true, true, true, true, false, true, true, true, true}),
            (std::vector<std::string>{"order 0 0", "order 0 1", "order 0 2 give", "order 1 0", "-", "order 1 0",
                                      "order 1 1", "order 1 2 give", "end"}));
}

TEST_F(ControllerPacerTest, NothingBeforeTheBattlesFirstFrameNorWithOrdersPendingOrAWinner) {
  CControllerPacer pacer;
  pacer.SetLines(0, {{0, 0, "TILE_MOVE", 20, 21}});
  ScreenState(battle).mHalfTurn = 0;
  ScreenState(battle).mTurnTick = 0;
  EXPECT_EQ(Frames(pacer, {true}), std::vector<std::string>{"-"});
  ScreenState(battle).mTurnTick = 1;
  ScreenState(battle).mPendingOrders.push_back(TOrderRecord{});
  EXPECT_EQ(Frames(pacer, {true}), std::vector<std::string>{"-"});
  ScreenState(battle).mPendingOrders.clear();
  ScreenState(battle).mWinner = 1;
  EXPECT_EQ(Frames(pacer, {true}), std::vector<std::string>{"-"});
  ScreenState(battle).mWinner = NO_WINNER;
  // Without frames of its own the order is given in the frame it begins.
  EXPECT_EQ(Frames(pacer, {true, true}), (std::vector<std::string>{"order 0 0 give", "end"}));
}

// A player at a window looks at the order in its first frame and clicks the unit in the next;
// without frames of input (no window) nothing looks and all comes in the one frame.
TEST_F(ControllerPacerTest, APlayerLooksAtTheOrderAFrameBeforeClickingItsUnit) {
  const CUnit& unit = Made(0, "WALKER", 20, 21);
  struct TCase {
    std::int32_t frames;
    std::vector<std::string> said;  // per frame
  };
  const TCase cases[] = {{3, {"look", "select", "-", "give"}}, {1, {"look", "select give"}}, {0, {"select give"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.frames);
    CControllerPacer pacer(c.frames);
    pacer.SetLines(0, {{2, unit.GetId(), "TILE_MOVE", 25, 30}});
    std::vector<std::string> said;
    for (std::size_t f = 0; f < c.said.size(); ++f) {
      const TControllerStep step = pacer.BeforeInput(*battle, true, false);
      std::string flags;
      const std::pair<bool, const char*> named[] = {{step.look, "look"}, {step.select, "select"}, {step.give, "give"}};
      for (const auto& [on, name] : named) {
        if (!on) continue;
        if (!flags.empty()) flags += ' ';
        flags += name;
      }
      said.push_back(flags.empty() ? "-" : flags);
    }
    EXPECT_EQ(said, c.said);
  }
  // The view reaches far ahead and little behind: the look stands a tile (two for a far
  // target) from the end nearer the eye, halfway across.
  struct TLook {
    float heading;
    std::int32_t targetX, targetY;
    std::int32_t x, y;
  };
  const TLook looks[] = {
      {0.0f, 25, 30, 21, 25},     // along +x: the unit is nearer the eye
      {180.0f, 25, 30, 24, 25},   // along -x: the target is
      {90.0f, 25, 30, 22, 22},    // along +y
      {-80.0f, 25, 30, 22, 29},   // along -y (a heading below 0)
      {0.0f, 40, 21, 22, 21},     // a far target: two tiles on
      {0.0f, 21, 21, 20, 21},     // next to the unit: on the unit's tile
  };
  for (const TLook& l : looks) {
    SCOPED_TRACE(std::to_string(l.heading) + " to " + std::to_string(l.targetX) + "," + std::to_string(l.targetY));
    ScreenState(battle).mCameraHeading = l.heading;
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(CControllerPacer::LookTile(*battle, {2, unit.GetId(), "TILE_MOVE", l.targetX, l.targetY}, x, y));
    EXPECT_EQ(x, l.x);
    EXPECT_EQ(y, l.y);
  }
  std::int32_t x = 0, y = 0;
  EXPECT_FALSE(CControllerPacer::LookTile(*battle, {2, 999, "TILE_MOVE", 25, 30}, x, y));
  ScreenState(battle).mTargetX = 7;
  CControllerPacer::LookAt(*battle, 22, 25);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[0], 22.5f);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[1], 25.5f);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1) << "a click on the minimap drops the target";
}

TEST_F(ControllerPacerTest, TheEndOfTheTurnWaitsForTheCaller) {
  CControllerPacer pacer;
  EXPECT_EQ(pacer.BeforeInput(*battle, true, true).action, CONTROLLER_IDLE);
  EXPECT_EQ(pacer.BeforeInput(*battle, true, false).action, CONTROLLER_END_TURN);
  // In a deployment the key ends the deployment whatever the caller holds.
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  EXPECT_EQ(pacer.BeforeInput(*battle, true, true).action, CONTROLLER_END_TURN);
}

}  // namespace
