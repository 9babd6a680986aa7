// The game object's own server requests: what start-up asks, and the poll of the replies.
#include "game/GameServer.h"

#include "game/Game.h"
#include "kernel/HTTPQueue.h"
#include "shell/ProductConfig.h"
#include "ui/UIManager.h"

#include <cstdio>

namespace {

void Add(std::vector<TGameServerRequest>& requests, uint32_t id, const char* format, const CProductConfig& config) {
  char url[HTTP_URL_FIELD];
  const int length = std::snprintf(url, sizeof url, format, config.mContentUrl, config.mGameProductTag);
  if (length < 0 || static_cast<size_t>(length) >= sizeof url) return;
  requests.push_back({id, url});
}

}  // namespace

std::vector<TGameServerRequest> GameStartupRequests(const CProductConfig& config) {
  std::vector<TGameServerRequest> requests;
  if (config.mContentUrl[0] == 0) return requests;
  Add(requests, GAME_HTTP_VERSION, "%s/%s/info.php", config);
  Add(requests, GAME_HTTP_MESSAGES, "%s/ServerMessages/%s/messages_list_main.php", config);
  Add(requests, GAME_HTTP_CONTENT_LIST, "%s/%s/list.txt", config);
  // The award list is asked in the lobby's name, before any lobby exists; the reply comes
  // to the game object.
  Add(requests, GAME_HTTP_AWARDS, "%s/%s/get_awards.php", config);
  return requests;
}

void CGame::RequestStartupInfo() {
  for (const TGameServerRequest& request : GameStartupRequests(ProductConfig())) {
    HTTPSendURLWithCommand(GAME_HTTP_REQUESTER, request.url.c_str(), request.id, 0, 0);
  }
}

std::string GameMessageViewedUrl(const CProductConfig& config, int32_t messageId) {
  if (config.mContentUrl[0] == 0) return "";
  char url[HTTP_URL_FIELD];
  const int length =
      std::snprintf(url, sizeof url, "%s/ServerMessages/%s/messages_list_private.php?SetViewed=1&MessageID=%d",
                    config.mContentUrl, config.mGameProductTag, messageId);
  return length < 0 || static_cast<size_t>(length) >= sizeof url ? "" : url;
}

void CGame::ShowServerMessage() {
  // Not over a question the player has not answered yet, and one popup at a time.
  if (mServerMessages.empty() || mUI->HasPendingConfirm() || mUI->HasPendingGetString()) return;
  if (mUI->IsScreenActive("ShowMessages")) return;
  const TServerMessage message = std::move(mServerMessages.front());
  mServerMessages.pop_front();
  mUI->SetObjectText("ShowMessagesSubject", message.subject.c_str());
  mUI->SetObjectText("ShowMessagesText", message.text.c_str());
  mUI->ShowScreen("ShowMessages");
  if (!message.fromPrivateList) return;
  // Nobody reads the answer.
  const std::string url = GameMessageViewedUrl(ProductConfig(), message.id);
  if (!url.empty()) HTTPSendURLWithCommand(HTTP_NO_REQUESTER, url.c_str(), GAME_HTTP_PRIVATE_MESSAGES, 0, 0);
}

void CGame::PollServer() {
  // Replies are taken so that none piles up; those not handled here reach the game with the
  // downloads and the server messages.
  HTTPResult result;
  while (HTTPGetResult(GAME_HTTP_REQUESTER, result)) {
    if (result.IsProgress()) continue;
    if (result.requestId == GAME_HTTP_CONTENT_LIST) OnMainCatalogueReceived(result);
    if (result.requestId == GAME_HTTP_CUSTOM_LIST) OnExtraCatalogueReceived(result);
  }
}
