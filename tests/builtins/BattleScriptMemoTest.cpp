// A remembered call (the victory rules, asked every tick) gives what running the FUNCTION would
// give, whatever changed in between: a unit's death, a universal value, the instance's globals,
// the work arrays, its own values; and a FUNCTION that keeps something between calls, draws from
// the battle's generator or warns runs every time.
#include "BuiltinsBattleFixture.h"

#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const char* const kScript = R"(FUNCTION ASK(WINNER)
{
  INT i
  INT n
  INT total
  n = GetUnitCount(0)
  FOR (i = 0; i < n; i++)
  {
    IF (GetUnitDead(GetUnitID(0, i)) == 0)
    {
      total += 1
    }
  }
  total += 10 * GetUniversalVar("Bonus")
  total += 100 * GetGlobal("G")
  total += 1000 * GetArray(3)
  total += 10000 * WINNER
  RETURN total
}
FUNCTION PRICE()
{
  INT side
  INT i
  INT total
  FOR (side = 0; side < 2; side++)
  {
    FOR (i = 0; i < GetUnitCount(side); i++)
    {
      IF (GetUnitDead(GetUnitID(side, i)) == 0)
      {
        total += GetUnitCost(GetUnitID(side, i))
      }
    }
  }
  RETURN total + 10000 * GetTurn()
}
FUNCTION COUNTER()
{
  INT calls
  IF (calls == 0)
  {
    INT seen
    seen++
    calls = seen
  }
  RETURN calls
}
FUNCTION DRAW()
{
  RETURN Rand(0, 1000)
}
FUNCTION WARN()
{
  RETURN GetUnitID(5, 0)
}
)";

class BattleScriptMemoTest : public builtinstest::BuiltinsBattleTest {
 protected:
  void SetUp() override {
    BuildArena();
    BuildBattle(40, 40, 77);
    Unit(0, 0, 0, 10, 10);
    Unit(0, 1, 0, 11, 10);
    Unit(1, 0, 1, 20, 20);
    compiled = std::make_unique<CCScript>("MEMO.BSF", kScript, &Handler(), nullptr);
    script = std::make_unique<CScriptInstance>(compiled.get(), 4096);
  }
  std::int32_t Remembered(const char* function, std::int32_t winner = 0) {
    const TScriptNamedValue values[] = {{"WINNER", winner}, {"", 0}};
    bool found = false;
    const std::int32_t answer = Handler().CallRemembered(script.get(), function, values, &found);
    EXPECT_TRUE(found) << function;
    return answer;
  }
  std::int32_t Run(const char* function, std::int32_t winner = 0) {
    const TScriptNamedValue values[] = {{"WINNER", winner}, {"", 0}};
    return script->CallFunctionNamed(function, values);
  }

  std::unique_ptr<CCScript> compiled;
  std::unique_ptr<CScriptInstance> script;
};

TEST_F(BattleScriptMemoTest, TheAnswerFollowsEverythingTheFunctionReads) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::int32_t winner;
    std::int32_t answer;
  };
  CBattleDisplay& screen = *battle;
  const Case cases[] = {
      {"as first asked", [] {}, 0, 2},
      {"nothing changed", [] {}, 0, 2},
      {"a unit died", [&screen] { screen.GetSide(0).mUnits[1].mDead = 1; }, 0, 1},
      {"a universal value", [this] { Call("SetUniversalVar", {Str("Bonus"), 4}); }, 0, 41},
      {"the instance's global", [this] { script->GetGlobals().SetGlobal("G", 2); }, 0, 241},
      {"a work array", [this] { Handler().mWorkArrays[0][3] = 5; }, 0, 5241},
      {"its own value", [] {}, 1, 15241},
      {"the unit lives again", [&screen] { screen.GetSide(0).mUnits[1].mDead = 0; }, 1, 15242},
      {"a unit more", [this] { Unit(0, 2, 0, 12, 10); }, 1, 15243},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Run("ASK", c.winner), c.answer);
    EXPECT_EQ(Remembered("ASK", c.winner), c.answer);
    EXPECT_EQ(Remembered("ASK", c.winner), c.answer);
  }
  EXPECT_TRUE(Warnings().empty());
}

// The unit-reading built-ins are not made again while nothing they read has changed; any of
// it changing, on either side, is seen.
TEST_F(BattleScriptMemoTest, TheAnswerFollowsCostsDeathsAndTheTurn) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::int32_t answer;
  };
  CBattleDisplay& screen = *battle;
  const Case cases[] = {
      {"as first asked", [] {}, 500},
      {"nothing changed", [] {}, 500},
      {"a template's cost", [this] { arena->GetSquadTemplate(1).mCost = 350; }, 550},
      {"a unit's template", [&screen] { screen.GetSide(0).mUnits[1].mSquadTemplate = 1; }, 800},
      {"the other side's unit died", [&screen] { screen.GetSide(1).mUnits[0].mDead = 1; }, 450},
      {"the turn", [&screen] { ScreenState(&screen).mHalfTurn = 3; }, 30450},
      {"the other side's unit more", [this] { Unit(1, 1, 0, 21, 20); }, 30550},
      {"a unit fewer", [&screen] { screen.GetSide(0).mUnitCount = 1; }, 30200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Run("PRICE"), c.answer);
    EXPECT_EQ(Remembered("PRICE"), c.answer);
    EXPECT_EQ(Remembered("PRICE"), c.answer);
  }
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(BattleScriptMemoTest, WhatACallKeepsDrawsOrWarnsHappensEveryTime) {
  // A variable of an inner block lives on from call to call.
  for (std::int32_t call = 1; call <= 3; ++call) EXPECT_EQ(Remembered("COUNTER"), call);

  CCombat& combat = *battle->GetCombat();
  for (int call = 0; call < 3; ++call) {
    const std::uint32_t seed = combat.mSeed;
    Remembered("DRAW");
    EXPECT_NE(combat.mSeed, seed) << call;
  }

  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(Remembered("WARN"), 0);
    EXPECT_EQ(Warnings().size(), 1u) << call;
  }

  // A FUNCTION the script lacks is not found, and no script at all finds nothing.
  bool found = true;
  EXPECT_EQ(Handler().CallRemembered(script.get(), "MISSING", nullptr, &found), 0);
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(Handler().CallRemembered(nullptr, "ASK", nullptr, &found), 0);
  EXPECT_FALSE(found);
}

}  // namespace
