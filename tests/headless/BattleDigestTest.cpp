// The battle's digest and the computer's sides as a loop other than the runner's drives them
// (the program's computer-only battles): the same digest as the runner's, and the log's other
// listener still hears every line.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDigest.h"
#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "kernel/diagnostics/KernelReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using headlesstest::DataRoot;

std::uint32_t gHeardLines = 0;
void CountLine(const char*) { ++gHeardLines; }

THeadlessOptions ComputerAgainstComputer(const char* campaign, const char* scenario, std::uint32_t seed) {
  THeadlessOptions options;
  options.dataFolder = DataRoot();
  options.campaign = campaign;
  options.scenario = scenario;
  options.seed = seed;
  options.aiSides = 3;
  return options;
}

// The battle played to its end by a plain frame loop: the digest from before its start. With
// `framesAfter` the digest is closed where the runner stops, the battle ticks on for that many
// frames (a results screen over it), and the requests come after them.
std::string PlayWithOwnLoop(const THeadlessOptions& options, std::int32_t framesAfter = 0) {
  std::string text;
  CHeadlessBattle session;
  std::string error;
  EXPECT_TRUE(session.Set(options, error)) << error;
  if (!error.empty()) return text;
  CBattleDisplay& battle = session.Battle();
  {
    CBattleDigest digest(battle, text);
    session.Begin();
    digest.AddStartLines();
    CComputerSides sides(battle, options.aiSides, [&session] { return session.AnswerYes(); });
    for (std::int32_t frame = 0; sides.GoesOn() && frame < 400000; ++frame) {
      sides.BeforeInput();
      battle.Update(true, true);
      digest.AddNewOrders();
    }
    EXPECT_FALSE(sides.GoesOn());
    if (framesAfter > 0) {
      EXPECT_FALSE(digest.Close());
      EXPECT_EQ(ScreenState(battle).mTurnOrdersObserver, nullptr) << "a closed digest hears no more turns";
      for (std::int32_t frame = 0; frame < framesAfter; ++frame) battle.Update(true, true);
    }
    sides.EndAtWinner();
    EXPECT_FALSE(digest.Finish(session.Requests()));
  }
  EXPECT_EQ(ScreenState(battle).mTurnOrdersObserver, nullptr);
  return text;
}

TEST(BattleDigest, AnotherLoopWritesTheRunnersDigestAndTheLogsListenerHearsOn) {
  struct TCase {
    const char* campaign;
    const char* scenario;
    std::uint32_t seed;
  };
  for (const TCase& c : {TCase{"CAMPAIGNS/SAMPLES", "DUEL", 3}, TCase{"CAMPAIGNS/ASTERVALLEY", "CROSSING", 11}}) {
    const THeadlessOptions options = ComputerAgainstComputer(c.campaign, c.scenario, c.seed);
    gHeardLines = 0;
    KernelSetLogHook(CountLine);
    const std::string own = PlayWithOwnLoop(options);
    EXPECT_EQ(KernelGetLogHook(), &CountLine) << "the digest gives the log back to the listener before it";
    KernelSetLogHook(nullptr);

    std::string runner;
    std::string error;
    EXPECT_EQ(RunHeadlessBattle(options, runner, error), HEADLESS_EXIT_OK) << error;
    EXPECT_EQ(own, runner) << c.scenario;
    // The reactions went into the digest and on to the listener.
    EXPECT_NE(own.find("\nRQ:"), std::string::npos) << c.scenario;
    EXPECT_GT(gHeardLines, 0u);
    EXPECT_NE(own.find("half-turn 0 side 0 seed"), std::string::npos);
    EXPECT_EQ(own.find("winner -1"), std::string::npos) << "the battle has a winner";
    ASSERT_GT(own.size(), 23u);
    EXPECT_EQ(own.compare(own.size() - 23, 6, "state "), 0) << "the state hash ends it";
  }
}

// The program's results screen: the digest is closed where the runner stops and finished with
// the requests of the results' OK, however long the battle ticked on under it.
TEST(BattleDigest, ClosedWhereTheRunnerStopsItIsTheRunnersWhateverComesAfter) {
  const THeadlessOptions options = ComputerAgainstComputer("CAMPAIGNS/SAMPLES", "DUEL", 3);
  const std::string closed = PlayWithOwnLoop(options, 200);
  std::string runner;
  std::string error;
  EXPECT_EQ(RunHeadlessBattle(options, runner, error), HEADLESS_EXIT_OK) << error;
  EXPECT_EQ(closed, runner);
  EXPECT_NE(closed.find("\nrequest "), std::string::npos);
}

}  // namespace
