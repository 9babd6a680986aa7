/*
 * Checks the call tree the script profiler builds and the text report made from it. The first test
 * runs a real recursive script with the profiler off, on and off again. The second builds a tree
 * by hand through Begin and End, on a fake clock it moves itself, so that the times in the report
 * are exact. The profiler, its clock and the running script are global state, which is why the
 * tests switch or clear what they set before they end.
 */
#include "ScriptTestSupport.h"

#include "script/ScriptProfiler.h"
#include "script/ScriptRunState.h"
#include "support/NumberedName.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

using scripttest::CRun;

namespace {

// Walks the siblings in the loop and goes down to children by recursion, so it must be given the
// first node of a list. A null node gives 0, which ends the recursion.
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
  // The top node counts only the outermost call, as the recursive calls hang below it as children.
  // One call costs itself plus the calls for N - 1 and N - 2, giving 1, 1, 3, 5, 9 and 15 for N
  // from 0 to 5.
  EXPECT_EQ(root->first->calls, 1u);
  EXPECT_EQ(root->first->kind, SCRIPT_PROFILE_FUNCTION);
  EXPECT_EQ(CountCalls(root->first), 15u);  // fib 5 makes 15 calls
  std::string dump = ScriptProfiler()->Dump();
  // The time comes from the real clock and cannot be foretold, so only the text around it is
  // compared; rfind from position 0 tests for a prefix.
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

namespace {

uint64_t gFakeNs = 0;
uint64_t FakeClock() { return gFakeNs; }

// A call of `selfUs` microseconds of its own around whatever `inner` calls.
template <class Inner>
void Profile(const char* name, uint32_t kind, uint32_t index, uint64_t selfUs, Inner inner) {
  // The clock moves between Begin and End both in `inner` and here, so the node's total is its own
  // time plus that of everything it calls.
  ScriptProfiler()->Begin(name, kind, index);
  inner();
  gFakeNs += selfUs * 1000;
  ScriptProfiler()->End();
}
void Leaf(const char* name, uint32_t kind, uint32_t index, uint64_t selfUs) {
  Profile(name, kind, index, selfUs, [] {});
}
constexpr uint32_t kFn = SCRIPT_PROFILE_FUNCTION;
constexpr uint32_t kBi = SCRIPT_PROFILE_BUILTIN;
constexpr uint32_t kNoIndex = UINT32_MAX;

TEST(ScriptProfilerTest, TheReportRanksScriptsFunctionsChildrenAndBuiltins) {
  ScriptProfilerSetClock(&FakeClock);
  ScriptProfilerSwitch(true);
  std::unique_ptr<CCScript> script = scripttest::Compile("FUNCTION X()\n{\n  RETURN 0\n}\n", "A.BSF");
  ScriptSetRunningScript(script.get());
  // Entered in an order other than the report's.
  for (uint32_t i = 1; i <= 9; ++i) {
    const std::string name = NumberedName("T", i);
    Leaf(name.c_str(), kFn, kNoIndex, i * 100);
  }
  // H totals 1 + 2 + 0.5 = 3.5 ms, G 1 + 0.2 + 1 + 3.5 + 0.3 = 6.0, and F1 1 + 0.5 + 6 + 0.2 + 2 =
  // 9.7. With the 4.5 of T1 to T9 the script comes to 14.2, of which F1 is 68%.
  Profile("F1", kFn, kNoIndex, 1000, [] {
    Leaf("L", kFn, kNoIndex, 500);
    Profile("G", kFn, kNoIndex, 1000, [] {
      Leaf("Bw", kBi, 11, 200);
      Leaf("Bx", kBi, 5, 1000);
      Profile("H", kFn, kNoIndex, 1000, [] {
        // Bx is called here and directly by G, and the report joins both into one line under G:
        // 1.0 + 2.0 = 3.0 in 2 calls. H gets no line of its own.
        Leaf("Bx", kBi, 5, 2000);
        Leaf("By", kBi, 7, 500);
      });
      Leaf("Bz", kBi, 9, 300);
    });
    Leaf("M", kFn, kNoIndex, 200);
    Leaf("K", kFn, kNoIndex, 2000);
  });
  // A new path on the same script is enough to start a new root, so one compiled script serves for
  // all five report sections.
  script->SetPath("E.BSF");
  Leaf("Z", kFn, kNoIndex, 0);
  script->SetPath("D.BSF");
  // V takes 0.2 ms and is left out of the report although it is U's only child, but its time still
  // counts in U's 1.0.
  Profile("U", kFn, kNoIndex, 800, [] { Leaf("V", kFn, kNoIndex, 200); });
  script->SetPath("C.BSF");
  Profile("R", kFn, kNoIndex, 1000, [] { Profile("S", kFn, kNoIndex, 500, [] { Leaf("W", kBi, 4, 500); }); });
  script->SetPath("B.BSF");
  Profile("P", kFn, kNoIndex, 2000, [] { Leaf("Q", kBi, 3, 1000); });

  EXPECT_EQ(ScriptProfiler()->Dump(),
            "** A.BSF (TIME:14.2) (FNS: 10) **\n"
            "    F1 9.7 [68%]\n"
            "       G 6.0 [42%]\n"
            "         Bx 3.0 [21%] 2 calls\n"
            "         By 0.5 [3%] 1 calls\n"
            "         Bz 0.3 [2%] 1 calls\n"
            "       K 2.0 [14%]\n"
            "       L 0.5 [3%]\n"
            "    T9 0.9 [6%]\n"
            "    T8 0.8 [5%]\n"
            "    T7 0.7 [4%]\n"
            "    T6 0.6 [4%]\n"
            "    T5 0.5 [3%]\n"
            "    T4 0.4 [2%]\n"
            "    T3 0.3 [2%]\n"
            "** B.BSF (TIME:3.0) (FNS: 1) **\n"
            "    P 3.0 [100%]\n"
            "       Q 1.0 [33%]\n"
            "** C.BSF (TIME:2.0) (FNS: 1) **\n"
            "    R 2.0 [100%]\n"
            "       S 1.0 [50%]\n"
            "         W 0.5 [25%] 1 calls\n"
            "** D.BSF (TIME:1.0) (FNS: 1) **\n"
            "    U 1.0 [100%]\n"
            "** E.BSF (TIME:0.0) (FNS: 1) **\n"
            "    Z 0.0 [0%]\n");

  // Times past 2^32 nanoseconds, and a clock that runs backwards, add what they should.
  ScriptProfiler()->Clear();
  // Five million microseconds are 5,000,000,000 ns, more than 32 bits can hold, and must show as
  // 5000.0 ms.
  Leaf("Long", kFn, kNoIndex, 5000000);
  ScriptProfiler()->Begin("Back", kFn, kNoIndex);
  // The call now ends before it began. The unsigned difference would wrap to a huge time, so 0.0
  // is expected instead.
  gFakeNs -= 1000;
  ScriptProfiler()->End();
  EXPECT_EQ(ScriptProfiler()->Dump(), "** B.BSF (TIME:5000.0) (FNS: 2) **\n    Long 5000.0 [100%]\n    Back 0.0 [0%]\n");

  // The script is destroyed when the test returns, so the global pointer to it has to be cleared
  // first.
  ScriptSetRunningScript(nullptr);
  ScriptProfilerSwitch(false);
  ScriptProfilerSetClock(nullptr);
}

}  // namespace
