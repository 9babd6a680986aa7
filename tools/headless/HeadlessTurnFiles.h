#pragma once
// The headless runner's multiplayer turns, played by two processes through a folder:
//   battle_headless ... --send-turns DIR
//     plays the battle in game mode 2; at the end of each turn the battle saves the turn for
//     sending, and the lobby stand-in writes the bytes it is handed to DIR/TURNnnnn.TXT (nnnn
//     the half-turn the file's orders were given in).
//   battle_headless ... --receive-turns DIR [--ai-sides N] [--corrupt-first-seed 1]
//     for each turn file of DIR in name order sets the scenario up again (a skirmish's on the
//     map and with the cards its file carries), loads the file,
//     replays its orders from the state its turn began in to the end of the turn, and prints a
//     line per file: the out-of-step lines of its replay, the hash of what the turn ended with
//     (TurnEndHash) and the hash of the battle state where the replay ended the turn
//     (TurnStateHash), which the sending run prints for the same turn, the latter where the
//     replay would end it (CReplayEndWatch). The sides the computer played for the sender
//     (--ai-sides) are its sides here too: a replayed turn of the computer begins with its
//     planning, as in the local mode. With --corrupt-first-seed the first
//     order of the first file with orders carries a wrong seed: one "OOS at order, expecting"
//     line, and the rest of that turn follows the record.
#include "battle/seams/BattleLobby.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CBattleDisplay;
struct THeadlessOptions;

// The lobby of a headless game that sends its turns: each turn file goes into a folder.
class CTurnFolderLobby : public CBattleLobby {
 public:
  explicit CTurnFolderLobby(std::string folder) : mFolder(std::move(folder)) {}
  const char* GetPlayerName(std::int32_t) override { return ""; }
  const char* GetLocalPlayerName() override { return ""; }
  std::int32_t GetLocalSide() override { return 0; }
  bool IsReplayable() override { return false; }
  // The file is named after the half-turn set with SetHalfTurn.
  bool SendTurn(const std::vector<std::uint8_t>& turnFile, bool chatOnly, bool winnerSet) override;
  std::int32_t ProcessReplies() override { return 0; }
  void SetHalfTurn(std::int32_t halfTurn) { mHalfTurn = halfTurn; }
  std::uint32_t GetSentCount() const { return mSent; }

 private:
  std::string mFolder;
  std::int32_t mHalfTurn = 0;
  std::uint32_t mSent = 0;
};

// The hash of what a turn ends with, as the battle's end of the turn sees it: every unit's
// tile, men, status, action points and suppression, and the synchronised seed. Both machines
// print it for each turn.
std::string TurnEndHash(CBattleDisplay& battle);

// The hash of the whole battle state, as the battle state writer puts it into a turn file,
// less what the machine that plays a computer's turn keeps apart from the orders: the
// computer's current unit (the battle's selection, which the replay sets only from the orders
// it runs), the globals of the computer's scripts and its plan (the units' destinations and
// the map's team records and threat maps), which its hooks change within its turn, and which
// a machine that only replays the computer's orders does not build; less the units' ordered
// flags, which a player's order sets where it is given and its replay does not; and less the
// terrain the tiles show, which is what the viewing side has seen; less the tiles' engine
// marks, drawn for the player (the selected unit's move range, the scripts' tile display); and
// less the map pins' markers, which each player makes for himself. Both machines print it
// where the replay of a turn ends it.
std::string TurnStateHash(CBattleDisplay& battle);

