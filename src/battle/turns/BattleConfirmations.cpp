// The decisive steps a player confirms: a multiplayer end of turn, a co-operative surrender, an
// exit from the battle or from the editor; and the end-of-battle callback that hands the
// result to the game. Each question's callback acts on "yes" (1) only.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleUI.h"
#include "battle/seams/ForceControl.h"
#include "battle/seams/GameContext.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

void OnConfirmEndTurn(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer == 1 && battle) battle->CompleteEndTurn();
}

void OnConfirmSurrender(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer == 1 && battle) battle->Surrender();
}

void OnConfirmExitBattle(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer == 1 && battle) battle->ExitBattle();
}

// The answer to a question that finishes the force selection: FinishForceSelection on yes (1).
void CBattleDisplay::OnFinishForceConfirm(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer == 1 && battle) battle->FinishForceSelection();
}

void OnConfirmLeaveEditor(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer != 1 || !battle) return;
  battle->EditMode().DropUnsavedEditorTexts();
  battle->Game().ShowMainMenu();
}

void CBattleDisplay::CompleteEndTurn() {
  if (mPhase == BATTLE_PHASE_DEPLOYMENT) mOrders.QueueEndTurnMessage();
  if (mForcePhase != 0) {
    UpdateForceControl();
    if (mForcePhase == 1 || mForcePhase == 2) ++mForcePhase;
    // The step goes to the other player as a turn does: the chat opens to send it.
    const std::int32_t mode = Game().GetGameMode();
    if (mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) Chat().ShowChatPanel(true);
  }
}

void CBattleDisplay::UpdateForceControl() {
  CForceControlPanel* panel = ForcePanel();
  if (!panel || !mMap || mSideToMove < 0 || mSideToMove >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return;
  const bool coop = Game().GetGameMode() == GAME_MODE_COOP;
  const std::int32_t partner = mForcePhase == 2 ? 1 : 0;
  const std::uint32_t count = mMap->mPlacementCount[mSideToMove];
  for (std::uint32_t o = 0; o < panel->GetOfferCount(); ++o) {
    const TForceOffer offer = panel->GetOffer(o);
    for (std::int32_t n = 0; n < offer.bought; ++n) {
      MapUnitPlacement* chosen = nullptr;
      for (std::uint32_t i = 0; i < count && i < MAX_MAP_PLACEMENTS; ++i) {
        MapUnitPlacement& p = mMap->mPlacements[mSideToMove][i];
        // The kind is the start state the entry copied from its unit: 1 is placed with the
        // force at once, 2 and above is kept back from the purchase.
        if (p.squadTemplate != offer.squadTemplate || (p.flags & 1) || p.startState >= 2) continue;
        // The partner's own entries: the owner taken modulo 2, with the sign of the value.
        if (coop && p.team % 2 != partner) continue;
        if (p.startState == 1) {
          chosen = &p;
          break;
        }
        if (!chosen && (p.selection & 6)) chosen = &p;
      }
      if (chosen) chosen->flags |= 1;
    }
  }
}

void CBattleDisplay::Surrender() {
  const std::int32_t winner = (mViewingSide + 1) & 1;
  TOrderRecord record;
  record.kind = ORDER_KIND_TURN_CONTROL;
  record.tick = mTurnTick;
  record.owner = winner;
  record.seedBefore = record.seedAfter = mCombat ? mCombat->mSeed : 0;
  mReplayOrders.push_back(record);
  if (SurrendersOwnPartOnly()) {
    // A machine that plays no partner of its own yet takes the one whose phase it is.
    if (mLocalCoopSlot < 0) mLocalCoopSlot = GetCoopPhase();
    CompleteEndTurn();
    return;
  }
  EndBattle(winner, -1);
}

// In co-operative play a partner gives up his own part and his ally fights on; once the ally has
// given up his, a surrender ends the battle.
bool CBattleDisplay::SurrendersOwnPartOnly() { return Game().GetGameMode() == GAME_MODE_COOP && !mCoopResigned; }

void CBattleDisplay::ExitBattle() {
  mResigned = 1;
  EndBattle(1, -1);
}

void CBattleDisplay::OnBattleEnded() {
  const std::int32_t mode = Game().GetGameMode();
  if (mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) {
    // A finished game goes back to the lobby; otherwise the last turn goes, with a message.
    if (mLobbyGame) {
      Game().SetPendingRequest(GAME_REQUEST_LOBBY);
    } else {
      Chat().ShowChatPanel(true);
    }
    return;
  }
  Game().SetPendingRequest(mWinner + 1);
  if (CScriptInstance* campaign = Game().GetCampaignScript()) {
    const TScriptNamedValue values[] = {{"winner", mWinner}, {"", 0}};
    CallScriptFunction("BattleEndedCallback", campaign, values);
  }
}
