/*
 * Runs a small play-by-mail game server on the local machine, keeping users, sessions, challenges
 * and games in memory. Start binds the port and hands the listening to a thread of its own; each
 * request then goes through Route, which takes the mutex and lets Answer pick the handler by
 * script name. A user registers, logs in for a session cookie and issues a challenge; another
 * user's Accept turns that into a game instance, which the players download and upload in turn.
 * The remaining public calls let the owner inspect or alter the stored state under the same mutex.
 */
#include "tools/pbem/PbemServer.h"

#include "kernel/hash/KernelHash.h"

#include <httplib.h>
#include <json/value.h>
#include <json/writer.h>
#include <openssl/bio.h>
#include <openssl/pem.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace pbem {

namespace {

constexpr const char* kCookieName = "PBEMSESSION";

// Server replies: a status line, then JSON.
constexpr const char* kOk = "0";
// Failure codes go out alone, with no JSON after them. Some successes do the same: Issue, Accept,
// Cancel and Kick answer with a bare 0.
constexpr const char* kNotLoggedIn = "1";
constexpr const char* kBadRequest = "2";
constexpr const char* kBadChecksum = "3";
constexpr const char* kNotFound = "7";
constexpr const char* kUserExists = "5";
constexpr const char* kWrongPassword = "34";

uint32_t Crc(const std::string& bytes) { return CRC32(bytes.data(), static_cast<uint32_t>(bytes.size())); }

std::string Param(const httplib::Request& request, const char* key) {
  return request.has_param(key) ? request.get_param_value(key) : std::string();
}

bool HasParam(const httplib::Request& request, const char* key) { return request.has_param(key); }

// A missing parameter, or one that doesn't start with a number, reads as 0, which the side checks
// (1 or 2) then refuse.
long long Number(const httplib::Request& request, const char* key) {
  return std::strtoll(Param(request, key).c_str(), nullptr, 10);
}

uint32_t Unsigned(const httplib::Request& request, const char* key) {
  return static_cast<uint32_t>(std::strtoull(Param(request, key).c_str(), nullptr, 10));
}

// Empty indentation keeps the JSON on one line, so a reply is the status line and one line of
// data.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// The body must be what its FileSize and CRC32 say.
bool BodyChecks(const httplib::Request& request) {
  // The length is compared first, so the checksum is worked out only for a body of the announced
  // size.
  return Unsigned(request, "FileSize") == request.body.size() && Unsigned(request, "CRC32") == Crc(request.body);
}

std::string RandomToken() {
  std::random_device device;
  char text[33];
  // Four draws give 8 hex digits each, 32 in all. Each call also writes a terminator that the next
  // one overwrites; the last lands in text[32], hence the 33 bytes.
  for (int i = 0; i < 4; ++i) std::snprintf(text + i * 8, 9, "%08x", static_cast<unsigned>(device()));
  return text;
}

}  // namespace

CPbemServer::CPbemServer(std::string productTag) : mProductTag(std::move(productTag)) {}

// The listening thread uses this object, and destroying a std::thread that is still joinable ends
// the program, so it has to be joined first.
CPbemServer::~CPbemServer() { Stop(); }

// A non-empty certificate selects HTTPS, an empty one plain HTTP. Returns true only once the
// server is accepting connections.
bool CPbemServer::Start(int port, const std::string& certPem, const std::string& keyPem) {
  if (!certPem.empty()) {
    BIO* certBio = BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    // If either PEM text fails to parse, no server is created here, and the check below reports
    // the failure.
    if (cert && key) mServer = std::make_unique<httplib::SSLServer>(cert, key);
    // The TLS context holds its own references to the certificate and key, so these can be
    // released. The free functions accept null, which covers a failed parse.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    mHttps = true;
  } else {
    mServer = std::make_unique<httplib::Server>();
  }
  if (!mServer || !mServer->is_valid()) return false;
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    Route(request, response);
  };
  const std::string pattern = "/KVOT2/" + mProductTag + "/([a-z_]+\\.php)";
  mServer->Get(pattern, handler);
  mServer->Post(pattern, handler);
  // An idle connection is dropped after a second rather than occupying a worker for longer.
  mServer->set_keep_alive_timeout(1);
  // Port 0 lets the system choose a free port, which Address then reports. Binding before the
  // thread starts means a port already in use shows up here as a false return.
  mPort = port ? (mServer->bind_to_port("127.0.0.1", port) ? port : -1) : mServer->bind_to_any_port("127.0.0.1");
  if (mPort <= 0) return false;
  mThread = std::thread([this] { mServer->listen_after_bind(); });
  // Listening begins on the other thread, so poll for it, for about 5 seconds at most (1000 waits
  // of 5 ms).
  for (int i = 0; i < 1000 && !mServer->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return mServer->is_running();
}

