#include "world/sight/SightEdgeCrossing.h"

#include "kernel/maths/KernelGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// What the crossing's truncated fractions from SegmentsIntersect say.
ESightCrossing Divided(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t sx,
                       std::int32_t sy, std::int32_t ex, std::int32_t ey) {
  std::int32_t u = 0, along = 0;
  if (!SegmentsIntersect(ax, ay, bx, by, sx, sy, ex, ey, &u, &along)) return ESightCrossing::None;
  if (u < 0 || u > 128 || along < 0 || along > 128) return ESightCrossing::None;
  if (along < 1) return ESightCrossing::AtStart;
  if (along > 127) return ESightCrossing::AtEnd;
  return ESightCrossing::Across;
}

// Lines from tile centre to tile centre against the four edges of the tiles around them:
// through the middle of an edge, exactly through corners, grazing them, ending on an edge,
// parallel to it, and lines long enough that the products wrap at 32 bits.
TEST(SightEdgeCrossingTest, GivesWhatTheDividedFractionsGive) {
  struct Line {
    std::int32_t ax, ay, bx, by;
  };
  const Line lines[] = {
      {64, 64, 64 + 5 * 128, 64},            {64, 64, 64 + 3 * 128, 64 + 3 * 128}, {64, 64, 64 + 2 * 128, 64 + 128},
      {64, 64, 64 - 7 * 128, 64 + 3 * 128},  {64, 64, 64, 64 - 4 * 128},           {64, 64, 64 + 127, 64 + 1},
      {0, 0, 128, 128},                      {64, 64, 192, 0},                     {64, 64, 64 + 30 * 128, 64 - 29 * 128},
      {64, 64, 64 + 900 * 128, 64 + 77 * 128}, {-70000, 5, 900000, 33000},        {2000000000, -2000000000, -2000000000, 1999999999},
  };
  std::size_t counts[4] = {};
  for (const Line& l : lines)
    for (std::int32_t ty = -3; ty <= 3; ++ty)
      for (std::int32_t tx = -8; tx <= 8; ++tx) {
        const std::int32_t x0 = tx * 128, y0 = ty * 128, x1 = x0 + 128, y1 = y0 + 128;
        const std::int32_t corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int e = 0; e < 4; ++e) {
          const std::int32_t* s = corners[e];
          const std::int32_t* t = corners[e + 1];
          const ESightCrossing expected = Divided(l.ax, l.ay, l.bx, l.by, s[0], s[1], t[0], t[1]);
          ASSERT_EQ(SightEdgeCrossing(l.ax, l.ay, l.bx, l.by, s[0], s[1], t[0], t[1]), expected)
              << l.ax << "," << l.ay << " to " << l.bx << "," << l.by << " tile " << tx << "," << ty << " edge " << e;
          ++counts[static_cast<int>(expected)];
        }
      }
  // Every answer occurs.
  for (std::size_t c : counts) EXPECT_GT(c, 0u);
}

// Random segments of every length and direction, edges of any slope among them, where the
// divisor can be -1 or the products wrap.
TEST(SightEdgeCrossingTest, AgreesOnRandomSegments) {
  std::uint32_t seed = 7;
  auto draw = [&](std::int32_t span) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((seed >> 8) % static_cast<std::uint32_t>(2 * span + 1)) - span;
  };
  std::size_t crossings = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::int32_t span = i % 3 == 0 ? 4 : i % 3 == 1 ? 4000 : 1 << 23;
    const std::int32_t v[8] = {draw(span), draw(span), draw(span), draw(span), draw(span), draw(span), draw(span), draw(span)};
    const ESightCrossing expected = Divided(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    ASSERT_EQ(SightEdgeCrossing(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), expected) << i;
    crossings += expected != ESightCrossing::None;
  }
  EXPECT_GT(crossings, 1000u);
}


// A fan's line against a tile's four edges at once is each edge's code in its own four bits:
// lines to every target of a fan of radius 40, against the tiles along them and beside them.
TEST(SightEdgeCrossingTest, AFanLinesCodesAreEachEdgesCode) {
  constexpr std::int32_t kRadius = 40;
  std::size_t grazed = 0;
  for (std::int32_t tdy = -kRadius; tdy <= kRadius; ++tdy)
    for (std::int32_t tdx = -kRadius; tdx <= kRadius; ++tdx) {
      if (tdx * tdx + tdy * tdy > kRadius * kRadius) continue;
      for (std::int32_t k = 0; k <= kRadius; ++k)
        for (std::int32_t oy = -1; oy <= 0; ++oy)
          for (std::int32_t ox = -1; ox <= 0; ++ox) {
            const std::int32_t x = tdx * k / kRadius + ox, y = tdy * k / kRadius + oy;
            std::uint32_t expected = 0;
            for (int e = 0; e < 4; ++e)
              expected |= EdgeCrossingCode(64, 64, tdx * 128 + 64, tdy * 128 + 64, x, y, e) << (4 * e);
            ASSERT_EQ(FanLineCrossingCodes(tdx, tdy, x, y), expected) << tdx << "," << tdy << " tile " << x << "," << y;
            grazed += (expected & 0xCCCCu) != 0;
          }
    }
  EXPECT_GT(grazed, 0u);  // corners grazed, with the side of the line the edge lies on
}

}  // namespace
