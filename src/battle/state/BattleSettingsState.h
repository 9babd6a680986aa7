#pragma once
// The battle screen's settings: the record the game set it up from, the switches scripts set,
// and what a save or the last state read carried.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/setup/BattleSetupRecord.h"
#include "battle/state/BattleLimits.h"

#include <cstdint>
#include <string>

struct TBattleSettingsState {
  // Whether WriteBattleState logs the running size after each block.
  bool mLogStateSizes = true;
  // How many times ReadBattleState was called on this battle: whoever hands the battle a file
  // tells by it whether a refusal came before any state reached the battle.
  std::uint32_t mStateReads = 0;
  // Set by the last read when the state was made with other data (squad templates, map
  // objects) or held values out of range; whether the script globals' checksums differed.
  std::uint8_t mDataMismatch = 0;
  std::uint8_t mGlobalsMismatch = 0;
  // The briefing's texts, the battle flags (BATTLE_FLAG_), the battle's id; whether a pin
  // came from a file, whether the battle came from a file, and whether this co-operative
  // player moves now.
  std::int32_t mBriefingCount = 0;
  char mBriefingArgs[MAX_BRIEFING_ARGS][BRIEFING_ARG_SIZE] = {};
  std::uint32_t mBattleFlags = 0;
  std::uint32_t mUniqueBattleId = 0;
  std::uint8_t mPinsLoaded = 0;
  std::uint8_t mLoadedBattle = 0;
  std::uint8_t mPreviewMode = 0;
  std::uint8_t mNoStop = 0;
  // Switches scripts set: where the compass points north (degrees), whether a reaction is
  // being checked or carried out, and whether the computer's units may move fast (the
  // computer's driver applies it to the combat object's fast move).
  std::int32_t mCompassNorth = 0;
  TBattleSetupRecord mSetup;
  // The map file's RAIN, which the battle only carries.
  std::int32_t mRain = 0;
  // Set by scripts (LockUI, ShowCustomUI): the battle's UI locked, and the scenario's own UI
  // hidden.
  std::uint8_t mUILocked = 0;
  std::uint8_t mCustomUIHidden = 0;
  // A value scripts keep during one battle: 0 at the start of each, never saved.
  std::int32_t mTransient = 0;
  // BATTLE_STATE_ bits.
  std::uint32_t mStateWord = 0;
  // The list box the battle's log lines go to; empty: none.
  std::string mLogListName;
  std::uint8_t mDebugOption = 0;
  // The scenario's tip has been shown in this battle.
  std::uint8_t mTipShown = 0;
};
