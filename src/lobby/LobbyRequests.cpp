/*
 * Turns a request id and a query into a call for the HTTP queue. LobbyServerFromConfig picks the
 * host and product tag, and returns an unset server when either is refused. LobbyMakeCall finds
 * the id's row in the table, then joins folder, tag, script and query to the host; it gives up on
 * an unset server, so a refused address stops requests at that one test. Queries come ready-made
 * from CLobbyQuery, which encodes the values, and are appended as they stand.
 */
#include "lobby/LobbyRequests.h"

#include "kernel/net/HTTPQueue.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/net/TestServerOverride.h"
#include "platform/http/HttpUrl.h"

#include <cstdio>

// Rows are found by id, so their order is free. The array's length is LOBBY_REQUEST_COUNT: a new
// row needs the count raised with it, and a count above the rows given would add zeroed ones with
// a null script.
const TLobbyRequestInfo kLobbyRequests[LOBBY_REQUEST_COUNT] = {
    {LOBBY_INFO, "info.php", false, false, LOBBY_REQUESTER},
    {LOBBY_LOGIN, "auth_steam.php", false, true, LOBBY_REQUESTER},
    {LOBBY_REGISTER, "register_steam.php", false, false, LOBBY_REQUESTER},
    {LOBBY_GAMES, "games_list.php", false, false, LOBBY_REQUESTER},
    {LOBBY_CHALLENGES, "list_challenges.php", false, false, LOBBY_REQUESTER},
    {LOBBY_ISSUE, "issue_challenge.php", true, false, LOBBY_REQUESTER},
    {LOBBY_ACCEPT, "accept_challenge.php", false, false, LOBBY_REQUESTER},
    {LOBBY_DOWNLOAD, "download_instance.php", false, false, LOBBY_REQUESTER},
    {LOBBY_UPLOAD, "upload_instance.php", true, false, LOBBY_REQUESTER},
    {LOBBY_CANCEL, "cancel_challenge.php", false, false, LOBBY_REQUESTER},
    {LOBBY_KICK, "kick_player.php", true, false, LOBBY_REQUESTER},
    {LOBBY_AWARDS, "get_awards.php", false, false, LOBBY_GAME_REQUESTER},
};

const TLobbyRequestInfo* FindLobbyRequest(uint32_t id) {
  for (const TLobbyRequestInfo& info : kLobbyRequests)
    if (info.id == id) return &info;
  return nullptr;
}

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool IsLoopbackHttp(const std::string& address) {
  for (const char* prefix : {"http://127.0.0.1", "http://localhost"}) {
    if (!HttpStartsWithNoCase(address, prefix)) continue;
    const std::string rest = address.substr(std::string(prefix).size());
    if (rest.empty() || rest == "/") return true;
    if (rest[0] != ':') return false;
    size_t i = 1;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
    // `i` counts the colon and the digits, so the port has one to five of them: ":8080" gives 5
    // and passes, with or without one closing slash, while ":" and ":8080/x" fail.
    return i > 1 && i <= 6 && (i == rest.size() || (i + 1 == rest.size() && rest[i] == '/'));
  }
  return false;
}

// The tag goes into the path without encoding, so a slash, a blank or "%" has to be turned away
// here.
bool PlainWord(const char* text) {
  if (!text || !*text) return false;
  for (const char* c = text; *c; ++c)
    if (!Unreserved(static_cast<unsigned char>(*c)) || *c == '~') return false;
  return true;
}

}  // namespace

std::string LobbyPercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, byte 0xE9 would be negative and its shift would index outside kHex. As
    // unsigned it gives digits 14 and 9, "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

CLobbyQuery& CLobbyQuery::Add(const char* key, std::string_view value) {
  // The key is written unencoded, so it must hold no "&" or "=" of its own.
  if (!mText.empty()) mText += '&';
  mText += key;
  mText += '=';
  mText += LobbyPercentEncode(value);
  return *this;
}

CLobbyQuery& CLobbyQuery::Add(const char* key, int32_t value) { return Add(key, std::to_string(value)); }

// The separate name matters: passed to Add, 4294967295 would convert to int32_t and be sent as
// "-1".
CLobbyQuery& CLobbyQuery::AddUnsigned(const char* key, uint32_t value) { return Add(key, std::to_string(value)); }

bool LobbyAddressAllowed(const std::string& address) {
  std::string url;
  if (HttpStartsWithNoCase(address, "https://")) return HttpServerUrl(address, "/", url);
  return IsLoopbackHttp(address) && HttpServerUrl(address, "/", url);
}

TLobbyServer LobbyServerFromConfig(const char* configuredAddress, const char* productTag) {
  TLobbyServer server;
  std::string address = TestServerOverride();
  // A test override wins over the configured address, but passes through the same check below.
  if (address.empty() && configuredAddress) address = configuredAddress;
  if (address.empty()) return server;
  if (!LobbyAddressAllowed(address) || !PlainWord(productTag)) {
    KernelWarning("The play-by-mail server address is refused: it must be HTTPS, or plain HTTP to this machine");
    return server;
  }
  // The path begins with a slash of its own, so a closing one here would double it.
  if (address.back() == '/') address.pop_back();
  server.host = address;
  server.productTag = productTag;
  return server;
}

bool LobbyMakeCall(const TLobbyServer& server, uint32_t id, const std::string& query, TLobbyCall& call) {
  const TLobbyRequestInfo* info = FindLobbyRequest(id);
  if (!info || !server.IsSet()) return false;
  // Clears what a reused call held, its body included, so a POST's body must be set after this
  // function. A refusal for length leaves the call filled in; only a true result makes it usable.
  call = TLobbyCall{};
  call.id = id;
  call.requesterTag = info->requesterTag;
  call.post = info->post;
  call.keepHeaders = info->keepHeaders;
  std::string path = std::string("/") + LOBBY_SERVER_FOLDER + "/" + server.productTag + "/" + info->script;
  if (!query.empty()) path += "?" + query;
  if (info->post) {
    call.host = server.host;
    call.url = path;
  } else {
    call.url = server.host + path;
  }
  if (call.url.size() >= HTTP_URL_FIELD || call.host.size() >= HTTP_URL_FIELD) {
    KernelWarning("The request %s is refused: its address is too long", info->script);
    return false;
  }
  return true;
}

std::string LobbyInfoUrl(const TLobbyServer& server) {
  TLobbyCall call;
  // `url` is the whole address only because LOBBY_INFO is a GET; as a POST it would be the path
  // alone.
  return LobbyMakeCall(server, LOBBY_INFO, "", call) ? call.url : "";
}
