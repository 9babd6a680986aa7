// One script reaching another through built-ins: calls by id and by name, other scripts'
// globals, custom orders, plug-in calls and the battle switches.
#include "BuiltinsBattleFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "world/combat/Combat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using builtinstest::BuiltinsBattleTest;
using builtinstest::Lines;

// Logs what it is given; PAIR takes two values, COUNT three.
const char* kOther =
    "FUNCTION PAIR(A, B)\n{\nLog(\"pair\", A, B)\nRETURN A + B\n}\n"
    "FUNCTION COUNT(A, B, C)\n{\nLog(\"count\", A, B, C)\nRETURN 3\n}\n"
    "FUNCTION KNOW()\n{\nSetGlobal(\"KNOWN\", 3)\nRETURN 0\n}\n"
    "FUNCTION WHOAMI()\n{\nRETURN GetCurrentScriptID()\n}\n";

class BuiltinsScriptCallsTest : public BuiltinsBattleTest {
 protected:
  BuiltinsScriptCallsTest() {
    std::strcpy(Handler().mDebugUIObjectName, "L");
    BuildBattle();
    other = Compiled("SCRIPTS/OTHER.BSF", kOther, 0x77);
  }

  CScriptInstance* Compiled(const std::string& path, const std::string& text, std::uint32_t id) {
    std::string full = testsupport::MakeTempDir("script_calls") + "/" + path;
    testsupport::WriteFileBytes(full, text);
    CScriptInstance* instance = ui.scripts.AddScript(id, full.c_str(), &Handler());
    EXPECT_NE(instance, nullptr) << path;
    return instance;
  }

  // The scripts' log lines since the last look, without the list's name (warnings, which go
  // to the list too, are left to Warnings()).
  Lines Logged() {
    Lines out;
    for (const std::string& line : seams.ui.logLines)
      if (line.find("**WARNING**") == std::string::npos) out.push_back(line.substr(3));
    seams.ui.logLines.clear();
    return out;
  }

  CScriptInstance* other = nullptr;
};

TEST_F(BuiltinsScriptCallsTest, CallFunctionInScriptCallsOnlyWithExactlyTheValuesTheFunctionTakes) {
  EXPECT_EQ(Call("CallFunctionInScript", {0x77, Str("pair"), 2, 5}), 7);
  EXPECT_EQ(Logged(), (Lines{"pair: 2 5"}));
  EXPECT_TRUE(Warnings().empty());

  struct TCase {
    std::vector<int32_t> values;
    const char* warning;
  } cases[] = {
      {{0x77, Str("PAIR"), 2, 5, 9}, "CallFunctionInScript Called with incorrect param count: PAIR 3 requires 2"},
      {{0x77, Str("PAIR"), 2}, "CallFunctionInScript Called with incorrect param count: PAIR 1 requires 2"},
      {{0x77, Str("MISSING"), 2}, "CallFunctionInScript Unknown function called: MISSING"},
      {{0x78, Str("PAIR"), 2, 5}, "CallFunctionInScript Invalid script id"},
  };
  for (const TCase& c : cases) {
    int32_t minParams, maxParams;
    int32_t index = Handler().FindFunction("CallFunctionInScript", minParams, maxParams);
    EXPECT_EQ(Handler().CallFunction(index, c.values.data(), static_cast<int32_t>(c.values.size()), nullptr), 0);
    EXPECT_EQ(Warnings(), (Lines{c.warning}));
  }
  EXPECT_TRUE(Logged().empty());
}

