#pragma once
// Where a line of sight meets one edge of a tile. Lines are tested against edges many times a
// sweep, so the crossing's two fractions are compared with their bounds instead of being
// divided out; the arithmetic is the same wrapping 32-bit arithmetic as SegmentsIntersect's,
// so the answer is the one its truncated fractions give.

#include <cstdint>

// No crossing; within 1/128 of the edge's start or of its end (a corner grazed); clean across.
enum class ESightCrossing : std::uint8_t { None, AtStart, AtEnd, Across };

namespace sightcrossing {

// Where trunc(n / d) lies: below 0 or above 128 (-1), below 1 (0), above 127 (2), else 1.
inline std::int32_t Fraction(std::int32_t n32, std::int32_t d32) {
  std::int64_t n = n32, d = d32;
  if (d32 == -1) {
    // INT32_MIN / -1 wraps to itself.
    const std::int32_t q = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n32));
    return q < 0 || q > 128 ? -1 : q < 1 ? 0 : q > 127 ? 2 : 1;
  }
  if (d < 0) {
    n = -n;
    d = -d;
  }
  if (n <= -d || n >= 129 * d) return -1;
  return n < d ? 0 : n >= 128 * d ? 2 : 1;
}

}  // namespace sightcrossing

// The line (ax, ay)-(bx, by) against the edge (sx, sy)-(ex, ey): whether it crosses it within
// both (0..128 along each), and whether near an end of the edge (along < 1 or > 127).
inline ESightCrossing SightEdgeCrossing(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
                                        std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey) {
  auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  const std::uint32_t lx = u(bx) - u(ax), ly = u(by) - u(ay);
  const std::uint32_t kx = u(ex) - u(sx), ky = u(ey) - u(sy);
  const std::uint32_t ox = u(ax) - u(sx), oy = u(ay) - u(sy);
  const std::int32_t d = static_cast<std::int32_t>(ky * lx - kx * ly);
  if (d == 0) return ESightCrossing::None;
  const std::int32_t alongLine = sightcrossing::Fraction(static_cast<std::int32_t>(128u * (kx * oy - ky * ox)), d);
  if (alongLine < 0) return ESightCrossing::None;
  const std::int32_t alongEdge = sightcrossing::Fraction(static_cast<std::int32_t>(128u * (lx * oy - ly * ox)), d);
  if (alongEdge < 0) return ESightCrossing::None;
  return alongEdge == 0 ? ESightCrossing::AtStart : alongEdge == 2 ? ESightCrossing::AtEnd : ESightCrossing::Across;
}
