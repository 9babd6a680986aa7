// Two scripted players, each a process of its own with its own cookies, play a game's
// exchanges with the loopback server over real HTTP: register, log in, issue, list, accept,
// download the new game, upload a turn, the other player inflates the same turn file, claim.
#include "support/LocalHttpServer.h"
#include "support/ScopedEnv.h"
#include "support/TestPaths.h"
#include "tools/pbem/PbemServer.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class LobbyTwoPlayersTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = testsupport::MakeTempDir("pbem_players"); }

  // Runs one step of a player; its exit code.
  int Player(const std::string& login, const std::vector<std::string>& step) {
    std::vector<std::string> args = {SALIENT_PBEM_PLAYER, "--log", folder + "/" + login + ".log"};
    if (!trust.empty()) args.insert(args.end(), {"--trust", trust});
    args.push_back(login);
    args.push_back(login + " S3cr&t^");
    args.insert(args.end(), step.begin(), step.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  std::string folder;
  std::string trust;
};

TEST_F(LobbyTwoPlayersTest, AWholeGamesExchangesOverHttp) {
  pbem::CPbemServer server("SALIENT_pc");
  ASSERT_TRUE(server.Start());
  testsupport::ScopedEnv address("SALIENT_TEST_SERVER", server.Address().c_str());
  testsupport::ScopedEnv proxy("no_proxy", "127.0.0.1,localhost");

  ASSERT_EQ(Player("ann", {"register"}), 0);
  ASSERT_EQ(Player("bob", {"register"}), 0);
  ASSERT_EQ(Player("ann", {"issue", "MP*ALAMO"}), 0);
  ASSERT_EQ(server.Challenges().size(), 1u);
  EXPECT_EQ(server.Challenges()[0].challengerSide, 2);
  EXPECT_EQ(server.Challenges()[0].file, "NEWGAME#MP*ALAMO?0=ann");
  ASSERT_EQ(Player("bob", {"accept"}), 0);
  ASSERT_EQ(server.Instances().size(), 1u);
  EXPECT_TRUE(server.Challenges().empty());

  // A 64 KiB turn file of text, as the battle writes them.
  std::string turn;
  for (int i = 0; turn.size() < 65536; ++i) turn += "[UNIT" + std::to_string(i) + "]\nX " + std::to_string(i * 7 % 61) + "\n";
  const std::string turnPath = folder + "/turn.txt";
  std::ofstream(turnPath, std::ios::binary) << turn;
  ASSERT_EQ(Player("ann", {"play", turnPath}), 0);
  pbem::TInstance game = server.Instances()[0];
  EXPECT_EQ(game.turnPlayer, "bob");
  EXPECT_EQ(game.turnSide, 1);
  EXPECT_EQ(game.turnNum, 2);
  EXPECT_EQ(game.file.rfind(std::string("RUNNING#MP*ALAMO\0", 17), 0), 0u);

  // A stored file changed behind its checksum is refused; so is one whose stream is damaged.
  ASSERT_TRUE(server.CorruptStoredGame(game.id, 40, false));
  EXPECT_EQ(Player("bob", {"expect-refused"}), 0);
  ASSERT_TRUE(server.CorruptStoredGame(game.id, 40, false));
  ASSERT_TRUE(server.CorruptStoredGame(game.id, game.file.size() - 3, true));
  EXPECT_EQ(Player("bob", {"expect-refused"}), 0);
  ASSERT_TRUE(server.CorruptStoredGame(game.id, game.file.size() - 3, true));

  const std::string fetched = folder + "/fetched.txt";
  ASSERT_EQ(Player("bob", {"fetch", fetched}), 0);
  EXPECT_EQ(ReadAll(fetched), turn);

  // Bob does not move: Ann claims the game, and Bob's download shows it claimed.
  ASSERT_EQ(Player("ann", {"kick"}), 0);
  EXPECT_TRUE(server.Instances()[0].gameOver);
  EXPECT_EQ(server.Instances()[0].file, "KICKING#bob");
  EXPECT_EQ(Player("bob", {"expect-refused"}), 0);

  // No password, query or cookie reaches either player's log.
  for (const char* login : {"ann", "bob"}) {
    const std::string log = ReadAll(folder + "/" + login + ".log");
    EXPECT_EQ(log.find("S3cr"), std::string::npos) << login;
    EXPECT_EQ(log.find("PBEMSESSION"), std::string::npos) << login;
    EXPECT_EQ(log.find("InstanceID="), std::string::npos) << login;
  }
}

TEST_F(LobbyTwoPlayersTest, TheServerAnswersOverHttpsToAClientThatTrustsIt) {
  std::string cert;
  std::string key;
  testsupport::MakeSelfSignedCertificate(cert, key);
  trust = folder + "/cert.pem";
  std::ofstream(trust) << cert;
  pbem::CPbemServer server("SALIENT_pc");
  ASSERT_TRUE(server.Start(0, cert, key));
  ASSERT_EQ(server.Address().rfind("https://127.0.0.1:", 0), 0u);
  testsupport::ScopedEnv address("SALIENT_TEST_SERVER", server.Address().c_str());
  testsupport::ScopedEnv proxy("no_proxy", "127.0.0.1,localhost");
  ASSERT_EQ(Player("cy", {"register"}), 0);
  ASSERT_EQ(Player("cy", {"issue", "<CO*OP"}), 0);
  EXPECT_EQ(server.Challenges().size(), 1u);
}

}  // namespace
