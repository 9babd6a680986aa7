#pragma once
// The requests the game object queues at start-up under its requester tag: the server's
// information page (the version check), the main server messages and the content list. The
// player's award list waits for the lobby's login: nobody is known before it. Messages go to
// the message host, the list and the packages to the content host (shell/core/ProductConfig.h); the
// version is the play-by-mail server's to tell, at its info page, whose address the lobby
// library makes (SetGameVersionUrlMaker). A request whose host is not named is not asked.
// SALIENT_TEST_SERVER, when it names a loopback address, replaces both.
#include <cstdint>
#include <string>
#include <vector>

class CProductConfig;

struct TGameServerRequest {
  uint32_t id;
  std::string url;
};

// The addresses the game's own requests go to.
struct TGameServerHosts {
  std::string messageHost;
  std::string contentHost;
  std::string contentName;  // the product tag when the configuration names none
  std::string productTag;
};

TGameServerHosts GameServerHosts(const CProductConfig& config);

std::vector<TGameServerRequest> GameStartupRequests(const CProductConfig& config);

// Makes the address of the play-by-mail server's info page ("" for none). The program sets the
// lobby's at start-up, before the game object is made; without one the version is not asked.
using GameVersionUrlMaker = std::string (*)(const CProductConfig& config);
void SetGameVersionUrlMaker(GameVersionUrlMaker maker);

// Queues a GET under the game's requester tag; a content list's reply is cut off at the
// list cap, so a server cannot make the game hold more than a list may be.
void GameSendRequest(const char* url, uint32_t id);

// The private messages' list; "" without a message host.
std::string GamePrivateMessagesUrl(const CProductConfig& config);
// The address that tells the server a private message has been shown; "" without one.
std::string GameMessageViewedUrl(const CProductConfig& config, int32_t messageId);
