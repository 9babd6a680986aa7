// The battle's part of a turn file: its sections written from the battle and read into it.
#include "battle/turns/BattleTurnFiles.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/MemoryFileWriter.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptTrace.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"

#include <utility>
#include <vector>

namespace {

// The turn file, in the user folder, before it goes to the lobby.
constexpr const char* kTurnFileName = "SAVES/TEMP.TMP";

void OnConfirmSendTurn(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (answer == 1 && battle) battle->TurnFiles().SendTurnFile(false);
}

const char16_t* SendingText(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

constexpr std::int32_t kMaxSendFailures = 64;
constexpr std::int32_t kSendFailuresBeforeCancel = 3;

// The send-failure question: yes sends the same turn again; otherwise the player is told the
// turn is still his to send.
void OnSendRetry(std::int32_t answer) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (!battle) return;
  if (answer == 1) {
    battle->TurnFiles().RetrySend();
  } else {
    battle->UI().ShowError(gStringStore ? gStringStore->GetString("IDS_MP_FAILEDCANCEL") : u"");
  }
}

ETurnSection Refuse(ETurnSection result, const std::string& why, std::string* error) {
  KernelWarning("Turn file refused: %s", why.c_str());
  if (error) *error = why;
  return result;
}

}  // namespace

// The writers put the battle's orders and trace, its chat and its force choices on an open file;
// WriteReplay reports records out of tick order to the log and the error-log upload. The readers
// take a received file (parsed in the untrusted mode): a damaged section changes nothing and gives
// ETurnSection::Damaged with the reason in `error`.
void CBattleTurnFiles::WriteReplay(std::FILE* file, bool withEnd) {
  std::vector<TOrderRecord> records = mState.mReplayOrders;
  if (withEnd) {
    // The turn ends where it ended here, not where the receiver's replay would let it run
    // out: a hook that draws every tick then draws as often on both machines.
    TOrderRecord end;
    end.kind = ORDER_KIND_TURN_CONTROL;
    end.function = ORDER_TURN_CONTROL_TURN_END;
    end.tick = mState.mEndingTurnTick >= 0 ? mState.mEndingTurnTick : mState.mTurnTick;
    end.seedBefore = end.seedAfter = CombatSeed();
    records.push_back(end);
  }
  const std::uint32_t mask = WriteReplaySection(file, records, mBattle.GetSyncTrace());
  if (mask == 0) return;
  // The records went out all the same: the receiver drops what is out of order, and the log
  // tells which game it was.
  KernelDebugPrint("SaveReplayError: %X (%d)", mask, mState.mHasInitialState);
  KernelDebugPrint("Players: %s -vs- %s", mBattle.Lobby().GetPlayerName(0), mBattle.Lobby().GetPlayerName(1));
  KernelDebugPrint("Map: %s", mState.mSetup.scenarioPath.c_str());
  mBattle.Metrics().UploadErrorLog();
}

void CBattleTurnFiles::WriteMPChat(std::FILE* file) { WriteChatSection(file, mState.mChatMessages); }

void CBattleTurnFiles::WriteMPForce(std::FILE* file) { WriteForceSection(file, mState.mForcePhase, Map()); }

ETurnSection CBattleTurnFiles::ReadReplay(CParserFile& file, std::string* error) {
  TReplaySection section;
  std::string why;
  const ETurnSection result = ReadReplaySection(file, mBattle.GetSyncTrace() != nullptr, section, why);
  if (result == ETurnSection::Damaged) return Refuse(result, why, error);
  mState.mReplayOrders = std::move(section.orders);
  if (result == ETurnSection::Absent) return result;
  if (mBattle.GetSyncTrace() && section.hasTrace) {
    mBattle.GetSyncTrace()->SetCount(section.traceCount);
    for (const TScriptTraceEntry& entry : section.traceEntries) mBattle.GetSyncTrace()->GetEntries(0).add(entry);
    for (const TScriptTraceStack& stack : section.traceStacks) mBattle.GetSyncTrace()->GetStacks(0).add(stack);
  }
  return result;
}

ETurnSection CBattleTurnFiles::ReadMPChat(CParserFile& file, std::string* error) {
  std::vector<TChatMessage> messages;
  std::string why;
  const ETurnSection result = ReadChatSection(file, messages, why);
  if (result == ETurnSection::Damaged) return Refuse(result, why, error);
  mState.mChatMessages = std::move(messages);
  return result;
}

