#pragma once
// One player's play-by-mail lobby over the program's lobby host and a recording transport,
// logged in and installed as the battle's lobby, with a game between ann and bob started by
// the game object from its lobby entry; and the values of the requests it sent.
#include "battle/BattleDisplay.h"
#include "game/Game.h"
#include "game/battle/GameBattleSeams.h"
#include "kernel/hash/KernelHash.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyGameHost.h"
#include "lobby/LobbyReplies.h"
#include "support/PercentDecode.h"
#include "tools/support/RecordingLobby.h"

#include <gtest/gtest.h>

#include <string>

namespace gametest {

using testsupport::CRecordingLobbyTransport;

// A value of the request's query, decoded ("<none>" when the key is absent).
inline std::string QueryValue(const TLobbyCall& call, const std::string& key) {
  const size_t mark = call.url.find('?');
  if (mark == std::string::npos) return "<none>";
  const std::string query = "&" + call.url.substr(mark + 1) + "&";
  const size_t at = query.find("&" + key + "=");
  if (at == std::string::npos) return "<none>";
  const size_t from = at + key.size() + 2;
  return testsupport::PercentDecode(query.substr(from, query.find('&', from) - from));
}

// One player's lobby over the program's host, logged in, installed for the battle and the
// host to ask as the program's lobby screen installs its own.
class CLoggedInLobby {
 public:
  CLoggedInLobby(CGame& game, const std::string& login)
      : host(game), lobby(host, transport, TLobbyServer{"https://pbem.example", "SALIENT_pc"}) {
    SetGameBattleLobby(&lobby);
    EXPECT_TRUE(lobby.Connect());
    transport.Reply(LOBBY_INFO, "0\n{\"clientVersion\":\"0\"}");
    lobby.ProcessReplies();
    EXPECT_TRUE(lobby.SendLogin(login, "secret"));
    transport.Reply(LOBBY_LOGIN, "0\n{\"ErrorCode\":\"0\"}");
    lobby.ProcessReplies();
    EXPECT_TRUE(lobby.IsLoggedIn());
  }
  ~CLoggedInLobby() { SetGameBattleLobby(nullptr); }
  CLoggedInLobby(const CLoggedInLobby&) = delete;
  CLoggedInLobby& operator=(const CLoggedInLobby&) = delete;

  // The game of `entry` between ann (the challenger: side 0, or co-op partner 0) and bob,
  // downloaded and started by the game object: ann's as the server's new-game file starts it,
  // bob's from its entry for his side, as his received turn's would.
  bool Start(const std::string& entry, bool bob) {
    const std::string body = "NEWGAME#" + entry + "?0=ann";
    if (!lobby.DownloadInstance(Record(entry, bob, body))) return false;
    if (bob) return host.StartGame(entry, nullptr, 0, 1, false);
    transport.Reply(LOBBY_DOWNLOAD, body);
    lobby.ProcessReplies();
    return true;
  }
  // The game's download when the other player's turn (`body`, as his upload sent it) hands
  // the move to this player, who is bob or ann.
  // `turnNum` is the turn number the server lists the game at.
  bool Receive(const std::string& entry, bool bob, const std::string& body, int32_t turnNum = 5) {
    if (!lobby.DownloadInstance(Record(entry, bob, body, turnNum))) return false;
    transport.Reply(LOBBY_DOWNLOAD, body);
    lobby.ProcessReplies();
    return true;
  }

  CLobbyGameHost host;
  CRecordingLobbyTransport transport;
  CLanLobby lobby;

 private:
  // The lobby's record of the game with `body` as its file, bob's or ann's to move.
  static TLobbyGame Record(const std::string& entry, bool bob, const std::string& body, int32_t turnNum = 5) {
    TLobbyGame game;
    game.challengeId = 3;
    game.instanceId = 44;
    game.playerName[0] = "ann";
    game.playerName[1] = "bob";
    game.turnPlayer = bob ? "bob" : "ann";
    game.turnSide = bob ? 1 : 0;
    game.turnNum = turnNum;
    game.mapName = entry;
    game.fileCRC = CRC32(body.data(), static_cast<uint32_t>(body.size()));
    return game;
  }
};

}  // namespace gametest
