#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "support/TestForcePanel.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

class ConfirmationsTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    Place(0, 0, 20, 20);
    Place(1, 0, 30, 30);
  }
};

TEST_F(ConfirmationsTest, OnlyYesActs) {
  struct TCase {
    const char* name;
    BattleConfirmCallback callback;
  };
  for (const TCase& c : {TCase{"surrender", OnConfirmSurrender}, TCase{"exit", OnConfirmExitBattle},
                         TCase{"leave the editor", OnConfirmLeaveEditor}, TCase{"end the turn", OnConfirmEndTurn}}) {
    SCOPED_TRACE(c.name);
    ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
    for (std::int32_t answer : {0, 2, -1}) c.callback(answer);
    EXPECT_EQ(ScreenState(battle).mWinner, NO_WINNER);
    EXPECT_TRUE(ScreenState(battle).mReplayOrders.empty());
    EXPECT_EQ(seams.game.mainMenus, 0);
  }
  OnConfirmExitBattle(1);
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mResigned, 1);
  OnConfirmLeaveEditor(1);
  EXPECT_EQ(seams.game.mainMenus, 1);
  // A confirmed end of turn in the deployment queues the end-of-turn record.
  OnConfirmEndTurn(1);
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mReplayOrders[0].kind, ORDER_KIND_NO_FUNCTION);
}

TEST_F(ConfirmationsTest, ASurrenderNamesTheOtherSideAndIsRecordedNotRun) {
  for (std::int32_t viewing : {0, 1}) {
    SCOPED_TRACE(viewing);
    ScreenState(battle).mWinner = NO_WINNER;
    ScreenState(battle).mReplayOrders.clear();
    ScreenState(battle).mViewingSide = viewing;
    ScreenState(battle).mSideToMove = 0;  // whoever moves, the other side of the surrendering player wins
    ScreenState(battle).mTurnTick = 12;
    const std::uint32_t seed = battle->GetCombat()->mSeed;
    battle->Surrender();
    EXPECT_EQ(ScreenState(battle).mWinner, 1 - viewing);
    ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
    const TOrderRecord& record = ScreenState(battle).mReplayOrders[0];
    EXPECT_EQ(record.kind, ORDER_KIND_TURN_CONTROL);
    EXPECT_EQ(record.tick, 12);
    EXPECT_EQ(record.owner, 1 - viewing);
    EXPECT_EQ(record.seedBefore, seed);
    EXPECT_EQ(record.seedAfter, seed);
    EXPECT_EQ(battle->GetCombat()->mSeed, seed);
  }
}

// A partner gives up his own part, whether or not his machine knows its partner yet; once his
// ally has given up this turn, the surrender ends the battle.
TEST_F(ConfirmationsTest, ACooperativeSurrenderGivesUpThePartnersPartUntilHisAllyHasGivenUpHis) {
  struct TCase {
    std::int32_t slot;
    std::uint8_t allyResigned;
    std::int32_t winner;
    std::int32_t slotAfter;
  };
  seams.game.mode = GAME_MODE_COOP;
  for (const TCase& c : {TCase{-1, 0, NO_WINNER, 0}, TCase{0, 0, NO_WINNER, 0}, TCase{1, 0, NO_WINNER, 1},
                         TCase{1, 1, 1, 1}}) {
    SCOPED_TRACE("slot " + std::to_string(c.slot) + " ally resigned " + std::to_string(c.allyResigned));
    ScreenState(battle).mWinner = NO_WINNER;
    ScreenState(battle).mReplayOrders.clear();
    ScreenState(battle).mLocalCoopSlot = c.slot;
    ScreenState(battle).mCoopResigned = c.allyResigned;
    ScreenState(battle).mViewingSide = 0;
    battle->Surrender();
    EXPECT_EQ(ScreenState(battle).mWinner, c.winner);
    EXPECT_EQ(ScreenState(battle).mLocalCoopSlot, c.slotAfter);
    EXPECT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
  }
}

