#pragma once
// Every request the lobby sends to the play-by-mail server: its id, script, method and
// requester tag, and how its address is made. The server's scripts live under
// "<host>/KVOT2/<product tag>/"; a GET carries the whole URL, a POST the path on the host.
//
// Every query value is percent-encoded (only RFC 3986's unreserved characters stand as they
// are), so a name holding "&", "+", a blank or "^" reaches the server as typed. An address of
// 1024 characters or more is refused here, before the queue would take it for a fatal fault.
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t LOBBY_REQUESTER = 6775;
// The awards are asked for the game object and answered to it.
inline constexpr int32_t LOBBY_GAME_REQUESTER = 0x0C047E47;
inline constexpr const char* LOBBY_SERVER_FOLDER = "KVOT2";

enum ELobbyRequest : uint32_t {
  LOBBY_LOGIN = 24576,
  LOBBY_REGISTER = 6,
  LOBBY_INFO = 9009,
  LOBBY_CHALLENGES = 100,
  LOBBY_ISSUE = 101,
  LOBBY_GAMES = 102,
  LOBBY_ACCEPT = 105,
  LOBBY_DOWNLOAD = 111,
  LOBBY_UPLOAD = 112,
  LOBBY_CANCEL = 120,
  LOBBY_KICK = 131,
  LOBBY_AWARDS = 514,
};

struct TLobbyRequestInfo {
  uint32_t id;
  const char* script;
  bool post;
  bool keepHeaders;  // the reply's header lines are kept (the login's session cookie)
  int32_t requesterTag;
};

inline constexpr int LOBBY_REQUEST_COUNT = 12;
extern const TLobbyRequestInfo kLobbyRequests[LOBBY_REQUEST_COUNT];
// Null for an id that is not a lobby request.
const TLobbyRequestInfo* FindLobbyRequest(uint32_t id);

// RFC 3986: unreserved characters as they are, every other byte as "%XX".
std::string LobbyPercentEncode(std::string_view text);

// A query in the order its keys are added.
class CLobbyQuery {
 public:
  CLobbyQuery& Add(const char* key, std::string_view value);
  CLobbyQuery& Add(const char* key, int32_t value);
  CLobbyQuery& AddUnsigned(const char* key, uint32_t value);
  const std::string& Text() const { return mText; }

 private:
  std::string mText;
};

// Where the lobby's requests go: "https://host[:port]" (or plain http to this machine) and the
// product tag.
struct TLobbyServer {
  std::string host;
  std::string productTag;
  bool IsSet() const { return !host.empty(); }
};

// The server from the configured address, or from SALIENT_TEST_SERVER when that names this
// machine. Empty (nothing is ever sent) when there is no address, when it is not HTTPS (plain
// HTTP is taken only for 127.0.0.1 and localhost) or when the product tag is not a plain word.
TLobbyServer LobbyServerFromConfig(const char* configuredAddress, const char* productTag);
// Whether an address may carry the lobby's requests (the rule above).
bool LobbyAddressAllowed(const std::string& address);

// One request ready for the queue.
struct TLobbyCall {
  uint32_t id = 0;
  int32_t requesterTag = LOBBY_REQUESTER;
  bool post = false;
  bool keepHeaders = false;
  std::string url;   // GET: the whole URL; POST: the path on the host
  std::string host;  // POST: the server's host
  std::string body;  // POST only
};

// The call of request `id` with this query ("" for none). False, with a warning, for an
// unknown id, a server that is not set, or an address of 1024 characters or more.
bool LobbyMakeCall(const TLobbyServer& server, uint32_t id, const std::string& query, TLobbyCall& call);
// "<host>/KVOT2/<tag>/info.php", the game object's version request; "" without a server.
std::string LobbyInfoUrl(const TLobbyServer& server);
