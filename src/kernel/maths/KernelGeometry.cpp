/*
 * Three independent pieces of geometry: where two integer lines cross, the triangle list of a
 * curved arrow, and where a ray meets a triangle. The integer part works in wrapping 32-bit
 * arithmetic. The arrow part takes its sines and roots from the FastMath tables, so its lengths
 * and unit vectors are close rather than exact.
 */
#include "kernel/maths/KernelGeometry.h"

#include "kernel/maths/KernelFastMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// The barbs of the arrow head are turned by 19 degrees.
constexpr float kCos19 = 0.945518576f;
constexpr float kSin19 = 0.325568154f;

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
// Sums and products go through unsigned values, where overflow wraps; in signed ones it would be
// undefined.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// The denominator must not be 0; SegmentsIntersect returns before calling when it is.
int32_t DivideTruncating(int32_t numerator, int32_t denominator) {
  if (denominator == -1) return Wrap(0u - U(numerator));  // INT32_MIN / -1 wraps
  return numerator / denominator;
}

KernelVec2 operator+(KernelVec2 a, KernelVec2 b) { return {a.x + b.x, a.y + b.y}; }
KernelVec2 operator-(KernelVec2 a, KernelVec2 b) { return {a.x - b.x, a.y - b.y}; }
KernelVec2 operator*(KernelVec2 a, float f) { return {a.x * f, a.y * f}; }

float Length(KernelVec2 v) { return FastSqrt(v.x * v.x + v.y * v.y); }

// The unit vector of v turned by 90 degrees; zero for a zero vector rather than NaN.
KernelVec2 UnitNormal(KernelVec2 v) {
  float length = Length(v);
  if (length == 0) return {};
  return {-v.y / length, v.x / length};
}

KernelVec2 Rotate(KernelVec2 v, float cosA, float sinA) {
  return {v.x * cosA - v.y * sinA, v.x * sinA + v.y * cosA};
}

}  // namespace

// Solves for the crossing of the two endless lines, so true means only that they are not parallel.
// ua and ub place the crossing along each segment in 128ths, and may fall outside 0..128. For
// (0,0)-(10,0) and (5,-5)-(5,5), d is 100 and both numerators are 6400, so both give 64, the
// middle.
bool SegmentsIntersect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                       int32_t y3, int32_t* ua, int32_t* ub) {
  if (ua) *ua = 0;
  if (ub) *ub = 0;
  const uint32_t ax = U(x1) - U(x0), ay = U(y1) - U(y0);
  const uint32_t bx = U(x3) - U(x2), by = U(y3) - U(y2);
  const uint32_t ox = U(x0) - U(x2), oy = U(y0) - U(y2);
  const int32_t d = Wrap(by * ax - bx * ay);
  if (d == 0) return false;
  const int32_t na = Wrap(128u * (bx * oy - by * ox));
  const int32_t nb = Wrap(128u * (ax * oy - ay * ox));
  if (ua) *ua = DivideTruncating(na, d);
  if (ub) *ub = DivideTruncating(nb, d);
  return true;
}

// Gives an offset from the start, not a point. The sideways part is near zero at t = 0 and 1 and
// peaks halfway at bulge * length / 200: a bulge of 100 over a length of 50 swings out by 25.
void BendStripPoint(KernelVec2& out, const KernelVec2& d, const KernelVec2& s, float bulge, float length, float t) {
  out = d * (length * t) + s * (FastSin(kPi * t) * bulge * length / 200.0f);
}

