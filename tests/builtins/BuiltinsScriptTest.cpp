// Scripts compiled by the real compiler against the handler: names resolve at compile time,
// texts travel as handles, results come back into script variables.
#include "BuiltinsTestSupport.h"

#include "script/CScript.h"
#include "script/ScriptInstance.h"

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

}  // namespace
