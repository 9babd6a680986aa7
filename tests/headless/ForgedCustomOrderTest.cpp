// The computer's turns of the Duel by mail, received and replayed by a second battle as the
// program's receiving side replays them. The computer gives every order as a custom order into
// its unit's own script, each asked of the order's check first: the turns as sent replay in
// step, and a custom order added to a turn that the check does not allow, or that no check
// vouches for, or a record of a kind no order has, runs nothing and is the battle's
// out-of-step event, at that record.
#include "headless/DataRoot.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessTurnFiles.h"

#include "battle/orders/OrderRecord.h"
#include "battle/seams/GameContext.h"
#include "data/ParserFile.h"
#include "script/ScriptManager.h"
#include "support/NumberedName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

THeadlessOptions ComputerDuel() {
  THeadlessOptions options;
  options.dataFolder = headlesstest::DataRoot();
  options.campaign = "CAMPAIGNS/SAMPLES";
  options.scenario = "DUEL";
  options.seed = 7;
  options.gameMode = GAME_MODE_VERSUS;
  options.aiSides = 3;
  return options;
}

std::vector<TOrderRecord> Records(const std::string& turn) {
  std::vector<TOrderRecord> records;
  CParserFile file(turn.data(), turn.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* replay = file.HasError() ? nullptr : file.FindChunk("REPLAY");
  std::int32_t count = 0;
  if (!replay || !replay->GetValue("COUNT", count)) return records;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t bytes[ORDER_RECORD_SIZE];
    if (replay->GetBinary(NumberedName("R", i).c_str(), bytes, sizeof bytes) != sizeof bytes) break;
    records.push_back(ReadOrderRecord(bytes));
  }
  return records;
}

// The turn with its [REPLAY] records replaced, written as the battle writes them: two
// characters a byte, low nibble first, lines of at most 127 bytes.
std::string WithRecords(const std::string& turn, const std::vector<TOrderRecord>& records) {
  const std::size_t start = turn.find("[REPLAY]\n");
  if (start == std::string::npos) return turn;
  std::size_t end = turn.find("\n[", start);
  end = end == std::string::npos ? turn.size() : end + 1;
  std::string section = "[REPLAY]\nCOUNT " + std::to_string(records.size()) + "\n";
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::uint8_t bytes[ORDER_RECORD_SIZE];
    WriteOrderRecord(records[r], bytes);
    for (std::size_t done = 0; done < ORDER_RECORD_SIZE; done += 127) {
      section += NumberedName("R", static_cast<std::int64_t>(r)) + " ";
      for (std::size_t i = done; i < ORDER_RECORD_SIZE && i < done + 127; ++i) {
        section += static_cast<char>('0' + (bytes[i] & 15));
        section += static_cast<char>('0' + (bytes[i] >> 4));
      }
      section += "\n";
    }
  }
  return turn.substr(0, start) + section + turn.substr(end);
}

class ForgedCustomOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::MakeTempDir("forged_custom_order");
    testsupport::ScopedWorkingFolder keep(fs::current_path().string());
    THeadlessOptions options = ComputerDuel();
    options.sendTurns = folder + "/sent";
    options.maxTurns = 8;
    fs::create_directories(options.sendTurns);
    std::string sent, error;
    const int code = RunHeadlessBattle(options, sent, error);
    ASSERT_TRUE(code == HEADLESS_EXIT_OK || code == HEADLESS_EXIT_WATCHDOG) << code << error;
    for (std::int32_t halfTurn = 0;; ++halfTurn) {
      const std::string path = options.sendTurns + "/" + TurnFileName(halfTurn);
      if (!fs::exists(path)) break;
      turns.push_back(testsupport::ReadFileBytes(path));
    }
  }

  // The turns replayed in order as received, the one at `changed` as given; the receiver's
  // exit code and report.
  int Replay(std::size_t changed, const std::string& turn, std::string& report) {
    testsupport::ScopedWorkingFolder keep(fs::current_path().string());
    const std::string received = folder + "/received";
    fs::remove_all(received);
    fs::create_directories(received);
    for (std::size_t i = 0; i <= changed && i < turns.size(); ++i) {
      std::ofstream(received + "/" + TurnFileName(static_cast<std::int32_t>(i)), std::ios::binary)
          << (i == changed ? turn : turns[i]);
    }
    THeadlessOptions options = ComputerDuel();
    options.receiveTurns = received;
    std::string error;
    const int code = RunHeadlessReceiver(options, report, error);
    EXPECT_EQ(error, "");
    return code;
  }

  std::string folder;
  std::vector<std::string> turns;
};

