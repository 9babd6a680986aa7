// The game object's own server requests: what start-up asks, and the poll of the replies.
#include "game/downloads/GameServer.h"

#include "game/downloads/ContentCatalogue.h"
#include "game/Game.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/net/TestServerOverride.h"
#include "shell/core/ProductConfig.h"
#include "ui/manager/UIManager.h"

#include <cstdio>

namespace {

// `base` + the formatted rest; nothing without a base or when it does not fit a request.
void Add(std::vector<TGameServerRequest>& requests, uint32_t id, const std::string& base, const char* format,
         const std::string& name) {
  if (base.empty()) return;
  char url[HTTP_URL_FIELD];
  const int length = std::snprintf(url, sizeof url, format, base.c_str(), name.c_str());
  if (length < 0 || static_cast<size_t>(length) >= sizeof url) return;
  requests.push_back({id, url});
}

GameVersionUrlMaker gVersionUrlMaker = nullptr;

}  // namespace

void SetGameVersionUrlMaker(GameVersionUrlMaker maker) { gVersionUrlMaker = maker; }

TGameServerHosts GameServerHosts(const CProductConfig& config) {
  TGameServerHosts hosts;
  hosts.messageHost = config.mMessageHost;
  hosts.contentHost = config.mContentHost;
  hosts.productTag = config.mGameProductTag;
  hosts.contentName = config.mContentName[0] ? config.mContentName : config.mGameProductTag;
  const std::string local = TestServerOverride();
  if (!local.empty()) hosts.messageHost = hosts.contentHost = local;
  return hosts;
}

std::vector<TGameServerRequest> GameStartupRequests(const CProductConfig& config) {
  const TGameServerHosts hosts = GameServerHosts(config);
  std::vector<TGameServerRequest> requests;
  const std::string info = gVersionUrlMaker ? gVersionUrlMaker(config) : std::string();
  if (!info.empty() && info.size() < HTTP_URL_FIELD) requests.push_back({GAME_HTTP_VERSION, info});
  Add(requests, GAME_HTTP_MESSAGES, hosts.messageHost, "%s/ServerMessages/%s/messages_list_main.php",
      hosts.productTag);
  Add(requests, GAME_HTTP_CONTENT_LIST, hosts.contentHost, "%s/%s/list.txt", hosts.contentName);
  // No award list: awards are a player's, and nobody has logged in yet. The lobby asks for
  // them after its login, and the reply comes to the game object.
  return requests;
}

void GameSendRequest(const char* url, uint32_t id) {
  const bool list = id == GAME_HTTP_CONTENT_LIST || id == GAME_HTTP_CUSTOM_LIST;
  const uint64_t limit = HTTPGetReplyLimit();
  if (list) HTTPSetReplyLimit(CONTENT_LIST_MAX_BYTES);
  HTTPSendURLWithCommand(GAME_HTTP_REQUESTER, url, id, 0, 0);
  HTTPSetReplyLimit(limit);
}

void CGame::RequestStartupInfo() {
  for (const TGameServerRequest& request : GameStartupRequests(ProductConfig())) GameSendRequest(request.url.c_str(), request.id);
}

std::string GamePrivateMessagesUrl(const CProductConfig& config) {
  std::vector<TGameServerRequest> requests;
  const TGameServerHosts hosts = GameServerHosts(config);
  Add(requests, GAME_HTTP_PRIVATE_MESSAGES, hosts.messageHost, "%s/ServerMessages/%s/messages_list_private.php",
      hosts.productTag);
  return requests.empty() ? "" : requests[0].url;
}

std::string GameMessageViewedUrl(const CProductConfig& config, int32_t messageId) {
  const std::string list = GamePrivateMessagesUrl(config);
  if (list.empty()) return "";
  const std::string url = list + "?SetViewed=1&MessageID=" + std::to_string(messageId);
  return url.size() < HTTP_URL_FIELD ? url : "";
}

void CGame::RequestPrivateMessages() {
  const std::string url = GamePrivateMessagesUrl(ProductConfig());
  if (!url.empty()) HTTPSendURLWithCommand(GAME_HTTP_REQUESTER, url.c_str(), GAME_HTTP_PRIVATE_MESSAGES, 0, 0);
}

void CGame::ShowServerMessage() {
  // Not over a question the player has not answered yet, and one popup at a time.
  if (mServerMessages.empty() || mUI->HasPendingConfirm() || mUI->HasPendingGetString()) return;
  if (mUI->IsScreenActive("ShowMessages")) return;
  const TServerMessage message = std::move(mServerMessages.front());
  mServerMessages.pop_front();
  // A server's words are shown as sent: a leading "{NAME}" is no background picture here.
  mUI->SetObjectLiteralText("ShowMessagesSubject", message.subject.c_str());
  mUI->SetObjectLiteralText("ShowMessagesText", message.text.c_str());
  mUI->ShowScreen("ShowMessages");
  if (!message.fromPrivateList) return;
  // Nobody reads the answer.
  const std::string url = GameMessageViewedUrl(ProductConfig(), message.id);
  if (!url.empty()) HTTPSendURLWithCommand(HTTP_NO_REQUESTER, url.c_str(), GAME_HTTP_PRIVATE_MESSAGES, 0, 0);
}
