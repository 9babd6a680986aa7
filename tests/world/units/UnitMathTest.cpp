#include "world/units/UnitFormation.h"
#include "world/units/WorldMath.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldMathTest, IntSqrtIsTheFloorOfTheRoot) {
  const std::uint32_t cases[][2] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {65535, 255}, {65536, 256}, {4294967295u, 65535}};
  for (const auto& c : cases) EXPECT_EQ(IntSqrt(c[0]), c[1]) << c[0];
}

TEST(WorldMathTest, HeadingsOfDirections) {
  // Axes and diagonals are exact; 0 is along +y and 90 along +x.
  const std::int32_t exact[][3] = {{0, 5, 0},   {7, 0, 90},   {0, -1, 180}, {-3, 0, 270},
                                   {2, 2, 45},  {-4, -4, 225}, {9, -9, 135}, {-1, 1, 315}};
  for (const auto& c : exact) EXPECT_EQ(VectorToHeading(c[0], c[1]), c[2]) << c[0] << "," << c[1];
  // Other directions come from the table built with the fast arc tangent. Headings are
  // synchronised between machines, so each is pinned to the degree: a change of the table,
  // the rounding or the normalisation shows here.
  const std::int32_t pinned[][3] = {
      {64, 32, 63},    {-32, 64, 333},  {640, 320, 63},   {1, 2, 26},      {2, 1, 63},       {3, -7, 157},
      {-5, -12, 201},  {-12, 5, 292},   {100, 1, 90},     {1, 100, 0},     {-1, -100, 180},  {7, 24, 15},
      {24, -7, 105},   {-24, -7, 254},  {-7, 24, 344},    {1000, 999, 44}, {-999, 1000, 315}, {46341, 46340, 44},
      // Squares that wrap in 32 bits, as every unit move computes them: the clamp decides.
      {-65536, 3, 315}, {2147483647, 1, 315}, {-2147483647, -2147483647, 225},
  };
  for (const auto& c : pinned) EXPECT_EQ(VectorToHeading(c[0], c[1]), c[2]) << c[0] << "," << c[1];
  EXPECT_NEAR(VectorToDegrees(1.0f, -1.0f), 45.0f, 1.0f);
  TDirection d = DegreesToVector(90.0f);
  EXPECT_NEAR(d.x, 1.0f, 1e-3f);
  EXPECT_NEAR(d.z, 0.0f, 1e-3f);
}

TEST(UnitFormationTest, PlacesOfMenOnATile) {
  struct Case {
    std::int32_t x, y;
    std::uint32_t place, count;
    std::uint8_t scale;
    TFormationOffset expected;
  };
  // The per-tile shift is 1 on (0, 0), -1 on (2, 0) and 0 on (20, 20).
  const Case cases[] = {
      {5, 5, 0, 1, 0, {32, 32}},      // a lone man stands in the middle
      {0, 0, 0, 4, 0, {13, 33}},      // left, below, right, above the middle, shifted alike
      {0, 0, 1, 4, 0, {33, 53}},
      {0, 0, 2, 4, 0, {53, 33}},
      {0, 0, 3, 4, 0, {33, 13}},
      {2, 0, 0, 4, 0, {11, 31}},
      {2, 0, 4, 5, 0, {31, 31}},      // the fifth man stands in the middle
      {20, 20, 5, 8, 0, {18, 32}},    // -44 * 20 >> 6 rounds down to -14
      {20, 20, 6, 8, 0, {45, 32}},
      {20, 20, 7, 8, 0, {32, 45}},
      {0, 0, 5, 8, 128, {26, 32}},    // the tile's scale byte shrinks the formation
      {0, 0, 2, 8, 255, {53, 33}},
  };
  for (const Case& c : cases) {
    TFormationOffset got = FormationOffset(c.x, c.y, c.place, c.count, c.scale);
    EXPECT_EQ(got.x, c.expected.x) << c.x << "," << c.y << " place " << c.place;
    EXPECT_EQ(got.y, c.expected.y) << c.x << "," << c.y << " place " << c.place;
  }
}

}  // namespace
