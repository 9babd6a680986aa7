#pragma once
// A play-by-mail server for tests and local play, never shipped: it answers the lobby's
// requests under "/KVOT2/<product tag>/" as the real server does, on 127.0.0.1 only, plain or
// over HTTPS. Users, sessions (a cookie set at login), challenges and game instances are kept
// in memory. Every uploaded body is checked against its FileSize and CRC32, an accept against
// the challenge's MiscData checksum and password, a kick against the stored file's checksum.
//
// Sides: the server numbers them 2 - game side (challenger side 2 is game side 0); TurnSide is
// listed as the game side, "1" or "0". Checksums are CRC-32 as uint32_t.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace pbem {

struct TUser {
  std::string password;
  uint32_t awards = 0;
};

struct TChallenge {
  int32_t id = 0;
  std::string gameName;
  std::string challenger;
  int32_t challengerSide = 2;  // server side
  std::string password;
  std::string miscData;
  uint32_t miscDataCRC = 0;
  int32_t initialTurn = 1;
  std::string file;
  uint32_t fileCRC = 0;
  std::string issueDate;
};

struct TPlayer {
  std::string name;
  int32_t side = 0;  // server side
  bool viewed = false;
};

struct TInstance {
  int32_t id = 0;
  int32_t challengeId = 0;
  std::vector<TPlayer> players;
  std::string turnPlayer;
  int32_t turnSide = 0;  // game side
  int32_t turnNum = 1;
  bool gameOver = false;
  std::string miscData;
  uint32_t miscDataCRC = 0;
  std::string file;
  uint32_t fileCRC = 0;
  std::string startDate;
  std::string lastDate;
};

class CPbemServer {
 public:
  explicit CPbemServer(std::string productTag);
  ~CPbemServer();
  CPbemServer(const CPbemServer&) = delete;
  CPbemServer& operator=(const CPbemServer&) = delete;

  // Listens on a free port of 127.0.0.1 (or `port` when not 0) in its own thread; HTTPS when
  // a certificate and its key are given (PEM text). False when it could not.
  bool Start(int port = 0, const std::string& certPem = "", const std::string& keyPem = "");
  void Stop();
  int Port() const { return mPort; }
  // "http://127.0.0.1:<port>" or https.
  std::string Address() const;
  // Blocks until Stop (the tool's main loop).
  void Wait();

  // Test switches.
  void SetClientVersion(uint32_t version);
  // The next request gets this body (an empty one when "") instead of its answer.
  void SetNextReply(const std::string& body);
  // Changes one byte of a stored game; with `keepCRC` its listed CRC32 follows the change.
  bool CorruptStoredGame(int32_t instanceId, size_t offset, bool keepCRC);
  // Puts `file` in place of a stored game, as a tampering player or a broken disk would; with
  // `keepCRC` its listed CRC32 follows, else the game keeps the CRC32 of the file it held.
  bool ReplaceStoredGame(int32_t instanceId, const std::string& file, bool keepCRC);

  // What tests look at.
  std::vector<TInstance> Instances() const;
  std::vector<TChallenge> Challenges() const;

 private:
  void Route(const httplib::Request& request, httplib::Response& response);
  std::string Answer(const std::string& script, const httplib::Request& request, httplib::Response& response);
  std::string SessionUser(const httplib::Request& request) const;
  std::string Login(const httplib::Request& request, httplib::Response& response);
  std::string Register(const httplib::Request& request);
  std::string GamesList(const std::string& user);
  std::string ChallengeList();
  std::string Issue(const std::string& user, const httplib::Request& request);
  std::string Accept(const std::string& user, const httplib::Request& request);
  std::string Download(const std::string& user, const httplib::Request& request);
  std::string Upload(const std::string& user, const httplib::Request& request);
  std::string Cancel(const std::string& user, const httplib::Request& request);
  std::string Kick(const std::string& user, const httplib::Request& request);
  std::string Now();

  std::string mProductTag;
  std::unique_ptr<httplib::Server> mServer;
  std::thread mThread;
  int mPort = 0;
  bool mHttps = false;
  mutable std::mutex mMutex;
  uint32_t mClientVersion = 0;
  std::optional<std::string> mNextReply;
  std::map<std::string, TUser> mUsers;
  std::map<std::string, std::string> mSessions;  // cookie value -> user
  std::map<int32_t, TChallenge> mChallenges;
  std::map<int32_t, TInstance> mInstances;
  int32_t mNextId = 1;
  uint64_t mClock = 0;
};

}  // namespace pbem
