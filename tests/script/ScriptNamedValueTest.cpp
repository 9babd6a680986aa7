#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using scripttest::CRun;

namespace {

TScriptNamedValue Named(const char* name, int32_t value) {
  TScriptNamedValue v{};
  std::strncpy(v.name, name, sizeof v.name - 1);
  v.value = value;
  return v;
}

const char* const kHooks = R"(
FUNCTION Hook(UNIT, me, TileX, TILEY)
{
  RETURN (((ME * 1000) + (unit * 100)) + (tilex * 10)) + TileY
}

FUNCTION Twice(ME, ME)
{
  RETURN ME
}

FUNCTION NoParams()
{
  RETURN 42
}
)";

TEST(ScriptNamedValueTest, EachValueGoesToTheParameterOfItsName) {
  CRun run(kHooks);
  // The order of the list does not matter, case does not matter, extra values are ignored
  // and a parameter no value names gets 0.
  const TScriptNamedValue values[] = {Named("TILEX", 4), Named("OBJECTID", 99), Named("ME", 3),
                                      Named("unit", 5), Named("", 0)};
  bool found = false;
  EXPECT_EQ(run.instance->CallFunctionNamed("hook", values, &found), 3540);
  EXPECT_TRUE(found);
  EXPECT_EQ(run.instance->CallFunctionNamed("NoParams", values, &found), 42);
  EXPECT_EQ(run.instance->CallFunctionNamed("Hook", nullptr, &found), 0);
  EXPECT_TRUE(found);
}

TEST(ScriptNamedValueTest, UnknownFunctionIsSkipped) {
  CRun run(kHooks);
  const TScriptNamedValue values[] = {Named("ME", 3), Named("", 0)};
  bool found = true;
  EXPECT_EQ(run.instance->CallFunctionNamed("STARTTURN", values, &found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(run.instance->CallFunctionNamed("GetGlobal", values, &found), 0);
  EXPECT_FALSE(found);
}

TEST(ScriptNamedValueTest, ParameterDeclaredTwiceTakesTheValueInTheFirstOnly) {
  CRun run(kHooks);
  const TScriptNamedValue values[] = {Named("ME", 7), Named("", 0)};
  // The first ME gets 7, the second 0, and the second binding is the one the body sees.
  EXPECT_EQ(run.instance->CallFunctionNamed("Twice", values), 0);
}

}  // namespace
