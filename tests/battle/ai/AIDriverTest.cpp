#include "battle/flow/FlowFixture.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateAccess.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace battletest {
namespace {

// The computer's script logs every call; AI_UNIT says a unit is done (-1) once it has been
// asked as often as the global "rounds" says (default once).
const char* kLoggingAI = R"(
FUNCTION AI_REBUILD(SIDE, TEAM)
{
  Log("rebuild", SIDE, TEAM)
  RETURN 0
}
FUNCTION AI_TEAM(SIDE, TEAM)
{
  Log("team", SIDE, TEAM)
  RETURN 0
}
FUNCTION AI_BUILD_LIST(SIDE, TEAM)
{
  Log("list", SIDE, TEAM)
  RETURN 0
}
FUNCTION AI_UNIT(ME)
{
  Log("unit", ME)
  SetGlobal("asked", GetGlobal("asked") + 1)
  IF (GetGlobal("asked") < GetGlobal("rounds"))
  {
    RETURN 0
  }
  SetGlobal("asked", 0)
  RETURN -1
}
)";

class AIDriverTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mAIScript = Script("AI.BSF", kLoggingAI, SCRIPT_ID_AI);
  }
  // The computer's turn for side 1 begins as a turn does: a rebuild at the next sight pass.
  void StartComputerTurn(std::int32_t side = 1) {
    ScreenState(battle).mSideToMove = side;
    ScreenState(battle).mAIRebuildRequested = 1;
    battle->GetCombat()->mLosRequest = 1;
  }
  // Ticks until the side to move changes; the ticks taken, or -1 after `limit`.
  std::int32_t TicksUntilTheTurnEnds(std::int32_t limit = 1000) {
    std::int32_t side = ScreenState(battle).mSideToMove;
    for (std::int32_t t = 1; t <= limit; ++t) {
      battle->Tick();
      ++ticks;
      if (ScreenState(battle).mSideToMove != side) return t;
    }
    return -1;
  }
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : Log())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  std::int32_t ticks = 0;
};

TEST_F(AIDriverTest, ATurnRebuildsPlansThenAsksEachDrivableUnitInListOrder) {
  Place(1, 0, 30, 30);
  Place(1, 1, 31, 30).mDead = 1;
  Place(1, 2, 32, 30).mCarrier = 0;
  Place(1, 3, 33, 30);
  StartComputerTurn();
  ASSERT_EQ(TicksUntilTheTurnEnds(), 2) << "one tick a unit, and nothing the player saw holds the end";

  std::vector<std::string> expected = {"rebuild:1,0"};
  for (int team = 0; team < 8; ++team) expected.push_back("team:1," + std::to_string(team));
  expected.insert(expected.end(), {"list:1,7", "unit:1000", "unit:1003"});
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 1);
}

TEST_F(AIDriverTest, AUnitIsAskedUntilItSaysItIsDone) {
  Place(1, 0, 30, 30);
  Place(1, 1, 32, 30);
  ScreenState(battle).mAIScript->GetGlobals().SetGlobal("rounds", 3);
  StartComputerTurn();
  TicksUntilTheTurnEnds();
  EXPECT_EQ(Calls("unit:"), (std::vector<std::string>{"unit:1000", "unit:1000", "unit:1000", "unit:1001", "unit:1001",
                                                      "unit:1001"}));
}

// A unit that dies while it is the one being driven (to reaction fire in its own move) leaves
// the selection; the rest of the list still acts before the turn ends.
TEST_F(AIDriverTest, TheListGoesOnWhenTheDrivenUnitDies) {
  Place(1, 0, 30, 30);
  Place(1, 1, 32, 30);
  ScreenState(battle).mAIScript->GetGlobals().SetGlobal("rounds", 2);
  StartComputerTurn();
  for (std::int32_t t = 0; t < 50 && Calls("unit:").empty(); ++t) battle->Tick();
  ASSERT_EQ(Calls("unit:"), (std::vector<std::string>{"unit:1000"}));
  battle->GetUnit(1000)->KillMen(0xFF);
  ASSERT_NE(TicksUntilTheTurnEnds(), -1);
  EXPECT_EQ(Calls("unit:"), (std::vector<std::string>{"unit:1000", "unit:1001"}));
}

TEST_F(AIDriverTest, ExtraPassesRebuildTheListButNotThePlans) {
  Place(1, 0, 30, 30);
  ScreenState(battle).mAIPassLimit = 2;  // SetAIPasses 3
  StartComputerTurn();
  TicksUntilTheTurnEnds();
  EXPECT_EQ(Calls("rebuild:").size(), 1u);
  EXPECT_EQ(Calls("list:").size(), 3u);
  EXPECT_EQ(Calls("team:").size(), 24u);
  EXPECT_EQ(Calls("unit:").size(), 3u);
}