TEST_F(ConfirmationsTest, TheEndOfABattlePostsItsRequest) {
  struct TCase {
    std::int32_t mode;
    std::int32_t winner;
    std::uint8_t lobbyGame;
    std::vector<std::int32_t> requests;
  };
  for (const TCase& c : {TCase{GAME_MODE_SINGLE, 0, 0, {1}}, TCase{GAME_MODE_SINGLE, 1, 0, {2}},
                         TCase{GAME_MODE_VERSUS, 0, 1, {GAME_REQUEST_LOBBY}}, TCase{GAME_MODE_COOP, 1, 0, {}}}) {
    SCOPED_TRACE(std::to_string(c.mode) + " won by " + std::to_string(c.winner));
    seams.game.requests.clear();
    seams.game.mode = c.mode;
    ScreenState(battle).mLobbyGame = c.lobbyGame;
    ScreenState(battle).mWinner = c.winner;
    battle->OnBattleEnded();
    EXPECT_EQ(seams.game.requests, c.requests);
  }
}

// Each unit bought takes a placement of its template: an entry of kind 1 at once, else the
// first the purchase chose (selection bits); entries already used or of kind 2 stay; in
// co-operative play only the partner's own entries count (the owner modulo 2, with its sign).
TEST_F(ConfirmationsTest, ACommittedForceMarksThePlacementsItBought) {
  struct TEntry {
    std::uint32_t squad;
    std::int8_t kind;
    std::uint8_t selection, flags;
    std::int32_t owner;
  };
  const TEntry entries[] = {
      {0, 0, 2, 0, 1},   // chosen on the panel
      {0, 1, 0, 0, 3},   // placed with the force at once
      {0, 2, 2, 0, 1},   // kept back
      {0, 0, 4, 1, 1},   // already used
      {1, 0, 0, 0, -1},  // not chosen
      {1, 0, 6, 0, -1},  // chosen, but partner -1 in co-operative play
      {1, 0, 2, 0, 1},
  };
  struct TCase {
    const char* name;
    std::int32_t mode, stage;
    std::vector<std::uint8_t> used;
  };
  const TCase cases[] = {
      {"single play", GAME_MODE_SINGLE, 0, {1, 1, 0, 1, 0, 1, 0}},
      {"the second partner", GAME_MODE_COOP, 2, {1, 1, 0, 1, 0, 0, 1}},
      {"the first partner owns none", GAME_MODE_COOP, 1, {0, 0, 0, 1, 0, 0, 0}},
  };
  auto* panel = new CTestForcePanel(battle);
  panel->offers = {{0, 2, 3}, {1, 1, 2}};
  CBattleMap& map = *battle->GetMap();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    seams.game.mode = c.mode;
    ScreenState(battle).mForcePhase = static_cast<std::uint8_t>(c.stage);
    ScreenState(battle).mSideToMove = 1;
    map.mPlacementCount[1] = 0;
    for (const TEntry& e : entries) {
      MapUnitPlacement& p = map.mPlacements[1][map.mPlacementCount[1]++];
      p = MapUnitPlacement{e.squad, 20, 20, 0, e.owner, -1, e.kind, e.selection, e.flags, 0};
    }
    battle->UpdateForceControl();
    std::vector<std::uint8_t> used;
    for (std::uint32_t i = 0; i < map.mPlacementCount[1]; ++i) used.push_back(map.mPlacements[1][i].flags & 1);
    EXPECT_EQ(used, c.used);
  }
}

TEST_F(ConfirmationsTest, TheCampaignHearsWhoWon) {
  seams.game.campaignScript =
      Script("CAMPAIGN.BSF", "FUNCTION BattleEndedCallback(winner)\n{\nLog(\"ended\", winner)\nRETURN 0\n}\n", 0x300);
  ScreenState(battle).mWinner = 1;
  battle->OnBattleEnded();
  EXPECT_EQ(Log(), (std::vector<std::string>{"ended:1"}));
}

}  // namespace
}  // namespace battletest
