// The turn sequence: the first turn of a battle, a side's start with its hook chains,
// reinforcements, lighting and unit turn FUNCTIONs, the end of a half-turn with the change of
// side (the co-operative three-step cycle included), and the player's request to end a turn.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptTrace.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Every tile seen by both sides: a preview shows the whole map.
constexpr std::uint32_t kRevealAll = 0x01010101u;

const char16_t* Text(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

void OnConfirmCoopEndPhase(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer == 1 && battle) battle->EndCoopPhase();
}

// A versus game outside the program's lobby (the headless by-mail client) ends its turn
// itself once the question has an answer.
void OnConfirmVersusEndTurn(std::int32_t) {}

}  // namespace

void CBattleDisplay::StartFirstTurn() {
  mTurnTick = 0;
  if (mMap) mMap->SetAllTilesVisibility(0);
  ++mHalfTurn;
  mSideToMove = (mSideToMove + 1) % 2;
  // In co-operative play the turn begun here for side 1 is the computer's phase: the end of
  // it hands the first battle turn to the first partner, whose turn is half-turn 0.
  if (Game().GetGameMode() == GAME_MODE_COOP && mSideToMove == 1 && !IsPreviewOrEditor()) mCoopPhase = 2;
  if (!IsPreviewOrEditor()) PlaceCarriedOverUnits();
  StartSideTurn(mSideToMove);
  mPhase = mMap && mMap->mDeployment != 0 ? BATTLE_PHASE_DEPLOYMENT : BATTLE_PHASE_TURNS;
}

