// The battle's part of a turn file: its sections written from the battle and read into it.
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
  if (answer == 1 && battle) battle->SendTurnFile(false);
}

const char16_t* SendingText(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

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
void CBattleDisplay::WriteReplay(std::FILE* file) {
  const std::uint32_t mask = WriteReplaySection(file, mReplayOrders, mTrace.get());
  if (mask == 0) return;
  // The records went out all the same: the receiver drops what is out of order, and the log
  // tells which game it was.
  KernelDebugPrint("SaveReplayError: %X (%d)", mask, mHasInitialState);
  KernelDebugPrint("Players: %s -vs- %s", Lobby().GetPlayerName(0), Lobby().GetPlayerName(1));
  KernelDebugPrint("Map: %s", mSetup.scenarioPath.c_str());
  Metrics().UploadErrorLog();
}

void CBattleDisplay::WriteMPChat(std::FILE* file) { WriteChatSection(file, mChatMessages); }

void CBattleDisplay::WriteMPForce(std::FILE* file) { WriteForceSection(file, mForcePhase, mMap.get()); }

ETurnSection CBattleDisplay::ReadReplay(CParserFile& file, std::string* error) {
  TReplaySection section;
  std::string why;
  const ETurnSection result = ReadReplaySection(file, mTrace != nullptr, section, why);
  if (result == ETurnSection::Damaged) return Refuse(result, why, error);
  mReplayOrders = std::move(section.orders);
  if (result == ETurnSection::Absent) return result;
  if (mTrace && section.hasTrace) {
    mTrace->SetCount(section.traceCount);
    for (const TScriptTraceEntry& entry : section.traceEntries) mTrace->GetEntries(0).add(entry);
    for (const TScriptTraceStack& stack : section.traceStacks) mTrace->GetStacks(0).add(stack);
  }
  return result;
}

ETurnSection CBattleDisplay::ReadMPChat(CParserFile& file, std::string* error) {
  std::vector<TChatMessage> messages;
  std::string why;
  const ETurnSection result = ReadChatSection(file, messages, why);
  if (result == ETurnSection::Damaged) return Refuse(result, why, error);
  mChatMessages = std::move(messages);
  return result;
}

ETurnSection CBattleDisplay::ReadMPForce(CParserFile& file, std::string* error) {
  std::uint32_t entries[2] = {};
  for (std::uint32_t side = 0; side < 2 && mMap; ++side) entries[side] = mMap->mPlacementCount[side];
  TForceSection section;
  std::string why;
  const ETurnSection result = ReadForceSection(file, entries, section, why);
  if (result == ETurnSection::Damaged) return Refuse(result, why, error);
  mForcePhase = section.phase;
  if (result == ETurnSection::Absent || !mMap) return result;
  for (std::uint32_t side = 0; side < 2; ++side) {
    for (std::uint32_t i = 0; i < entries[side] && i < MAX_MAP_PLACEMENTS; ++i) {
      std::uint8_t& flags = mMap->mPlacements[side][i].flags;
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
std::int32_t CBattleDisplay::SaveTurnForSending(bool chatOnly) {
  // This file takes the place of any turn kept from a failed send.
  mUnsentTurn.clear();
  mUnsentChatOnly = chatOnly ? 1 : 0;
  mUnsentPhaseEnded = 0;
  mUnsentUnstored = 0;
  const std::int32_t winner = mWinner;
  std::vector<std::uint8_t> bytes;
  const bool saved = WriteTurnBytes(chatOnly, bytes);
  mWinner = winner;
  if (!saved) {
    UI().ShowError(SendingText("IDS_MP_FAILEDSAVESEND"));
    OnSendFailed();
    return 0;
  }
  // Kept until the server has it: a failed send, or a folder that refused the file, goes
  // again with these very bytes.
  mUnsentTurn = std::move(bytes);
  mUnsentWinnerSet = winner != NO_WINNER ? 1 : 0;
  mUnsentUnstored = 1;
  return SendKeptTurn() ? 1 : 0;
}

// The turn file's bytes, made in memory from the battle, which is left as it stood (a message-only
// file carries the turn's start): false when the game could not be written.
bool CBattleDisplay::WriteTurnBytes(bool chatOnly, std::vector<std::uint8_t>& bytes) {
  CMemoryFileWriter memory;
  std::FILE* file = memory.File();
  if (!file) return false;
  // Taken from the battle as the turn ends, before a message-only file sets its start aside.
  mUnsentNote = SentTurnNote(!chatOnly && mForcePhase == 0);
  BattleState initial;
  BattleState current;
  const bool turnStart = mForcePhase == 0 && chatOnly;
  if (turnStart) {
    // A chat-only file carries the battle as its turn began: the other side replays from it.
    // The battle as it stands goes aside meanwhile, for the send may fail and the player play on.
    mStateStore.WriteBattleStateAside(current);
    ReleaseUnitVisuals();
    RestoreTurnStart();
  } else if (mForcePhase == 0) {
    mStateStore.GetStore().CopyTo(initial);
  }
  bool saved = Game().WriteSavedGame(file);
  // The saved game wrote the battle as it stands over the turn's start: the start goes back,
  // for the turn may have to be sent again (a failed upload) and must replay from it then.
  if (mForcePhase == 0 && !chatOnly) initial.CopyTo(mStateStore.GetStore());
  if (saved) {
    WriteReplay(file);
    WriteMPChat(file);
    WriteMPForce(file);
    // A force step has no turn that began from a state: the receiver sets its battle up anew.
    if (!chatOnly && mForcePhase == 0) {
      std::fprintf(file, "\n[INITIAL]\n");
      initial.WriteChunk(file);
    }
  }
  if (turnStart) {
    ReleaseUnitVisuals();
    if (!mStateStore.ReadBattleState(&current, true)) KernelWarning("The battle could not be taken back after saving the turn");
  }
  // Only a whole file is sent.
  return memory.Take(bytes) && saved;
}

// The kept turn (mUnsentTurn) into "SAVES/TEMP.TMP" when it is not there yet: false, with the error
// shown and the turn still kept, when the user folder refuses it.
bool CBattleDisplay::StoreKeptTurn() {
  if (!mUnsentUnstored) return true;
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(kTurnFileName, path) || !WriteWholeUserFile(path, mUnsentTurn.data(), mUnsentTurn.size())) {
    // Nothing is lost: the turn stays kept, and goes once the folder takes it.
    KernelWarning("The turn could not be written to %s", path);
    UI().ShowError(SendingText("IDS_MP_FAILEDWRITESEND"));
    return false;
  }
  mUnsentUnstored = 0;
  return true;
}

// The question before a turn is sent (its answer 1 sends the whole turn).
void CBattleDisplay::AskToSendTurn() {
  UI().ShowConfirm(SendingText("IDS_MP_CONFIRM_SAVE"), &OnConfirmSendTurn);
}

// Sends the turn as a player does: the battle stands still (no ticks, no input) while the lobby's
// wait panel is up, and the update watches the lobby's answer (WaitForLobbyAnswer). False, with the
// battle live again, when it could not go. `again` sends the turn kept from the last send
// (mUnsentTurn) when there is one; so does a co-op phase the battle has moved past.
bool CBattleDisplay::SendTurnFile(bool chatOnly, bool again) {
  // A co-op phase the battle has moved past goes as it was saved: its orders are gone here.
  const bool kept = (again || mUnsentPhaseEnded) && !mUnsentTurn.empty();
  mBattleInactive = 1;
  if (!(kept ? SendKeptTurn() : SaveTurnForSending(chatOnly) == 1)) {
    // Nothing went (the player was told): he plays on and may send again.
    mBattleInactive = 0;
    return false;
  }
  Game().ShowLobbyTalking();
  mWaitingForLobby = 1;
  return true;
}

// Hands the kept turn (mUnsentTurn) to the lobby again, written to the user folder first when it is
// not there yet: false, with the error or the send-failure handling shown, when it could not go.
bool CBattleDisplay::SendKeptTurn() {
  if (!StoreKeptTurn()) return false;
  Lobby().KeepSentTurnNote(mUnsentNote);
  if (Lobby().SendTurn(mUnsentTurn, mUnsentChatOnly != 0, mUnsentWinnerSet != 0)) return true;
  OnSendFailed();
  return false;
}

// The yes to the send-failure question: the same turn goes again; when the save itself failed and
// nothing was kept, the turn is saved anew.
void CBattleDisplay::RetrySend() { SendTurnFile(mUnsentChatOnly != 0, true); }

// The update's step while a sent turn waits: a taken turn leads back to the lobby, a failed one to
// the send-failure handling with the battle live again.
void CBattleDisplay::WaitForLobbyAnswer() {
  const std::int32_t status = Lobby().ProcessReplies();
  if (status == BATTLE_LOBBY_PENDING) return;
  UI().HideScreen("LobbyTalking");
  mWaitingForLobby = 0;
  if (status == 0) {
    // The turn is the server's: this machine has nothing more to do in it.
    mUnsentTurn.clear();
    mUnsentPhaseEnded = 0;
    // The battle screen outlives this game: the next game's first failure is a first again.
    mSendFailures = 0;
    Game().SetPendingRequest(GAME_REQUEST_LOBBY);
    return;
  }
  // Refused, lost or given up waiting for: the turn is still this player's to send.
  OnSendFailed();
  mBattleInactive = 0;
}
