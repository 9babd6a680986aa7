/*
 * Runs compiled scripts and checks which statements are executed, in what order and with which
 * variable values. Each test compiles its FUNCTIONs through CRun, calls them by name and compares
 * the results; where a result would not tell, the shared Handler() supplies printed values, Touch
 * calls and their lines. That record carries over between tests, so a test clears it before
 * relying on it. Later tests cover run-time errors, the depth at which recursion stops and the
 * current line the interpreter reports.
 */
#include "ScriptTestSupport.h"
#include "support/Fatal.h"

#include "script/ScriptError.h"
#include "script/ScriptRunState.h"

#include <gtest/gtest.h>

using scripttest::CRun;
using scripttest::Handler;
using scripttest::Repeat;

namespace {

TEST(ScriptControlFlowTest, IfElseRunsExactlyOneBlock) {
  CRun run(R"(
FUNCTION Pick(N)
{
  IF (N > 0)
  {
    Print(1)
  }
  ELSE
  {
    Print(2)
  }
  IF (N == 5)
  {
    RETURN 50
  }
  RETURN 0
}
)");
  Handler().printed.clear();
  EXPECT_EQ(run("Pick", {5}), 50);
  EXPECT_EQ(run("Pick", {-1}), 0);
  EXPECT_EQ(Handler().printed, (std::vector<std::vector<int32_t>>{{1}, {2}}));
}

// ELSE IF is no chained test: the rest of the line after ELSE is dropped, so the test for 0 has to
// be nested inside the block.
TEST(ScriptControlFlowTest, ElseLineIgnoresTheRestAndNestedIfsWork) {
  CRun run(R"(
FUNCTION Sign(N)
{
  IF (N < 0)
  {
    RETURN -1
  }
  ELSE IF this text is never read
  {
    IF (N == 0)
    {
      RETURN 0
    }
  }
  RETURN 1
}
)");
  EXPECT_EQ(run("Sign", {-4}), -1);
  EXPECT_EQ(run("Sign", {0}), 0);
  EXPECT_EQ(run("Sign", {9}), 1);
}

TEST(ScriptControlFlowTest, ForLoopsAndReturnFromInsideThem) {
  CRun run(R"(
FUNCTION Sum(N)
{
  INT i
  INT total
  FOR (i = 1; i <= N; i++)
  {
    total += i
  }
  RETURN total
}

FUNCTION Down(N)
{
  INT i
  INT total
  FOR (i = N; i > 0; i--)
  {
    total = (total * 10) + i
  }
  RETURN total
}

FUNCTION FirstOver(N)
{
  INT i
  FOR (i = 0; i < 100; i += 7)
  {
    IF (i > N)
    {
      RETURN i
    }
  }
  RETURN -1
}

FUNCTION Steps(N)
{
  INT i
  INT taken
  FOR (i = 0; Add(i, 0) < N; i = i + 2)
  {
    taken++
    BREAK
  }
  RETURN taken
}

FUNCTION Skip(N)
{
  INT i
  INT seen
  FOR (i = 0; i < N; i++)
  {
    seen++
    i++
  }
  RETURN seen
}

FUNCTION NoReturn()
{
  INT i
  FOR (i = 0; i < 3; i++)
  {
  }
}

FUNCTION Stepped(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i += 3)
  {
    total += i
    total = total * 2
  }
  RETURN total
}

FUNCTION Both(N)
{
  INT i
  INT total
  FOR (i = 0; i < N && total < 20; i += 1)
  {
    total += i
  }
  RETURN (total * 100) + i
}
)");
  EXPECT_EQ(run("Sum", {10}), 55);
  EXPECT_EQ(run("Sum", {0}), 0);
  // The digits are appended as i falls, 3, 32, 321, so the result shows the order of the passes
  // too.
  EXPECT_EQ(run("Down", {3}), 321);
  EXPECT_EQ(run("FirstOver", {20}), 21);
  EXPECT_EQ(run("FirstOver", {200}), -1);
  EXPECT_EQ(run("Steps", {9}), 5);  // BREAK is a breakpoint: the loop goes on
  // The body raises i as well as the header, so i is 0, 2, 4, 6, 8: five passes.
  EXPECT_EQ(run("Skip", {10}), 5);
  EXPECT_EQ(run("NoReturn"), 0);
  // i takes 0, 3, 6 and 9, each added before the doubling, which makes 66.
  EXPECT_EQ(run("Stepped", {10}), ((((0 * 2) + 3) * 2 + 6) * 2 + 9) * 2);
  EXPECT_EQ(run("Stepped", {0}), 0);
  EXPECT_EQ(run("Both", {100}), 2107);  // 0+1+..+6 = 21 stops it after i = 6
  EXPECT_EQ(run("Both", {3}), 303);
}

