#pragma once
// The battle screen's turn and clock: the phase, the side to move, the half-turn and its ticks,
// the end of the battle, the force steps, the reactions and the sight pass.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/flow/ReactionEntry.h"
#include "battle/state/BattleLimits.h"

#include <cstdint>

struct TBattleTurnState {
  std::int32_t mPhase = BATTLE_PHASE_UNSET;
  std::int32_t mSideToMove = 0;
  std::int32_t mViewingSide = 0;
  std::int32_t mPlayingAs = 0;
  std::int32_t mHalfTurn = 0;
  std::int32_t mTurnTick = 0;
  std::uint8_t mLoadingSavedBattle = 0;
  std::uint8_t mBattleEnded = 0;
  std::uint8_t mDeploymentTurn = 0;
  std::uint8_t mSightHold = 0;
  // Set by scripts: skip the first player turn after the deployment phase; the icons a check
  // FUNCTION hands back for the order it checks; whether this turn shows its start panel.
  std::uint8_t mSkipFirstPlayerTurn = 0;
  std::uint8_t mShowStartTurnPanel = 1;
  // The result (-1 while the battle runs) and the ticks left before the end-of-battle screen.
  std::int32_t mWinner = NO_WINNER;
  std::int32_t mEndCountdown = 0;
  // Queued reactions.
  std::uint32_t mReactionCount = 0;
  std::uint8_t mReactionInProgress = 0;
  // The sight pass: keep the sight bytes (with the sight hold), a redraw is due, and a reaction
  // queue is being built or run.
  std::uint8_t mKeepSight = 0;
  std::uint8_t mRedraw = 0;
  std::uint8_t mReactionRunning = 0;
  TReactionEntry mReactions[MAX_REACTIONS] = {};
  // Sides (bit per side) whose placements a force panel offered: of those only what was bought
  // joins the battle.
  std::uint8_t mForceOfferedSides = 0;
  std::uint8_t mTurnEnded = 0;
  std::uint8_t mKeepVisibility = 0;
  // The computer is done with a turn that is replayed: the frame ends it after its tick.
  std::uint8_t mComputerTurnOver = 0;
  // While the end of a turn runs, the tick the turn ended at (-1 otherwise): a turn sent from
  // within its end names it, though the clock starts again for the next side.
  std::int32_t mEndingTurnTick = -1;
  // The busy timer: full while the action manager works, then down one a tick.
  std::int32_t mBusyTimer = 0;
  // Frames left before the next tick may run.
  std::int32_t mTickDelay = 0;
  // The clock: the accumulator gains the rate each frame and a tick runs per whole 1.0. The
  // rate is the options' game speed (CGame::ApplySpeedOptions).
  float mTickAccumulator = 0.0f;
  float mTickRate = 1.0f;
  // Set while InitBattle runs.
  std::uint8_t mSettingUp = 0;
  std::uint8_t mBattleStarted = 0;
  std::uint8_t mAlternateMode = 0;
  // The multiplayer force phase: 0 none, 1 to 3 the steps of choosing the forces; a confirmed
  // step commits the force chosen and goes on to the next.
  std::uint8_t mForcePhase = 0;
  std::int32_t mForcePoints[MAX_BATTLE_SIDES] = {};
};
