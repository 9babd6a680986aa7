// The computer opponent's driver. Its decisions live in the AI script; the battle only lets the
// script plan per team, lets it order its unit list, then asks it to act for one unit at a
// time whenever the battle is quiet, until every unit has said it is done (AI_UNIT gives -1),
// passes over the list as often as the script asked, and finally ends the computer's turn once
// its last action the player could see has stayed on screen for a while.
#include "battle/ai/BattleComputer.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

namespace {

bool Drivable(const CUnit& unit) { return !unit.mDead && !unit.IsCarried() && !unit.mRemoved; }

}  // namespace

// The computer script of the side to move: its own where one is given, else the battle's.
CScriptInstance* CBattleComputer::MoverAIScript() const {
  const std::int32_t side = mState.mSideToMove;
  CScriptInstance* own =
      side >= 0 && side < static_cast<std::int32_t>(MAX_BATTLE_SIDES) ? mState.mSideAIScripts[side] : nullptr;
  return own ? own : mState.mAIScript;
}

std::int32_t CBattleComputer::RunAITeamPass() {
  const std::int32_t side = mState.mSideToMove;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return mState.mSelectedUnit = -1;
  for (std::int32_t team = 0; team < static_cast<std::int32_t>(MAX_AI_TEAMS); ++team) {
    const TScriptNamedValue values[] = {{"SIDE", side}, {"TEAM", team}, {"", 0}};
    mBattle.CallScriptFunction("AI_TEAM", MoverAIScript(), values);
  }
  CSide& own = mBattle.mSides[side];
  for (std::uint32_t i = 0; i < own.mUnitCount; ++i) own.mUnits[i].mAIDone = 0;
  mState.mAIUnitCount = static_cast<std::int32_t>(own.mUnitCount);
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_AI_UNIT_LIST); ++i) mState.mAIUnitList[i] = i;
  // TEAM keeps the value of the last team call.
  const TScriptNamedValue values[] = {{"SIDE", side}, {"TEAM", static_cast<std::int32_t>(MAX_AI_TEAMS) - 1}, {"", 0}};
  mBattle.CallScriptFunction("AI_BUILD_LIST", MoverAIScript(), values);
  mState.mAICursor = -1;
  mState.mSelectedUnit = NextAIUnit();
  return mState.mSelectedUnit;
}

void CBattleComputer::RebuildAI() {
  mState.mAIPass = 0;
  const TScriptNamedValue values[] = {{"SIDE", mState.mSideToMove}, {"TEAM", 0}, {"", 0}};
  mBattle.CallScriptFunction("AI_REBUILD", MoverAIScript(), values);
  RunAITeamPass();
}

std::int32_t CBattleComputer::NextAIUnit() {
  const CSide* own = mState.mSideToMove >= 0 && mState.mSideToMove < static_cast<std::int32_t>(MAX_BATTLE_SIDES) ? &mBattle.mSides[mState.mSideToMove]
                                                                                                  : nullptr;
  std::int32_t count = mState.mAIUnitCount < 0 ? 0 : mState.mAIUnitCount;
  if (count > static_cast<std::int32_t>(MAX_AI_UNIT_LIST)) count = static_cast<std::int32_t>(MAX_AI_UNIT_LIST);
  for (std::int32_t cursor = mState.mAICursor + 1 < 0 ? 0 : mState.mAICursor + 1; own && cursor < count; ++cursor) {
    std::int32_t index = mState.mAIUnitList[cursor];
    if (index < 0 || index >= static_cast<std::int32_t>(own->mUnitCount) || !Drivable(own->mUnits[index])) continue;
    mState.mAICursor = cursor;
    return index;
  }
  mState.mAICursor = count;
  return -1;
}

