// The strength rules every scenario shares (R_COMMON.BSF and SCEN_COMMON.BSF of data/), run
// against the real built-ins: a side's strength in per cent from the cost of its active units
// and of its losses, and the winner check's form of it that counts a side with nothing placed
// and nothing lost as whole.
#include "BuiltinsBattleFixture.h"

#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string SharedScript(const char* name) {
  std::ifstream file(testsupport::SourceDir() + "/data/DATA/BATTLE/SCRIPTS/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Side 0: two WALKERs (cost 100 each); side 1: one TANK (cost 300).
class ScenarioStrengthTest : public builtinstest::BuiltinsBattleTest {
 protected:
  void SetUp() override {
    BuildArena();
    BuildBattle();
    Unit(0, 0, 0, 10, 10);
    Unit(0, 1, 0, 11, 10);
    Unit(1, 0, 1, 20, 20);
    const std::string text = SharedScript("R_COMMON.BSF") + "\n" + SharedScript("SCEN_COMMON.BSF");
    compiled = std::make_unique<CCScript>("STRENGTH.BSF", text.c_str(), &Handler(), nullptr);
    script = std::make_unique<CScriptInstance>(compiled.get(), 4096);
  }
  std::int32_t Ask(const char* function, std::int32_t side) {
    const TScriptNamedValue values[] = {{"SIDE", side}, {"", 0}};
    bool found = false;
    const std::int32_t answer = script->CallFunctionNamed(function, values, &found);
    EXPECT_TRUE(found) << function;
    return answer;
  }

  std::unique_ptr<CCScript> compiled;
  std::unique_ptr<CScriptInstance> script;
};

TEST_F(ScenarioStrengthTest, StrengthOfEachSideFromWhatIsLeftAndWhatWasLost) {
  struct Case {
    const char* what;
    std::int32_t lost0, lost1;
    bool walkerDead, tankDead;
    std::int32_t strength0, strength1;  // R_Strength
    std::int32_t full0, full1;          // R_StrengthOrFull
  };
  const Case cases[] = {
      {"nothing lost", 0, 0, false, false, 100, 100, 100, 100},
      {"a third lost, rounded down", 100, 150, false, false, 66, 66, 66, 66},
      {"a dead unit counts as lost only through the losses", 100, 0, true, false, 50, 100, 50, 100},
      {"everything lost", 100, 300, true, true, 50, 0, 50, 0},
      {"nothing left and nothing lost is whole only for the winner check", 0, 0, false, true, 100, 0, 100, 100},
      {"losses below nothing leave no strength", -300, -400, false, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Call("SetUniversalVar", {Str("LostCost0"), c.lost0});
    Call("SetUniversalVar", {Str("LostCost1"), c.lost1});
    battle->GetSide(0).mUnits[1].mDead = c.walkerDead ? 1 : 0;
    battle->GetSide(1).mUnits[0].mDead = c.tankDead ? 1 : 0;
    EXPECT_EQ(Ask("R_Strength", 0), c.strength0);
    EXPECT_EQ(Ask("R_Strength", 1), c.strength1);
    EXPECT_EQ(Ask("R_StrengthOrFull", 0), c.full0);
    EXPECT_EQ(Ask("R_StrengthOrFull", 1), c.full1);
  }
}

}  // namespace
