// pbem_player: one scripted play-by-mail player, a process of its own with its own cookies,
// talking to the server named by SALIENT_TEST_SERVER through the game's HTTP queue and lobby.
// Games it would start are written to files instead (no battle is played).
//   pbem_player [--trust CERT.pem] [--log FILE] LOGIN PASSWORD STEP [ARG]
// Steps:
//   register            registers the account (and logs in)
//   issue ENTRY         issues a public challenge for the entry, side 0
//   accept              accepts the first open challenge of another player
//   play TURNFILE       downloads the first own game, then uploads TURNFILE as the next turn
//   fetch OUTFILE       downloads the first own game and writes the turn it starts with
//   kick                claims the first own game whose opponent is to move
//   expect-refused      downloads the first own game and expects it refused with a box
// Each step logs in first (but register) and exits 0 when the server agreed.
#include "kernel/net/HTTPQueue.h"
#include "kernel/diagnostics/KernelReport.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyReplies.h"
#include "tools/support/RecordingLobby.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kWaitMs = 15000;

bool Pump(CLanLobby& lobby, const std::function<bool()>& done) {
  for (int waited = 0; waited < kWaitMs; waited += 5) {
    lobby.ProcessReplies();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  bytes = text.str();
  return true;
}

int Fail(const char* what, const testsupport::CRecordingLobbyHost& host) {
  std::fprintf(stderr, "pbem_player: %s\n", what);
  for (const std::string& error : host.errors) std::fprintf(stderr, "  box: %s\n", error.c_str());
  return 1;
}

// Both lists, fresh.
bool Lists(CLanLobby& lobby) {
  Pump(lobby, [&] { return lobby.PendingLists() == 0; });
  lobby.RequestLists();
  return Pump(lobby, [&] { return lobby.PendingLists() == 0; });
}

int Run(int argc, char** argv) {
  int first = 1;
  for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
    const std::string option = argv[first];
    if (option == "--trust") {
      HTTPQueueTrustCertificates(argv[first + 1]);
    } else if (option == "--log") {
      KernelSetLogPath(argv[first + 1]);
    }
  }
  if (argc - first < 3) {
    std::fprintf(stderr, "usage: pbem_player [--trust CERT.pem] [--log FILE] LOGIN PASSWORD STEP [ARG]\n");
    return 2;
  }
  const std::string login = argv[first];
  const std::string password = argv[first + 1];
  const std::string step = argv[first + 2];
  const std::string arg = argc - first > 3 ? argv[first + 3] : "";

  HTTPQueueStart();
  testsupport::CRecordingLobbyHost host;
  CLobbyHttpTransport transport;
  CLanLobby lobby(host, transport, LobbyServerFromConfig("", "SALIENT_pc"));
  if (!Pump(lobby, [&] { return lobby.Connect(); })) return Fail("no connection", host);
  if (!Pump(lobby, [&] { return lobby.VersionAccepted(); })) return Fail("version refused", host);

  if (step == "register") {
    if (!lobby.SendRegister(login, password, password, login + "@example.org")) return Fail("register", host);
  } else if (!lobby.SendLogin(login, password)) {
    return Fail("login", host);
  }
  if (!Pump(lobby, [&] { return lobby.IsLoggedIn() || !host.errors.empty(); }) || !lobby.IsLoggedIn())
    return Fail("not logged in", host);
  if (step == "register") return 0;

  if (step == "issue") {
    TLobbyChallenge challenge;
    challenge.entryText = arg;
    challenge.gameName = "Scripted game";
    challenge.comment = u"good luck 100%";
    challenge.hasMapCRC = true;
    challenge.mapCRC = 0x12345678;
    if (!lobby.IssueChallenge(challenge)) return Fail("issue", host);
    if (!Lists(lobby) || !host.errors.empty()) return Fail("issue refused", host);
    return 0;
  }
  if (!Lists(lobby)) return Fail("lists", host);

  if (step == "accept") {
    for (const TLobbyGame& challenge : lobby.Challenges()) {
      if (challenge.playerName[0] == login) continue;
      if (!lobby.AcceptChallenge(challenge, "")) return Fail("accept", host);
      if (!Lists(lobby) || !host.errors.empty() || lobby.MyGames().empty()) return Fail("accept refused", host);
      return 0;
    }
    return Fail("no challenge", host);
  }
  if (lobby.MyGames().empty()) return Fail("no game", host);
  const TLobbyGame game = lobby.MyGames().front();

  if (step == "kick") {
    if (!lobby.KickPlayer(game)) return Fail("kick", host);
    if (!Lists(lobby) || !host.errors.empty()) return Fail("kick refused", host);
    return lobby.MyGames().front().gameOver ? 0 : Fail("game not over", host);
  }
  if (!lobby.DownloadInstance(game)) return Fail("download", host);
  if (!Pump(lobby, [&] { return !host.started.empty() || !host.errors.empty(); })) return Fail("no file", host);
  if (step == "expect-refused") return host.started.empty() && !host.errors.empty() ? 0 : Fail("not refused", host);
  if (host.started.empty()) return Fail("not started", host);
  std::printf("started %s side %d\n", host.started[0].entryText.c_str(), host.started[0].side);

  if (step == "fetch") {
    std::ofstream out(arg, std::ios::binary);
    out << host.started[0].turn;
    return out ? 0 : Fail("cannot write", host);
  }
  if (step == "play") {
    std::string turn;
    if (!ReadFile(arg, turn)) return Fail("no turn file", host);
    if (!lobby.SendTurn(std::vector<uint8_t>(turn.begin(), turn.end()), false, false)) return Fail("send", host);
    if (!Pump(lobby, [&] { return lobby.ProcessReplies() != LOBBY_UPLOAD_WAITING; })) return Fail("no upload reply", host);
    return lobby.UploadResult() == 0 ? 0 : Fail("upload refused", host);
  }
  return Fail("unknown step", host);
}

}  // namespace

int main(int argc, char** argv) {
  const int result = Run(argc, argv);
  HTTPQueueShutdown(5000);
  return result;
}
