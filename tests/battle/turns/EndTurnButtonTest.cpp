#include "battle/UnitsFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace battletest {
namespace {

using EndTurnButtonTest = UnitsFixture;

// The end-turn button by phase, game mode, the map's deployment mode, the side to move and the
// skip flag. An asked end of turn shows as an ended turn (modes 0 and 1) or as the question
// of the multiplayer modes; a queued end of deployment as the record without a FUNCTION.
TEST_F(EndTurnButtonTest, TheEndTurnButtonFollowsPhaseModeDeploymentSideAndSkipFlag) {
  enum EAction { kNothing, kRequest, kEndDeployment, kEndDeploymentAndRequest, kQueueAndEndDeployment };
  struct TCase {
    std::int32_t phase, mode, deployment, side;
    bool skip;
    EAction action;
  };
  const std::int32_t T = BATTLE_PHASE_TURNS, D = BATTLE_PHASE_DEPLOYMENT, N = BATTLE_PHASE_NO_MAP_INPUT;
  const TCase cases[] = {
      {T, GAME_MODE_SINGLE, 0, 0, false, kRequest},
      {T, GAME_MODE_VERSUS, 2, 1, true, kRequest},
      {T, GAME_MODE_COOP, 0, 0, false, kRequest},
      {D, GAME_MODE_COOP, 0, 0, false, kRequest},
      {D, GAME_MODE_COOP, 2, 0, true, kRequest},
      {D, GAME_MODE_SINGLE, 0, 0, false, kEndDeployment},
      {D, GAME_MODE_SINGLE, 2, 0, true, kEndDeploymentAndRequest},
      {D, GAME_MODE_LOCAL, 2, 1, true, kQueueAndEndDeployment},
      {D, GAME_MODE_VERSUS, 2, 1, true, kQueueAndEndDeployment},
      {D, GAME_MODE_VERSUS, 2, 0, true, kRequest},
      {D, GAME_MODE_VERSUS, 2, 1, false, kRequest},
      {D, GAME_MODE_LOCAL, 2, 0, false, kRequest},
      {D, GAME_MODE_LOCAL, 0, 0, false, kQueueAndEndDeployment},
      {D, GAME_MODE_VERSUS, 1, 1, false, kQueueAndEndDeployment},
      {D, GAME_MODE_VERSUS, 0, 0, true, kRequest},
      {D, GAME_MODE_LOCAL, 1, 1, true, kRequest},
      {N, GAME_MODE_SINGLE, 0, 0, true, kNothing},
      {N, GAME_MODE_VERSUS, 2, 1, true, kNothing},
  };
  Made(0, "WALKER", 20, 20);
  Made(1, "TANK", 30, 30);
  for (const TCase& c : cases) {
    SCOPED_TRACE("phase " + std::to_string(c.phase) + " mode " + std::to_string(c.mode) + " deployment " +
                 std::to_string(c.deployment) + " side " + std::to_string(c.side) + (c.skip ? " skip" : ""));
    seams.game.mode = c.mode;
    seams.ui.calls.clear();
    battle->GetMap()->mDeployment = c.deployment;
    ScreenState(battle).mPhase = c.phase;
    ScreenState(battle).mSideToMove = c.side;
    ScreenState(battle).mViewingSide = c.side;
    ScreenState(battle).mSkipFirstPlayerTurn = c.skip ? 1 : 0;
    ScreenState(battle).mReplayOrders.clear();
    ScreenState(battle).mReplayPosition = -1;
    ScreenState(battle).mTurnEnded = 0;
    // The local mode replays the turn from the state it began in.
    battle->StateStore().GetStore().Free();
    battle->StateStore().WriteBattleState();

    battle->OnEndTurnButton();

    const bool asked = ScreenState(battle).mTurnEnded != 0 ||
                       std::count(seams.ui.calls.begin(), seams.ui.calls.end(), std::string("confirm")) != 0;
    const bool queued =
        std::count_if(ScreenState(battle).mReplayOrders.begin(), ScreenState(battle).mReplayOrders.end(),
                      [](const TOrderRecord& r) { return r.kind == ORDER_KIND_NO_FUNCTION; }) != 0;
    EXPECT_EQ(asked, c.action == kRequest || c.action == kEndDeploymentAndRequest);
    EXPECT_EQ(queued, c.action == kQueueAndEndDeployment);
    // What an asked end of turn does to the phase is the turn's own business.
    if (c.action != kRequest) {
      EXPECT_EQ(ScreenState(battle).mPhase, c.action == kNothing ? c.phase : T);
    }
  }
}

}  // namespace
}  // namespace battletest