TEST_F(AIDriverTest, TheListSkipsBadIndicesAndUnitsThatCannotAct) {
  Place(1, 0, 30, 30);
  Place(1, 1, 31, 30).mDead = 1;
  Place(1, 2, 32, 30).mRemoved = 1;
  Place(1, 3, 33, 30);
  ScreenState(battle).mSideToMove = 1;
  const std::int32_t list[] = {3, 70, -1, 1, 2, 0};
  std::copy(std::begin(list), std::end(list), ScreenState(battle).mAIUnitList);
  ScreenState(battle).mAIUnitCount = 6;
  ScreenState(battle).mAICursor = -1;
  EXPECT_EQ(battle->Computer().NextAIUnit(), 3);
  EXPECT_EQ(ScreenState(battle).mAICursor, 0);
  EXPECT_EQ(battle->Computer().NextAIUnit(), 0);
  EXPECT_EQ(battle->Computer().NextAIUnit(), -1);
  EXPECT_EQ(ScreenState(battle).mAICursor, 6);

  // A list shortened to nothing selects no unit.
  ScreenState(battle).mAIUnitCount = 0;
  ScreenState(battle).mAICursor = -1;
  EXPECT_EQ(battle->Computer().NextAIUnit(), -1);
}

// The turn ends 90 ticks after the last step the player could see; a step out of sight sets
// no delay.
TEST_F(AIDriverTest, TheTurnEndsNinetyTicksAfterTheLastVisibleStep) {
  Place(0, 0, 20, 20);
  Place(1, 0, 47, 47);  // out of the player's sight
  Place(1, 1, 25, 20);
  ScreenState(battle).mAIScript->GetGlobals().SetGlobal("rounds", 1);
  StartComputerTurn();
  std::int32_t lastStep = -1;
  std::int32_t side = ScreenState(battle).mSideToMove;
  std::int32_t ended = -1;
  for (std::int32_t t = 1; t <= 300 && ended < 0; ++t) {
    std::size_t before = Log().size();
    battle->Tick();
    if (Log().size() != before && Log().back() == "unit:1001") lastStep = t;
    if (ScreenState(battle).mSideToMove != side) ended = t;
  }
  ASSERT_GT(lastStep, 0);
  EXPECT_EQ(ended - lastStep, AI_END_TURN_DELAY);
}

TEST_F(AIDriverTest, OnlyTheComputersSidesAreDriven) {
  struct Case {
    std::int32_t mode, aiSides;
    bool driven;
  };
  const Case cases[] = {{GAME_MODE_SINGLE, -1, true},  {GAME_MODE_LOCAL, -1, false}, {GAME_MODE_VERSUS, -1, false},
                        {GAME_MODE_COOP, -1, true},    {GAME_MODE_VERSUS, 2, true},  {GAME_MODE_SINGLE, 1, false}};
  Place(1, 0, 30, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.aiSides));
    seams.game.mode = c.mode;
    seams.game.aiSides = c.aiSides;
    Log().clear();
    StartComputerTurn();
    ScreenState(battle).mLocalCoopSlot = 0;
    ScreenState(battle).mCoopEndRequest = 0;
    for (int t = 0; t < 5; ++t) battle->Tick();
    EXPECT_EQ(!Calls("unit:").empty(), c.driven);
    if (c.mode == GAME_MODE_COOP) {
      EXPECT_EQ(ScreenState(battle).mCoopEndRequest, 4) << "co-operative play asks for the end through its bits";
      EXPECT_EQ(ScreenState(battle).mSideToMove, 1);
    }
  }
}

TEST_F(AIDriverTest, TheComputerPlaysItselfThroughTheAISideMask) {
  seams.game.aiSides = 3;
  Place(0, 0, 20, 20, 30);
  Place(1, 0, 40, 40, 30);
  StartComputerTurn();
  for (int turn = 0; turn < 4; ++turn) ASSERT_GT(TicksUntilTheTurnEnds(), 0) << turn;
  // The end of a turn runs the new turn's sight pass at once: the fifth turn has planned too.
  EXPECT_EQ(Calls("rebuild:"),
            (std::vector<std::string>{"rebuild:1,0", "rebuild:0,0", "rebuild:1,0", "rebuild:0,0", "rebuild:1,0"}));
  EXPECT_EQ(Calls("unit:"), (std::vector<std::string>{"unit:1000", "unit:0", "unit:1000", "unit:0"}));
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 4);
}

TEST_F(AIDriverTest, ASeenUnitOffScreenWaitsForTheCamera) {
  Place(0, 0, 20, 20);
  Place(1, 0, 25, 20);
  seams.view.offScreen.insert(20u << 16 | 25u);
  StartComputerTurn();
  for (int t = 0; t < 3; ++t) battle->Tick();
  EXPECT_TRUE(Calls("unit:").empty());
  ASSERT_FALSE(seams.view.moves.empty());
  EXPECT_EQ(seams.view.moves.back().x, 25.5f);
  EXPECT_EQ(seams.view.moves.back().y, 20.5f);
  seams.view.offScreen.clear();
  battle->Tick();
  EXPECT_EQ(Calls("unit:"), std::vector<std::string>{"unit:1000"});
}

