// A turn of the Duel sent by mail through the loopback server and changed there, as a player
// who edits the stored game would: the receiver downloads it through the lobby and replays it
// as the program's receiving side does (the battle's turn-file load and replay). A seed changed
// inside the packed turn, with the listed CRC32 made to fit, arrives and goes out of step once,
// at that order, and the turn then follows its record; changed without the CRC32 fitting, the
// download is refused before any game starts.
#include "headless/DataRoot.h"
#include "kernel/diagnostics/KernelReport.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyBodies.h"
#include "lobby/LobbyReplies.h"
#include "support/LobbyServerSession.h"
#include "support/LoopbackPbem.h"
#include "tools/support/RecordingLobby.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessTurnFiles.h"

#include "battle/orders/OrderRecord.h"
#include "battle/seams/GameContext.h"
#include "data/ParserFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kDuelEntry = "<SAMPLES*DUEL";

THeadlessOptions MailDuel() {
  THeadlessOptions options;
  options.dataFolder = headlesstest::DataRoot();
  options.campaign = "CAMPAIGNS/SAMPLES";
  options.scenario = "DUEL";
  options.seed = 7;
  options.gameMode = GAME_MODE_VERSUS;
  const std::string controllers = testsupport::SourceDir() + "/tests/headless/controllers/";
  options.controllers[0] = controllers + "duel_side0.txt";
  options.controllers[1] = controllers + "duel_side1.txt";
  return options;
}

// The index of the first record of the turn's [REPLAY] that runs a script (and so has its seed
// checked), or -1.
int FirstScriptRecord(const std::string& turn) {
  CParserFile file(turn.data(), turn.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* replay = file.HasError() ? nullptr : file.FindChunk("REPLAY");
  std::int32_t count = 0;
  if (!replay || !replay->GetValue("COUNT", count)) return -1;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t bytes[ORDER_RECORD_SIZE];
    if (replay->GetBinary(("R" + std::to_string(i)).c_str(), bytes, sizeof bytes) != sizeof bytes) return -1;
    const std::int32_t kind = ReadOrderRecord(bytes).kind;
    if (kind == ORDER_KIND_UNIT || kind == ORDER_KIND_BONUS || kind == ORDER_KIND_CUSTOM) return i;
  }
  return -1;
}

// The turn with one nibble of that record's seed before changed. Binary keys are written two
// characters a byte, the low nibble first; the seed before is the record's bytes 12 to 15.
std::string WithOneSeedChanged(const std::string& turn, int record) {
  const std::string key = "\nR" + std::to_string(record) + " ";
  const std::size_t at = turn.find(key);
  if (at == std::string::npos) return turn;
  std::string changed = turn;
  char& nibble = changed[at + key.size() + 12 * 2];
  nibble = static_cast<char>('0' + ((nibble - '0' + 1) & 15));
  return changed;
}

class LobbyTamperedTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::MakeTempDir("tampered_turn");
    KernelSetLogPath((folder + "/error.log").c_str());
    ASSERT_TRUE(loopback.Start());
  }

  std::unique_ptr<CLanLobby> LogIn(const std::string& login, bool registering) {
    host = testsupport::CRecordingLobbyHost();
    return testsupport::LogInLobby(host, http, login, registering, [&] { return !host.errors.empty(); });
  }
  bool Pump(CLanLobby& lobby, const std::function<bool()>& done) { return testsupport::PumpLobby(lobby, done); }

  // Bob downloads his game; the file the lobby started it with, "" when it started none.
  std::string Download() {
    auto bob = LogIn("bob", false);
    EXPECT_EQ(bob->MyGames().size(), 1u);
    if (bob->MyGames().empty()) return "";
    EXPECT_TRUE(bob->DownloadInstance(bob->MyGames()[0]));
    Pump(*bob, [&] { return !host.started.empty() || !host.errors.empty(); });
    if (host.started.empty()) return "";
    EXPECT_EQ(host.started[0].entryText, kDuelEntry);
    EXPECT_EQ(host.started[0].side, 1);
    return host.started[0].turn;
  }

  // The received turn replayed as the receiving side replays it; the receiver's report.
  std::string Replay(const std::string& turn) {
    testsupport::ScopedWorkingFolder keep(fs::current_path().string());
    const std::string received = folder + "/received";
    fs::remove_all(received);
    fs::create_directories(received);
    std::ofstream(received + "/" + TurnFileName(0), std::ios::binary) << turn;
    THeadlessOptions options = MailDuel();
    options.gameMode = GAME_MODE_VERSUS;
    options.receiveTurns = received;
    std::string report, error;
    RunHeadlessReceiver(options, report, error);
    EXPECT_EQ(error, "");
    return report;
  }

  testsupport::CLoopbackPbem loopback;
  pbem::CPbemServer& server = loopback.server;
  testsupport::CRecordingLobbyHost host;
  CLobbyHttpTransport http;
  std::string folder;
};