void CBattleComputer::RunAIUnit() {
  CUnit* unit = mBattle.GetSelectedUnit();
  if (!unit || !mBattle.mMap) return;
  const std::int32_t x = unit->mTileX, y = unit->mTileY;
  const bool seen = mBattle.IsTileSeenByViewer(x, y);
  // A unit the player can see but not on screen: the camera goes to it first, in every game
  // mode, and the unit acts on a later tick once it is in view.
  if (seen && mBattle.mMap->IsPlayable(x, y) && !mBattle.View().IsTileOnScreen(x, y)) {
    mBattle.View().UpdateCameraFrame(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, false, false);
    return;
  }

  if (!unit->mAIDone) {
    std::int32_t result = -1;
    if (!unit->mDead) {
      const bool coop = mBattle.Game().GetGameMode() == GAME_MODE_COOP;
      const std::uint32_t seed = CombatSeed();
      if (coop) KernelDebugPrint("AI_UNIT PRE %d %d %d %x", unit->GetId(), x, y, seed);
      const TScriptNamedValue values[] = {{"ME", unit->GetId()}, {"", 0}};
      // Without an AI_UNIT the unit has nothing to do: it is done, else the turn never ends.
      bool found = false;
      const std::int32_t answer = mBattle.CallScriptFunction("AI_UNIT", MoverAIScript(), values, &found);
      if (found) result = answer;
      if (coop) KernelDebugPrint("AI_UNIT POST %d %d %d %x", unit->GetId(), unit->mTileX, unit->mTileY, CombatSeed());
    }
    if (result == -1) unit->mAIDone = 1;
  }

  if (!unit->mAIDone || unit->HasRoute() || !mBattle.mViz.IsEmpty()) return;
  // The developer's step mode: one unit each time the key is held.
  if (mState.mAIStepMode && !mBattle.Input().IsKeyDown(AI_STEP_KEY)) return;
  if (mBattle.IsTileSeenByViewer(unit->mTileX, unit->mTileY)) mState.mAIEndDelay = AI_END_TURN_DELAY;
  SelectNextAIUnit();
}

// The next unit of the list becomes the driven one; past its end, a further pass if one is left.
void CBattleComputer::SelectNextAIUnit() {
  mState.mSelectedUnit = NextAIUnit();
  if (mState.mSelectedUnit == -1 && mState.mAIPass < mState.mAIPassLimit) {
    RunAITeamPass();
    ++mState.mAIPass;
  }
}

// Step 4 of the tick: one driver step when the battle is quiet, and the end of the computer's turn
// once its units are done and the delay has run out.
void CBattleComputer::DriveComputer() {
  // A turn being replayed is played already: its orders are the record's.
  if (!mBattle.IsAITurn() || mState.mReplayPosition != -1) return;
  // The unit being driven fell in its own action (to reaction fire, say), which takes it off
  // the selection: the rest of the list still acts, as any listed unit that died is skipped.
  if (mState.mSelectedUnit == -1 && mState.mWinner == NO_WINNER && mState.mAICursor >= 0 && mState.mAICursor < mState.mAIUnitCount) SelectNextAIUnit();
  CUnit* selected = mBattle.GetSelectedUnit();
  if (selected && selected->HasRoute()) return;
  if (!mBattle.IsActionManagerIdle(false)) return;
  if (!mBattle.mViz.IsShowing() && !mBattle.IsAnyUnitMoving() && selected) RunAIUnit();

  const std::int32_t side = mState.mSideToMove;
  const bool unitLeft = mState.mSelectedUnit >= 0 && mState.mSelectedUnit < static_cast<std::int32_t>(mBattle.mSides[side].mUnitCount);
  // The computer's last orders run in its own turn, and go with that turn's orders.
  if (mState.mAIEndDelay != 0 || unitLeft || !mState.mPendingOrders.empty()) return;
  if (mBattle.Game().GetGameMode() != GAME_MODE_COOP) {
    if (mBattle.Game().GetGameMode() == GAME_MODE_SINGLE) {
      mBattle.EndTurn();
    } else {
      // Where the computer plays a turn that is replayed (the local and the multiplayer modes),
      // the turn ends between ticks as a player's end-turn button ends it: the next turn then
      // begins where its replay begins, not with the rest of this tick.
      mState.mComputerTurnOver = 1;
    }
  } else {
    if (mState.mLocalCoopSlot == 0) mState.mCoopEndRequest |= 4;
    // No partner's machine answers these by mail: the machine that played the computer's
    // phase ends it, as a replayed mode's computer ends its turn, and sends it with the
    // second partner's.
    mState.mComputerTurnOver = 1;
  }
}

// The computer opponent's list and passes, as its scripts set them ---------------------------------

void CBattleComputer::SetAIUnitListEntry(std::int32_t index, std::int32_t unit) { mState.mAIUnitList[index] = unit; }

void CBattleComputer::SetAIUnitCount(std::int32_t count) { mState.mAIUnitCount = count; }

void CBattleComputer::SetAIPassLimit(std::int32_t limit) { mState.mAIPassLimit = limit; }

void CBattleComputer::SetAIFastMove(bool fast) { mState.mAIFastMove = fast ? 1 : 0; }

// A side's own computer script, in place of the battle's.
void CBattleComputer::SetSideAIScript(std::uint32_t side, CScriptInstance* script) { mState.mSideAIScripts[side] = script; }

// The ticks the computer's end of turn still waits.
void CBattleComputer::HoldComputerEnd(std::int32_t ticks) { mState.mAIEndDelay = ticks; }