// Stopping the server makes listen_after_bind return, which lets the join finish. A repeated call
// finds nothing left to join.
void CPbemServer::Stop() {
  if (mServer) mServer->stop();
  if (mThread.joinable()) mThread.join();
}

// Blocks until the listening thread ends but doesn't ask it to, unlike Stop.
void CPbemServer::Wait() {
  if (mThread.joinable()) mThread.join();
}

std::string CPbemServer::Address() const {
  return std::string(mHttps ? "https://" : "http://") + "127.0.0.1:" + std::to_string(mPort);
}

void CPbemServer::SetClientVersion(uint32_t version) {
  std::lock_guard lock(mMutex);
  mClientVersion = version;
}

// The text replaces the answer to the next request, whichever script that names. Route then skips
// the handler, so that request changes no users, challenges or games.
void CPbemServer::SetNextReply(const std::string& body) {
  std::lock_guard lock(mMutex);
  mNextReply = body;
}

// Changes one byte of a stored game; the same call again restores it, since the XOR undoes itself.
// With keepCRC the stored checksum is made to match the changed file; without it GamesList goes on
// announcing the old one. Returns false for an unknown game or an offset past the end.
bool CPbemServer::CorruptStoredGame(int32_t instanceId, size_t offset, bool keepCRC) {
  std::lock_guard lock(mMutex);
  auto found = mInstances.find(instanceId);
  if (found == mInstances.end() || offset >= found->second.file.size()) return false;
  found->second.file[offset] = static_cast<char>(found->second.file[offset] ^ 0x5A);
  if (keepCRC) found->second.fileCRC = Crc(found->second.file);
  return true;
}

bool CPbemServer::ReplaceStoredGame(int32_t instanceId, const std::string& file, bool keepCRC) {
  std::lock_guard lock(mMutex);
  auto found = mInstances.find(instanceId);
  if (found == mInstances.end()) return false;
  found->second.file = file;
  if (keepCRC) found->second.fileCRC = Crc(file);
  return true;
}

// Returns copies made under the lock, so the caller can read them while requests go on changing
// the originals.
std::vector<TInstance> CPbemServer::Instances() const {
  std::lock_guard lock(mMutex);
  std::vector<TInstance> out;
  for (const auto& [id, instance] : mInstances) out.push_back(instance);
  return out;
}

std::vector<TChallenge> CPbemServer::Challenges() const {
  std::lock_guard lock(mMutex);
  std::vector<TChallenge> out;
  for (const auto& [id, challenge] : mChallenges) out.push_back(challenge);
  return out;
}

std::string CPbemServer::Now() {
  // A clock of its own: dates only have to differ and to sort.
  char text[32];
  // One call is one second: a clock of 75 gives the time 00:01:15. The counter has no lock of its
  // own and relies on the one Route holds.
  std::snprintf(text, sizeof text, "2026-01-01 00:%02u:%02u", static_cast<unsigned>((mClock / 60) % 60),
                static_cast<unsigned>(mClock % 60));
  ++mClock;
  return text;
}

// The lock is held for the whole request, so requests are handled one at a time. The handlers,
// SessionUser and Now touch the shared maps without locking and depend on this.
void CPbemServer::Route(const httplib::Request& request, httplib::Response& response) {
  std::lock_guard lock(mMutex);
  std::string body;
  if (mNextReply) {
    body = *mNextReply;
    mNextReply.reset();
  } else {
    body = Answer(request.matches[1], request, response);
  }
  // Failures also travel in the body, as no HTTP status is set here; a client has to read the
  // first line to tell them apart.
  response.set_content(body, "text/plain");
}

