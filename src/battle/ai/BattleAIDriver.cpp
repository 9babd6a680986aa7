// The computer opponent's driver. Its decisions live in the AI script; the battle only lets the
// script plan per team, lets it order its unit list, then asks it to act for one unit at a
// time whenever the battle is quiet, until every unit has said it is done (AI_UNIT gives -1),
// passes over the list as often as the script asked, and finally ends the computer's turn once
// its last action the player could see has stayed on screen for a while.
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

// Whether the tile is seen by the viewing side (sight byte 1 or a force-visible occupant).
bool CBattleDisplay::IsTileSeenByViewer(std::int32_t x, std::int32_t y) const {
  if (!mMap || !mMap->IsOnMap(x, y) || mViewingSide < 0 || mViewingSide > 3) return false;
  const MapTile& tile = mMap->GetTile(x, y);
  return ((tile.sight >> (8 * mViewingSide)) & 0xFF) == 1 || (tile.unit && tile.unit->mForceVisible);
}

// The computer script of the side to move: its own where one is given, else mAIScript.
CScriptInstance* CBattleDisplay::MoverAIScript() const {
  const std::int32_t side = mSideToMove;
  CScriptInstance* own =
      side >= 0 && side < static_cast<std::int32_t>(MAX_BATTLE_SIDES) ? mSideAIScripts[side] : nullptr;
  return own ? own : mAIScript;
}

std::int32_t CBattleDisplay::RunAITeamPass() {
  const std::int32_t side = mSideToMove;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return mSelectedUnit = -1;
  for (std::int32_t team = 0; team < static_cast<std::int32_t>(MAX_AI_TEAMS); ++team) {
    const TScriptNamedValue values[] = {{"SIDE", side}, {"TEAM", team}, {"", 0}};
    CallScriptFunction("AI_TEAM", MoverAIScript(), values);
  }
  CSide& own = mSides[side];
  for (std::uint32_t i = 0; i < own.mUnitCount; ++i) own.mUnits[i].mAIDone = 0;
  mAIUnitCount = static_cast<std::int32_t>(own.mUnitCount);
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_AI_UNIT_LIST); ++i) mAIUnitList[i] = i;
  // TEAM keeps the value of the last team call.
  const TScriptNamedValue values[] = {{"SIDE", side}, {"TEAM", static_cast<std::int32_t>(MAX_AI_TEAMS) - 1}, {"", 0}};
  CallScriptFunction("AI_BUILD_LIST", MoverAIScript(), values);
  mAICursor = -1;
  mSelectedUnit = NextAIUnit();
  return mSelectedUnit;
}

void CBattleDisplay::RebuildAI() {
  mAIPass = 0;
  const TScriptNamedValue values[] = {{"SIDE", mSideToMove}, {"TEAM", 0}, {"", 0}};
  CallScriptFunction("AI_REBUILD", MoverAIScript(), values);
  RunAITeamPass();
}

std::int32_t CBattleDisplay::NextAIUnit() {
  const CSide* own = mSideToMove >= 0 && mSideToMove < static_cast<std::int32_t>(MAX_BATTLE_SIDES) ? &mSides[mSideToMove]
                                                                                                  : nullptr;
  std::int32_t count = mAIUnitCount < 0 ? 0 : mAIUnitCount;
  if (count > static_cast<std::int32_t>(MAX_AI_UNIT_LIST)) count = static_cast<std::int32_t>(MAX_AI_UNIT_LIST);
  for (std::int32_t cursor = mAICursor + 1 < 0 ? 0 : mAICursor + 1; own && cursor < count; ++cursor) {
    std::int32_t index = mAIUnitList[cursor];
    if (index < 0 || index >= static_cast<std::int32_t>(own->mUnitCount) || !Drivable(own->mUnits[index])) continue;
    mAICursor = cursor;
    return index;
  }
  mAICursor = count;
  return -1;
}

