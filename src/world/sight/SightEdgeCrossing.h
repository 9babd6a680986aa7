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

// How the line (ax, ay)-(bx, by) meets edge `e` (top, right, bottom, left) of tile (x, y), in
// four bits: the ESightCrossing (bits 0-1) and, where a corner is grazed, on which side of the
// line the rest of the edge lies (bits 2-3: 0 on it, 1 left of it, 2 right). It depends only on
// the differences of the points, so a fan keeps it for each tile of each of its lines.
// EdgeCrossingCodeInlined is the same, always inlined: given the edge as a constant, its
// corners and direction fold into the arithmetic.
[[gnu::always_inline]] inline std::uint32_t EdgeCrossingCodeInlined(std::int32_t ax, std::int32_t ay, std::int32_t bx,
                                                                    std::int32_t by, std::int32_t x, std::int32_t y, int e) {
  // Each edge from its start corner to its end corner.
  const std::int32_t x0 = x * 128, y0 = y * 128, x1 = x0 + 128, y1 = y0 + 128;
  const std::int32_t corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  const std::int32_t* start = corners[e];
  const std::int32_t* end = corners[e + 1];
  const ESightCrossing crossing = SightEdgeCrossing(ax, ay, bx, by, start[0], start[1], end[0], end[1]);
  std::uint32_t code = static_cast<std::uint32_t>(crossing);
  if (crossing == ESightCrossing::AtStart || crossing == ESightCrossing::AtEnd) {
    const std::int32_t* p = crossing == ESightCrossing::AtStart ? end : start;
    std::uint32_t cross = static_cast<std::uint32_t>(p[0] - ax) * static_cast<std::uint32_t>(ay - by) +
                          static_cast<std::uint32_t>(p[1] - ay) * static_cast<std::uint32_t>(bx - ax);
    std::int32_t side = static_cast<std::int32_t>(cross) >> 7;
    code |= (side < 0 ? 1u : side > 0 ? 2u : 0u) << 2;
  }
  return code;
}
inline std::uint32_t EdgeCrossingCode(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t x,
                                      std::int32_t y, int e) {
  return EdgeCrossingCodeInlined(ax, ay, bx, by, x, y, e);
}

// A fan's line, from the middle of the viewer's tile to the middle of tile (tdx, tdy), against
// the four edges of tile (x, y): EdgeCrossingCode of edge e in bits 4e to 4e + 3. The edges are
// spelt out one by one so that each is worked out with its own constants.
inline std::uint32_t FanLineCrossingCodes(std::int32_t tdx, std::int32_t tdy, std::int32_t x, std::int32_t y) {
  const std::int32_t bx = tdx * 128 + 64, by = tdy * 128 + 64;
  return EdgeCrossingCodeInlined(64, 64, bx, by, x, y, 0) | EdgeCrossingCodeInlined(64, 64, bx, by, x, y, 1) << 4 |
         EdgeCrossingCodeInlined(64, 64, bx, by, x, y, 2) << 8 | EdgeCrossingCodeInlined(64, 64, bx, by, x, y, 3) << 12;
}

// Not yet worked out: a line grazing the start of all four edges of a tile, which no straight
// line does (one that did would only be worked out again each time). Read as crossings it
// closes no line and leaves every line meeting a wall to the whole test, which works them out.
constexpr std::uint16_t kCrossingsUnknown = 0x5555;

// A line's crossings of a tile's four edges (EdgeCrossingCode each) as a path step keeps
// them: which edges it meets (bits 32-35) and which it crosses cleanly (36-39). Until they are
// worked out every edge counts as met and none as crossed, so that a tile with a wall sends
// the line to the whole test, which works them out.
constexpr std::uint64_t kEdgesUnknown = 15ull << 32;
inline std::uint64_t PathEdges(std::uint16_t codes) {
  if (codes == kCrossingsUnknown) return kEdgesUnknown;
  std::uint64_t edges = 0;
  for (int e = 0; e < 4; ++e) {
    const std::uint32_t crossing = (codes >> (4 * e)) & 3u;
    edges |= static_cast<std::uint64_t>(crossing != 0) << (32 + e) | static_cast<std::uint64_t>(crossing == 3) << (36 + e);
  }
  return edges;
}
