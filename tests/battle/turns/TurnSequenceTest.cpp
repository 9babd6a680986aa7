/*
 * Drives the battle's turn changes and checks who moves next, which half-turn it is and which
 * script hooks ran. A test sets the phase, half-turn and side in ScreenState, places units, then
 * calls a step such as StartFirstTurn, EndTurn or RequestEndTurn and reads the same fields back.
 * Hook order is read from the script log, which small FUNCTION texts fill. The seams stand in for
 * the game mode, the question box, the debug saves and the lobby, so a test can choose an answer
 * or see what was sent.
 */
#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/WorldFixtures.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

// A FUNCTION that logs its name and the value of its one parameter.
std::string LogsArg(const std::string& name, const std::string& param) {
  return "FUNCTION " + name + "(" + param + ")\n{\nLog(\"" + name + "\", " + param + ")\nRETURN 0\n}\n";
}

class TurnSequenceTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    // The battle is taken to be past deployment; tests about deployment set the phase back
    // themselves.
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  }
  // Drops what the set-up logged.
  void Clear() { Log().clear(); }
};

TEST_F(TurnSequenceTest, TheFirstTurnsRunTheHooksInTheirOrder) {
  ScreenState(battle).mCoreScript = Script("CORE.BSF", LogsArg("STARTTURN", "SIDE") + LogsArg("STARTTURNPOST", "SIDE"), 0x100);
  ScreenState(battle).mScenarioScript = Script(
      "S.BSF", LogsArg("STARTTURN", "SIDE") + LogsArg("POSTLOSACTIONS", "SIDE") + LogsArg("TICK", "SIDE"), 0x101);
  CUnit& mine = Place(0, 0, 20, 20);
  UnitScript(mine, "FUNCTION STARTTURN(ME)\n{\nLog(\"unit\", ME)\nRETURN 0\n}\n");
  // Makes the FUNCTION at index 0 of the unit's script its turn function. Without it the "unit:0"
  // line would be missing.
  mine.mTurnFunction = 0;
  Place(1, 0, 30, 30);
  ScreenState(battle).mHalfTurn = -2;
  ScreenState(battle).mSideToMove = 0;
  battle->StartFirstTurn();
  EXPECT_EQ(ScreenState(battle).mHalfTurn, -1);
  // StartFirstTurn moved the half-turn from -2 to -1. What it logged is dropped here, so the list
  // below holds only the change from -1 to 0 and the first update.
  Clear();
  battle->EndTurn();
  battle->Update(true, true);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  // The sight pass the new turn asked for runs in the first tick, after TICK.
  EXPECT_EQ(Log(), (std::vector<std::string>{"STARTTURN:0", "STARTTURN:0", "unit:0", "STARTTURNPOST:0",
                                              "POSTLOSACTIONS:0", "TICK:0", "POSTLOSACTIONS:0"}));
}

// In DebugMode single play each end of turn saves the game as the debug save of the side
// that moved.
TEST_F(TurnSequenceTest, DebugModeSavesEachTurn) {
  worldtest::ScopedTweak saves(TWEAK_DEBUG_SAVES, 1);
  Place(0, 0, 20, 20);
  Place(1, 0, 30, 30);
  // Without the debug option this end of turn saves nothing, but it passes the move from side 0 to
  // side 1. The next two ends therefore save side 1 first and side 0 second; the last one, in
  // versus mode, adds none.
  battle->EndTurn();
  EXPECT_TRUE(seams.game.debugSaves.empty());
  ScreenState(battle).mDebugOption = 1;
  battle->EndTurn();
  battle->EndTurn();
  seams.game.mode = GAME_MODE_VERSUS;
  battle->EndTurn();
  EXPECT_EQ(seams.game.debugSaves,
            (std::vector<std::string>{"SAVES/13001.DEB DebugSave1", "SAVES/13000.DEB DebugSave0"}));
}

TEST_F(TurnSequenceTest, ARefusedEndOfTurnChangesNothing) {
  struct TCase {
    const char* name;
    std::uint32_t reactions;
    std::int32_t replay;
  };
  // A replay position of -1 means no replay; 0 is a running one and -2 a waiting one, and both
  // block the end of turn, as does a single pending reaction.
  for (const TCase& c : {TCase{"a reaction waits", 1, -1}, TCase{"a replay runs", 0, 0},
                         TCase{"a replay waits", 0, -2}}) {
    SCOPED_TRACE(c.name);
    Place(0, 0, 20, 20);
    ScreenState(battle).mHalfTurn = 4;
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mReplayPosition = c.replay;
    ScreenState(battle).mReactionCount = c.reactions;
    EXPECT_FALSE(battle->RequestEndTurn());
    EXPECT_EQ(ScreenState(battle).mHalfTurn, 4);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
    // Both blocks are lifted, so the same request succeeds after the loop, and half-turn 4 with
    // side 0 becomes 5 with side 1.
    ScreenState(battle).mReactionCount = 0;
    ScreenState(battle).mReplayPosition = -1;
  }
  EXPECT_TRUE(battle->RequestEndTurn());
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 5);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 1);
}

