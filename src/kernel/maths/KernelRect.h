#pragma once
// Integer rectangles: left and top inclusive, right and bottom the far edges.
#include <cstdint>

struct KernelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const KernelRect&) const = default;
};

// A rectangle whose left equals its right, or whose top equals its bottom, is empty. The
// union of two empty ones is all zero; of one empty one, the other.
void KernelUnionRect(KernelRect& out, const KernelRect& a, const KernelRect& b);
// What two rectangles share; where they share nothing, the empty rectangle at the corner the
// overlap would have started from.
KernelRect KernelIntersectRect(const KernelRect& a, const KernelRect& b);
// The rectangle spanned by two corners given in any order.
void OrderRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, KernelRect& out);