TEST_F(ForgedCustomOrderTest, TheComputersTurnsReplayInStepAndAForgedOrderRunsNothing) {
  ASSERT_GE(turns.size(), 4u);
  // The first turn in which the computer fires, and the fire's record.
  std::size_t turn = 0, at = 0;
  bool found = false;
  for (turn = 0; turn < turns.size() && !found; ++turn) {
    const std::vector<TOrderRecord> records = Records(turns[turn]);
    for (at = 0; at < records.size() && !found; ++at)
      found = records[at].kind == ORDER_KIND_CUSTOM && std::strcmp(records[at].name, "UNIT_FIRE") == 0;
  }
  ASSERT_TRUE(found) << "the computer fires within " << turns.size() << " half-turns";
  --turn;
  --at;
  std::string report;
  ASSERT_EQ(Replay(turn, turns[turn], report), HEADLESS_EXIT_OK) << report;
  EXPECT_EQ(report.find("OOS"), std::string::npos) << report;

  const std::vector<TOrderRecord> honest = Records(turns[turn]);
  const TOrderRecord fire = honest[at];
  // The firing unit's move towards its target, as the computer gives moves (BUDGET fourth).
  TOrderRecord move = fire;
  std::snprintf(move.name, sizeof move.name, "%s", "AIO_MOVE");
  move.args[4] = 0;
  // Each forged record follows the fire at its tick, from the seed the fire left, so that the
  // first thing the replay finds wrong is the forged record itself.
  auto after = [&](TOrderRecord forged, std::int32_t index, std::int32_t value) {
    forged.tick = fire.tick;
    forged.seedBefore = forged.seedAfter = fire.seedAfter;
    if (index >= 0) forged.args[index] = value;
    return forged;
  };
  // The fire again, under a number no order kind has.
  TOrderRecord unknown = fire;
  unknown.kind = 2;
  TOrderRecord scenario = fire;
  scenario.owner = static_cast<std::int32_t>(SCRIPT_ID_SCENARIO);
  std::snprintf(scenario.name, sizeof scenario.name, "%s", "FORCE_POINTS_CALLBACK");
  scenario.args[0] = fire.args[0] / 1000;  // SIDE: the computer's own
  scenario.args[1] = 100000;               // POINTS
  const struct {
    const char* what;
    TOrderRecord forged;
    const char* expected;
  } cases[] = {
      {"the fire again, at the firing unit itself", after(fire, 3, fire.args[0]), "CHECK_UNIT_FIRE to allow it, not -"},
      {"a move with a thousand points", after(move, 3, 1000), "CHECK_AIO_MOVE to allow it, not 1000 of "},
      {"a scenario FUNCTION that no script issued", after(scenario, -1, 0), "CHECK_FORCE_POINTS_CALLBACK to allow it"},
      {"a record of a kind no order has", after(unknown, -1, 0), "an order of a known kind, not kind 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TOrderRecord> forged = honest;
    forged.insert(forged.begin() + static_cast<std::ptrdiff_t>(at) + 1, c.forged);
    const std::string changed = WithRecords(turns[turn], forged);
    ASSERT_EQ(Records(changed).size(), honest.size() + 1);
    ASSERT_EQ(Replay(turn, changed, report), HEADLESS_EXIT_OUT_OF_STEP) << report;
    EXPECT_NE(report.find(std::string("OOS at order, expecting: ") + c.expected), std::string::npos) << report;
  }
}

}  // namespace