// Returns the login behind the session cookie, or an empty string for none. Empty can stand for
// nobody because Register refuses an empty login.
std::string CPbemServer::SessionUser(const httplib::Request& request) const {
  const std::string cookies = request.get_header_value("Cookie");
  const std::string key = std::string(kCookieName) + "=";
  size_t at = cookies.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  // For "PBEMSESSION=ab12; x=1" the value starts at 12 and the semicolon is at 16, so 4 characters
  // are taken. With no semicolon the count is huge and substr stops at the end of the text.
  const std::string token = cookies.substr(at, cookies.find(';', at) - at);
  const auto found = mSessions.find(token);
  return found == mSessions.end() ? "" : found->second;
}

std::string CPbemServer::Answer(const std::string& script, const httplib::Request& request,
                                httplib::Response& response) {
  if (script == "info.php") {
    Json::Value info;
    char version[16];
    // The version is sent as capital hex digits without a prefix: 0x1A2B becomes "1A2B".
    std::snprintf(version, sizeof version, "%X", mClientVersion);
    info["ErrorCode"] = 0;
    info["clientVersion"] = version;
    return std::string(kOk) + "\n" + Compact(info);
  }
  if (script == "auth_steam.php") return Login(request, response);
  if (script == "register_steam.php") return Register(request);
  if (script == "get_awards.php") {
    // Asked without a session, and an unknown login counts as 0 awards rather than an error.
    const auto found = mUsers.find(Param(request, "login"));
    Json::Value awards;
    awards["Awards"] = std::to_string(found == mUsers.end() ? 0 : found->second.awards);
    return std::string(kOk) + "\n" + Compact(awards);
  }
  const std::string user = SessionUser(request);
  // Every script below needs a session. Without one, even an unknown script name is answered with
  // kNotLoggedIn, not kNotFound.
  if (user.empty()) return kNotLoggedIn;
  if (script == "games_list.php") return GamesList(user);
  if (script == "list_challenges.php") return ChallengeList();
  if (script == "issue_challenge.php") return Issue(user, request);
  if (script == "accept_challenge.php") return Accept(user, request);
  if (script == "download_instance.php") return Download(user, request);
  if (script == "upload_instance.php") return Upload(user, request);
  if (script == "cancel_challenge.php") return Cancel(user, request);
  if (script == "kick_player.php") return Kick(user, request);
  return kNotFound;
}

std::string CPbemServer::Login(const httplib::Request& request, httplib::Response& response) {
  const auto found = mUsers.find(Param(request, "login"));
  Json::Value reply;
  // A refused login still has status 0 on its first line; the refusal is in the JSON's ErrorCode,
  // the same for an unknown name and a wrong password.
  if (found == mUsers.end() || found->second.password != Param(request, "password")) {
    reply["ErrorCode"] = "12";
    return std::string(kOk) + "\n" + Compact(reply);
  }
  const std::string token = RandomToken();
  // Each login adds a token and leaves the user's earlier ones in place, so several clients can be
  // logged in under one name.
  mSessions[token] = found->first;
  response.set_header("Set-Cookie", std::string(kCookieName) + "=" + token + "; Path=/; HttpOnly");
  reply["ErrorCode"] = "0";
  return std::string(kOk) + "\n" + Compact(reply);
}

// Creates the user but no session: the client still has to log in.
std::string CPbemServer::Register(const httplib::Request& request) {
  const std::string login = Param(request, "login");
  if (login.empty() || Param(request, "password").empty()) return kBadRequest;
  if (mUsers.count(login)) return kUserExists;
  mUsers[login].password = Param(request, "password");
  return kOk;
}

