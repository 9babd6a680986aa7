#pragma once
// A lobby host and a lobby transport that record what the lobby asks of them: the boxes it
// shows, the games it starts, the requests it sends. Replies are handed to the lobby by Reply.
#include "kernel/net/HTTPQueue.h"
#include "lobby/LobbyHost.h"
#include "lobby/LobbyTransport.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

struct TStartedGame {
  std::string entryText;
  std::string turn;
  int32_t side = 0;
  bool over = false;
};

class CRecordingLobbyHost : public CLobbyHost {
 public:
  // Texts are their tags, so that a test reads which text a box showed.
  std::u16string GetString(const char* tag) override {
    std::u16string text;
    for (const char* c = tag; *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return text;
  }
  void ShowError(const std::u16string& text) override {
    std::string narrow;
    for (const char16_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    errors.push_back(narrow);
  }
  void HideScreen(const char* name) override { hidden.emplace_back(name); }
  bool StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool over) override {
    started.push_back({entryText, turn ? std::string(static_cast<const char*>(turn), size) : std::string(), side, over});
    return true;
  }
  int32_t StartSkirmishGame(const char* text, size_t length) override {
    skirmishes.emplace_back(text, length);
    return skirmishMode;
  }
  bool HasCampaignRecord(const std::string& entryText, bool) override {
    for (const std::string& missing : missingEntries)
      if (missing == entryText) return false;
    return true;
  }
  int32_t BattleSide() override { return battleSide; }
  void ClearPendingTurn() override { ++pendingCleared; }
  void UploadErrorLog() override { ++errorLogs; }

  std::vector<std::string> errors;
  std::vector<std::string> hidden;
  std::vector<TStartedGame> started;
  std::vector<std::string> skirmishes;
  std::vector<std::string> missingEntries;
  int32_t skirmishMode = 0;
  int32_t battleSide = 0;
  int pendingCleared = 0;
  int errorLogs = 0;
};

class CRecordingLobbyTransport : public CLobbyTransport {
 public:
  void Send(const TLobbyCall& call) override { sent.push_back(call); }
  void Purge(int32_t requesterTag) override {
    purged.push_back(requesterTag);
    replies.clear();
  }
  bool TakeResult(int32_t requesterTag, HTTPResult& out) override {
    if (requesterTag != LOBBY_REQUESTER || replies.empty()) return false;
    out = replies.front();
    replies.pop_front();
    return true;
  }
  bool IsConnected() override { return connected; }
  void ForgetCookies(const std::string& address) override { forgotten.push_back(address); }

  // A reply of the server to request `id` (status 200 unless given).
  void Reply(uint32_t id, const std::string& body, int32_t status = 200) {
    HTTPResult result;
    result.requestId = id;
    result.requesterTag = LOBBY_REQUESTER;
    result.body = body;
    result.length = static_cast<uint32_t>(body.size());
    result.status = status;
    replies.push_back(result);
  }
  const TLobbyCall& Last() const { return sent.back(); }

  std::vector<TLobbyCall> sent;
  std::vector<int32_t> purged;
  std::vector<std::string> forgotten;  // the addresses whose cookies were forgotten
  std::deque<HTTPResult> replies;
  bool connected = true;
};

}  // namespace testsupport
