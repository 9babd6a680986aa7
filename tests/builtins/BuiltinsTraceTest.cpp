// The synchronised draws of built-ins in the script trace: each is recorded before it draws,
// with the running script's line and the seed the draw starts from.
#include "BuiltinsTestSupport.h"

#include "kernel/maths/KernelRandom.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptTrace.h"
#include "support/ScopedBattleContext.h"
#include "world/WorldFixtures.h"
#include "world/combat/Combat.h"
#include "world/units/UnitBattle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A battle reduced to what tracing asks of it: a trace, null until a test sets one, and a tick the
// test picks.
class CTracingBattle : public CUnitBattle {
 public:
  CScriptTrace* GetSyncTrace() override { return trace; }
  uint32_t GetTurnTick() const override { return tick; }
  CScriptInstance* GetCampaignScript() override { return nullptr; }
  void RemoveUnitReference(CUnit&) override {}
  CScriptTrace* trace = nullptr;
  uint32_t tick = 0;
};

class BuiltinsTraceTest : public builtinstest::BuiltinsTest {
 protected:
  void SetUp() override {
    BuiltinsTest::SetUp();
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    combat_ = std::make_unique<CCombat>(777u);
    context_.context.combat = combat_.get();
    context_.context.battle = &battle_;
  }
  std::unique_ptr<CCombat> combat_;
  CTracingBattle battle_;
  // Declared last and so destroyed first, while the combat and battle it points at still exist.
  ScopedBattleContext context_;
};

TEST_F(BuiltinsTraceTest, RandIsTracedBeforeItDraws) {
  // FXRand runs before Rand in the same function, so one call shows both that it leaves the
  // combat's seed alone and that it is not traced.
  CCScript script("TURN.BSF",
                  "FUNCTION Roll()\n"
                  "{\n"
                  "  INT x\n"
                  "  x = FXRand(1, 6)\n"
                  "  RETURN Rand(1, 6)\n"
                  "}\n",
                  handler_.get(), nullptr);
  CScriptInstance instance(&script, 1);
  int32_t paramCount;
  int32_t roll = instance.FindFunction("Roll", paramCount);

  // Without a trace the draw is only a draw.
  uint32_t seed = combat_->mSeed;
  int32_t value = instance.CallFunction(roll, nullptr, 0);
  // Repeats the draw on a copy of the seed. The remainder by 6 plus 1 keeps the result from 1 to
  // 6; a draw of 10 would give 5.
  uint32_t draw = RandomStep(seed);
  EXPECT_EQ(value, 1 + static_cast<int32_t>(draw % 6));
  EXPECT_EQ(combat_->mSeed, seed);

  CScriptTrace trace;
  battle_.trace = &trace;
  battle_.tick = 41;
  instance.CallFunction(roll, nullptr, 0);
  const CKArray<TScriptTraceEntry>& entries = trace.GetEntries(0);
  ASSERT_EQ(entries.mArrayCount, 1u);  // FXRand is never traced
  EXPECT_EQ(entries[0].builtin, 3u);
  EXPECT_STREQ(entries[0].name, "Rand");
  EXPECT_EQ(entries[0].tick, 41u);
  // The copy still holds the seed left by the first call, which is where the second draw starts;
  // an entry made after drawing would hold a later one.
  EXPECT_EQ(entries[0].seed, seed);
  // Lines count from 1, and the RETURN is the script's fifth.
  EXPECT_EQ(entries[0].line, 5u);
  EXPECT_EQ(std::string(entries[0].text).rfind("  RETURN Rand(1, 6)", 0), 0u);
  EXPECT_EQ(entries[0].values[0], 0);
}

TEST_F(BuiltinsTraceTest, RandWithoutABattleGivesTheMinimum) {
  // With no combat there is no seed to draw from, so the lower bound comes back, without a
  // warning.
  context_.context.combat = nullptr;
  EXPECT_EQ(Call("Rand", {3, 9}), 3);
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
