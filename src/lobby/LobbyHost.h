#pragma once
// What the lobby asks of the game around it: boxes and screens, localised texts, the start of
// a downloaded game, the skirmish set-up and the new-game catalogue. The game object's form is
// CLobbyGameHost; tests give their own.
#include <cstddef>
#include <cstdint>
#include <string>

class CLobbyHost {
 public:
  virtual ~CLobbyHost() = default;
  virtual std::u16string GetString(const char* tag) = 0;
  virtual void ShowError(const std::u16string& text) = 0;
  virtual void HideScreen(const char* name) = 0;
  // Starts a play-by-mail game from its entry ("<entry>?<options>"): a new game without a
  // turn, else the turn's game for the local side. False when the game refused it.
  virtual bool StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool over) = 0;
  // Reads a new skirmish's keys (the text behind the "NEWSKRM#" tag) into the skirmish set-up
  // and starts that skirmish; the set-up's mode value, or -1 when refused.
  virtual int32_t StartSkirmishGame(const char* text, size_t length) = 0;
  // Whether the new-game catalogue holds the entry (as a skirmish entry when asked).
  virtual bool HasCampaignRecord(const std::string& entryText, bool skirmish) = 0;
  // The side whose turn goes up, 0 or 1: the battle's side to move; in a co-op game the
  // partner this machine plays (the lobby's own side).
  virtual int32_t BattleSide() = 0;
  // A downloaded game replaces the game's held turn.
  virtual void ClearPendingTurn() {}
  // Sends the error log (the player agreed to it in the options), after a turn failed to pack.
  virtual void UploadErrorLog() {}
  // The server asks for a newer program; the lobby cannot be used.
  virtual void ShowVersionError(const std::u16string& text) { ShowError(text); }
  // A reply was handled: the request's id and its outcome (0 done, else the error number
  // shown; the server information: 0 when its version allows this program).
  virtual void OnReplyHandled(uint32_t /*requestId*/, int32_t /*status*/) {}
};
