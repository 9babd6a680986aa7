/*
 * Projects a shape's points into the shadow texture, takes their bounding box in grid cells and
 * sets or tests that box as bits, one bitset a row. Marking and asking share the same projection,
 * so both round to cells alike. Where the answer is in doubt it is widened to the whole texture.
 * That state is a flag beside the rows, which are not filled in, so the flag has to be looked at
 * before the rows are.
 */
#include "engine/ground/ShadowCover.h"

#include "engine/maths/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kCells = static_cast<float>(CMShadowCover::CELLS);

std::int32_t Cell(float coordinate) {
  // Far outside the texture the clamp decides: the nearest edge cell.
  const float clamped = std::clamp(coordinate * kCells, -2.0f, kCells + 2.0f);
  const auto cell = static_cast<std::int32_t>(std::floor(clamped));
  return std::clamp(cell, 0, static_cast<std::int32_t>(CMShadowCover::CELLS) - 1);
}

}  // namespace

void CMShadowCover::Clear() {
  mRows.fill(TRow());
  mAll = false;
}

bool CMShadowCover::Empty() const {
  return !mAll && std::all_of(mRows.begin(), mRows.end(), [](const TRow& row) { return row.none(); });
}

void CMShadowCover::Add(const CMShadowCover& other) {
  mAll = mAll || other.mAll;
  for (std::size_t v = 0; v < CELLS; ++v) mRows[v] |= other.mRows[v];
}

// Needs 0 <= u0 <= u1 < CELLS. For 3..5 the width is 3: all ones shifted right by 125 leaves bits
// 0..2, and shifting left by 3 makes them bits 3..5.
CMShadowCover::TRow CMShadowCover::Span(std::int32_t u0, std::int32_t u1) {
  const auto width = static_cast<std::size_t>(u1 - u0 + 1);
  return ~TRow() >> (CELLS - width) << static_cast<std::size_t>(u0);
}

CMShadowCover::TCellBox CMShadowCover::Box(const CMMatrix& m, const void* points, std::size_t stride,
                                           std::size_t count, float margin) {
  TCellBox cells;
  float uMin = 0.0f, uMax = 0.0f, vMin = 0.0f, vMax = 0.0f;
  std::size_t behind = 0;
  bool first = true;
  const auto* at = static_cast<const std::uint8_t*>(points);
  for (std::size_t i = 0; i < count; ++i, at += stride) {
    float p[3];
    std::memcpy(p, at, sizeof p);
    const float s = p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0];
    const float t = p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1];
    const float q = p[0] * m.m[0][3] + p[1] * m.m[1][3] + p[2] * m.m[2][3] + m.m[3][3];
    // Written as a negation so that a q that is not a number counts as behind too.
    if (!(q > 0.0f)) {
      ++behind;
      continue;
    }
    const float u = s / q, v = t / q;
    // A tiny q can overflow the division; no box can be trusted then, so the whole texture is
    // taken.
    if (!std::isfinite(u) || !std::isfinite(v)) {
      cells.all = true;
      return cells;
    }
    if (first) {
      uMin = uMax = u;
      vMin = vMax = v;
      first = false;
    } else {
      uMin = std::min(uMin, u);
      uMax = std::max(uMax, u);
      vMin = std::min(vMin, v);
      vMax = std::max(vMax, v);
    }
  }
  // With no points at all both counts are 0, and the box stays empty as well.
  if (behind == count) return cells;
  if (behind != 0) {
    cells.all = true;
    return cells;
  }
  cells.u0 = Cell(uMin - margin), cells.v0 = Cell(vMin - margin);
  cells.u1 = Cell(uMax + margin), cells.v1 = Cell(vMax + margin);
  return cells;
}

// Once `all` is set the coordinates mean nothing, so it does no harm that they are still merged.
void CMShadowCover::TCellBox::Add(const TCellBox& other) {
  all = all || other.all;
  if (other.Empty()) return;
  if (Empty()) {
    u0 = other.u0, v0 = other.v0, u1 = other.u1, v1 = other.v1;
    return;
  }
  u0 = std::min(u0, other.u0), v0 = std::min(v0, other.v0);
  u1 = std::max(u1, other.u1), v1 = std::max(v1, other.v1);
}

// Ends are inclusive: boxes that share a single column and row meet. The `all` test comes before
// the comparison because such a box may still hold the default ends of -1.
bool CMShadowCover::TCellBox::Meets(const TCellBox& other) const {
  if (Empty() || other.Empty()) return false;
  if (all || other.all) return true;
  return u0 <= other.u1 && other.u0 <= u1 && v0 <= other.v1 && other.v0 <= v1;
}

CMShadowCover::TCellBox CMShadowCover::Mark(const CMMatrix& toTexture, const void* points, std::size_t stride,
                                            std::size_t count) {
  const TCellBox box = Box(toTexture, points, stride, count, mMargin);
  Mark(box);
  return box;
}

void CMShadowCover::Mark(const TCellBox& box) {
  if (box.all) mAll = true;
  // Returning here also keeps a whole-texture box, whose coordinates are unset, away from Span.
  if (mAll || box.Empty()) return;
  const TRow bits = Span(box.u0, box.u1);
  for (std::int32_t v = box.v0; v <= box.v1; ++v) mRows[static_cast<std::size_t>(v)] |= bits;
}

std::uint32_t CMShadowCover::Count() const {
  if (mAll) return CELLS * CELLS;
  std::size_t count = 0;
  for (const TRow& row : mRows) count += row.count();
  return static_cast<std::uint32_t>(count);
}

bool CMShadowCover::Touches(const CMMatrix& toTexture, const void* points, std::size_t stride,
                            std::size_t count) const {
  if (mAll) return true;
  // A shape with a point behind the eye may look up anywhere. Its lookups stay inside the box
  // of its points: the margin the casters were marked with covers the filter's reach.
  const TCellBox cells = Box(toTexture, points, stride, count, 0.0f);
  // No points, or all of them behind the eye, gives an empty box, which is answered with the
  // cautious true.
  if (cells.all || cells.Empty()) return true;
  const TRow bits = Span(cells.u0, cells.u1);
  for (std::int32_t v = cells.v0; v <= cells.v1; ++v)
    if ((mRows[static_cast<std::size_t>(v)] & bits).any()) return true;
  return false;
}
