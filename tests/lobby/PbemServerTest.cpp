// The loopback server's own checks and test switches, through the lobby and the real HTTP
// queue in this process. The queue keeps one cookie per name and host, so a second login
// takes the place of the first: one process plays each user in turn.
#include "kernel/net/HTTPQueue.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyReplies.h"
#include "support/LobbyServerSession.h"
#include "tools/support/RecordingLobby.h"
#include "support/ScopedEnv.h"
#include "support/TestPaths.h"
#include "tools/pbem/PbemServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

class PbemServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KernelSetLogPath((testsupport::MakeTempDir("pbem_server") + "/error.log").c_str());
    ASSERT_TRUE(server.Start());
    address = std::make_unique<testsupport::ScopedEnv>("SALIENT_TEST_SERVER", server.Address().c_str());
    HTTPQueueStart();
  }
  void TearDown() override {
    HTTPQueueShutdown(5000);
    server.Stop();
  }

  bool Pump(CLanLobby& lobby, const std::function<bool()>& done) { return testsupport::PumpLobby(lobby, done); }

  // A lobby logged in as `login` (registered first when asked), its lists read.
  std::unique_ptr<CLanLobby> LogIn(const std::string& login, bool registering) {
    host = testsupport::CRecordingLobbyHost();
    return testsupport::LogInLobby(host, transport, login, registering, [&] { return !host.errors.empty(); });
  }

  void Refresh(CLanLobby& lobby) {
    lobby.RequestLists();
    Pump(lobby, [&] { return lobby.PendingLists() == 0; });
  }

  // Sends a call through the queue and waits for the lobby to take its reply.
  void Raw(CLanLobby& lobby, TLobbyCall call) {
    const size_t errors = host.errors.size();
    transport.Send(call);
    Pump(lobby, [&] { return host.errors.size() > errors; });
  }

  pbem::CPbemServer server{"SALIENT_pc"};
  std::unique_ptr<testsupport::ScopedEnv> address;
  testsupport::ScopedEnv proxy{"no_proxy", "127.0.0.1,localhost"};
  testsupport::CRecordingLobbyHost host;
  CLobbyHttpTransport transport;
};

TEST_F(PbemServerTest, ANewerClientVersionKeepsTheLobbyOut) {
  server.SetClientVersion(0x20000);
  auto lobby = std::make_unique<CLanLobby>(host, transport, LobbyServerFromConfig("", "SALIENT_pc"));
  ASSERT_TRUE(Pump(*lobby, [&] { return lobby->Connect(); }));
  ASSERT_TRUE(Pump(*lobby, [&] { return !host.errors.empty(); }));
  EXPECT_FALSE(lobby->VersionAccepted());
  EXPECT_EQ(host.errors, std::vector<std::string>{"IDS_MP_VERSION_ERROR"});
}

TEST_F(PbemServerTest, TheServerChecksWhatItIsSent) {
  LogIn("bob", true);
  auto ann = LogIn("ann", true);
  TLobbyChallenge challenge;
  challenge.entryText = "MP*ALAMO";
  challenge.gameName = "Alamo";
  challenge.password = "open1234";
  ASSERT_TRUE(ann->IssueChallenge(challenge));
  Refresh(*ann);
  ASSERT_EQ(server.Challenges().size(), 1u);
  EXPECT_TRUE(host.errors.empty());

  // A body that is not what its FileSize and CRC32 say is refused.
  TLobbyCall bad;
  ASSERT_TRUE(LobbyMakeCall(LobbyServerFromConfig("", "SALIENT_pc"), LOBBY_ISSUE,
                            "GameName=x&ChallengerSide=2&MiscData=%7B%7D&MiscDataCRC32=" +
                                std::to_string(CRC32("{}", 2)) + "&FileSize=9&CRC32=1",
                            bad));
  bad.body = "NEWGAME#A";
  Raw(*ann, bad);
  EXPECT_EQ(host.errors.back(), "IDS_LOGIN_ERROR3");
  EXPECT_EQ(server.Challenges().size(), 1u);

  // Bob accepts with a wrong password, then the right one.
  auto bob = LogIn("bob", false);
  ASSERT_EQ(bob->Challenges().size(), 1u);
  const TLobbyGame open = bob->Challenges()[0];
  EXPECT_TRUE(open.isPrivate);
  ASSERT_TRUE(bob->AcceptChallenge(open, "wrong"));
  ASSERT_TRUE(Pump(*bob, [&] { return !host.errors.empty(); }));
  EXPECT_EQ(host.errors.back(), "IDS_MP_INVALIDPASSWORD");
  ASSERT_TRUE(bob->AcceptChallenge(open, "open1234"));
  Pump(*bob, [&] { return bob->PendingLists() == 0; });
  Refresh(*bob);
  ASSERT_EQ(bob->MyGames().size(), 1u);
  const TLobbyGame game = bob->MyGames()[0];
  EXPECT_EQ(game.playerName[0], "ann");
  EXPECT_EQ(game.turnPlayer, "ann");
  EXPECT_EQ(game.turnSide, 0u);

  // Bob may not move for Ann; a claim must name the stored file's checksum.
  host.errors.clear();
  ASSERT_TRUE(bob->DownloadInstance(game));
  Pump(*bob, [&] { return !host.errors.empty(); });  // side 1 may not open a new game
  EXPECT_EQ(host.errors.back(), "IDS_LOGIN_ERROR23");
  ASSERT_TRUE(bob->SendTurn(std::vector<uint8_t>(100, 'b'), false, false));
  ASSERT_TRUE(Pump(*bob, [&] { return bob->UploadResult() != LOBBY_UPLOAD_WAITING; }));
  EXPECT_EQ(bob->UploadResult(), 2);
  TLobbyGame stale = game;
  stale.fileCRC ^= 1;
  ASSERT_TRUE(bob->KickPlayer(stale));
  Pump(*bob, [&] { return host.errors.size() > 1; });
  EXPECT_EQ(host.errors.back(), "IDS_LOGIN_ERROR3");
  EXPECT_FALSE(server.Instances()[0].gameOver);
}

TEST_F(PbemServerTest, AChosenOrEmptyNextReply) {
  auto ann = LogIn("ann", true);
  server.SetNextReply("100");
  Refresh(*ann);
  EXPECT_EQ(ann->GamesListStatus(), -3);
  // An empty reply to an upload says nothing of the turn: the wait ends as with no reply.
  TLobbyGame game;
  game.instanceId = 1;
  game.playerName[0] = "ann";
  game.mapName = "MP*A";
  game.missingScenario = false;
  ann->DownloadInstance(game);
  Pump(*ann, [&] { return !host.errors.empty(); });
  server.SetNextReply("");
  ASSERT_TRUE(ann->SendTurn(std::vector<uint8_t>(10, 1), false, false));
  for (int frame = 0; frame < 400 && ann->UploadResult() == LOBBY_UPLOAD_WAITING; ++frame) {
    ann->ProcessReplies();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ann->UploadResult(), LOBBY_UPLOAD_NO_REPLY);
}

}  // namespace
