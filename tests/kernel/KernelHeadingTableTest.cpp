/*
 * Recomputes each entry as 64 times the sine (x) and cosine (y) of its degree, truncated toward
 * zero, and compares it with gHeadingTable. A second test pins chosen entries to literal values,
 * so a mistake in the recomputation can't hide one in the table.
 */
#include "kernel/maths/KernelHeadingTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Truncation toward zero of the exact value: values that are whole numbers (where sin is 0,
// 1/2 or 1) must not fall to the integer below through rounding.
int ExactTruncate(long double value) {
  long double nearest = std::round(value);
  // If 64 * sin(30) came out as 31.999..., a plain cast would give 31 instead of 32.
  if (std::fabs(value - nearest) < 1e-9L) return static_cast<int>(nearest);
  return static_cast<int>(value);
}

TEST(KernelHeadingTable, EntriesAreTheTruncatedDirections) {
  const long double pi = 3.141592653589793238462643383279502884L;
  // At these degrees the table holds 24 where truncation gives 25: at 23, 64 * sin is about
  // 25.007, yet x is 24. The other component, 58, stays as computed.
  const int exceptions[] = {23, 67, 113, 157, 203, 247, 293, 337};
  for (int d = 0; d < HEADING_TABLE_ENTRIES; ++d) {
    long double r = d * pi / 180.0L;
    int x = ExactTruncate(64.0L * std::sin(r));
    int y = ExactTruncate(64.0L * std::cos(r));
    for (int e : exceptions) {
      if (d != e) continue;
      if (std::abs(x) == 25) x = x > 0 ? 24 : -24;
      if (std::abs(y) == 25) y = y > 0 ? 24 : -24;
    }
    EXPECT_EQ(gHeadingTable[d].x, x) << d;
    EXPECT_EQ(gHeadingTable[d].y, y) << d;
  }
}

TEST(KernelHeadingTable, PinnedEntries) {
  struct Entry {
    int degrees, x, y;
  };
  const Entry entries[] = {
      {0, 0, 64},    {90, 64, 0},    {180, 0, -64},  {270, -64, 0},  {45, 45, 45},    {359, -1, 63},
      {30, 32, 55},  {60, 55, 32},   {150, 32, -55}, {210, -32, -55}, {330, -32, 55}, {23, 24, 58},
      {67, 58, 24},  {113, 58, -24}, {157, 24, -58}, {203, -24, -58}, {247, -58, -24}, {293, -58, 24},
      {337, -24, 58}, {24, 26, 58},  {22, 23, 59},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(gHeadingTable[e.degrees].x, e.x) << e.degrees;
    EXPECT_EQ(gHeadingTable[e.degrees].y, e.y) << e.degrees;
  }
}

}  // namespace