// Lists the games the user plays in, finished ones included, which carry GameOver "true".
std::string CPbemServer::GamesList(const std::string& user) {
  Json::Value list(Json::arrayValue);
  for (auto& [id, instance] : mInstances) {
    bool mine = false;
    for (const TPlayer& player : instance.players) mine = mine || player.name == user;
    if (!mine) continue;
    Json::Value entry;
    entry["ChallengeID"] = std::to_string(instance.challengeId);
    entry["InstanceID"] = std::to_string(instance.id);
    entry["TurnPlayer"] = instance.turnPlayer;
    // The turn side is stored as 1 or 0, while the players' Side values below are 1 or 2; Accept
    // and Upload do the conversion.
    entry["TurnSide"] = instance.turnSide == 1 ? "1" : "0";
    entry["TurnNum"] = std::to_string(instance.turnNum);
    entry["StartDate"] = instance.startDate;
    entry["LastChangeDate"] = instance.lastDate;
    entry["MiscData"] = instance.miscData;
    entry["CreatedBy"] = "CLIENT";
    entry["MiscDataCRC32"] = std::to_string(instance.miscDataCRC);
    entry["CRC32"] = std::to_string(instance.fileCRC);
    entry["GameOver"] = instance.gameOver ? "true" : "false";
    Json::Value players(Json::arrayValue);
    for (const TPlayer& player : instance.players) {
      Json::Value one;
      one["Name"] = player.name;
      one["Side"] = std::to_string(player.side);
      one["Awards"] = std::to_string(mUsers[player.name].awards);
      one["Viewed"] = player.viewed;
      players.append(one);
    }
    entry["Players"] = players;
    list.append(entry);
  }
  return std::string(kOk) + "\n" + Compact(list);
}

std::string CPbemServer::ChallengeList() {
  Json::Value list(Json::arrayValue);
  for (const auto& [id, challenge] : mChallenges) {
    Json::Value entry;
    entry["ChallengeID"] = std::to_string(challenge.id);
    entry["ChallengerName"] = challenge.challenger;
    Json::Value player;
    player["Name"] = challenge.challenger;
    player["Side"] = std::to_string(challenge.challengerSide);
    player["Awards"] = std::to_string(mUsers[challenge.challenger].awards);
    // Appending to a member that doesn't exist yet makes it an array, so Players has the same
    // shape here as in GamesList, with one entry.
    entry["Players"].append(player);
    entry["IssueDate"] = challenge.issueDate;
    entry["MiscData"] = challenge.miscData;
    entry["MiscDataCRC32"] = std::to_string(challenge.miscDataCRC);
    // Tells the client that a password is needed without sending the password itself.
    entry["Private"] = challenge.password.empty() ? "false" : "true";
    list.append(entry);
  }
  return std::string(kOk) + "\n" + Compact(list);
}

std::string CPbemServer::Issue(const std::string& user, const httplib::Request& request) {
  const int32_t side = static_cast<int32_t>(Number(request, "ChallengerSide"));
  // MiscData has to be present but may be empty, hence the test for the parameter rather than for
  // its text.
  if ((side != 1 && side != 2) || !HasParam(request, "MiscData")) return kBadRequest;
  if (!BodyChecks(request) || Unsigned(request, "MiscDataCRC32") != Crc(Param(request, "MiscData")))
    return kBadChecksum;
  TChallenge challenge;
  // Challenges and games draw from one counter, so a number given to a challenge is not used again
  // for a game.
  challenge.id = mNextId++;
  challenge.gameName = Param(request, "GameName");
  challenge.challenger = user;
  challenge.challengerSide = side;
  challenge.password = Param(request, "ChallengePassword");
  challenge.miscData = Param(request, "MiscData");
  challenge.miscDataCRC = Unsigned(request, "MiscDataCRC32");
  challenge.initialTurn = static_cast<int32_t>(Number(request, "InitialTurnNum"));
  challenge.file = request.body;
  challenge.fileCRC = Crc(request.body);
  challenge.issueDate = Now();
  mChallenges[challenge.id] = challenge;
  return kOk;
}

std::string CPbemServer::Accept(const std::string& user, const httplib::Request& request) {
  const auto found = mChallenges.find(static_cast<int32_t>(Number(request, "ChallengeID")));
  if (found == mChallenges.end()) return kNotFound;
  const TChallenge& challenge = found->second;
  // The client sends back the checksum it was shown in the list, which ties the acceptance to the
  // settings it saw.
  if (Unsigned(request, "PreviousMiscDataCRC32") != challenge.miscDataCRC) return kBadChecksum;
  if (!challenge.password.empty() && Param(request, "ChallengePassword") != challenge.password) return kWrongPassword;
  const int32_t side = static_cast<int32_t>(Number(request, "PlayerSide"));
  const int32_t sideNext = static_cast<int32_t>(Number(request, "SideNext"));
  // The accepting player must take the other side: 3 - 1 is 2 and 3 - 2 is 1.
  if (side != 3 - challenge.challengerSide || (sideNext != 1 && sideNext != 2)) return kBadRequest;
  TInstance instance;
  instance.id = mNextId++;
  instance.challengeId = challenge.id;
  instance.players = {{challenge.challenger, challenge.challengerSide, false}, {user, side, false}};
  instance.turnPlayer = Param(request, "PlayerNext");
  // SideNext 1 is stored as 1 and SideNext 2 as 0, the form GamesList sends as TurnSide.
  instance.turnSide = 2 - sideNext;
  instance.turnNum = challenge.initialTurn;
  instance.miscData = challenge.miscData;
  instance.miscDataCRC = challenge.miscDataCRC;
  instance.file = challenge.file;
  instance.fileCRC = challenge.fileCRC;
  instance.startDate = instance.lastDate = Now();
  mInstances[instance.id] = instance;
  // This has to come after the copying, because `challenge` refers to the entry being erased.
  mChallenges.erase(found);
  return kOk;
}

