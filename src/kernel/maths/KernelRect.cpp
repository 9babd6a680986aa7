/*
 * Combines integer rectangles by comparing their edges, counting zero width or zero height as
 * empty.
 */
#include "kernel/maths/KernelRect.h"

#include <algorithm>

namespace {

bool IsEmpty(const KernelRect& r) { return r.left == r.right || r.top == r.bottom; }

}  // namespace

void KernelUnionRect(KernelRect& out, const KernelRect& a, const KernelRect& b) {
  if (IsEmpty(a) && IsEmpty(b)) {
    out = KernelRect{};
  } else if (IsEmpty(a)) {
    out = b;
  } else if (IsEmpty(b)) {
    out = a;
  } else {
    // The new value is complete before it is assigned, so out may be a or b itself.
    out = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
           std::max(a.bottom, b.bottom)};
  }
}

KernelRect KernelIntersectRect(const KernelRect& a, const KernelRect& b) {
  KernelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  // Spans 0..10 and 20..30 give left 20 and right 10; the fold makes right 20.
  if (r.right <= r.left || r.bottom <= r.top) r = KernelRect{r.left, r.top, r.left, r.top};
  return r;
}

void OrderRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, KernelRect& out) {
  out = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}
