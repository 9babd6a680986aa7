#include "battle/flow/FlowFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"

#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace battletest {
namespace {

class BattleUpdateTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    seams.game.aiSides = 0;
  }
  // The ticks that `frames` frames run, read from the turn tick.
  std::int32_t TicksOver(std::int32_t frames) {
    const std::int32_t before = ScreenState(battle).mTurnTick;
    for (std::int32_t i = 0; i < frames; ++i) battle->Update(true, true);
    return ScreenState(battle).mTurnTick - before;
  }
  void BothSidesStanding() {
    Place(0, 0, 20, 20);
    Place(1, 0, 30, 30);
  }
};

TEST_F(BattleUpdateTest, TheClockRunsTicksByTheGameSpeed) {
  BothSidesStanding();
  struct TCase {
    std::int32_t mode;
    float rate;
    std::int32_t ticks;  // over 8 frames
  };
  for (const TCase& c : {TCase{GAME_MODE_SINGLE, 1.0f, 8}, TCase{GAME_MODE_SINGLE, 0.5f, 4},
                         TCase{GAME_MODE_SINGLE, 0.25f, 2}, TCase{GAME_MODE_SINGLE, 0.0f, 8},
                         TCase{GAME_MODE_VERSUS, 0.25f, 8}, TCase{GAME_MODE_COOP, 0.5f, 8}}) {
    SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.rate));
    seams.game.mode = c.mode;
    ScreenState(battle).mTickRate = c.rate;
    ScreenState(battle).mTickAccumulator = 0.0f;
    EXPECT_EQ(TicksOver(8), c.ticks);
    // Full speed leaves the accumulator alone, so that a slower speed later owes no ticks.
    if (c.rate == 0.0f) {
      EXPECT_EQ(ScreenState(battle).mTickAccumulator, 0.0f);
    }
  }
  // A frame that does not advance runs no tick; a tick delay holds ticks for its frames.
  seams.game.mode = GAME_MODE_SINGLE;
  ScreenState(battle).mTickRate = 1.0f;
  const std::int32_t before = ScreenState(battle).mTurnTick;
  battle->Update(true, false);
  EXPECT_EQ(ScreenState(battle).mTurnTick, before);
  ScreenState(battle).mTickDelay = 2;
  EXPECT_EQ(TicksOver(3), 1);
}

TEST_F(BattleUpdateTest, PendingOrdersWaitWhileAReplayRuns) {
  BothSidesStanding();
  ScreenState(battle).mScenarioScript = Script("S.BSF", "FUNCTION GO(A)\n{\nLog(\"go\", A)\nRETURN 0\n}\n", 0x101);
  const std::int32_t value = 7;
  const std::int32_t issued = ScreenState(battle).mTurnTick;
  ASSERT_EQ(battle->Orders().AddCustomOrder("GO", &value, 1, nullptr), 0);
  ScreenState(battle).mReplayPosition = 0;
  battle->Update(true, true);
  EXPECT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
  EXPECT_TRUE(Log().empty());
  ScreenState(battle).mReplayPosition = -1;
  battle->Update(true, true);
  EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());
  EXPECT_EQ(Log(), (std::vector<std::string>{"go:7"}));
  // It ran a tick after it was issued, and its record says so: a replay runs it there.
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mReplayOrders[0].tick, issued + 1);
}

// Floating texts age with the battle's ticks, never with frames that run none, and stop while a
// co-operative hand-over holds the tick; a spent one leaves its place free.
TEST_F(BattleUpdateTest, FloatingTextsAgeByTicksAndGoWhenSpent) {
  BothSidesStanding();
  CBattleTextManager& texts = *battle->GetTextManager();
  const float at[3] = {0.0f, 0.0f, 0.0f};
  texts.ShowLiteralText(at, u"Hit!", 0, 0, 2.0f, 3, 1);
  texts.ShowLiteralText(at, u"Ford", 0, 0, 0.0f, -1, 1000);
  ScreenState(battle).mTickRate = 0.5f;
  ScreenState(battle).mTickAccumulator = 0.0f;
  EXPECT_EQ(TicksOver(2), 1);
  EXPECT_EQ(texts.GetEntry(0).life, 2);
  EXPECT_EQ(texts.GetEntry(0).drift, 2.0f);
  ScreenState(battle).mCoopHandOver = 1;
  seams.game.mode = GAME_MODE_COOP;
  EXPECT_EQ(TicksOver(2), 2);
  EXPECT_EQ(texts.GetEntry(0).life, 2) << "the hand-over holds the battle's tick";
  ScreenState(battle).mCoopHandOver = 0;
  EXPECT_EQ(TicksOver(3), 3);
  ASSERT_EQ(texts.GetCount(), 1u);
  EXPECT_EQ(texts.GetEntry(0).id, 1000);
}