// Where the replay of the turn being played would end it, watched while the turn is played:
// a replay ends a turn 42 updates after the update that ran its last record (or its first
// update, without records), counting only updates in which nothing is shown or walks
// (CBattleTurnFiles::ReplayTurn). There the watch takes the TurnStateHash, so that the turn as
// played can be compared with its replay, and it holds the turn until then: the runner ends
// a player's turn once the watch is done, and the computer's end waits for it. The runner
// calls it where each turn begins and around every update of a battle in game mode 1 or 2.
//
// In the local mode a turn begins within the update that ends the replay of the one before,
// where the watch cannot see whether the turn's start showed something that the replay will
// wait for: the watch also takes the hashes one update before and one after, and the runner
// compares the replayed turn with the turn as played at the turn tick where the replay ended
// it.
class CReplayEndWatch {
 public:
  // `local`: the battle is in the local mode (1), else in the multiplayer one (2).
  explicit CReplayEndWatch(bool local) : mLocal(local) {}
  // At the end of the turn before (TBattleOrderState::mTurnOrdersObserver).
  void TurnBegins(CBattleDisplay& battle);
  // Before the runner's input for the update.
  void BeforeInput(const CBattleDisplay& battle);
  void BeforeUpdate(CBattleDisplay& battle);
  void AfterUpdate(CBattleDisplay& battle);
  // Every hash of the turn being played is taken: the turn may end.
  bool Done() const { return mPosition == kOver; }
  // The hash of the turn being played where its replay would end it, or "-" before that.
  const std::string& Hash() const { return mHash; }
  // In the local mode: the hash taken at that turn tick, or "-".
  const std::string& HashAt(std::int32_t turnTick) const;

 private:
  void NoteTurn(const CBattleDisplay& battle);
  void HoldComputer(CBattleDisplay& battle) const;
  void ForgetHashes();
  // A position of the replay's wind-down (-45 to -3), or one of these.
  static constexpr std::int32_t kOver = -1;
  static constexpr std::int32_t kFirstUpdate = 1;
  // The first position whose hash is taken.
  static constexpr std::int32_t kFirstNear = -4;
  bool mLocal;
  std::int32_t mPosition = kOver;
  std::int32_t mHalfTurn = -1000;
  std::size_t mRecords = 0;
  std::string mHash = "-";
  // Turn tick and hash at the positions -4, -3 and -2.
  std::pair<std::int32_t, std::string> mNear[3] = {{-1, "-"}, {-1, "-"}, {-1, "-"}};
};

// The name of the turn file of a half-turn, inside its folder.
std::string TurnFileName(std::int32_t halfTurn);

// The controllers' messages of the half-turn join the battle's chat, each its side's, so that
// they go with the turn.
void AddHeadlessChat(CBattleDisplay& battle, const std::vector<struct TControllerChat> (&chat)[2], std::int32_t halfTurn);

// The turn that just ended saved and handed to the battle's lobby (SaveTurnForSending), the
// user folder's SAVES made first; false when it was not sent.
bool SaveHeadlessTurn(CBattleDisplay& battle);

// The sending side's work at the end of a turn: the turn saved and sent (its orders are the
// battle's replay list; the observer of the turn's orders calls it). A failed send is a line
// of the digest, and false.
bool SendHeadlessTurn(CBattleDisplay& battle, CTurnFolderLobby& lobby, std::int32_t halfTurn, std::string& digest);

// What the replay of a received turn showed: the out-of-step lines of the battle's log, a line
// telling how many of its orders ran nothing here (no such unit, bonus card or FUNCTION; the
// log names each) or nothing when all ran, the TurnEndHash of its end and the TurnStateHash
// where it ended it ("-" for either not reached); `ended` is false when it ran out of frames.
struct TReceivedReplay {
  std::string outOfStep;
  std::string notRun;
  std::string endHash = "-";
  std::string stateHash = "-";
  bool ended = true;
  // Every order ran, and ran in step: the receiver's battle is the sender's.
  bool InStep() const { return outOfStep.empty() && notRun.empty(); }
};

// Replays the turn the battle has just loaded, from the state its turn began in to its end,
// in at most `maxFrames` updates. The battle's observer of the turn's orders is kept for after.
TReceivedReplay ReplayReceivedTurn(CBattleDisplay& battle, std::int32_t maxFrames);

// The rows of the battle's chat list, a digest line "chat <name>: <text>" each.
std::string ChatListLines(CBattleDisplay& battle);

// The receiving process: every turn file of `options.receiveTurns` replayed in order, the
// report appended to `digest`; the exit code.
int RunHeadlessReceiver(const THeadlessOptions& options, std::string& digest, std::string& error);