TEST_F(TurnSequenceTest, ADeadSelectedUnitGivesWayToTheNextSelectableOne) {
  seams.game.aiSides = 0;
  Place(0, 0, 20, 20);
  Place(0, 1, 21, 20);
  Place(1, 0, 30, 30);
  ScreenState(battle).mSideToMove = 1;
  ScreenState(battle).mSelectedUnit = 0;
  // With no remembered unit and the selected unit 0 dead, side 0's start has to look further and
  // finds unit 1.
  ScreenState(battle).mRememberedSelection[0] = -1;
  battle->GetSide(0).mUnits[0].mDead = 1;
  battle->EndTurn();
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
}

TEST_F(TurnSequenceTest, ASidesStartResetsActionPointsAndMarksAndCallsEveryTurnFunction) {
  CUnit& mover = Place(0, 0, 20, 20);
  CUnit& other = Place(1, 0, 30, 30);
  // The turn FUNCTION has no parameter named ME: it still runs, with zeros.
  UnitScript(mover, "FUNCTION STARTTURN(WHO)\n{\nLog(\"turn\", WHO)\nRETURN 0\n}\n");
  mover.mTurnFunction = 0;
  // The template's action points, not what the unit has left.
  const std::int32_t base = mover.GetBaseSquadDef(esaAP);
  // The unit is set to 0 below, so a base of 0 would make the refill impossible to see.
  ASSERT_GT(base, 0);
  mover.SetSquadDef(esaAP, 0);
  other.SetSquadDef(esaAP, 0);
  mover.mActed = other.mActed = 1;
  mover.mSpotted = other.mSpotted = 1;
  const std::uint32_t serial = ScreenState(battle).mScriptCallSerial;
  // Only side 0 gets its action points back, while the acted and spotted marks are cleared on both
  // sides. The one turn function that runs raises the call serial by one.
  battle->StartSideTurn(0);
  EXPECT_EQ(mover.GetSquadDef(esaAP), base);
  EXPECT_EQ(other.GetSquadDef(esaAP), 0);
  EXPECT_EQ(mover.mActed + other.mActed + mover.mSpotted + other.mSpotted, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"turn:0"}));
  EXPECT_EQ(ScreenState(battle).mScriptCallSerial, serial + 1);

  // A preview changes sides without any of it.
  Log().clear();
  mover.SetSquadDef(esaAP, 0);
  ScreenState(battle).mPreviewMode = 1;
  battle->StartSideTurn(0);
  EXPECT_EQ(mover.GetSquadDef(esaAP), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(TurnSequenceTest, TheCooperativeCyclePassesItsThreeStepsAndTwoHalfTurns) {
  seams.game.mode = GAME_MODE_COOP;
  Place(0, 0, 20, 20).mTeam = 0;
  Place(1, 0, 30, 30);
  ScreenState(battle).mLocalCoopSlot = 0;
  ScreenState(battle).mDepartedCoopPlayer = -1;
  ScreenState(battle).mCoopPhase = 0;
  ScreenState(battle).mHalfTurn = 6;
  std::vector<std::int32_t> phases, sides;
  // The co-op phase goes 0, 1, 2 and back to 0. Passing from the first partner to the second keeps
  // the half-turn; the computer's phase and the return each add one, so 6 becomes 8.
  for (int i = 0; i < 3; ++i) {
    battle->EndTurn();
    phases.push_back(ScreenState(battle).mCoopPhase);
    sides.push_back(ScreenState(battle).mSideToMove);
  }
  EXPECT_EQ(phases, (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(sides, (std::vector<std::int32_t>{0, 1, 0}));
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 8);
}

// A co-op game on one machine, without the lobby: the partner whose phase asks before it ends
// (the first partner's, a deployment's) ends it with his yes and keeps it with any other
// answer; nothing goes to a server.
TEST_F(TurnSequenceTest, ACoopPartnersYesToTheEndTurnQuestionEndsHisPhase) {
  seams.game.mode = GAME_MODE_COOP;
  Place(0, 0, 20, 20).mTeam = 0;
  Place(0, 1, 22, 20).mTeam = 1;
  Place(1, 0, 30, 30);
  struct TCase {
    const char* what;
    // halfTurnsAfter is what the answer adds to the starting half-turn of 4. Ending the deployment
    // adds 2 and gives the first partner the move in the turns phase.
    std::int32_t phase, coopPhase, answer;
    std::int32_t phaseAfter, coopPhaseAfter, halfTurnsAfter;
  };
  const std::int32_t T = BATTLE_PHASE_TURNS, D = BATTLE_PHASE_DEPLOYMENT;
  const TCase cases[] = {
      {"the first partner says yes", T, 0, 1, T, 1, 0},
      {"the first partner says no", T, 0, 0, T, 0, 0},
      {"the second partner ends the deployment", D, 1, 1, T, 0, 2},
      {"the second partner keeps deploying", D, 1, 0, D, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mSetup.online = false;
    ScreenState(battle).mDepartedCoopPlayer = -1;
    ScreenState(battle).mLocalCoopSlot = -1;
    ScreenState(battle).mDeploymentTurn = 0;
    ScreenState(battle).mPhase = c.phase;
    ScreenState(battle).mCoopPhase = c.coopPhase;
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mHalfTurn = 4;
    ScreenState(battle).mReplayPosition = -1;
    // Cleared in each pass, so that a question left from the pass before cannot pass for a new
    // one. RequestEndTurn returns true once it has asked; the phase moves only when the answer is
    // given.
    seams.ui.confirm = nullptr;
    ASSERT_TRUE(battle->RequestEndTurn());
    ASSERT_NE(seams.ui.confirm, nullptr) << "the partner is asked first";
    EXPECT_EQ(ScreenState(battle).mCoopPhase, c.coopPhase);
    seams.ui.confirm(c.answer);
    EXPECT_EQ(ScreenState(battle).mPhase, c.phaseAfter);
    EXPECT_EQ(ScreenState(battle).mCoopPhase, c.coopPhaseAfter);
    EXPECT_EQ(ScreenState(battle).mHalfTurn, 4 + c.halfTurnsAfter);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
    EXPECT_TRUE(seams.lobby.sentChatOnly.empty());
  }
}

// The first battle turn of a co-operative game is the first partner's, at half-turn 0; the
// second partner's phase shares it, the computer's is the next.
TEST_F(TurnSequenceTest, TheCooperativeBattleBeginsWithTheFirstPartner) {
  seams.game.mode = GAME_MODE_COOP;
  Place(0, 0, 20, 20).mTeam = 0;
  Place(0, 1, 22, 20).mTeam = 1;
  Place(1, 0, 30, 30);
  ScreenState(battle).mDepartedCoopPlayer = -1;
  ScreenState(battle).mHalfTurn = -2;
  ScreenState(battle).mSideToMove = 0;
  battle->StartFirstTurn();
  std::vector<std::int32_t> steps;
  for (int i = 0; i < 3; ++i) {
    battle->EndTurn();
    steps.insert(steps.end(), {ScreenState(battle).mHalfTurn, ScreenState(battle).mCoopPhase, ScreenState(battle).mSideToMove});
  }
  // Read in threes as half-turn, co-op phase and side: first partner (0, 0, 0), second partner (0,
  // 1, 0), computer (1, 2, 1).
  EXPECT_EQ(steps, (std::vector<std::int32_t>{0, 0, 0, 0, 1, 0, 1, 2, 1}));
}

TEST_F(TurnSequenceTest, TheEndOfATurnKeepsOnlyTheNextTurnsOrders) {
  Place(0, 0, 20, 20);
  Place(1, 0, 30, 30);
  ScreenState(battle).mReplayOrders.resize(3);
  std::size_t heard = 0;
  // The observer must be called before the list is emptied: it hears 3 orders, although none are
  // left when EndTurn returns.
  ScreenState(battle).mTurnOrdersObserver = [&](const std::vector<TOrderRecord>& orders) { heard = orders.size(); };
  battle->EndTurn();
  EXPECT_EQ(heard, 3u);
  EXPECT_TRUE(ScreenState(battle).mReplayOrders.empty());
  EXPECT_GT(battle->StateStore().GetStore().GetDataSize(), 0u);
}

// The first press only changes the phase and leaves the half-turn at 0. The second press, now in
// the turns phase, ends a turn and makes it 1.
TEST_F(TurnSequenceTest, TheEndTurnButtonEndsTheDeploymentFirst) {
  Place(0, 0, 20, 20);
  Place(1, 0, 30, 30);
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  ScreenState(battle).mHalfTurn = 0;
  battle->OnEndTurnButton();
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_TURNS);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  battle->OnEndTurnButton();
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 1);
}

}  // namespace
}  // namespace battletest