TEST_F(BuiltinsScriptCallsTest, AnotherScriptsGlobalsAreReadAndSetButNeverMade) {
  EXPECT_EQ(Call("GetScriptGlobal", {Str("other"), Str("KNOWN")}), 0);
  EXPECT_EQ(Call("CheckScriptGlobal", {Str("other"), Str("KNOWN")}), 0);
  EXPECT_EQ(Call("SetScriptGlobal", {Str("other"), Str("KNOWN"), 9}), 0);
  EXPECT_EQ(Call("CheckScriptGlobal", {Str("other"), Str("KNOWN")}), 0);

  other->CallFunctionNamed("KNOW", nullptr);
  EXPECT_EQ(Call("CheckScriptGlobal", {Str("OTHER"), Str("KNOWN")}), 1);
  EXPECT_EQ(Call("GetScriptGlobal", {Str("OTHER"), Str("KNOWN")}), 3);
  EXPECT_EQ(Call("SetScriptGlobal", {Str("OTHER"), Str("KNOWN"), 9}), 1);
  EXPECT_EQ(Call("GetScriptGlobal", {Str("OTHER"), Str("KNOWN")}), 9);
  EXPECT_EQ(Call("GetScriptGlobal", {Str("NOSUCH"), Str("KNOWN")}), 0);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(BuiltinsScriptCallsTest, ACustomOrderWaitsForTheNextUpdateAndIsKeptForTheReplay) {
  ScreenState(battle).mScenarioScript = Compiled("SCENARIOS/S.BSF", kOther, SCRIPT_ID_SCENARIO);
  ScreenState(battle).mTurnTick = 12;
  // Values are numbers, never texts: a text handle travels as its number.
  const int32_t handle = Str("not read");
  EXPECT_EQ(Call("AddCustomOrder", {Str("PAIR"), 4, handle}), 0);
  EXPECT_EQ(Call("AddCustomOrderInScript", {0x77, Str("COUNT"), 1, 2, 3}), 0);
  EXPECT_TRUE(Logged().empty());
  ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), 2u);
  const TOrderRecord& first = ScreenState(battle).mPendingOrders[0];
  EXPECT_EQ(first.kind, ORDER_KIND_CUSTOM);
  EXPECT_EQ(first.owner, static_cast<int32_t>(SCRIPT_ID_SCENARIO));
  EXPECT_EQ(first.tick, 12);
  EXPECT_EQ(first.args[1], handle);
  EXPECT_EQ(first.args[2], 0);
  EXPECT_EQ(ScreenState(battle).mPendingOrders[1].owner, 0x77);

  battle->Orders().ExecutePendingOrders();
  EXPECT_EQ(Logged(), (Lines{"pair: 4 " + std::to_string(handle), "count: 1 2 3"}));
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 2u);
  EXPECT_STREQ(ScreenState(battle).mReplayOrders[1].name, "COUNT");

  // Refusals: the scenario's missing FUNCTION warns; another script's missing FUNCTION gives -1
  // quietly; an unknown script id warns and gives 0.
  EXPECT_EQ(Call("AddCustomOrder", {Str("MISSING")}), -1);
  EXPECT_EQ(Warnings(), (Lines{"AddCustomOrder Invalid parameters found"}));
  EXPECT_EQ(Call("AddCustomOrderInScript", {0x77, Str("MISSING")}), -1);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(Call("AddCustomOrderInScript", {0x99, Str("PAIR"), 1}), 0);
  EXPECT_EQ(Warnings(), (Lines{"AddCustomOrderInScript Invalid script id"}));
  EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());

  // A record whose script has gone runs nothing, and no instance stands in for it.
  TOrderRecord stale;
  stale.kind = ORDER_KIND_CUSTOM;
  stale.owner = 0x55;
  battle->Orders().RelinkOrderScript(stale);
  battle->Orders().ExecuteOrder(stale, false);
  EXPECT_TRUE(Logged().empty());
  EXPECT_EQ(ScreenState(battle).mReplayOrders.size(), 2u);
}

// A scenario whose orders issue orders: FIRST issues SECOND and THIRD, SECOND another THIRD;
// each draws from the synchronised generator. LOOP issues itself without end. FIRST and PAIR,
// which the tests issue from outside the scripts, have the checks another machine's replay
// asks of such orders.
const char* kChains =
    "FUNCTION PAIR(A, B)\n{\nLog(\"pair\", A, B)\nRETURN A + B\n}\n"
    "FUNCTION CHECK_PAIR(A, B)\n{\nRETURN 0\n}\n"
    "FUNCTION CHECK_FIRST(N)\n{\nRETURN 0\n}\n"
    "FUNCTION FIRST(N)\n{\nLog(\"first\", N)\nRand(0, 99)\nAddCustomOrder(\"SECOND\", N + 1)\n"
    "AddCustomOrder(\"THIRD\", N + 2)\nRETURN 0\n}\n"
    "FUNCTION SECOND(N)\n{\nLog(\"second\", N)\nRand(0, 99)\nAddCustomOrder(\"THIRD\", N + 10)\nRETURN 0\n}\n"
    "FUNCTION THIRD(N)\n{\nLog(\"third\", N)\nRand(0, 99)\nRETURN 0\n}\n"
    "FUNCTION NOTHING(N)\n{\nRETURN 0\n}\n"
    "FUNCTION LOOP(N)\n{\nAddCustomOrder(\"LOOP\", N + 1)\nRETURN 0\n}\n";