// Fib calls itself twice in one sum, and whichever call comes second reads N after the first has
// returned. An N left behind by the inner call would give it the wrong argument.
TEST(ScriptControlFlowTest, RecursionRestoresParametersAndLocals) {
  CRun run(R"(
FUNCTION Fact(N)
{
  INT r
  r = N
  IF (N <= 1)
  {
    RETURN 1
  }
  r = r * Fact(N - 1)
  RETURN r
}

FUNCTION Fib(N)
{
  IF (N < 2)
  {
    RETURN N
  }
  RETURN Fib(N - 1) + Fib(N - 2)
}
)");
  EXPECT_EQ(run("Fact", {1}), 1);
  EXPECT_EQ(run("Fact", {5}), 120);
  EXPECT_EQ(run("Fact", {12}), 479001600);
  EXPECT_EQ(run("Fib", {20}), 6765);
}

// Inner(0) to Inner(3) add up to 6 and Outer's i ends at 4; the result holds both, so a change to
// either shows.
TEST(ScriptControlFlowTest, FunctionsSharingALocalNameDoNotDisturbEachOther) {
  CRun run(R"(
FUNCTION Inner(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i++)
  {
    total += 1
  }
  RETURN total
}

FUNCTION Outer()
{
  INT i
  INT total
  FOR (i = 0; i < 4; i++)
  {
    total += Inner(i)
  }
  RETURN (total * 100) + i
}
)");
  EXPECT_EQ(run("Outer"), 6 * 100 + 4);
}

// calls is 0 at the start of every call, so the IF block is entered each time; kept, declared
// inside that block, is not cleared and goes 1, 2, 3.
TEST(ScriptControlFlowTest, LocalsAreZeroedButNestedBlockLocalsKeepTheirValue) {
  CRun run(R"(
FUNCTION Count()
{
  INT calls
  IF (calls == 0)
  {
    INT kept
    kept++
    calls = kept
  }
  RETURN calls
}
)");
  EXPECT_EQ(run("Count"), 1);
  EXPECT_EQ(run("Count"), 2);
  EXPECT_EQ(run("Count"), 3);
}

// Both parameters are the same variable. A result of 709 would mean that the first argument, not
// the caller's 5, was put back.
TEST(ScriptControlFlowTest, ParameterDeclaredTwiceLeavesTheCallersVariableIntact) {
  CRun run(R"(
FUNCTION Twice(A, A)
{
  RETURN A
}

FUNCTION Caller(A)
{
  INT r
  r = Twice(7, 9)
  RETURN (A * 100) + r
}
)");
  EXPECT_EQ(run("Caller", {5}), 509);  // the second binding wins inside; 5 comes back
}

TEST(ScriptControlFlowTest, ConditionsShortCircuit) {
  CRun run(R"(
FUNCTION And(A)
{
  IF (A == 1 && Touch(1) == 1)
  {
    RETURN 1
  }
  RETURN 0
}

FUNCTION Or(A)
{
  IF (A == 1 || Touch(1) == 1)
  {
    RETURN 1
  }
  RETURN 0
}

FUNCTION Nested(A, B)
{
  IF ((A == 1 || B == 1) && (Touch(A) == 1 || Touch(B) == 1))
  {
    RETURN 1
  }
  RETURN 0
}
)");
  // Touch counts its calls, so touches tells whether the right-hand side was evaluated at all.
  Handler().touches = 0;
  EXPECT_EQ(run("And", {0}), 0);
  EXPECT_EQ(Handler().touches, 0);
  EXPECT_EQ(run("And", {1}), 1);
  EXPECT_EQ(Handler().touches, 1);
  Handler().touches = 0;
  EXPECT_EQ(run("Or", {1}), 1);
  EXPECT_EQ(Handler().touches, 0);
  EXPECT_EQ(run("Or", {0}), 1);
  EXPECT_EQ(Handler().touches, 1);
  Handler().touches = 0;
  EXPECT_EQ(run("Nested", {0, 0}), 0);
  EXPECT_EQ(Handler().touches, 0);
  EXPECT_EQ(run("Nested", {1, 0}), 1);
  EXPECT_EQ(Handler().touches, 1);
  EXPECT_EQ(run("Nested", {0, 1}), 1);
  // One call is left over from the run before; this run adds two, because Touch(0) fails the first
  // half of the || and Touch(1) is tried next.
  EXPECT_EQ(Handler().touches, 3);
}