// The order button held over a target gives the target up after the hold time, and held as long
// again selects the player's unit under the pointer; its release is then no click.
TEST_F(BattleUpdateTest, AHeldOrderButtonSelectsTheUnitUnderThePointer) {
  BothSidesStanding();
  Place(0, 1, 25, 25);
  Place(1, 1, 26, 26);
  ScreenState(battle).mSideToMove = 0;
  for (auto [x, y] : {std::pair{25, 25}, std::pair{26, 26}}) SetSight(0, x, y, 1);
  battle->SetCurrentSelectedUnit(0);
  const std::uint32_t hold = ScreenState(battle).mHoldTimeMs;
  struct TCase {
    const char* name;
    std::int32_t pointer[2];
    bool target, bonus;
    std::uint32_t backwards;  // ms the clock goes back once the press began
    bool targetKept;
    std::int32_t selected;
  } cases[] = {
      {"own unit", {25, 25}, true, false, 0, false, 1},
      {"enemy unit", {26, 26}, true, false, 0, false, 0},
      {"no target", {25, 25}, false, false, 0, false, 0},
      {"a bonus card in hand", {25, 25}, true, true, 0, true, 0},
      {"the clock went back", {25, 25}, true, false, 300, false, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    battle->SetCurrentSelectedUnit(0);
    ScreenState(battle).mSelectedBonus = c.bonus ? 0 : -1;
    if (c.target) {
      battle->Orders().SetOrderTarget(30, 30);
    } else {
      battle->Orders().ClearOrderTarget();
    }
    ScreenState(battle).mPointerTile[0] = c.pointer[0];
    ScreenState(battle).mPointerTile[1] = c.pointer[1];
    const std::uint32_t flashes = ScreenState(battle).mSelectionFlashRestarts;
    seams.clock.now = 10000;
    battle->OnOrderButton(true);
    seams.clock.now -= c.backwards;
    battle->Update(true, false);
    seams.clock.now += hold;
    battle->Update(true, false);
    EXPECT_EQ(ScreenState(battle).mTargetX >= 0, c.target) << "not past the hold time yet";
    seams.clock.now += 1;
    battle->Update(true, false);
    EXPECT_EQ(ScreenState(battle).mTargetX >= 0, c.targetKept);
    seams.clock.now += hold + 1;
    battle->Update(true, false);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.selected);
    EXPECT_EQ(ScreenState(battle).mSelectionFlashRestarts - flashes, c.selected == 1 ? 1u : 0u);
    EXPECT_EQ(battle->OnOrderButton(false), c.target && !c.bonus) << "the release is taken by the hold";
  }
  ScreenState(battle).mSelectedBonus = -1;
}

TEST_F(BattleUpdateTest, TheEndScreenWaitsForItsCountdownAndForInput) {
  BothSidesStanding();
  battle->EndBattle(0, 3);
  battle->Update(true, true);
  HoldQueue0();  // input blocked: the countdown pauses
  for (int i = 0; i < 5; ++i) battle->Update(true, true);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, 2);
  EXPECT_EQ(ScreenState(battle).mBattleEnded, 0);
  battle->Viz().FinishVizItem(battle->Viz().GetVizQueue(0)->GetHead()->sequenceId);
  for (int i = 0; i < 3 && ScreenState(battle).mEndCountdown != 0; ++i) battle->Update(true, true);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, 0);
  EXPECT_EQ(ScreenState(battle).mBattleEnded, 1);
  EXPECT_NE(std::find(seams.ui.calls.begin(), seams.ui.calls.end(), "show EndBattle"), seams.ui.calls.end());
  EXPECT_EQ(seams.game.options["WinCount"], 1) << "the player's side won";
}