void CBattleDisplay::RunAIUnit() {
  CUnit* unit = GetSelectedUnit();
  if (!unit || !mMap) return;
  const std::int32_t x = unit->mTileX, y = unit->mTileY;
  const bool seen = IsTileSeenByViewer(x, y);
  // A unit the player can see but not on screen: the camera goes to it first, in every game
  // mode, and the unit acts on a later tick once it is in view.
  if (seen && mMap->IsPlayable(x, y) && !View().IsTileOnScreen(x, y)) {
    View().UpdateCameraFrame(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, false, false);
    return;
  }

  if (!unit->mAIDone) {
    std::int32_t result = -1;
    if (!unit->mDead) {
      const bool coop = Game().GetGameMode() == GAME_MODE_COOP;
      const std::uint32_t seed = mCombat ? mCombat->mSeed : 0;
      if (coop) KernelDebugPrint("AI_UNIT PRE %d %d %d %x", unit->GetId(), x, y, seed);
      const TScriptNamedValue values[] = {{"ME", unit->GetId()}, {"", 0}};
      // Without an AI_UNIT the unit has nothing to do: it is done, else the turn never ends.
      bool found = false;
      const std::int32_t answer = CallScriptFunction("AI_UNIT", MoverAIScript(), values, &found);
      if (found) result = answer;
      if (coop) KernelDebugPrint("AI_UNIT POST %d %d %d %x", unit->GetId(), unit->mTileX, unit->mTileY, mCombat ? mCombat->mSeed : 0);
    }
    if (result == -1) unit->mAIDone = 1;
  }

  bool queuesEmpty = true;
  for (const auto& queue : mVizQueues) queuesEmpty = queuesEmpty && (!queue || queue->GetCount() == 0);
  if (!unit->mAIDone || unit->HasRoute() || !queuesEmpty) return;
  // The developer's step mode: one unit each time the key is held.
  if (mAIStepMode && !Input().IsKeyDown(AI_STEP_KEY)) return;
  if (IsTileSeenByViewer(unit->mTileX, unit->mTileY)) mAIEndDelay = AI_END_TURN_DELAY;
  SelectNextAIUnit();
}

// The next unit of the list becomes the driven one; past its end, a further pass if one is left.
void CBattleDisplay::SelectNextAIUnit() {
  mSelectedUnit = NextAIUnit();
  if (mSelectedUnit == -1 && mAIPass < mAIPassLimit) {
    RunAITeamPass();
    ++mAIPass;
  }
}

// Step 4 of the tick: one driver step when the battle is quiet, and the end of the computer's turn
// once its units are done and the delay has run out.
void CBattleDisplay::DriveComputer() {
  // A turn being replayed is played already: its orders are the record's.
  if (!IsAITurn() || mReplayPosition != -1) return;
  // The unit being driven fell in its own action (to reaction fire, say), which takes it off
  // the selection: the rest of the list still acts, as any listed unit that died is skipped.
  if (mSelectedUnit == -1 && mWinner == NO_WINNER && mAICursor >= 0 && mAICursor < mAIUnitCount) SelectNextAIUnit();
  CUnit* selected = GetSelectedUnit();
  if (selected && selected->HasRoute()) return;
  if (!IsActionManagerIdle(false)) return;
  bool heads = false;
  for (const auto& queue : mVizQueues) heads = heads || (queue && queue->GetHead());
  if (!heads && !IsAnyUnitMoving() && selected) RunAIUnit();

  const std::int32_t side = mSideToMove;
  const bool unitLeft = mSelectedUnit >= 0 && mSelectedUnit < static_cast<std::int32_t>(mSides[side].mUnitCount);
  // The computer's last orders run in its own turn, and go with that turn's orders.
  if (mAIEndDelay != 0 || unitLeft || !mPendingOrders.empty()) return;
  if (Game().GetGameMode() != GAME_MODE_COOP) {
    if (Game().GetGameMode() == GAME_MODE_SINGLE) {
      EndTurn();
    } else {
      // Where the computer plays a turn that is replayed (the local and the multiplayer modes),
      // the turn ends between ticks as a player's end-turn button ends it: the next turn then
      // begins where its replay begins, not with the rest of this tick.
      mComputerTurnOver = 1;
    }
  } else {
    if (mLocalCoopSlot == 0) mCoopEndRequest |= 4;
    // No partner's machine answers these by mail: the machine that played the computer's
    // phase ends it, as a replayed mode's computer ends its turn, and sends it with the
    // second partner's.
    mComputerTurnOver = 1;
  }
}