TEST(ScriptControlFlowTest, GlobalsWithIndexedNames) {
  CRun run(R"(
FUNCTION Store(V)
{
  INT i
  SetGlobal("Score", V)
  FOR (i = 0; i < 3; i++)
  {
    SetGlobal("Score", V + i, i)
  }
}

FUNCTION Read(I)
{
  RETURN GetGlobal("Score", I)
}

FUNCTION ReadPlain()
{
  RETURN GetGlobal("Score") + GetGlobal("Never")
}
)");
  run("Store", {10});
  EXPECT_EQ(run("Read", {0}), 10);
  EXPECT_EQ(run("Read", {2}), 12);
  EXPECT_EQ(run("ReadPlain"), 10);
  CScriptGlobals& globals = run.instance->GetGlobals();
  // From outside, an indexed global is found under its name, a # and the index.
  EXPECT_EQ(globals.GetGlobal("Score#1"), 11);
  EXPECT_TRUE(globals.HasGlobal("Never"));  // reading creates it
  EXPECT_FALSE(globals.HasGlobal("score"));  // names are exact

  // Each instance has its own globals over the one compiled script.
  CScriptInstance other(run.script.get(), 2);
  int32_t count = 0;
  int32_t read = other.FindFunction("ReadPlain", count);
  EXPECT_EQ(other.CallFunction(read, nullptr, 0), 0);
}

TEST(ScriptControlFlowTest, GlobalsFromOutsideAndBadHandles) {
  CRun run("FUNCTION F()\n{\n  RETURN 0\n}\n");
  int32_t count = 0;
  int32_t get = run.instance->FindFunction("GetGlobal", count);
  int32_t set = run.instance->FindFunction("SetGlobal", count);
  // The two globals functions are numbered directly after the script's own, so with one FUNCTION
  // they are 1 and 2.
  EXPECT_EQ(get, run.script->GetFunctionCount());
  EXPECT_EQ(set, run.script->GetFunctionCount() + 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(run.instance->FindFunction("getglobal", count), -1);
  // A value that is no script string never reaches the globals.
  int32_t bad[3] = {12345, 7, 0};
  EXPECT_EQ(run.instance->CallFunction(set, bad, 2), 0);
  EXPECT_EQ(run.instance->CallFunction(get, bad, 1), 0);
  EXPECT_EQ(run.instance->CallFunction(set, bad, 1), 0);  // too few: a warning, nothing set
  EXPECT_EQ(run.instance->GetGlobals().GetSlot(0).name[0], 0);
}

TEST(ScriptControlFlowTest, RunTimeErrorsEndTheProgramWhateverTheAnswer) {
  CRun run(R"(
FUNCTION Deep(N)
{
  RETURN Deep(N + 1)
}
)");
  scripttest::CBoxAnswers box;
  // The answer true makes no difference: the error is still fatal, after exactly one box.
  box.answers = {true};
  EXPECT_FATAL_CONTAINS(run("Deep", {0}), "FUNCTION calls nested too deeply (max is 1000): Deep");
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0],
            "Script Error in TEST.BSF:\nFUNCTION calls nested too deeply (max is 1000): Deep\nContext:\n"
            "  RETURN Deep(N + 1)\n}\n");
  // The depth counter is global and must be back at 0 after the abandoned calls, or the next run
  // would start with less depth left.
  EXPECT_EQ(gScriptCallDepth, 0);

  int32_t count = 0;
  int32_t deep = run.instance->FindFunction("Deep", count);
  EXPECT_FATAL_CONTAINS(run.instance->CallFunction(deep, nullptr, 0), "Failed to correctly call FUNCTION Deep");
  // Deep is 0, GetGlobal 1 and SetGlobal 2, so deep + 3 is the first index past them all.
  // GetFunction takes the script's own FUNCTIONs only, so there deep + 1 is already out of range.
  EXPECT_FATAL(run.instance->CallFunction(deep + 3, nullptr, 0), "function < mFunctions.NumElements()");
  EXPECT_FATAL(run.script->CallWithContext(deep, nullptr, 0, nullptr), "context");
  EXPECT_FATAL(run.script->GetFunction(deep + 1), "index < GetFunctionCount()");
}

// R calls itself from inside `count` blocks opened by `open`, in `statement`.
std::string Recursion(const std::string& open, int count, const std::string& statement) {
  // Each repetition of open gets one { and one }; a further block opened inside open has to be
  // closed by statement.
  return "FUNCTION R(N)\n{\n  INT i\n" + Repeat(open + "\n{\n", count) + statement + "\n" + Repeat("}\n", count) +
         "RETURN 1\n}\n";
}