TEST_F(BuiltinsScriptCallsTest, OrdersAnOrderIssuesRunInItsUpdateAndReplayOnceEach) {
  ScreenState(battle).mScenarioScript = Compiled("SCENARIOS/S.BSF", kChains, SCRIPT_ID_SCENARIO);
  CCombat& combat = *battle->GetCombat();
  const std::uint32_t start = combat.mSeed;
  ScreenState(battle).mTurnTick = 11;
  EXPECT_EQ(Call("AddCustomOrder", {Str("FIRST"), 1}), 0);
  EXPECT_EQ(Call("AddCustomOrder", {Str("PAIR"), 4, 5}), 0);
  // The update runs a tick later than the orders were issued; all of it, what FIRST and
  // SECOND issue included, runs in it, after the orders issued before.
  ScreenState(battle).mTurnTick = 12;
  battle->Orders().ExecutePendingOrders();
  const Lines played{"first: 1", "pair: 4 5", "second: 2", "third: 3", "third: 12"};
  EXPECT_EQ(Logged(), played);
  EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());
  const std::vector<TOrderRecord> recorded = ScreenState(battle).mReplayOrders;
  ASSERT_EQ(recorded.size(), 5u);
  const char* names[] = {"FIRST", "PAIR", "SECOND", "THIRD", "THIRD"};
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(recorded[i].name, names[i]);
    EXPECT_EQ(recorded[i].tick, 12);
    EXPECT_EQ(recorded[i].seedBefore, i == 0 ? start : recorded[i - 1].seedAfter);
  }
  EXPECT_NE(recorded[0].seedAfter, recorded[0].seedBefore);
  EXPECT_EQ(recorded.back().seedAfter, combat.mSeed);

  // The replay holds every order of the turn: each runs once, at its tick, in step, and what
  // the FUNCTIONs issue again is not queued to run a second time after the replay.
  combat.mSeed = start;
  ScreenState(battle).mReplayOrders = recorded;
  battle->TurnFiles().StartReplay();
  battle->TurnFiles().ReplayTurn(true);
  EXPECT_EQ(Logged(), played);
  EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());
  EXPECT_TRUE(ScreenState(battle).mReplayOrders.empty());
  EXPECT_EQ(ScreenState(battle).mOutOfStep, 0);
  EXPECT_EQ(combat.mSeed, recorded.back().seedAfter);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(BuiltinsScriptCallsTest, WhileAReplayRunsAScriptsOrderIsAnsweredAsPlayedButNotQueued) {
  ScreenState(battle).mScenarioScript = Compiled("SCENARIOS/S.BSF", kChains, SCRIPT_ID_SCENARIO);
  // Waiting to start, replaying, and winding down after the last record.
  for (int32_t position : {-2, 0, 3, -45, -3}) {
    SCOPED_TRACE(position);
    ScreenState(battle).mReplayPosition = position;
    EXPECT_EQ(Call("AddCustomOrder", {Str("PAIR"), 1, 2}), 0);
    EXPECT_EQ(Call("AddCustomOrderInScript", {0x77, Str("COUNT"), 1, 2, 3}), 0);
    EXPECT_EQ(Call("AddCustomOrderInScript", {0x77, Str("MISSING")}), -1);
    EXPECT_EQ(Call("AddCustomOrder", {Str("MISSING")}), -1);
    EXPECT_EQ(Warnings(), (Lines{"AddCustomOrder Invalid parameters found"}));
    EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());
  }
  ScreenState(battle).mReplayPosition = -1;
  EXPECT_EQ(Call("AddCustomOrder", {Str("PAIR"), 1, 2}), 0);
  EXPECT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
}

