// Fatal reports of readers run for content from outside become refusals.
#include "kernel/diagnostics/KernelRefusal.h"
#include "kernel/diagnostics/KernelReport.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// KernelReadRefusing runs the callable and gives true if it finishes. A fatal report inside makes
// it give false and puts the message in the reason, which is otherwise left alone.
TEST(KernelRefusalTest, AFatalReportInsideIsARefusalWithItsMessage) {
  std::string reason = "untouched";
  EXPECT_TRUE(KernelReadRefusing([] {}, reason));
  EXPECT_EQ(reason, "untouched");

  int reached = 0;
  EXPECT_FALSE(KernelReadRefusing(
      [&] {
        ++reached;
        KernelFatalErrorF("Bad ROT value %s = %d", "T7_0", 4);
        // Must not run: the report leaves the callable at once, so reached stays at 1.
        ++reached;
      },
      reason));
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(reason, "Bad ROT value T7_0 = 4");
  EXPECT_FALSE(KernelIsRefusing());
  EXPECT_NE(testsupport::ReadFileBytes(KernelGetLogPath()).find("Refused: Bad ROT value T7_0 = 4"), std::string::npos);

  // Inner refusals are the inner reader's; outside every scope a fault is fatal again.
  std::string inner;
  EXPECT_FALSE(KernelReadRefusing(
      [&] {
        EXPECT_FALSE(KernelReadRefusing([] { KASSERT(1 == 2); }, inner));
        // The inner scope has ended but the outer one hasn't, so leaving a scope must restore the
        // previous state, not just switch refusing off.
        EXPECT_TRUE(KernelIsRefusing());
        KernelFatalError("outer", __FILE__, __LINE__);
      },
      reason));
  EXPECT_EQ(inner, "1 == 2");
  EXPECT_EQ(reason, "outer");
  EXPECT_FATAL(KernelFatalErrorF("now fatal"), "now fatal");
}

TEST(KernelRefusalTest, OtherExceptionsPassThroughAndEndTheScope) {
  std::string reason;
  // Only fatal reports turn into refusals. Another exception reaches the caller, and the scope
  // must still end as it passes.
  EXPECT_THROW(KernelReadRefusing([] { throw std::runtime_error("not a report"); }, reason), std::runtime_error);
  EXPECT_FALSE(KernelIsRefusing());
}

}  // namespace
