#pragma once
// A lobby talking to the loopback server through the real HTTP queue: replies are taken as they
// come until a condition holds (at most 10 s), and a player logs in (registered first when
// asked) with the password "pw", the lists read.
#include "lobby/LanLobby.h"
#include "lobby/LobbyHost.h"
#include "lobby/LobbyRequests.h"
#include "lobby/LobbyTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

inline bool PumpLobby(CLanLobby& lobby, const std::function<bool()>& done) {
  for (int waited = 0; waited < 10000; waited += 5) {
    lobby.ProcessReplies();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// `failed` tells a version check that ended with a box (the lobby then stays out).
inline std::unique_ptr<CLanLobby> LogInLobby(CLobbyHost& host, CLobbyTransport& transport, const std::string& login,
                                             bool registering, const std::function<bool()>& failed) {
  auto lobby = std::make_unique<CLanLobby>(host, transport, LobbyServerFromConfig("", "SALIENT_pc"));
  EXPECT_TRUE(PumpLobby(*lobby, [&] { return lobby->Connect(); }));
  EXPECT_TRUE(PumpLobby(*lobby, [&] { return lobby->VersionAccepted() || failed(); }));
  if (registering) {
    lobby->SendRegister(login, "pw", "pw", "x@example.org");
  } else {
    lobby->SendLogin(login, "pw");
  }
  EXPECT_TRUE(PumpLobby(*lobby, [&] { return lobby->IsLoggedIn() && lobby->PendingLists() == 0; }));
  return lobby;
}

}  // namespace testsupport
