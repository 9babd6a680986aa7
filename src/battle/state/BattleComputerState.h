#pragma once
// The battle screen's computer opponent: its unit list and passes, and what its scripts ask of
// teams and enemies.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/ai/ClosestUnit.h"
#include "battle/state/BattleLimits.h"

#include <cstdint>

struct TBattleComputerState {
  std::uint8_t mAIFastMove = 0;
  // The computer opponent: its unit list (indices within the side to move), the cursor in
  // it, passes made and allowed beyond the first, ticks before its turn may end, and the
  // developer's step mode.
  std::int32_t mAIUnitList[MAX_AI_UNIT_LIST] = {};
  std::int32_t mAIUnitCount = 0;
  std::int32_t mAICursor = -1;
  std::int32_t mAIPass = 0;
  std::int32_t mAIPassLimit = 0;
  std::int32_t mAIEndDelay = 0;
  std::uint8_t mAIStepMode = 0;
  // The closest-unit list and the totals of the last team check, read by scripts right after
  // they are built.
  TClosestUnit mClosestUnits[MAX_CLOSEST_UNITS] = {};
  std::int32_t mClosestCount = 0;
  std::int32_t mCheckTeamTotal = 0;
  std::int32_t mCheckTeamFailed = 0;
  std::uint8_t mAIRebuildRequested = 0;
};