TEST_F(BuiltinsScriptCallsTest, ThePendingListIsBoundedAndARunawayChainIsCutWithinItsUpdate) {
  ScreenState(battle).mScenarioScript = Compiled("SCENARIOS/S.BSF", kChains, SCRIPT_ID_SCENARIO);
  // A loop past the limit: the surplus is dropped, warned about once, and answered 0.
  const int32_t limit = static_cast<int32_t>(MAX_PENDING_ORDERS);
  for (int32_t i = 0; i < limit + 5; ++i) ASSERT_EQ(Call("AddCustomOrder", {Str("NOTHING"), i}), 0) << i;
  ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), MAX_PENDING_ORDERS);
  EXPECT_EQ(ScreenState(battle).mPendingOrders.back().args[0], limit - 1);
  EXPECT_EQ(Warnings(), (Lines{"AddCustomOrder Too many orders pending, dropped: NOTHING"}));
  // The battle goes on: the list runs and takes orders again.
  battle->Orders().ExecutePendingOrders();
  EXPECT_EQ(ScreenState(battle).mReplayOrders.size(), MAX_PENDING_ORDERS);
  EXPECT_EQ(Call("AddCustomOrderInScript", {SCRIPT_ID_SCENARIO, Str("NOTHING"), 0}), 0);
  EXPECT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mDroppedOrders, 0u);

  // An order that issues itself runs until the update has run as many orders as the list
  // holds, then the chain is cut.
  ScreenState(battle).mPendingOrders.clear();
  ScreenState(battle).mReplayOrders.clear();
  EXPECT_EQ(Call("AddCustomOrder", {Str("LOOP"), 0}), 0);
  battle->Orders().ExecutePendingOrders();
  EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty());
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), MAX_PENDING_ORDERS);
  EXPECT_EQ(ScreenState(battle).mReplayOrders.back().args[0], limit - 1);
  EXPECT_EQ(Warnings(), (Lines{"AddCustomOrder Too many orders pending, dropped: LOOP"}));
}

TEST_F(BuiltinsScriptCallsTest, TheScenarioIsCalledOnlyWhenItHasTheFunctionAndEnoughValues) {
  EXPECT_EQ(Call("TryToCallScenarioFunction", {Str("PAIR"), 1, 2}), 0);  // no scenario script
  ScreenState(battle).mScenarioScript = Compiled("SCENARIOS/S.BSF", kOther, SCRIPT_ID_SCENARIO);
  EXPECT_EQ(Call("TryToCallScenarioFunction", {Str("PAIR"), 1, 2, 3}), 3);
  EXPECT_EQ(Call("TryToCallScenarioFunction", {Str("PAIR"), 1}), 0);
  EXPECT_EQ(Call("TryToCallScenarioFunction", {Str("MISSING"), 1}), 0);
  EXPECT_EQ(Logged(), (Lines{"pair: 1 2"}));

  // The bonus scripts of a side without any answer -999; a side outside 0..1 warns.
  EXPECT_EQ(Call("CallBonusFunction", {Str("PAIR"), 1, 0, 0, 0}), BONUS_FUNCTION_MISSING);
  EXPECT_EQ(Call("CallBonusFunction", {Str("PAIR"), 2, 0, 0, 0}), 0);
  EXPECT_EQ(Warnings(), (Lines{"CallBonusFunction Invalid side value: PAIR 2"}));
}

TEST_F(BuiltinsScriptCallsTest, TheCallingScriptsIdAndTheBattleSwitches) {
  EXPECT_EQ(other->CallFunctionNamed("WHOAMI", nullptr), 0x77);
  EXPECT_EQ(Call("GetCurrentScriptID"), 0);
  Call("ClosePlugin");  // no calling script: nothing to close

  struct TCompass {
    int32_t angle, stored;
  } compass[] = {{90, 90}, {0, 0}, {359, 359}, {360, 0}, {-1, 0}};
  for (const TCompass& c : compass) {
    ScreenState(battle).mCompassNorth = 45;
    Call("SetCompassNorth", {c.angle});
    EXPECT_EQ(ScreenState(battle).mCompassNorth, c.stored) << c.angle;
  }

  EXPECT_EQ(Call("IsReaction"), 0);
  ScreenState(battle).mReactionInProgress = 1;
  EXPECT_EQ(Call("IsReaction"), 1);

  Call("SetAIFastMove", {5});
  EXPECT_EQ(ScreenState(battle).mAIFastMove, 1);
  Call("SetAIFastMove", {0});
  EXPECT_EQ(ScreenState(battle).mAIFastMove, 0);

  Call("SetStopOnNew", {0});
  EXPECT_EQ(ScreenState(battle).mNoStop, 1);
  Call("SetStopOnNew", {1});
  EXPECT_EQ(ScreenState(battle).mNoStop, 0);

  EXPECT_EQ(Call("InEditor"), 0);
  ScreenState(battle).mEditorMode = 1;
  EXPECT_EQ(Call("InEditor"), 1);
  ScreenState(battle).mEditorMode = 0;
  ScreenState(battle).mPreviewMode = 1;
  EXPECT_EQ(Call("InEditor"), 1);
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
