/*
 * Runs a small script whose Rand calls draw from the combat object's generator, and checks both
 * the numbers and the trace kept of them. A script call reaches CRandHandler, which steps the seed
 * and adds an entry to the battle's trace; with sync logging on, the script call chain is kept as
 * well. A test that compares runs plays the same script in phase 0 and then in phase 1 of one
 * trace. Differences come out as log lines, which a hook collects in gLines.
 */
#include "world/combat/Combat.h"

#include "world/WorldFixtures.h"

#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptRunState.h"
#include "script/ScriptTrace.h"
#include "world/combat/HashRandom.h"
#include "world/combat/SyncLogSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Global because the log hook is a plain function that carries no state; SetUp empties it for each
// test.
std::vector<std::string> gLines;
void RecordLine(const char* text) { gLines.emplace_back(text); }

// The battle's side of the generator: its trace and turn tick.
class CTestBattle : public CSyncLogSource {
 public:
  CScriptTrace* GetSyncTrace() override { return trace; }
  uint32_t GetTurnTick() const override { return tick; }
  CScriptTrace* trace = nullptr;
  uint32_t tick = 0;
};

// A built-in Rand(min, max) as scripts reach it: one synchronised draw, recorded in the trace.
class CRandHandler : public CScriptFunctionHandler {
 public:
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override {
    if (std::strcmp(name, "Rand") != 0) return -1;
    minParams = maxParams = 2;
    return 0;
  }
  int32_t CallFunction(int32_t, const int32_t* values, int32_t, CScriptInstance*) override {
    // The draw comes before the trace entry, so the entry holds the seed after the step.
    uint32_t value = combat->Random();
    int32_t callerValues[4] = {values[0], values[1], 0, 0};
    if (battle->trace)
      battle->trace->AddEntry(battle->tick, combat->mSeed, 0, "Rand", ScriptGetRunningScript(),
                              ScriptCurrentLineText(), static_cast<int32_t>(ScriptCurrentLine()), callerValues);
    // Both ends are included: from seed 0 the first draw is 38, and Rand(1, 6) gives 38 % 6 + 1 =
    // 3.
    return static_cast<int32_t>(value % static_cast<uint32_t>(values[1] - values[0] + 1)) + values[0];
  }
  CCombat* combat = nullptr;
  CTestBattle* battle = nullptr;
};

const char* kScript =
    "FUNCTION INNER(A)\n"
    "{\n"
    "RETURN Rand(1, 6)\n"
    "}\n"
    "FUNCTION OUTER()\n"
    "{\n"
    "INT x\n"
    "x = INNER(0)\n"
    "x += Rand(0, 9)\n"
    "RETURN x\n"
    "}\n";

class SyncRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    combat_ = std::make_unique<CCombat>(worldtest::kTestSeed);
    handler_.combat = combat_.get();
    handler_.battle = &battle_;
    script_ = std::make_unique<CCScript>("SCRIPTS/TURN.BSF", kScript, &handler_, nullptr);
    instance_ = std::make_unique<CScriptInstance>(script_.get(), 1);
    gLines.clear();
    KernelSetLogHook(&RecordLine);
  }
  // Takes the hook away so that later tests do not write into gLines.
  void TearDown() override { KernelSetLogHook(nullptr); }

  int32_t Call(const char* name) {
    int32_t params = 0;
    int32_t index = instance_->FindFunction(name, params);
    // Room for one zero argument, enough for INNER; a script function with more parameters needs a
    // longer array.
    int32_t args[1] = {};
    return instance_->CallFunction(index, args, params);
  }
  // One run of the turn from a seed, in a phase of the trace.
  void Run(CScriptTrace& trace, uint8_t phase, uint32_t seed, int extraInner = 0) {
    // Count, seed and tick are set afresh for each run, so two runs with the same seed number and
    // draw alike.
    trace.SetPhase(phase);
    trace.SetCount(0);
    combat_->mSeed = seed;
    battle_.tick = 12;
    Call("OUTER");
    for (int i = 0; i < extraInner; ++i) Call("INNER");
  }

  CTestBattle battle_;
  CRandHandler handler_;
  std::unique_ptr<CCombat> combat_;
  std::unique_ptr<CCScript> script_;
  std::unique_ptr<CScriptInstance> instance_;
};