ETurnSection CBattleTurnFiles::ReadMPForce(CParserFile& file, std::string* error) {
  std::uint32_t entries[2] = {};
  for (std::uint32_t side = 0; side < 2 && Map(); ++side) entries[side] = Map()->mPlacementCount[side];
  TForceSection section;
  std::string why;
  const ETurnSection result = ReadForceSection(file, entries, section, why);
  if (result == ETurnSection::Damaged) return Refuse(result, why, error);
  mState.mForcePhase = section.phase;
  if (result == ETurnSection::Absent || !Map()) return result;
  for (std::uint32_t side = 0; side < 2; ++side) {
    for (std::uint32_t i = 0; i < entries[side] && i < MAX_MAP_PLACEMENTS; ++i) {
      std::uint8_t& flags = Map()->mPlacements[side][i].flags;
      flags = static_cast<std::uint8_t>((flags & ~1u) | (i < section.count[side] ? section.chosen[side][i] : 0u));
    }
  }
  return result;
}

// Writes the turn as "SAVES/TEMP.TMP" in the user folder (the saved game, the orders, chat and
// force choices, and unless `chatOnly` the state the turn started from) and hands it to the lobby:
// 1 when the lobby took it, else 0 (with the error shown, and the send-failure handling when the
// save or the lobby failed). The battle is left as it stood, whatever happened; a turn saved but
// not written to the folder is kept to be sent again.
std::int32_t CBattleTurnFiles::SaveTurnForSending(bool chatOnly) {
  // This file takes the place of any turn kept from a failed send.
  mState.mUnsentTurn.clear();
  mState.mUnsentChatOnly = chatOnly ? 1 : 0;
  mState.mUnsentPhaseEnded = 0;
  mState.mUnsentUnstored = 0;
  const std::int32_t winner = mState.mWinner;
  std::vector<std::uint8_t> bytes;
  const bool saved = WriteTurnBytes(chatOnly, bytes);
  mState.mWinner = winner;
  if (!saved) {
    mBattle.UI().ShowError(SendingText("IDS_MP_FAILEDSAVESEND"));
    OnSendFailed();
    return 0;
  }
  // Kept until the server has it: a failed send, or a folder that refused the file, goes
  // again with these very bytes.
  mState.mUnsentTurn = std::move(bytes);
  mState.mUnsentWinnerSet = winner != NO_WINNER ? 1 : 0;
  mState.mUnsentUnstored = 1;
  return SendKeptTurn() ? 1 : 0;
}

// The turn file's bytes, made in memory from the battle, which is left as it stood (a message-only
// file carries the turn's start): false when the game could not be written.
bool CBattleTurnFiles::WriteTurnBytes(bool chatOnly, std::vector<std::uint8_t>& bytes) {
  CMemoryFileWriter memory;
  std::FILE* file = memory.File();
  if (!file) return false;
  // Taken from the battle as the turn ends, before a message-only file sets its start aside.
  mState.mUnsentNote = SentTurnNote(!chatOnly && mState.mForcePhase == 0);
  BattleState initial;
  BattleState current;
  const bool turnStart = mState.mForcePhase == 0 && chatOnly;
  if (turnStart) {
    // A chat-only file carries the battle as its turn began: the other side replays from it.
    // The battle as it stands goes aside meanwhile, for the send may fail and the player play on.
    mBattle.StateStore().WriteBattleStateAside(current);
    mBattle.ReleaseUnitVisuals();
    RestoreTurnStart();
  } else if (mState.mForcePhase == 0) {
    mBattle.StateStore().GetStore().CopyTo(initial);
  }
  bool saved = mBattle.Game().WriteSavedGame(file);
  // The saved game wrote the battle as it stands over the turn's start: the start goes back,
  // for the turn may have to be sent again (a failed upload) and must replay from it then.
  if (mState.mForcePhase == 0 && !chatOnly) initial.CopyTo(mBattle.StateStore().GetStore());
  if (saved) {
    WriteReplay(file, !chatOnly && mState.mForcePhase == 0 && mBattle.Game().GetGameMode() == GAME_MODE_VERSUS);
    WriteMPChat(file);
    WriteMPForce(file);
    // A force step has no turn that began from a state: the receiver sets its battle up anew.
    if (!chatOnly && mState.mForcePhase == 0) {
      std::fprintf(file, "\n[INITIAL]\n");
      initial.WriteChunk(file);
    }
  }
  if (turnStart) {
    mBattle.ReleaseUnitVisuals();
    if (!mBattle.StateStore().ReadBattleState(&current, true))
      KernelWarning("The battle could not be taken back after saving the turn");
  }
  // Only a whole file is sent.
  return memory.Take(bytes) && saved;
}

