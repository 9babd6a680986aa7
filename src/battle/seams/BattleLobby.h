#pragma once
// The lobby seam: the players of a multiplayer game and the sending of turns.
#include <cstdint>
#include <string>
#include <vector>

// The answer of ProcessReplies while the sent turn is still out.
inline constexpr std::int32_t BATTLE_LOBBY_PENDING = -9999;

class CBattleLobby {
 public:
  virtual ~CBattleLobby() = default;
  // The name of the player of a side, "" when unknown.
  virtual const char* GetPlayerName(std::int32_t side) = 0;
  // The name this machine's player logged in with, "" when none.
  virtual const char* GetLocalPlayerName() = 0;
  // The side the lobby's record of the game gives this machine's player.
  virtual std::int32_t GetLocalSide() = 0;
  // The side to move in the lobby's record of the game; -1 when it keeps none.
  virtual std::int32_t GetSideToMove() { return -1; }
  // The side the lobby's record gives this machine's player in the game it holds (in
  // co-operative play, the partner this machine plays); -1 when it holds no game.
  virtual std::int32_t GetGameSide() { return -1; }
  // Whether the lobby has an online game in hand that is player against player (not
  // co-operative).
  virtual bool IsOnlineVersusGame() { return false; }
  // Whether the lobby marks the game as one whose turns may be watched again.
  virtual bool IsReplayable() = 0;
  // Whether the lobby holds a downloaded turn (its bytes and their size), and the load of
  // that turn: inflated and set up as the game to play (false when it could not be).
  virtual bool HasDownloadedTurn() { return false; }
  virtual bool LoadDownloadedTurn() { return false; }
  // Queues the turn file's bytes for upload; false when they could not be queued.
  virtual bool SendTurn(const std::vector<std::uint8_t>& turnFile, bool chatOnly, bool winnerSet) = 0;
  // What the battle keeps of the turn it hands to SendTurn next (the state it ended in, the
  // chat as this machine knows it): the lobby keeps the note with its game once the server
  // has taken that turn.
  virtual void KeepSentTurnNote(const std::string&) {}
  // The note kept with the turn this machine sent last in the game in hand, when the turn the
  // lobby downloaded is the other player's answer to it; false when there is none to check it
  // by. Given once, to the load of that download.
  virtual bool SentTurnNote(std::string&) { return false; }
  // Writes what the lobby knows of the game (players, game id) to the log, for a report of a
  // game that went out of step.
  virtual void LogGameInfo() {}
  // Handles the replies that arrived: -9999 while a request is pending, 0 when the turn was
  // accepted, anything else for a failure.
  virtual std::int32_t ProcessReplies() = 0;
};