TEST_F(AIDriverTest, StepModeWaitsForItsKey) {
  Place(1, 0, 30, 30);
  Place(1, 1, 32, 30);
  ScreenState(battle).mAIStepMode = 1;
  StartComputerTurn();
  for (int t = 0; t < 5; ++t) battle->Tick();
  EXPECT_EQ(Calls("unit:"), std::vector<std::string>{"unit:1000"});
  seams.input.held.insert(AI_STEP_KEY);
  battle->Tick();
  battle->Tick();
  EXPECT_EQ(Calls("unit:"), (std::vector<std::string>{"unit:1000", "unit:1001"}));
}

// Without an AI script, or with one that has no AI_UNIT, every unit is done at once.
// In the local mode the computer's turn is handed over through its replay like a player's:
// the replay runs its orders again, and the computer is not asked while it runs.
TEST_F(AIDriverTest, InTheLocalModeTheComputersTurnEndsThroughItsReplay) {
  seams.game.mode = GAME_MODE_LOCAL;
  seams.game.aiSides = 2;
  Place(1, 0, 30, 30);
  StartComputerTurn();
  std::int32_t updates = 0;
  while (ScreenState(battle).mReplayPosition == -1 && updates < 100) {
    battle->Update(true, true);
    ++updates;
  }
  ASSERT_NE(ScreenState(battle).mReplayPosition, -1) << "the end of the computer's turn starts its replay";
  EXPECT_EQ(ScreenState(battle).mSideToMove, 1) << "the side moves on after the replay";
  while (ScreenState(battle).mSideToMove == 1 && updates < 300) {
    battle->Update(true, true);
    ++updates;
  }
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
  EXPECT_EQ(Calls("unit:"), std::vector<std::string>{"unit:1000"});
}

// Whichever partner's machine plays the computer's phase of a co-operative game ends it, and
// the round goes back to the first partner.
TEST_F(AIDriverTest, InCooperativePlayTheComputersPhaseEndsOnEitherPartnersMachine) {
  seams.game.mode = GAME_MODE_COOP;
  seams.game.aiSides = 2;
  Place(0, 0, 20, 20).mTeam = 0;
  Place(1, 0, 30, 30);
  for (std::int32_t partner : {0, 1}) {
    SCOPED_TRACE(partner);
    ScreenState(battle).mLocalCoopSlot = partner;
    ScreenState(battle).mDepartedCoopPlayer = -1;
    ScreenState(battle).mCoopPhase = 2;
    StartComputerTurn();
    const std::int32_t halfTurn = ScreenState(battle).mHalfTurn;
    for (std::int32_t updates = 0; ScreenState(battle).mSideToMove == 1 && updates < 300; ++updates) battle->Update(true, true);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
    EXPECT_EQ(ScreenState(battle).mCoopPhase, 0);
    EXPECT_EQ(ScreenState(battle).mHalfTurn, halfTurn + 1);
  }
}

TEST_F(AIDriverTest, AComputerWithNothingToAskEndsItsTurn) {
  Place(1, 0, 30, 30);
  for (const char* text : {static_cast<const char*>(nullptr), "FUNCTION AI_REBUILD(SIDE, TEAM)\n{\nRETURN 0\n}\n"}) {
    SCOPED_TRACE(text ? "no AI_UNIT" : "no script");
    ScreenState(battle).mAIScript = text ? Script("NOUNIT.BSF", text, 0x7100) : nullptr;
    StartComputerTurn();
    EXPECT_EQ(TicksUntilTheTurnEnds(50), 1);
  }
}

// An order the computer gave runs in its own turn and goes with that turn's orders: the turn
// waits for it.
TEST_F(AIDriverTest, TheTurnWaitsForTheComputersOrders) {
  Place(0, 0, 16, 16, 10);
  Place(1, 0, 30, 30);
  ScreenState(battle).mScenarioScript = Script("S.BSF", "FUNCTION GO(A)\n{\nLog(\"go\", A)\nRETURN 0\n}\n", 0x7200);
  std::vector<std::size_t> turnOrders;
  ScreenState(battle).mTurnOrdersObserver = [&](const std::vector<TOrderRecord>& records) { turnOrders.push_back(records.size()); };
  StartComputerTurn();
  const std::int32_t value = 5;
  ASSERT_EQ(battle->Orders().AddCustomOrder("GO", &value, 1, nullptr), 0);
  for (int t = 0; t < 3; ++t) battle->Tick();
  EXPECT_EQ(ScreenState(battle).mSideToMove, 1);
  EXPECT_TRUE(turnOrders.empty());
  battle->Update(true, true);
  EXPECT_EQ(Calls("go:"), std::vector<std::string>{"go:5"});
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_EQ(turnOrders, std::vector<std::size_t>{1});
}

TEST_F(AIDriverTest, TheComputerWaitsWhileAReactionOrAStepIsPending) {
  Place(1, 0, 30, 30);
  StartComputerTurn();
  HoldQueue0();
  for (int t = 0; t < 5; ++t) battle->Tick();
  EXPECT_TRUE(Calls("unit:").empty());
  battle->Viz().GetVizQueue(0)->GetHead()->done = 1;
  battle->Tick();
  battle->Tick();
  EXPECT_EQ(Calls("unit:"), std::vector<std::string>{"unit:1000"});
}

}  // namespace
}  // namespace battletest