// Success returns the bare file with no status line before it. Someone who isn't a player gets the
// same answer as for a game that doesn't exist.
std::string CPbemServer::Download(const std::string& user, const httplib::Request& request) {
  const auto found = mInstances.find(static_cast<int32_t>(Number(request, "InstanceID")));
  if (found == mInstances.end()) return kNotFound;
  for (TPlayer& player : found->second.players) {
    if (player.name != user) continue;
    player.viewed = true;
    return found->second.file;
  }
  return kNotFound;
}

// Takes a turn only from the player whose turn it is, in a game not yet over. All checks come
// before the first change, so a refused upload leaves the game as it was.
std::string CPbemServer::Upload(const std::string& user, const httplib::Request& request) {
  const auto found = mInstances.find(static_cast<int32_t>(Number(request, "InstanceID")));
  if (found == mInstances.end()) return kNotFound;
  TInstance& instance = found->second;
  if (instance.turnPlayer != user || instance.gameOver) return kBadRequest;
  const int32_t sideNext = static_cast<int32_t>(Number(request, "SideNext"));
  if (sideNext != 1 && sideNext != 2) return kBadRequest;
  if (!BodyChecks(request)) return kBadChecksum;
  instance.file = request.body;
  instance.fileCRC = Crc(request.body);
  // This hands over the turn: the next upload is accepted only from the player named here.
  instance.turnPlayer = Param(request, "PlayerNext");
  instance.turnSide = 2 - sideNext;
  instance.turnNum = static_cast<int32_t>(Number(request, "TurnNum"));
  instance.gameOver = Number(request, "GameOver") != 0;
  instance.lastDate = Now();
  // The new file is unseen by everyone but its sender; Download sets the mark again for each
  // player.
  for (TPlayer& player : instance.players) player.viewed = player.name == user;
  // An accepted turn is answered with 33, not with kOk as in the other handlers.
  return "33";
}

std::string CPbemServer::Cancel(const std::string& user, const httplib::Request& request) {
  const auto found = mChallenges.find(static_cast<int32_t>(Number(request, "ChallengeID")));
  // Only the challenger can withdraw a challenge; for others it is reported as not found.
  if (found == mChallenges.end() || found->second.challenger != user) return kNotFound;
  mChallenges.erase(found);
  return kOk;
}

// Lets a player who is waiting for the other's turn end the game with a final file. The turn
// fields stay as they were, so the list still shows whose turn it was.
std::string CPbemServer::Kick(const std::string& user, const httplib::Request& request) {
  const auto found = mInstances.find(static_cast<int32_t>(Number(request, "InstanceID")));
  if (found == mInstances.end()) return kNotFound;
  TInstance& instance = found->second;
  bool player = false;
  for (const TPlayer& one : instance.players) player = player || one.name == user;
  if (!player || instance.turnPlayer == user || instance.gameOver) return kBadRequest;
  // PreviousCRC32 must match the stored file. If the other player has uploaded a different file in
  // the meantime, the checksums differ and the kick is refused.
  if (!BodyChecks(request) || Unsigned(request, "PreviousCRC32") != instance.fileCRC ||
      Unsigned(request, "PreviousMiscDataCRC32") != instance.miscDataCRC) {
    return kBadChecksum;
  }
  instance.file = request.body;
  instance.fileCRC = Crc(request.body);
  instance.gameOver = true;
  instance.lastDate = Now();
  return kOk;
}

}  // namespace pbem
