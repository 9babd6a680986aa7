#include "kernel/maths/KernelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(KernelGeometryTest, SegmentsIntersectGivesFractionsOf128) {
  int32_t ua = -1, ub = -1;
  EXPECT_TRUE(SegmentsIntersect(0, 0, 10, 10, 0, 10, 10, 0, &ua, &ub));
  EXPECT_EQ(ua, 64);
  EXPECT_EQ(ub, 64);
  // B's line meets A's end; A meets B a quarter of the way along.
  EXPECT_TRUE(SegmentsIntersect(0, 0, 4, 0, 4, -1, 4, 3, &ua, &ub));
  EXPECT_EQ(ua, 128);
  EXPECT_EQ(ub, 32);
  // The crossing may lie outside the segments; division truncates toward zero.
  EXPECT_TRUE(SegmentsIntersect(0, 0, 3, 0, -1, -1, -1, 1, &ua, &ub));
  EXPECT_EQ(ua, -42);
  EXPECT_EQ(ub, 64);
  EXPECT_TRUE(SegmentsIntersect(0, 0, 10, 10, 0, 10, 10, 0, nullptr, &ub));
  EXPECT_FALSE(SegmentsIntersect(0, 0, 10, 0, 0, 5, 10, 5, &ua, &ub));
  EXPECT_EQ(ua, 0);
  EXPECT_EQ(ub, 0);
}

TEST(KernelGeometryTest, SegmentsIntersectWrapsInsteadOfOverflowing) {
  int32_t ua = 0, ub = 0;
  EXPECT_TRUE(SegmentsIntersect(INT32_MIN, 0, INT32_MAX, 7, 0, INT32_MIN, 3, INT32_MAX, &ua, &ub));
  EXPECT_TRUE(SegmentsIntersect(0, 0, 1, 0, 0, 0, 0, -1, &ua, &ub));  // a denominator of -1
  EXPECT_EQ(ua, 0);
}

TEST(KernelGeometryTest, BendStripPointBulgesSideways) {
  KernelVec2 p;
  BendStripPoint(p, {1, 0}, {0, 1}, 50, 100, 0.5f);
  EXPECT_NEAR(p.x, 50, 1e-4);
  EXPECT_NEAR(p.y, 25, 0.01);  // sin(pi / 2) * 50 * 100 / 200
  BendStripPoint(p, {1, 0}, {0, 1}, 50, 100, 0);
  EXPECT_NEAR(p.y, 0, 1e-4);
}

TEST(KernelGeometryTest, StraightArrowHeadAndShaft) {
  auto points = BuildBentStripTriangles({0, 0}, {100, 0}, 1, 0, 2, 0);
  // Head tip at t = 1, base 12 units back; the shaft takes 17-unit steps from t = 0.88 to 0.
  ASSERT_EQ(points->mArrayCount, 3u * (3 + 2 * 6));
  const CKArray<KernelVec2>& p = *points;
  EXPECT_NEAR(p[2].x, 100, 1e-3);
  EXPECT_NEAR(p[0].x, 88, 1e-3);
  EXPECT_NEAR(std::fabs(p[0].y), 2, 1e-3);
  EXPECT_NEAR(p[0].y, -p[1].y, 1e-4);
  // Barbs: 1.3 times the half-base, turned 19 degrees outwards.
  EXPECT_GT(std::fabs(p[3].y), 2.5f);
  // The shaft ends at the start, as wide as the head's base without taper.
  const KernelVec2& lastA = p[points->mArrayCount - 2];
  const KernelVec2& lastB = p[points->mArrayCount - 1];
  EXPECT_NEAR(lastA.x, 0, 1e-3);
  EXPECT_NEAR(lastB.x, 0, 1e-3);
  EXPECT_NEAR(std::fabs(lastA.y - lastB.y), 4, 1e-3);
}