// The deployment hint shows only while a player deploys, and nothing that ends or leaves the
// turn is offered while a replay runs; in multiplayer only once the turn could end.
TEST_F(BattleUpdateTest, TheDeploymentHintAndTheRetreatFollowThePhaseAndTheReplay) {
  BothSidesStanding();
  struct TCase {
    std::int32_t mode, phase, replay;
    bool live, editor, blocked;
    bool hint, retreat;
    const char* save;  // the multiplayer save's call
  } cases[] = {
      {GAME_MODE_SINGLE, BATTLE_PHASE_DEPLOYMENT, -1, true, false, false, true, true, "object off BattleMPSave"},
      {GAME_MODE_SINGLE, BATTLE_PHASE_TURNS, -1, true, false, false, false, true, "object off BattleMPSave"},
      {GAME_MODE_SINGLE, BATTLE_PHASE_DEPLOYMENT, -1, false, false, false, false, true, "object off BattleMPSave"},
      {GAME_MODE_SINGLE, BATTLE_PHASE_DEPLOYMENT, -1, true, true, false, false, true, "object off BattleMPSave"},
      {GAME_MODE_SINGLE, BATTLE_PHASE_DEPLOYMENT, -2, true, false, false, false, false, "object off BattleMPSave"},
      {GAME_MODE_VERSUS, BATTLE_PHASE_TURNS, -1, true, false, false, false, true, "object on BattleMPSave"},
      {GAME_MODE_VERSUS, BATTLE_PHASE_TURNS, -1, true, false, true, false, false, "object off BattleMPSave"},
      {GAME_MODE_VERSUS, BATTLE_PHASE_TURNS, 0, true, false, false, false, false, "object off BattleMPSave"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " phase " << c.phase << " replay " << c.replay
                                    << " live " << c.live << " editor " << c.editor << " blocked " << c.blocked);
    seams.game.mode = c.mode;
    ScreenState(battle).mPhase = c.phase;
    ScreenState(battle).mReplayPosition = c.replay;
    ScreenState(battle).mEditorMode = c.editor;
    if (c.blocked) HoldQueue0();
    seams.ui.calls.clear();
    battle->Update(c.live, false);
    auto called = [&](const std::string& call) {
      return std::find(seams.ui.calls.begin(), seams.ui.calls.end(), call) != seams.ui.calls.end();
    };
    EXPECT_TRUE(called(std::string(c.hint ? "object on " : "object off ") + "DeployMessage"));
    EXPECT_TRUE(called(std::string(c.retreat ? "object on " : "object off ") + "DeployRetreat"));
    EXPECT_TRUE(called(std::string(c.retreat ? "object on " : "object off ") + "DeployRetreat_back"));
    EXPECT_TRUE(called(c.save));
    if (c.blocked) battle->Viz().FinishVizItem(battle->Viz().GetVizQueue(0)->GetHead()->sequenceId);
  }
}

// The computer's turn holds the end for a player to see it; with the computer on both sides
// nobody's turn would ever let it through, and only what is being shown holds it.
TEST_F(BattleUpdateTest, TheComputersTurnHoldsTheEndOnlyWhileAPlayerWatches) {
  BothSidesStanding();
  struct TCase {
    std::int32_t aiSides;
    bool held;
  };
  for (const TCase& c : {TCase{2, true}, TCase{3, false}}) {
    SCOPED_TRACE(c.aiSides);
    seams.game.aiSides = c.aiSides;
    ScreenState(battle).mSideToMove = 1;
    ScreenState(battle).mAIEndDelay = 1000;  // the computer's turn goes on
    ScreenState(battle).mWinner = NO_WINNER;
    ScreenState(battle).mBattleEnded = 0;
    battle->EndBattle(0, 3);
    for (int i = 0; i < 5; ++i) battle->Update(true, true);
    ASSERT_EQ(ScreenState(battle).mSideToMove, 1);
    EXPECT_EQ(ScreenState(battle).mBattleEnded, c.held ? 0 : 1);
    if (c.held) continue;
    // A step still shown holds it as ever.
    ScreenState(battle).mWinner = NO_WINNER;
    ScreenState(battle).mBattleEnded = 0;
    battle->EndBattle(0, 3);
    HoldQueue0();
    for (int i = 0; i < 5; ++i) battle->Update(true, true);
    EXPECT_EQ(ScreenState(battle).mBattleEnded, 0);
  }
}