TEST_F(SyncRandomTest, StepsTheSeedAndLeavesTheSharedGeneratorAlone) {
  SetRandomSeed(77);
  // A draw is bits 16 to 30 of the new seed: 2531011 >> 16 is 38, and the third seed, 0xD2F65B55,
  // gives 0xD2F6 & 0x7FFF = 21238.
  combat_->mSeed = 0;
  EXPECT_EQ(combat_->Random(), 38u);
  EXPECT_EQ(combat_->mSeed, 2531011u);
  EXPECT_EQ(combat_->Random(), 7719u);
  EXPECT_EQ(combat_->Random(), 21238u);
  EXPECT_EQ(combat_->mSeed, 0xD2F65B55u);
  EXPECT_EQ(RandomSeed(), 77u) << "battle draws never touch the shared generator";
  EXPECT_EQ(HashRandom(5, 7, 1000), 317u);

  // Drawing from the shared generator and the hashes leaves the battle's seed alone.
  uint32_t seed = combat_->mSeed;
  RandomNumber();
  HashRandom(1, 2, 3);
  TickRandom(4);
  EXPECT_EQ(combat_->mSeed, seed);
}

TEST_F(SyncRandomTest, LoggingWithoutATraceStillAdvances) {
  // Logging is on but has no source for the first draw, then a source whose trace is null; the
  // seed must step in both cases.
  combat_->mSyncLogging = 1;
  combat_->mSeed = 0;
  EXPECT_EQ(combat_->Random(), 38u);
  combat_->mSyncLogSource = &battle_;  // a battle that keeps no trace
  EXPECT_EQ(combat_->Random(), 7719u);
  EXPECT_TRUE(gLines.empty());
}

TEST_F(SyncRandomTest, LoggedDrawsCarryTheScriptCallChain) {
  CScriptTrace trace;
  battle_.trace = &trace;
  combat_->mSyncLogSource = &battle_;
  combat_->mSyncLogging = 1;
  Run(trace, 0, 0);

  ASSERT_EQ(trace.GetStacks(0).mArrayCount, 2u);
  // The stack text shows the seed before the draw in hex: 0 here, and 269EC3, which is 2531011,
  // for the second draw.
  EXPECT_STREQ(trace.GetStacks(0)[0].text, "12\n0\nTURN.BSF OUTER (line 8)\nTURN.BSF INNER (line 3)\n");
  EXPECT_STREQ(trace.GetStacks(0)[1].text, "12\n269EC3\nTURN.BSF OUTER (line 9)\n");
  const CKArray<TScriptTraceEntry>& draws = trace.GetEntries(0);
  ASSERT_EQ(draws.mArrayCount, 2u);
  EXPECT_EQ(draws[0].number, 1u);
  EXPECT_EQ(draws[0].seed, 2531011u) << "the seed after the draw";
  EXPECT_STREQ(draws[0].text, "RETURN Rand(1, 6)");
  EXPECT_EQ(draws[0].line, 3u);
  EXPECT_EQ(draws[0].values[1], 6);
  // With logging on, the count moves by two from one draw to the next.
  EXPECT_EQ(draws[1].number, 3u);
  EXPECT_STREQ(draws[1].text, "x += Rand(0, 9)");
}

TEST_F(SyncRandomTest, TwoRunsComparedDrawByDraw) {
  combat_->mSyncLogSource = &battle_;
  combat_->mSyncLogging = 1;
  {
    CScriptTrace trace;
    battle_.trace = &trace;
    Run(trace, 0, 1234);
    Run(trace, 1, 1234);
    EXPECT_FALSE(trace.HasReported());
    EXPECT_TRUE(gLines.empty());
  }
  {
    // The second run draws once more, from a script.
    CScriptTrace trace;
    battle_.trace = &trace;
    Run(trace, 0, 1234);
    Run(trace, 1, 1234, 1);
    ASSERT_GE(gLines.size(), 3u);
    EXPECT_EQ(gLines[0], "OOS on entry: 5 with 1");
    // rfind from position 0 tests just the beginning of the report. The first run's draws are
    // numbered 1 and 3, so the extra one, number 5, has no partner.
    EXPECT_EQ(gLines[2].rfind("OOS FOUND:\nNo matching entry:  extra call in second phase\n\n1:12\n0\nRand (line 3)\n", 0),
              0u)
        << gLines[2];
  }
  {
    // Only the seed differs; without logging only the draws are compared.
    combat_->mSyncLogging = 0;
    CScriptTrace trace;
    battle_.trace = &trace;
    Run(trace, 0, 1);
    // Drops the lines left by the block above, so that what follows comes from the second run.
    gLines.clear();
    Run(trace, 1, 2);
    ASSERT_FALSE(gLines.empty());
    EXPECT_EQ(gLines[0], "OOS on entry: 0 with 20");
  }
}

}  // namespace
