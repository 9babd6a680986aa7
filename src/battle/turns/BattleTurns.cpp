// The first turns of a battle: the first side's start (StartFirstTurn), a side's start with
// its hook chains, reinforcements, lighting and unit turn FUNCTIONs (StartSideTurn), and the
// change of side at the end of a turn (EndTurn) on the path of single and local play.
#include "battle/BattleDisplay.h"

#include "battle/seams/GameContext.h"
#include "kernel/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

void CBattleDisplay::StartFirstTurn() {
  mTurnTick = 0;
  if (mMap) mMap->SetAllTilesVisibility(0);
  ++mHalfTurn;
  mSideToMove = (mSideToMove + 1) % 2;
  StartSideTurn(mSideToMove);
  mPhase = mMap && mMap->mDeployment != 0 ? BATTLE_PHASE_DEPLOYMENT : BATTLE_PHASE_TURNS;
}

void CBattleDisplay::StartSideTurn(std::int32_t side) {
  if (IsPreviewOrEditor()) return;
  StartTurnScripts(side);
  SpawnReinforcements(side);
  if (mMap) mMap->UpdateTimeOfDayLighting(mHalfTurn);
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    for (std::uint32_t i = 0; i < mSides[s].mUnitCount; ++i) {
      CUnit& unit = mSides[s].mUnits[i];
      unit.mActed = 0;
      unit.mSpotted = 0;
      if (static_cast<std::int32_t>(s) != side) continue;
      unit.mAttribs[esaAP] = unit.GetSquadDef(esaAP);
      if (!unit.mScript || unit.mTurnFunction < 0) continue;
      const TScriptNamedValue values[] = {{"ME", unit.GetId()}, {"", 0}};
      unit.mScript->CallFunctionNamedAt(unit.mTurnFunction, values);
    }
  }
  StartTurnPostScripts(side);
}

void CBattleDisplay::BeginTurn(std::int32_t side) {
  StartSideTurn(side);
  if (mCombat) {
    mCombat->mActingUnit = nullptr;
    mCombat->mLosRequest = 1;
  }
  mAIRebuildRequested = 1;
}

void CBattleDisplay::EndTurn() {
  mTurnTick = 0;
  mTurnOrderCount = 0;
  ++mHalfTurn;
  mSideToMove = (mSideToMove + 1) & 1;
  if (mMap) mMap->SetAllTilesVisibility(mPreviewMode ? 0x01010101u : 0u);

  mRememberedSelection[mSideToMove] = mSelectedUnit;
  mViewingSide = mSideToMove;
  if (IsAITurn()) {
    mSelectedUnit = 0;
    mViewingSide = 0;
  }
  CUnit* selected = GetSelectedUnit();
  if (selected && (selected->mDead || selected->IsCarried() || selected->mRemoved)) mSelectedUnit = -1;
  if (mSelectedUnit < 0) mSelectedUnit = NextSelectableUnit(0, mSideToMove, -1);
  BeginTurn(mSideToMove);
}
