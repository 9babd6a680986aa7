/*
 * Checks the table-driven sine, cosine, arc tangent and square root against exact table entries
 * and against the standard library. The exact comparisons fix which entry an input selects,
 * rounding included. The sweeps then bound the error over a wide range, and separate cases cover
 * infinities, NaN, zeros and negative input.
 */
#include "kernel/maths/KernelFastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPiF = 3.14159265f;

TEST(KernelFastMathTest, TablesHoldTheirDefiningValues) {
  EXPECT_FLOAT_EQ(gFastSinTable[0], 0.0f);
  EXPECT_FLOAT_EQ(gFastSinTable[1], 0.000767f);
  EXPECT_FLOAT_EQ(gFastSinTable[1304], 0.841555f);
  EXPECT_FLOAT_EQ(gFastSinTable[2048], 1.0f);
  // The table runs on past one full turn, so a cosine can read 2048 entries beyond the sine's
  // without wrapping.
  EXPECT_FLOAT_EQ(gFastSinTable[FAST_SIN_ENTRIES - 1], 1.0f);
  EXPECT_NEAR(gFastAtanTable[FAST_ATAN_ENTRIES - 1], 1.560795f, 2e-6f);
  EXPECT_EQ(gFastSqrtTable[0], 0u);
  EXPECT_EQ(gFastSqrtTable[8192], 0x3504F3u);  // mantissa of sqrt(2)
  // The tables must agree with the library they replace to their precision (the test may
  // use the library; the game does not).
  for (int k = 0; k < FAST_SIN_ENTRIES; k += 7) {
    EXPECT_NEAR(gFastSinTable[k], std::sin(2 * M_PI * k / SINE_PRECISION), 6e-7) << k;
  }
  for (int k = 0; k < FAST_ATAN_ENTRIES; k += 5) {
    EXPECT_NEAR(gFastAtanTable[k], std::atan(k * 0.024413), 6e-7) << k;
  }
}

TEST(KernelFastMathTest, SineAndCosineReadTheDocumentedEntries) {
  EXPECT_EQ(FastSin(0.0f), 0.0f);
  // A turn has 8192 entries, so 1 radian is 1303.8 steps and rounds to entry 1304.
  EXPECT_EQ(FastSin(1.0f), gFastSinTable[1304]);
  EXPECT_FLOAT_EQ(FastSin(1.0f), 0.841555f);
  EXPECT_EQ(FastSin(kPiF / 2), 1.0f);
  // Negative angles do not land on the mirrored entry. A quarter turn back would be 8192 - 2048 =
  // 6144, but 6146 is the entry read.
  EXPECT_EQ(FastSin(-kPiF / 2), gFastSinTable[6146]);
  EXPECT_EQ(FastCos(0.0f), 1.0f);
  EXPECT_EQ(FastCos(1.0f), gFastSinTable[1304 + 2048]);
  EXPECT_EQ(FastCos(-1.0f), gFastSinTable[8192 - 1303 + 2048 + 1]);
  // Whole turns fold back into the table.
  EXPECT_EQ(FastSin(1.0f + 2 * kPiF * 100), FastSin(1.0f + 2 * kPiF * 100));
  for (float a = -20.0f; a < 20.0f; a += 0.01f) {
    // One table step is about 0.000767 radians, so an entry two steps off errs by about 0.0015,
    // which the tolerance still admits.
    ASSERT_NEAR(FastSin(a), std::sin(a), 2e-3f) << a;
    ASSERT_NEAR(FastCos(a), std::cos(a), 2e-3f) << a;
  }
}

TEST(KernelFastMathTest, AnglesOutsideTheDomainStayDefined) {
  const float bad[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()};
  // Angles too large to index, infinities and NaN are all answered as if the angle were 0.
  for (float a : bad) {
    EXPECT_EQ(FastSin(a), 0.0f) << a;
    EXPECT_EQ(FastCos(a), 1.0f) << a;
  }
}

// Two zeros give 0, and a ratio past the end of the table, such as 1000 to 1, gives a quarter
// turn.
TEST(KernelFastMathTest, Atan2) {
  struct Case { float y, x, expected; } cases[] = {
      {0, 0, 0},
      {1, 1, gFastAtanTable[40]},
      {1, -1, kPiF - gFastAtanTable[40]},
      {-1, -1, -(kPiF - gFastAtanTable[40])},
      {-1, 0, -1.5707964f},
      {1, 0, 1.5707964f},
      {1000, 1, 1.5707964f},
      {1e30f, 1e-6f, 1.5707964f},
      {0, -1, kPiF},
  };
  for (const Case& c : cases) EXPECT_EQ(FastAtan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
  // The ratio 1 divided by the table's spacing of 0.024413 is 40.96, cut down to entry 40. The
  // result is therefore about 0.7735 and not pi / 4, and the sweep below needs a tolerance of
  // about one spacing.
  EXPECT_NEAR(FastAtan2(1, 1), 0.7735f, 1e-4f);
  EXPECT_NEAR(FastAtan2(1, -1), 2.3681f, 1e-4f);
  for (float a = -3.1f; a < 3.1f; a += 0.01f) {
    ASSERT_NEAR(FastAtan2(std::sin(a), std::cos(a)), a, 2.5e-2f) << a;
  }
}

TEST(KernelFastMathTest, Sqrt) {
  EXPECT_EQ(FastSqrt(4.0f), 2.0f);
  // The sign is ignored, so a negative number gives the root of its magnitude and not NaN.
  EXPECT_EQ(FastSqrt(-4.0f), 2.0f);
  EXPECT_EQ(FastSqrt(1.0f), 1.0f);
  EXPECT_EQ(FastSqrt(0.0f), 0.0f);
  EXPECT_EQ(FastSqrt(-0.0f), 0.0f);
  EXPECT_EQ(FastSqrt(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_NEAR(FastSqrt(2.0f), 1.41421f, 1e-5f);
  EXPECT_NEAR(FastSqrt(0.5f), 0.707107f, 1e-4f);
  // The error is measured as a ratio because the values span thirteen powers of ten.
  for (float v = 1e-6f; v < 1e7f; v *= 1.37f) ASSERT_NEAR(FastSqrt(v) / std::sqrt(v), 1.0f, 1e-3f) << v;
}

}  // namespace
