// Running a FUNCTION must not touch the heap: the computer opponent and every reaction run in
// the interpreter many thousands of times a turn. Every allocation of this test program is
// counted, and the count must not move while scripts run.
#include "ScriptTestSupport.h"
#include "support/CountingNew.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptAllocationTest, RunningFunctionsAllocatesNothing) {
  scripttest::CRun run(R"(
FUNCTION Fib(N)
{
  IF (N < 2)
  {
    RETURN N
  }
  RETURN Fib(N - 1) + Fib(N - 2)
}

FUNCTION Work(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i++)
  {
    total += Add(i, Touch(1))
    IF ((total > 5) && (i != 3))
    {
      SetGlobal("Total", total, i)
    }
    ELSE
    {
      total = total + GetGlobal("Total")
    }
  }
  RETURN total + Fib(10)
}
)");
  run("Work", {3});  // globals take their slots on first use
  int32_t count = 0;
  int32_t fib = run.instance->FindFunction("Fib", count);
  int32_t work = run.instance->FindFunction("Work", count);
  const int32_t fifteen = 15, fifty = 50;
  unsigned long before = testsupport::HeapAllocations();
  EXPECT_EQ(run.instance->CallFunction(fib, &fifteen, 1), 610);
  run.instance->CallFunction(work, &fifty, 1);
  EXPECT_EQ(testsupport::HeapAllocations(), before);
}

}  // namespace