// A script that allows it has the computer's units move fast while the unit it drives stands
// where the player cannot see it; never otherwise.
TEST_F(BattleUpdateTest, TheComputersUnitsMoveFastOnlyWhereThePlayerCannotSeeThem) {
  BothSidesStanding();
  ScreenState(battle).mSideToMove = 1;
  ScreenState(battle).mViewingSide = 0;
  struct TCase {
    const char* what;
    bool allowed, computer, selected, seen;
    bool fast;
  } cases[] = {
      {"allowed, unseen", true, true, true, false, true},
      {"allowed, seen", true, true, true, true, false},
      {"not allowed", false, true, true, false, false},
      {"the player's own turn", true, false, true, false, false},
      {"no unit driven", true, true, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mAIFastMove = c.allowed ? 1 : 0;
    seams.game.aiSides = c.computer ? 2 : 0;
    ScreenState(battle).mSelectedUnit = c.selected ? 0 : -1;
    SetSight(0, 30, 30, c.seen ? 1u : 0u);
    battle->GetCombat()->mFastMove = 1;  // whatever the last tick left
    ASSERT_EQ(TicksOver(1), 1);
    EXPECT_EQ(battle->GetCombat()->mFastMove, c.fast ? 1 : 0);
  }
}

// EnableLOSUpdates(0) left unbalanced by the end of a frame is a script fault.
TEST_F(BattleUpdateTest, SightUpdatesLeftOffAtTheEndOfAFrameAreFatal) {
  BothSidesStanding();
  battle->GetMap()->mRebuildSuspended = 1;
  EXPECT_FATAL(battle->Update(false, false),
               "LOS updates not enabled. EnableLOSUpdates(0) must be balanced by EnableLOSUpdates(1)");
  battle->GetMap()->mRebuildSuspended = 0;
  battle->Update(true, true);
}

TEST_F(BattleUpdateTest, EliminationAndTheScenarioCallbackDecideTheWinner) {
  struct TCase {
    const char* name;
    std::int32_t mode;
    bool side0Gone, side1Gone;
    const char* callback;  // the body of WIN_SCENARIO_CALLBACK, or null for none
    std::int32_t winner;
  };
  const TCase cases[] = {
      {"side 1 gone", GAME_MODE_SINGLE, false, true, nullptr, 0},
      {"side 0 gone", GAME_MODE_SINGLE, true, false, nullptr, 1},
      {"both gone in one tick", GAME_MODE_SINGLE, true, true, nullptr, 1},
      {"nobody gone", GAME_MODE_SINGLE, false, false, nullptr, -1},
      {"the callback keeps the battle going", GAME_MODE_SINGLE, false, true, "RETURN -1", -1},
      {"the callback ends it on its own", GAME_MODE_SINGLE, false, false, "RETURN 1", 1},
      {"the callback hears the candidate", GAME_MODE_SINGLE, true, false, "RETURN WINNER", 1},
      {"the local mode never ends by elimination", GAME_MODE_LOCAL, false, true, nullptr, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    seams.game.mode = c.mode;
    ScreenState(battle).mWinner = NO_WINNER;
    ScreenState(battle).mEndCountdown = 0;
    ScreenState(battle).mScenarioScript =
        c.callback ? Script(std::string("W") + std::to_string(&c - cases) + ".BSF",
                            std::string("FUNCTION WIN_SCENARIO_CALLBACK(WINNER)\n{\n") + c.callback + "\n}\n",
                            0x200 + static_cast<std::uint32_t>(&c - cases))
                   : nullptr;
    Place(0, 0, 20, 20).mDead = c.side0Gone;
    Place(1, 0, 30, 30).mDead = c.side1Gone;
    battle->Update(true, true);
    EXPECT_EQ(ScreenState(battle).mWinner, c.winner);
    if (c.winner != NO_WINNER) {
      EXPECT_GT(ScreenState(battle).mEndCountdown, 0);
    }
  }
}

TEST_F(BattleUpdateTest, TheEndOfABattleCollectsTheCarriedOverUnits) {
  std::vector<std::int32_t> areas[2] = {std::vector<std::int32_t>(640, -1), std::vector<std::int32_t>(640, -1)};
  seams.game.carryover[0] = areas[0].data();
  seams.game.carryover[1] = areas[1].data();
  const std::int32_t carried = arena->FindAttrib("System_Carryover") >= 0 ? arena->FindAttrib("System_Carryover")
                                                                           : arena->AddAttrib("System_Carryover");
  CUnit& kept = Place(0, 0, 20, 20);
  kept.mManCount = 3;
  kept.mMen[1].SetLife(MAN_DEAD);
  kept.mAttribs[carried] = 1;
  kept.mTextureVariant = 2;
  Place(0, 1, 21, 20);                             // not carried over
  Place(0, 2, 22, 20).mAttribs[carried] = 1;       // carried over, but dead
  battle->GetSide(0).mUnits[2].mDead = 1;
  Place(1, 0, 30, 30);
  battle->EndBattle(0, -1);
  EXPECT_EQ(std::vector<std::int32_t>(areas[0].begin(), areas[0].begin() + 3),
            (std::vector<std::int32_t>{static_cast<std::int32_t>(kept.mSquadTemplate) + 1, 3, 2}));
  // The rest of the area is zeroed: one record of 40 bytes for one unit.
  for (std::size_t w = 10; w < areas[0].size(); ++w) ASSERT_EQ(areas[0][w], 0) << w;
  for (std::int32_t w : areas[1]) ASSERT_EQ(w, 0);
}

}  // namespace
}  // namespace battletest