std::unique_ptr<CKArray<KernelVec2>> BuildBentStripTriangles(const KernelVec2& start, const KernelVec2& end,
                                                             float fraction, float bulge, float halfWidth,
                                                             float taper) {
  auto points = std::make_unique<CKArray<KernelVec2>>(0, 32);
  if (start.x == end.x && start.y == end.y) return points;
  auto emit = [&points](KernelVec2 a, KernelVec2 b, KernelVec2 c) {
    points->add(a);
    points->add(b);
    points->add(c);
  };

  // Ends that are not numbers, or too far apart for a float, have no arrow to draw.
  const KernelVec2 span = end - start;
  if (!std::isfinite(span.x) || !std::isfinite(span.y)) return points;
  const float length = Length(span);
  const float head = 9.0f * halfWidth;
  // With no room for the head and a shaft, the arrow is drawn straight, and fraction 1 makes t
  // below come to 1, so the tip lands on the end.
  if (length < head) {
    fraction = 1.0f;
    bulge = 0.0f;
  }
  const KernelVec2 d = (end - start) * (1.0f / length);
  KernelVec2 s = {d.y, -d.x};
  // Keeps the side vector's y from being negative, so a positive bulge bends the same way
  // whichever end is the start.
  if (s.y < 0) s = s * -1.0f;
  auto curve = [&](float t) {
    KernelVec2 p;
    BendStripPoint(p, d, s, bulge, length, t);
    return start + p;
  };

  // The tip travels from one head length (fraction 0) to the end (fraction 1). With length 100,
  // halfWidth 2 and fraction 0.5, head is 18, the tip is at t = 0.59 and the base of the head at
  // 0.47.
  float t = ((length - head) * fraction + head) / length;
  const KernelVec2 tip = curve(t);
  t -= 6.0f * halfWidth / length;
  const KernelVec2 base = curve(t);
  const KernelVec2 n = UnitNormal(base - tip);
  const KernelVec2 c1 = base + n * halfWidth;
  const KernelVec2 c2 = base - n * halfWidth;
  emit(c1, c2, tip);
  // Each barb is a side of the head stretched by 1.3 and turned about the tip; the opposite signs
  // of the sine turn both outwards.
  emit(tip + Rotate((c2 - tip) * 1.3f, kCos19, -kSin19), c2, tip);
  emit(tip + Rotate((c1 - tip) * 1.3f, kCos19, kSin19), c1, tip);

  // n was taken looking back from the tip, while m below looks towards it, so their sides are
  // swapped. Starting with c2 as first keeps both edges on their own side; the other way round the
  // first quad would twist.
  KernelVec2 first = c2, second = c1;
  float k = 0;
  const float r = (length - head) / length;
  do {
    const KernelVec2 a = curve(t);
    const float previous = t;
    t -= 17.0f / length;
    // Stop at the start, and also when the step is lost in rounding (a vast length) or the
    // input was not a number: the loop must end.
    if (!(t > 0) || !(t < previous)) t = 0;
    const KernelVec2 b = curve(t);
    const KernelVec2 m = UnitNormal(a - b);
    // k is read before it is advanced, so the first quad keeps the plain width. The strip then
    // widens towards the start, up to a factor of 1 + taper, where k stays at 1.
    k = std::min(k, 1.0f);
    const float f = 1.0f + taper * FastSin(k * kPi / 2.0f);
    k += 17.0f * r / length;
    const KernelVec2 newFirst = b + m * (f * halfWidth);
    const KernelVec2 newSecond = b - m * (f * halfWidth);
    emit(first, second, newFirst);
    emit(second, newFirst, newSecond);
    first = newFirst;
    second = newSecond;
  } while (t > 0);
  return points;
}

namespace {

void Sub3(const float (&a)[3], const float (&b)[3], float (&out)[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// out must not be one of the inputs, since its first elements are written before the last ones are
// computed.
void Cross3(const float (&a)[3], const float (&b)[3], float (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot3(const float (&a)[3], const float (&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Hits count from either side of the triangle. The hit point is p0 + u * (p1 - p0) + v * (p2 -
// p0), and the outputs are written only on a hit.
bool IntersectRayTriangle(const float (&origin)[3], const float (&direction)[3], const float (&p0)[3],
                          const float (&p1)[3], const float (&p2)[3], float& u, float& v, float* distance) {
  float edge1[3], edge2[3], p[3];
  Sub3(p1, p0, edge1);
  Sub3(p2, p0, edge2);
  Cross3(direction, edge2, p);
  const float det = Dot3(edge1, p);
  // Near zero the ray runs along the triangle's plane, or the triangle has no area, and the
  // division below would blow up.
  if (det > -1e-5f && det < 1e-5f) return false;
  const float inv = 1.0f / det;
  float t[3];
  Sub3(origin, p0, t);
  const float hitU = Dot3(t, p) * inv;
  if (hitU < 0.0f || hitU > 1.0f) return false;
  float q[3];
  Cross3(t, edge1, q);
  const float hitV = Dot3(direction, q) * inv;
  if (hitV < 0.0f || hitU + hitV > 1.0f) return false;
  const float along = Dot3(edge2, q) * inv;
  // Refuses hits behind or at the origin; written as a negation so that not-a-number fails too.
  // The distance counts in lengths of direction, so it is a true distance only for a unit vector.
  if (!(along > 1e-5f)) return false;
  u = hitU;
  v = hitV;
  if (distance) *distance = along;
  return true;
}
