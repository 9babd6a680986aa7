// Scripts compiled by the real compiler against the handler: names resolve at compile time,
// texts travel as handles, results come back into script variables.
#include "BuiltinsTestSupport.h"

#include "support/Fatal.h"

#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptProfiler.h"

#include <gtest/gtest.h>

namespace {

using builtinstest::BuiltinsTest;
using builtinstest::Lines;

const char* kScript = R"(
FUNCTION Run(A)
{
  INT n
  INT same
  StartWorkString(2)
  PrintWorkStringLiteral("Rifles", 2)
  PrintWorkStringInt(A, 2)
  same = StringCompare(GetWorkString(2), "RIFLES12")
  n = StringToInt("41")
  n = n + Min(A, 1)
  RETURN (n * 10) + same
}

FUNCTION Length(A)
{
  RETURN GetStringLength(A)
}
)";

TEST_F(BuiltinsTest, CompiledScriptsCallBuiltins) {
  CCScript script("TEST.BSF", kScript, handler_.get(), nullptr);
  CScriptInstance instance(&script, 1);
  int32_t paramCount;
  int32_t run = instance.FindFunction("Run", paramCount);
  ASSERT_GE(run, 0);
  int32_t args[1] = {12};
  EXPECT_EQ(instance.CallFunction(run, args, 1), 421);
  EXPECT_EQ(WorkString(2), "Rifles12");
  EXPECT_TRUE(Warnings().empty());

  // A number that is no text handle reads as "" with a warning.
  int32_t length = instance.FindFunction("Length", paramCount);
  args[0] = 0xFFFFFF;
  EXPECT_EQ(instance.CallFunction(length, args, 1), 0);
  EXPECT_EQ(Warnings(), Lines{"GetStringLength Invalid string reference: 16777215"});
}

// Each built-in a FUNCTION calls is a node of its own under it, named and numbered by its
// row; an index outside the table is refused before any row is read.
TEST_F(BuiltinsTest, TheProfilerCountsBuiltinsByRow) {
  CCScript script("PROFILED.BSF", "FUNCTION Run(A)\n{\n  RETURN Min(A, 3) + Max(A, Min(A, 1))\n}\n", handler_.get(), nullptr);
  CScriptInstance instance(&script, 1);
  int32_t paramCount;
  int32_t run = instance.FindFunction("Run", paramCount);
  ScriptProfilerSwitch(true);
  int32_t args[1] = {5};
  EXPECT_EQ(instance.CallFunction(run, args, 1), 8);
  int32_t none[1] = {};
  EXPECT_FATAL(handler_->CallFunction(429, none, 0, nullptr), "Function 429 is unknown or unhandled.  The max id is 429");
  const CScriptProfiler::TRoot* root = ScriptProfiler()->FirstRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->first, nullptr);
  EXPECT_STREQ(root->first->name, "Run");
  int mins = 0, maxes = 0;
  for (const TScriptProfileNode* child = root->first->firstChild; child; child = child->nextSibling) {
    EXPECT_EQ(child->kind, SCRIPT_PROFILE_BUILTIN);
    if (std::string(child->name) == "Min") {
      EXPECT_EQ(child->index, 8u);
      mins += static_cast<int>(child->calls);
    }
    if (std::string(child->name) == "Max") maxes += static_cast<int>(child->calls);
  }
  ScriptProfilerSwitch(false);
  EXPECT_EQ(mins, 2);
  EXPECT_EQ(maxes, 1);
}

}  // namespace
