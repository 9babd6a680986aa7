#include "ScriptTestSupport.h"

#include "script/ScriptProfiler.h"

#include <gtest/gtest.h>

using scripttest::CRun;

namespace {

uint32_t CountCalls(const TScriptProfileNode* node) {
  uint32_t calls = 0;
  for (; node; node = node->nextSibling) calls += node->calls + CountCalls(node->firstChild);
  return calls;
}

TEST(ScriptProfilerTest, CountsEveryCallOnlyWhileOn) {
  CRun run("FUNCTION Fib(N)\n{\n  IF (N < 2)\n  {\n    RETURN N\n  }\n  RETURN Fib(N - 1) + Fib(N - 2)\n}\n");
  run("Fib", {5});
  EXPECT_EQ(ScriptProfiler(), nullptr);

  ScriptProfilerSwitch(true);
  run("Fib", {5});
  const CScriptProfiler::TRoot* root = ScriptProfiler()->FirstRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->path, "TEST.BSF");
  ASSERT_NE(root->first, nullptr);
  EXPECT_STREQ(root->first->name, "Fib");
  EXPECT_EQ(root->first->calls, 1u);
  EXPECT_EQ(root->first->kind, SCRIPT_PROFILE_FUNCTION);
  EXPECT_EQ(CountCalls(root->first), 15u);  // fib 5 makes 15 calls
  std::string dump = ScriptProfiler()->Dump();
  EXPECT_EQ(dump.rfind("** TEST.BSF (TIME:", 0), 0u) << dump;
  EXPECT_NE(dump.find("(FNS: 1) **\n    Fib "), std::string::npos) << dump;
  EXPECT_NE(dump.find("\n       Fib "), std::string::npos) << dump;

  ScriptProfiler()->Clear();
  EXPECT_EQ(ScriptProfiler()->FirstRoot(), nullptr);
  ScriptProfilerSwitch(false);
  EXPECT_EQ(ScriptProfiler(), nullptr);
  run("Fib", {3});
}

}  // namespace