// Each call nests blocks and expressions as deeply as a line and a FUNCTION may: the calls
// stop with a script error well before the stack runs out (this test also runs under the
// address sanitizer, whose frames are the largest), while recursion through ordinary nesting
// still goes the full 1000 calls deep.
TEST(ScriptControlFlowTest, RecursionThroughDeepNestingStopsBeforeTheStackRunsOut) {
  const std::string recurse = "RETURN R(N + 1)";
  // Each shape keeps to the compile limits of 64 blocks and 100 levels, so CRun can compile it and
  // the error comes from running.
  const std::string shapes[] = {
      Recursion("FOR (i = 0; i < 1; i++)", 64, recurse),
      Recursion("IF (N >= 0)", 64, recurse),
      Recursion("IF (N < 0)\n{\n}\nELSE", 64, recurse),
      Recursion("", 0, "RETURN " + Repeat("Add(1, ", 97) + "R(N + 1)" + Repeat(")", 97)),
      Recursion("", 0, "RETURN " + Repeat("1 + ", 96) + "R(N + 1)"),
      Recursion("IF (" + Repeat("(", 97) + "R(N + 1) > 0" + Repeat(")", 97) + ")", 1, "RETURN 1"),
  };
  scripttest::CBoxAnswers box;
  for (const std::string& shape : shapes) {
    SCOPED_TRACE(shape.substr(0, 200));
    CRun run(shape);
    EXPECT_FATAL_CONTAINS(run("R", {0}), "FUNCTION calls nested too deeply with their blocks and expressions: R");
    EXPECT_EQ(gScriptCallDepth, 0);
    EXPECT_EQ(gScriptStackUse, 0);
  }
  // The statement closes the FOR and Recursion closes the IF. N goes from 0 to 999, which is 1000
  // calls: the last returns 1 and the other 999 add 1 each.
  CRun ordinary(Recursion("IF (N < 999)\n{\nFOR (i = 0; i < 1; i++)", 1, "RETURN 1 + R(N + 1)\n}"));
  EXPECT_EQ(ordinary("R", {0}), 1000);
  EXPECT_EQ(gScriptStackUse, 0);
}

TEST(ScriptControlFlowTest, CurrentLineFollowsTheStatements) {
  // Lines are counted through the whole source: F takes 1 to 6, so G's two RETURNs are on 11 and
  // 13.
  CRun run("FUNCTION F()\n{\n  INT x\n  x = 1\n  Print(x)\n}\n"
           "FUNCTION G(N)\n{\n  IF (N < 2)\n  {\n    RETURN N\n  }\n  RETURN 0\n}\n");
  EXPECT_EQ(run("G", {1}), 1);
  EXPECT_EQ(ScriptCurrentLine(), 11u);
  EXPECT_EQ(run("G", {5}), 0);
  EXPECT_EQ(ScriptCurrentLine(), 13u);
  run("F");
  EXPECT_EQ(ScriptCurrentLine(), 5u);
  EXPECT_EQ(std::string(ScriptCurrentLineText()).substr(0, 10), "  Print(x)");
  EXPECT_EQ(ScriptGetRunningScript(), run.script.get());
  // The instance is built over the script, so it goes first. After that the interpreter must no
  // longer name the script or a line of it.
  run.instance.reset();
  run.script.reset();
  EXPECT_EQ(ScriptGetRunningScript(), nullptr);
  EXPECT_EQ(ScriptCurrentLine(), 0u);
}

// A FOR's start and first test run on the FOR's line; its later tests on the line of the
// statement last run in its block. A condition's tests run on its IF's line.
TEST(ScriptControlFlowTest, CurrentLineInsideLoopsAndConditions) {
  CRun run("FUNCTION F(N)\n{\n  INT i\n  FOR (i = Touch(0); i < Touch(N); i++)\n  {\n"
           "    IF (i == Touch(1))\n    {\n      Print(i)\n    }\n    ELSE\n    {\n      Print(0)\n    }\n"
           "  }\n  RETURN Touch(7)\n}\n"
           "FUNCTION G()\n{\n  INT i\n  FOR (i = 0; i < 2; i++)\n  {\n    IF (Touch(i) == 5 || (Touch(i) < 0 && i == 1))\n"
           "    {\n    }\n  }\n  RETURN Touch(9)\n}\n");
  Handler().touchLines.clear();
  Handler().keepTouchLines = true;
  EXPECT_EQ(run("F", {2}), 7);
  // The start and first test give 4 and 4. For i = 0 the IF gives 6 and the next test 12, after
  // Print(0); for i = 1 they give 6 and 8, after Print(i). The RETURN gives 15.
  EXPECT_EQ(Handler().touchLines, (std::vector<uint32_t>{4, 4, 6, 12, 6, 8, 15}));
  Handler().touchLines.clear();
  EXPECT_EQ(run("G"), 9);
  EXPECT_EQ(Handler().touchLines, (std::vector<uint32_t>{22, 22, 22, 22, 26}));
  Handler().keepTouchLines = false;
}

}  // namespace
