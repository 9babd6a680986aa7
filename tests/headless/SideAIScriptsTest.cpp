// Two computer sides, each given its own AI script (the runner's --ai-script0/1, used to
// compare two computers): every hook of a side's turn runs in that side's script, the turn
// start's planning included, which the battle asks for within the frame the turn changes in.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "support/TestPaths.h"
#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDisplay.h"
#include "script/ScriptInstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using headlesstest::DataRoot;

TEST(SideAIScripts, EachSideIsAskedOnlyInItsOwnScript) {
  // One file loaded for both sides: two instances, each with globals of its own.
  const std::string counter =
      std::filesystem::absolute(testsupport::SourceDir() + "/tests/headless/fixtures/side_scripts/COUNTSIDES.BSF")
          .lexically_normal()
          .string();
  const struct {
    const char* campaign;
    const char* scenario;
  } cases[] = {{"CAMPAIGNS/SAMPLES", "DUEL"}, {"CAMPAIGNS/ASTERVALLEY", "RIDGE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    THeadlessOptions options;
    options.dataFolder = DataRoot();
    options.campaign = c.campaign;
    options.scenario = c.scenario;
    options.seed = 1;
    options.aiSides = 3;
    options.aiScripts[0] = options.aiScripts[1] = counter;
    CHeadlessBattle session;
    std::string error;
    ASSERT_TRUE(session.Set(options, error)) << error;
    session.Begin();
    CBattleDisplay& battle = session.Battle();
    // The turns each side began, the one under way included.
    std::int32_t turns[2] = {0, 0};
    std::int32_t seen = -1000;
    for (std::int32_t frame = 0; frame < 100000 && ScreenState(battle).mWinner == NO_WINNER; ++frame) {
      if (ScreenState(battle).mHalfTurn != seen && (ScreenState(battle).mSideToMove == 0 || ScreenState(battle).mSideToMove == 1)) {
        seen = ScreenState(battle).mHalfTurn;
        if (++turns[ScreenState(battle).mSideToMove] + turns[1 - ScreenState(battle).mSideToMove] > 6) break;
      }
      battle.Update(true, true);
    }
    EXPECT_GE(turns[0] + turns[1], 6);
    for (int side = 0; side < 2; ++side) {
      CScriptInstance* script = ScreenState(battle).mSideAIScripts[side];
      ASSERT_NE(script, nullptr);
      ASSERT_NE(script, ScreenState(battle).mAIScript);
      CScriptGlobals& globals = script->GetGlobals();
      const std::string own = std::to_string(side), other = std::to_string(1 - side);
      EXPECT_GT(globals.GetGlobal(("Side" + own).c_str()), 0) << "side " << side;
      EXPECT_EQ(globals.GetGlobal(("Side" + other).c_str()), 0) << "side " << side << "'s script heard the other";
      EXPECT_EQ(globals.GetGlobal(("Rebuild" + own).c_str()), turns[side]) << "side " << side;
      EXPECT_EQ(globals.GetGlobal(("Rebuild" + other).c_str()), 0) << "side " << side;
    }
  }
}

}  // namespace
