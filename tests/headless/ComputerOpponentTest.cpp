// The computer opponent of data/ (CORE/AI/AI.BSF) in play: its hooks only read the battle and
// queue orders, so asking them at any moment of a battle leaves the synchronised seed where it
// was, and everything they ask for is a custom order into a unit's own script.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDisplay.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using headlesstest::DataRoot;

struct TAIRun {
  std::int32_t turnsAsked = 0;
  std::set<std::int32_t> sidesOrdered;  // sides whose units the asked hooks gave orders
  std::set<std::string> functions;      // the FUNCTIONs those orders call
};

// Plays the scenario computer against computer. At the first quiet frame of every half-turn
// (up to `halfTurns`) it asks every computer hook once more for the side to move, as the
// battle asks them, checks that the seed did not move and that only custom orders were
// queued, then drops those orders so that the battle goes on as it would have.
TAIRun AskTheComputer(const char* campaign, const char* scenario, std::uint32_t seed, std::int32_t halfTurns) {
  TAIRun run;
  THeadlessOptions options;
  options.dataFolder = DataRoot();
  options.campaign = campaign;
  options.scenario = scenario;
  options.seed = seed;
  options.aiSides = 3;
  CHeadlessBattle session;
  std::string error;
  EXPECT_TRUE(session.Set(options, error)) << error;
  if (!error.empty()) return run;
  session.Begin();
  CBattleDisplay& battle = session.Battle();
  std::int32_t asked = -1000;
  for (std::int32_t frame = 0; frame < 200000 && ScreenState(battle).mWinner == NO_WINNER; ++frame) {
    if (ScreenState(battle).mHalfTurn != asked && ScreenState(battle).mPendingOrders.empty() && !battle.IsAnyUnitMoving()) {
      asked = ScreenState(battle).mHalfTurn;
      if (run.turnsAsked++ >= halfTurns) break;
      const std::int32_t side = ScreenState(battle).mSideToMove;
      const std::uint32_t before = battle.GetCombat()->mSeed;
      const std::size_t queued = ScreenState(battle).mPendingOrders.size();
      const TScriptNamedValue sideOnly[] = {{"SIDE", side}, {"TEAM", 0}, {"", 0}};
      battle.CallScriptFunction("AI_REBUILD", ScreenState(battle).mAIScript, sideOnly);
      for (std::int32_t team = 0; team < 8; ++team) {
        const TScriptNamedValue values[] = {{"SIDE", side}, {"TEAM", team}, {"", 0}};
        battle.CallScriptFunction("AI_TEAM", ScreenState(battle).mAIScript, values);
      }
      battle.CallScriptFunction("AI_BUILD_LIST", ScreenState(battle).mAIScript, sideOnly);
      const CSide& own = battle.GetSide(static_cast<std::uint32_t>(side));
      for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
        const TScriptNamedValue me[] = {{"ME", own.mUnits[i].GetId()}, {"", 0}};
        battle.CallScriptFunction("AI_UNIT", ScreenState(battle).mAIScript, me);
      }
      EXPECT_EQ(battle.GetCombat()->mSeed, before) << scenario << " seed " << seed << " half-turn " << asked;
      for (std::size_t o = queued; o < ScreenState(battle).mPendingOrders.size(); ++o) {
        const TOrderRecord& record = ScreenState(battle).mPendingOrders[o];
        EXPECT_EQ(record.kind, ORDER_KIND_CUSTOM);
        const CUnit* unit = battle.GetUnit(record.args[0]);
        EXPECT_NE(unit, nullptr) << "an order for no unit";
        if (!unit) continue;
        EXPECT_EQ(record.scriptId, unit->mScript->GetId()) << "an order into another unit's script";
        run.sidesOrdered.insert(unit->mSide);
        run.functions.insert(unit->mScript->GetScript()->GetFunction(record.function).name);
      }
      ScreenState(battle).mPendingOrders.resize(queued);
    }
    battle.Update(true, true);
  }
  return run;
}

TEST(ComputerOpponent, HooksLeaveTheSeedAloneAndOnlyQueueCustomOrders) {
  const struct {
    const char* campaign;
    const char* scenario;
    std::uint32_t seed;
    std::int32_t halfTurns;
  } cases[] = {
      {"CAMPAIGNS/SAMPLES", "DUEL", 7, 8},
      {"CAMPAIGNS/SAMPLES", "DUEL", 11, 8},
      {"CAMPAIGNS/ASTERVALLEY", "CROSSING", 7, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " seed " + std::to_string(c.seed));
    TAIRun run = AskTheComputer(c.campaign, c.scenario, c.seed, c.halfTurns);
    EXPECT_GE(run.turnsAsked, 4);
    // Both sides act, and they move as well as fire.
    EXPECT_EQ(run.sidesOrdered, (std::set<std::int32_t>{0, 1}));
    EXPECT_TRUE(run.functions.count("AIO_MOVE"));
  }
}

}  // namespace