// Each in-use carry-over record of the campaign's groups whose scenario mark the map has goes to
// the first free tile of its group and side, rows from the top; one without a tile stays behind.
void CBattleDisplay::PlaceCarriedOverUnits() {
  if (!mMap) return;
  const std::int32_t groups = std::min(Game().GetMissionCount(), MAX_CARRYOVER_GROUPS);
  std::vector<std::pair<std::int32_t, std::int32_t>> tiles;
  for (std::int32_t group = 0; group < groups; ++group) {
    if (!mMap->mScenarioMarks[group]) continue;
    for (std::int32_t side = 0; side < static_cast<std::int32_t>(MAX_BATTLE_SIDES); ++side) {
      // The group's tiles for the side, rows from the top and each row from the left.
      const std::uint8_t mark = static_cast<std::uint8_t>((group + 1) | (side * 64));
      tiles.clear();
      for (std::int32_t y = 0; y < mMap->GetHeight(); ++y) {
        for (std::int32_t x = 0; x < mMap->GetWidth(); ++x) {
          if (mMap->GetTileDataByte(x, y, 0) == mark) tiles.emplace_back(x, y);
        }
      }
      for (std::int32_t slot = 0; slot < CARRYOVER_SLOTS && !tiles.empty(); ++slot) {
        const std::int32_t* values = Game().GetCarryoverSlot(group, side, slot);
        if (!values || values[0] == 0) continue;
        const TCarryoverRecord record = CarryoverRecordFromSlot(values);
        for (const auto& [x, y] : tiles) {
          if (!mMap->GetTile(x, y).unit && PlaceCarryoverUnit(x, y, side, record) >= 0) break;
        }
      }
    }
  }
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
      unit.SetSquadDef(esaAP, unit.GetBaseSquadDef(esaAP));
      if (!unit.mScript || unit.mTurnFunction < 0) continue;
      // The turn FUNCTION gets twelve zeros, and its unit's id where a parameter is named ME.
      const TScriptNamedValue values[] = {{"ME", unit.GetId()}, {"", 0}};
      ++mScriptCallSerial;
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

// The end-turn button: true when the request was taken (ended, asked or handed over), false when
// refused (input blocked, the turn may not end, a replay runs).
bool CBattleDisplay::RequestEndTurn() {
  // A co-op phase that did not go up is this player's turn still: ending it is sending it.
  if (mUnsentPhaseEnded && mReplayPosition == -1) {
    mTurnFiles.AskToSendTurn();
    return true;
  }
  if (IsInputBlocked() || !CanEndTurn() || mReplayPosition != -1) return false;
  const std::int32_t mode = Game().GetGameMode();
  if (mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) {
    if (mode == GAME_MODE_COOP && mCoopPhase != 0) {
      if (mPhase == BATTLE_PHASE_DEPLOYMENT && !mDeploymentTurn) {
        UI().ShowConfirm(Text("IDS_MP_ENDTURN_CONF"), OnConfirmCoopEndPhase);
        return true;
      }
      AppendCoopEndRecord();
      mSendAtTurnEnd = mSetup.online ? 1 : 0;
      EndTurn();
      return true;
    }
    if (mSetup.online && mode == GAME_MODE_VERSUS) {
      // By mail the end of a turn is its sending: the player's orders go with it, and the
      // program returns to the lobby once the server has the turn.
      mTurnFiles.AskToSendTurn();
    } else if (mode == GAME_MODE_COOP && !mSetup.online && mDepartedCoopPlayer == 1) {
      AppendCoopEndRecord();
      EndTurn();
    } else {
      // The first partner's phase ends once he says yes (by mail it goes up then).
      UI().ShowConfirm(Text("IDS_MP_ENDTURN_CONF"),
                       mode == GAME_MODE_COOP ? OnConfirmCoopEndPhase : OnConfirmVersusEndTurn);
    }
    return true;
  }
  if (mode == GAME_MODE_LOCAL) mTurnFiles.StartReplay();
  EndTurn();
  return true;
}

// Co-operative play: the local partner's yes to the end-turn question ends his phase; by mail the
// phase goes to the server where its orders are complete.
void CBattleDisplay::EndCoopPhase() {
  if (Game().GetGameMode() != GAME_MODE_COOP || mReplayPosition != -1 || mUnsentPhaseEnded) return;
  mSendAtTurnEnd = mSetup.online ? 1 : 0;
  EndTurn();
}

void CBattleDisplay::EndDeployment() {
  mPhase = BATTLE_PHASE_TURNS;
  if (mCombat) mCombat->mLosRequest = 1;
}

// The end-turn or "done" button: in deployment it ends the deployment (and, by the game mode and
// the skip flag, the turn); in battle turns it asks for the end of the turn.
void CBattleDisplay::OnEndTurnButton() {
  if (mPhase == BATTLE_PHASE_TURNS) {
    RequestEndTurn();
    return;
  }
  if (mPhase != BATTLE_PHASE_DEPLOYMENT) return;
  const std::int32_t mode = Game().GetGameMode();
  if (mode == GAME_MODE_COOP) {
    RequestEndTurn();
  } else if (mode == GAME_MODE_SINGLE) {
    EndDeployment();
    if (mSkipFirstPlayerTurn) RequestEndTurn();
  } else if (mMap && mMap->mDeployment == 2) {
    if (mSideToMove == 1 && mSkipFirstPlayerTurn) {
      mOrders.QueueEndTurnMessage();
      EndDeployment();
    } else {
      RequestEndTurn();
    }
  } else if (!mSkipFirstPlayerTurn) {
    mOrders.QueueEndTurnMessage();
    EndDeployment();
  } else {
    RequestEndTurn();
  }
}

// The co-operative end-of-turn record, straight into the replay list.
void CBattleDisplay::AppendCoopEndRecord() {
  TOrderRecord record;
  record.kind = ORDER_KIND_TURN_CONTROL;
  record.tick = mTurnTick;
  record.seedBefore = record.seedAfter = mCombat ? mCombat->mSeed : 0;
  record.function = ORDER_TURN_CONTROL_COOP_END;
  mReplayOrders.push_back(record);
}

// The second partner's phase goes on with the side's turn the first one's began: no start of a turn
// runs for it (unless the first partner has left the game).
bool CBattleDisplay::CoopPhaseContinuesTurn() {
  return Game().GetGameMode() == GAME_MODE_COOP && mCoopPhase == 1 && mDepartedCoopPlayer != 0;
}

// Tells the co-operative player whose units are all gone, or who resigned.
void CBattleDisplay::CoopEliminationCheck() {
  bool owns = false;
  for (std::uint32_t i = 0; i < mSides[0].mUnitCount; ++i) {
    const CUnit& unit = mSides[0].mUnits[i];
    if (unit.mDead || unit.IsCarried() || unit.mRemoved) continue;
    // A machine that has not yet taken a partner's place holds every unit of the side.
    if (IsLocalCoopOwner(unit.mTeam)) owns = true;
  }
  if (!owns) {
    UI().ShowConfirm(Text("IDS_COOP_ELIMINATED"), nullptr);
  } else if (mCoopResigned) {
    UI().ShowConfirm(Text("IDS_COOP_RESIGNED"), nullptr);
  }
}

// Ends the half-turn and begins the next side's (in co-operative play the next step of the
// three-step cycle).
void CBattleDisplay::EndTurn() {
  const std::int32_t mode = Game().GetGameMode();
  mCameraRequest = 0;
  mTurnEnded = 1;
  mCoopEndRequest = 0;
  if (mDebugOption && mode == GAME_MODE_SINGLE && gTweak[TWEAK_DEBUG_SAVES]) {
    Game().WriteDebugSave(mSideToMove == 1 ? "SAVES/13001.DEB" : "SAVES/13000.DEB",
                          mSideToMove == 1 ? "DebugSave1" : "DebugSave0");
  }

  // A received turn waits: the other side's orders replay before anything here changes.
  // In the local mode the turn just played replays from its start; a received turn replays
  // from the battle the file held, its turn begun here.
  if (mode == GAME_MODE_LOCAL && mReplayPosition == -2) {
    mViewingSide = (mViewingSide + 1) & 1;
    mTurnFiles.ReplayTurn(false);
    return;
  }
  if ((mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) && mReplayPosition == -2) {
    mTurnFiles.ViewReplayFromOwnSide();
    mTurnFiles.StartReplayTrace();
    if (!CoopPhaseContinuesTurn()) BeginTurn(mSideToMove);
    UpdateLineOfSight();
    mTurnFiles.ReplayTurn(true);
    return;
  }

  mEndingTurnTick = mTurnTick;
  const std::uint32_t reveal = mPreviewMode ? kRevealAll : 0u;
  if (mode == GAME_MODE_COOP && !IsPreviewOrEditor()) {
    mCoopPhase = (mCoopPhase + 1) % 3;
    // The computer's phase follows the partners'; at a battle's start StartFirstTurn begins
    // in it, so that the first end of turn passes over it to the first partner.
    if (mCoopPhase == 2) {
      if (mPhase == BATTLE_PHASE_DEPLOYMENT) {
        mPhase = BATTLE_PHASE_TURNS;
        if (mCombat) mCombat->mLosRequest = 1;
        if (!mDeploymentTurn) {
          mCoopPhase = 0;
          ++mHalfTurn;
        }
      }
    }
    if (mCoopPhase == 0) {
      mTurnTick = 0;
      mTurnOrderCount = 0;
      ++mHalfTurn;
      mSideToMove = 0;
      if (mDepartedCoopPlayer != 0) {
        CoopEliminationCheck();
      } else {
        mCoopPhase = 1;
      }
    }
    if (mCoopPhase == 1) {
      mSideToMove = 0;
      if (mDepartedCoopPlayer != 1) {
        CoopEliminationCheck();
        mTurnOrderCount = 0;
        mKeepVisibility = 1;
      } else {
        mCoopPhase = 2;
      }
    }
    if (mCoopPhase == 2) {
      mTurnTick = 0;
      ++mHalfTurn;
      mSideToMove = 1;
    }
    KernelDebugPrint("Starting Coop turn %d %d %d %d %x", mHalfTurn, mSideToMove, mCoopPhase, mTurnTick,
                     mCombat ? mCombat->mSeed : 0u);
  } else {
    mTurnTick = 0;
    mTurnOrderCount = 0;
    ++mHalfTurn;
    mSideToMove = (mSideToMove + 1) & 1;
  }
  if (!mKeepVisibility && mMap) mMap->SetAllTilesVisibility(reveal);

  // The new side starts from the selection it left; the computer's side selects as it plays.
  mRememberedSelection[mSideToMove] = mSelectedUnit;
  UI().ShowObject("DeployFightButton", true, false);
  mViewingSide = mSideToMove;
  mAICursor = -1;
  mAIEndDelay = 0;
  if (IsAITurn()) {
    mSelectedUnit = 0;
    if (!(mDebugOption && Input().IsKeyDown(BATTLE_KEY_SHIFT))) mViewingSide = 0;
    UI().ShowObject("DeployFightButton", false, false);
  }
  CUnit* selected = GetSelectedUnit();
  if (selected && (selected->mDead || selected->IsCarried() || selected->mRemoved ||
                   (mode == GAME_MODE_COOP && !IsLocalCoopOwner(selected->mTeam)))) {
    mSelectedUnit = -1;
    selected = nullptr;
  }
  if (!selected) {
    mSelectedUnit = NextSelectableUnit(0, mSideToMove, -1);
    selected = GetSelectedUnit();
  }
  if (selected && !IsAITurn()) {
    if (mHalfTurn == 0) {
      mCameraTarget[0] = static_cast<float>(selected->mTileX) + 0.5f;
      mCameraTarget[1] = static_cast<float>(selected->mTileY) + 0.5f;
    } else {
      mCameraFollow = 1;
    }
  }

  // The replay list holds this turn's orders only; the state the turn starts from is kept.
  const bool coopComputer = mode == GAME_MODE_COOP && mCoopPhase == 2;
  if (!coopComputer) {
    if (mTurnOrdersObserver) mTurnOrdersObserver(mReplayOrders);
    // The local partner's part of the round is complete: it goes with its orders and the
    // state it began from, before both make way for the next phase's.
    if (mSendAtTurnEnd) {
      mSendAtTurnEnd = 0;
      mTurnFiles.SendTurnFile(false);
      // Its orders go now: should the send fail, the phase goes again as it was saved.
      mUnsentPhaseEnded = mUnsentTurn.empty() ? 0 : 1;
    }
    mReplayOrders.clear();
    // So is the trace: a turn file carries the draws of its own turn.
    if (mTrace) mTrace->Clear();
    if (mMap && mCombat) {
      mStateStore.GetStore().Free();
      mStateStore.WriteBattleState();
    }
  }
  if (mode == GAME_MODE_COOP && mCoopPhase == 1) {
    if (mDepartedCoopPlayer == 0 && !mCoopResigned) BeginTurn(mSideToMove);
  } else {
    BeginTurn(mSideToMove);
  }
  UpdateLineOfSight();
  if (mEditorMode) mCameraTarget[0] = mCameraTarget[1] = 17.0f;
  if (mCoopPhase != 2) mCoopResigned = 0;
  mKeepVisibility = 0;
  mEndingTurnTick = -1;
}