TEST(KernelGeometryTest, PartlyDrawnAndTaperedArrow) {
  auto half = BuildBentStripTriangles({0, 0}, {100, 0}, 0.5f, 0, 2, 0);
  EXPECT_NEAR((*half)[2].x, 59, 1e-3);  // ((100 - 18) * 0.5 + 18) / 100
  auto tapered = BuildBentStripTriangles({0, 0}, {100, 0}, 1, 0, 2, 1);
  const KernelVec2& lastA = (*tapered)[tapered->mArrayCount - 2];
  const KernelVec2& lastB = (*tapered)[tapered->mArrayCount - 1];
  EXPECT_GT(std::fabs(lastA.y - lastB.y), 6.0f);
}

TEST(KernelGeometryTest, DegenerateArrows) {
  EXPECT_EQ(BuildBentStripTriangles({5, 5}, {5, 5}, 1, 10, 2, 0)->mArrayCount, 0u);
  // Shorter than its head: straight and whole whatever the fraction and bulge.
  auto shortArrow = BuildBentStripTriangles({0, 0}, {0, 10}, 0.2f, 80, 2, 0);
  auto straight = BuildBentStripTriangles({0, 0}, {0, 10}, 1, 0, 2, 0);
  ASSERT_EQ(shortArrow->mArrayCount, straight->mArrayCount);
  for (uint32_t i = 0; i < straight->mArrayCount; ++i) {
    EXPECT_FLOAT_EQ((*shortArrow)[i].x, (*straight)[i].x);
    EXPECT_FLOAT_EQ((*shortArrow)[i].y, (*straight)[i].y);
  }
  EXPECT_NEAR((*straight)[2].y, 10, 1e-3);
  // Inputs whose steps are lost in rounding still end; an end that is not a number, or
  // whose distance is past a float, draws nothing.
  EXPECT_GT(BuildBentStripTriangles({0, 0}, {1e9f, 0}, 1, 0, 2, 0)->mArrayCount, 0u);
  EXPECT_EQ(BuildBentStripTriangles({0, 0}, {NAN, 0}, 1, 0, 2, 0)->mArrayCount, 0u);
  EXPECT_EQ(BuildBentStripTriangles({NAN, 3}, {10, 0}, 1, 0, 2, 0)->mArrayCount, 0u);
  EXPECT_EQ(BuildBentStripTriangles({-3e38f, 0}, {3e38f, 0}, 1, 0, 2, 0)->mArrayCount, 0u);
  EXPECT_GT(BuildBentStripTriangles({0, 0}, {10, 0}, 1, 0, 0, 0)->mArrayCount, 0u);
}

}  // namespace

TEST(KernelGeometry, RayTriangleHitsAheadInsideTheTriangleOnly) {
  const float p0[3] = {0, 0, 10}, p1[3] = {10, 0, 10}, p2[3] = {0, 10, 10};
  struct Case {
    float origin[3];
    float direction[3];
    bool hit;
    float u, v, distance;
  };
  const Case cases[] = {
      {{2, 3, 0}, {0, 0, 1}, true, 0.2f, 0.3f, 10.0f},     // straight through
      {{5, 5, 0}, {0, 0, 1}, true, 0.5f, 0.5f, 10.0f},     // u + v = 1: the far edge still hits
      {{6, 5, 0}, {0, 0, 1}, false, 0, 0, 0},              // just past that edge
      {{-1, 3, 0}, {0, 0, 1}, false, 0, 0, 0},             // u below 0
      {{2, 3, 0}, {1, 0, 0}, false, 0, 0, 0},              // parallel to the triangle
      {{2, 3, 20}, {0, 0, 1}, false, 0, 0, 0},             // the triangle is behind the origin
      {{2, 3, 10}, {0, 0, 1}, false, 0, 0, 0},             // starting on it: no distance ahead
      {{2, 3, 20}, {0, 0, -2}, true, 0.2f, 0.3f, 5.0f},    // distance in lengths of the direction
  };
  for (const Case& c : cases) {
    float u = -1, v = -1, distance = -1;
    EXPECT_EQ(IntersectRayTriangle(c.origin, c.direction, p0, p1, p2, u, v, &distance), c.hit)
        << c.origin[0] << "," << c.origin[1] << "," << c.origin[2];
    if (!c.hit) continue;
    EXPECT_NEAR(u, c.u, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
    EXPECT_NEAR(distance, c.distance, 1e-4f);
  }
}