// The kept turn (mUnsentTurn) into "SAVES/TEMP.TMP" when it is not there yet: false, with the error
// shown and the turn still kept, when the user folder refuses it.
bool CBattleTurnFiles::StoreKeptTurn() {
  if (!mState.mUnsentUnstored) return true;
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(kTurnFileName, path) ||
      !WriteWholeUserFile(path, mState.mUnsentTurn.data(), mState.mUnsentTurn.size())) {
    // Nothing is lost: the turn stays kept, and goes once the folder takes it.
    KernelWarning("The turn could not be written to %s", path);
    mBattle.UI().ShowError(SendingText("IDS_MP_FAILEDWRITESEND"));
    return false;
  }
  mState.mUnsentUnstored = 0;
  return true;
}

// The question before a turn is sent (its answer 1 sends the whole turn).
void CBattleTurnFiles::AskToSendTurn() {
  mBattle.UI().ShowConfirm(SendingText("IDS_MP_CONFIRM_SAVE"), &OnConfirmSendTurn);
}

// Sends the turn as a player does: the battle stands still (no ticks, no input) while the lobby's
// wait panel is up, and the update watches the lobby's answer (WaitForLobbyAnswer). False, with the
// battle live again, when it could not go. `again` sends the turn kept from the last send
// (mUnsentTurn) when there is one; so does a co-op phase the battle has moved past.
bool CBattleTurnFiles::SendTurnFile(bool chatOnly, bool again) {
  // A co-op phase the battle has moved past goes as it was saved: its orders are gone here.
  const bool kept = (again || mState.mUnsentPhaseEnded) && !mState.mUnsentTurn.empty();
  mState.mBattleInactive = 1;
  if (!(kept ? SendKeptTurn() : SaveTurnForSending(chatOnly) == 1)) {
    // Nothing went (the player was told): he plays on and may send again.
    mState.mBattleInactive = 0;
    return false;
  }
  mBattle.Game().ShowLobbyTalking();
  mState.mWaitingForLobby = 1;
  return true;
}

// Hands the kept turn (mUnsentTurn) to the lobby again, written to the user folder first when it is
// not there yet: false, with the error or the send-failure handling shown, when it could not go.
bool CBattleTurnFiles::SendKeptTurn() {
  if (!StoreKeptTurn()) return false;
  mBattle.Lobby().KeepSentTurnNote(mState.mUnsentNote);
  if (mBattle.Lobby().SendTurn(mState.mUnsentTurn, mState.mUnsentChatOnly != 0, mState.mUnsentWinnerSet != 0))
    return true;
  OnSendFailed();
  return false;
}

// The yes to the send-failure question: the same turn goes again; when the save itself failed and
// nothing was kept, the turn is saved anew.
void CBattleTurnFiles::RetrySend() { SendTurnFile(mState.mUnsentChatOnly != 0, true); }

// The update's step while a sent turn waits: a taken turn leads back to the lobby, a failed one to
// the send-failure handling with the battle live again.
void CBattleTurnFiles::WaitForLobbyAnswer() {
  const std::int32_t status = mBattle.Lobby().ProcessReplies();
  if (status == BATTLE_LOBBY_PENDING) return;
  mBattle.UI().HideScreen("LobbyTalking");
  mState.mWaitingForLobby = 0;
  if (status == 0) {
    // The turn is the server's: this machine has nothing more to do in it.
    mState.mUnsentTurn.clear();
    mState.mUnsentPhaseEnded = 0;
    // The battle screen outlives this game: the next game's first failure is a first again.
    mState.mSendFailures = 0;
    mBattle.Game().SetPendingRequest(GAME_REQUEST_LOBBY);
    return;
  }
  // Refused, lost or given up waiting for: the turn is still this player's to send.
  OnSendFailed();
  mState.mBattleInactive = 0;
}

// A turn could not be sent: the message after the first two failures offers to try again
// (RetrySend) or to cancel.
void CBattleTurnFiles::OnSendFailed() {
  if (mState.mSendFailures < kMaxSendFailures) ++mState.mSendFailures;
  const char* tag = mState.mSendFailures < kSendFailuresBeforeCancel ? "IDS_MP_FAILEDSEND" : "IDS_MP_FAILEDSENDCANCEL";
  const char16_t* text = gStringStore ? gStringStore->GetString(tag) : u"";
  if (mState.mSendFailures < kSendFailuresBeforeCancel) {
    mBattle.UI().ShowError(text);
  } else {
    mBattle.UI().ShowConfirm(text, &OnSendRetry);
  }
}

// One run that chooses both sides' forces has no step of a purchase by mail to wait for.
void CBattleTurnFiles::SetForcePhase(std::uint8_t phase) { mState.mForcePhase = phase; }
