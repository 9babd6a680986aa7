// The battle's running effects: a tick's step reaches every running instance, whether it was
// started into an instance freed before or read back from a state.
#include "battle/effects/BattleEffectState.h"

#include "battle/state/BattleLimits.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr float kTick = 1.0f / static_cast<float>(BATTLE_TICKS_PER_SECOND);
constexpr std::uint32_t kInstances = 8;

class BattleEffectStateTest : public ::testing::Test {
 protected:
  // A looping effect, and one that ends on its second step.
  void Define(CBattleEffectState& effects) {
    TBattleEffectDef looping;
    looping.loops = true;
    looping.maxTime = 1.0f;
    TBattleEffectDef brief;
    brief.loops = false;
    brief.maxTime = 1.5f * kTick;
    mLooping = effects.AddEffect(looping);
    mBrief = effects.AddEffect(brief);
  }
  // The caller values ended by `steps` steps.
  static std::vector<std::int32_t> Step(CBattleEffectState& effects, int steps) {
    std::vector<std::int32_t> ended;
    for (int i = 0; i < steps; ++i) effects.AdvanceTime(kTick, ended);
    return ended;
  }
  std::int32_t mLooping = -1;
  std::int32_t mBrief = -1;
};

TEST_F(BattleEffectStateTest, AnEffectStartedIntoAFreedInstanceRunsAndEnds) {
  CBattleEffectState effects(kInstances);
  Define(effects);
  for (std::int32_t i = 0; i < 4; ++i) ASSERT_EQ(effects.StartEffect(mLooping, 100 + i), i);
  for (std::uint32_t i : {3u, 2u, 1u}) effects.StopEffect(i);
  EXPECT_TRUE(Step(effects, 1).empty());
  ASSERT_EQ(effects.StartEffect(mBrief, 7), 1);
  EXPECT_TRUE(Step(effects, 1).empty());
  EXPECT_EQ(Step(effects, 1), std::vector<std::int32_t>{7});
  EXPECT_FALSE(effects.IsRunning(1));
  EXPECT_FLOAT_EQ(effects.GetInstance(0).time, 3.0f * kTick);
  // Emptied, the first start takes instance 0 again and steps on.
  effects.ClearEmitters();
  ASSERT_EQ(effects.StartEffect(mBrief, 8), 0);
  EXPECT_EQ(Step(effects, 2), std::vector<std::int32_t>{8});
}

TEST_F(BattleEffectStateTest, InstancesReadBackRunOnWhereverTheyLie) {
  CBattleEffectState saved(kInstances);
  Define(saved);
  for (std::int32_t i = 0; i < 6; ++i) ASSERT_EQ(saved.StartEffect(mLooping, 0), i);
  ASSERT_EQ(saved.StartEffect(mBrief, 66), 6);
  for (std::uint32_t i = 0; i < 6; ++i) saved.StopEffect(i);
  BattleState store;
  saved.WriteState(store);

  CBattleEffectState effects(kInstances);
  Define(effects);
  std::vector<std::uint32_t> references;
  ASSERT_TRUE(effects.ReadState(store, references));
  ASSERT_TRUE(effects.IsRunning(6));
  EXPECT_TRUE(Step(effects, 1).empty());
  EXPECT_EQ(Step(effects, 1), std::vector<std::int32_t>{66});
}

}  // namespace