TEST_F(LobbyTamperedTurnTest, AChangedSeedGoesOutOfStepOnceAndAChangedFileIsRefused) {
  // Ann's first turn of the Duel, as her battle sends it.
  std::string sent;
  std::string turn;
  {
    testsupport::ScopedWorkingFolder keep(fs::current_path().string());
    THeadlessOptions options = MailDuel();
    options.sendTurns = folder + "/sent";
    options.maxTurns = 1;
    fs::create_directories(options.sendTurns);
    std::string error;
    const int code = RunHeadlessBattle(options, sent, error);
    ASSERT_TRUE(code == HEADLESS_EXIT_OK || code == HEADLESS_EXIT_WATCHDOG) << code << error;
    turn = testsupport::ReadFileBytes(options.sendTurns + "/" + TurnFileName(0));
  }
  std::smatch sentEnd;
  ASSERT_TRUE(std::regex_search(sent, sentEnd, std::regex("turn TURN0000\\.TXT end ([0-9a-f]+) state ([0-9a-f]+)")))
      << sent;
  const int record = FirstScriptRecord(turn);
  ASSERT_GE(record, 0) << "the first turn runs an order";

  // Ann challenges, Bob accepts, Ann plays her turn.
  LogIn("bob", true);
  auto ann = LogIn("ann", true);
  TLobbyChallenge challenge;
  challenge.entryText = kDuelEntry;
  challenge.gameName = "Duel by mail";
  ASSERT_TRUE(ann->IssueChallenge(challenge));
  ASSERT_TRUE(Pump(*ann, [&] { return server.Challenges().size() == 1; }));
  {
    auto bob = LogIn("bob", false);
    ASSERT_EQ(bob->Challenges().size(), 1u);
    ASSERT_TRUE(bob->AcceptChallenge(bob->Challenges()[0], ""));
    ASSERT_TRUE(Pump(*bob, [&] { return server.Instances().size() == 1; }));
  }
  ann = LogIn("ann", false);
  ASSERT_EQ(ann->MyGames().size(), 1u);
  ASSERT_TRUE(ann->DownloadInstance(ann->MyGames()[0]));
  ASSERT_TRUE(Pump(*ann, [&] { return !host.started.empty(); })) << "the new game starts";
  ASSERT_TRUE(ann->SendTurn(std::vector<std::uint8_t>(turn.begin(), turn.end()), false, false));
  ASSERT_TRUE(Pump(*ann, [&] { return ann->UploadResult() != LOBBY_UPLOAD_WAITING; }));
  ASSERT_EQ(ann->UploadResult(), 0);
  const pbem::TInstance stored = server.Instances()[0];

  // As sent, the turn replays in step and ends as Ann's did.
  const std::string asSent = Download();
  ASSERT_TRUE(asSent == turn) << "the file Ann sent";
  const std::string inStep = Replay(asSent);
  EXPECT_EQ(inStep.find("OOS"), std::string::npos) << inStep;
  EXPECT_NE(inStep.find("end " + sentEnd.str(1) + " state " + sentEnd.str(2)), std::string::npos) << sent << inStep;

  // One seed changed inside the stored turn, its CRC32 made to fit.
  std::string entry;
  std::vector<std::uint8_t> packed;
  ASSERT_EQ(UnpackTurnBody(stored.file.data(), stored.file.size(), entry, packed), ETurnUnpack::Ok);
  const std::string tampered = WithOneSeedChanged(std::string(packed.begin(), packed.end()), record);
  ASSERT_NE(tampered, turn);
  std::string body;
  ASSERT_TRUE(PackTurnBody(entry, tampered.data(), static_cast<std::uint32_t>(tampered.size()), body));
  ASSERT_TRUE(server.ReplaceStoredGame(stored.id, body, true));
  const std::string arrived = Download();
  ASSERT_TRUE(arrived == tampered) << "the file as changed on the server";
  const std::string outOfStep = Replay(arrived);
  const std::regex oos("OOS[^\n]*");
  const auto lines = std::distance(std::sregex_iterator(outOfStep.begin(), outOfStep.end(), oos), std::sregex_iterator());
  EXPECT_EQ(lines, 1) << outOfStep;
  EXPECT_NE(outOfStep.find("OOS at order, expecting"), std::string::npos) << outOfStep;
  EXPECT_EQ(outOfStep.find("refused"), std::string::npos) << outOfStep;
  EXPECT_EQ(outOfStep.find("watchdog"), std::string::npos) << outOfStep;
  EXPECT_NE(outOfStep.find("end " + sentEnd.str(1) + " "), std::string::npos)
      << "past the changed seed the turn follows its record\n" << sent << outOfStep;

  // The same change with the listed CRC32 left as it was: nothing starts.
  ASSERT_TRUE(server.ReplaceStoredGame(stored.id, stored.file, true));
  ASSERT_TRUE(server.ReplaceStoredGame(stored.id, body, false));
  EXPECT_TRUE(Download().empty()) << "no game starts";
  EXPECT_TRUE(host.started.empty());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].rfind("IDS_MP_FAILEDLOAD", 0), 0u) << host.errors[0];
}

}  // namespace
