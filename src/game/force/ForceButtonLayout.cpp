/*
 * Lays equal buttons down columns, starting over with smaller ones until they fit. Layout runs
 * Pass at the current size, and Pass asks IsClear about each place, which tests the rectangle's
 * four corners against the area. A pass that runs out of screen reports false and its rectangles
 * are discarded by the next; the last pass accepts whatever remains, which is what ends the loop.
 */
#include "game/force/ForceButtonLayout.h"

#include <algorithm>

namespace {

// With y down, a negative result means v points to the left of u: u (1, 0) and v (0, -1) give -1.
float Cross(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

bool Refuses(const float (&p)[4][2], float cx, float cy) {
  if (cx > p[0][0] && Cross(p[3][0] - p[0][0], p[3][1] - p[0][1], cx - p[0][0], cy - p[0][1]) < 0.0f) return true;
  if (cy < p[1][1] && Cross(p[1][0] - p[0][0], p[1][1] - p[0][1], cx - p[0][0], cy - p[0][1]) < 0.0f) return true;
  return cy > p[1][1] && Cross(p[2][0] - p[1][0], p[2][1] - p[1][1], cx - p[1][0], cy - p[1][1]) < 0.0f;
}

}  // namespace

bool CForceButtonLayout::IsClear(const float (&area)[4][2], std::int32_t x, std::int32_t y, std::int32_t w,
                                 std::int32_t h) {
  if (area[0][0] == area[1][0] && area[0][1] == area[1][1]) return true;
  const float left = static_cast<float>(x), top = static_cast<float>(y);
  const float right = static_cast<float>(x + w), bottom = static_cast<float>(y + h);
  return !Refuses(area, left, top) && !Refuses(area, right, top) && !Refuses(area, right, bottom) &&
         !Refuses(area, left, bottom);
}

void CForceButtonLayout::Layout(std::uint32_t count, std::int32_t screenWidth, std::int32_t screenHeight,
                                std::int32_t width, std::int32_t height, const float (&area)[4][2]) {
  mWidth = width;
  mHeight = height;
  mPasses = 0;
  mRects.assign(count, KernelRect{});
  for (;;) {
    const std::int32_t nextWidth = mWidth * 95 / 100, nextHeight = mHeight * 95 / 100;
    // Decided before the pass, from the next size: at 8 pixels the next would be 7, so this pass
    // must take every button.
    const bool last = mPasses + 1 >= MAX_SHRINK_PASSES || nextWidth < MIN_BUTTON_SIZE || nextHeight < MIN_BUTTON_SIZE;
    if (Pass(count, screenWidth, screenHeight, area, last)) return;
    ++mPasses;
    mWidth = nextWidth;
    mHeight = nextHeight;
  }
}

bool CForceButtonLayout::Pass(std::uint32_t count, std::int32_t screenWidth, std::int32_t screenHeight,
                              const float (&area)[4][2], bool last) {
  const std::int32_t margin = 10 * screenWidth / 1024;
  const std::int32_t bottom = screenHeight - 68 * screenHeight / 768;
  const std::int32_t w = mWidth, h = mHeight;
  std::fill(mRects.begin(), mRects.end(), KernelRect{});
  std::int32_t x = margin, y = margin;
  const auto advance = [&]() {
    y += h;
    // On a 1024 by 768 screen the margin is 10 and bottom is 700, so buttons 64 high stand ten to
    // a column: an eleventh would end at 714.
    if (y + h >= bottom) {
      y = margin;
      x += w;
    }
  };
  std::vector<std::uint32_t> unplaced;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool placed = false;
    // The place is not reset between buttons, so a refused place is passed over for the rest of
    // this search.
    while (!placed && x + w <= screenWidth) {
      placed = IsClear(area, x, y, w, h);
      if (placed) mRects[i] = KernelRect{x, y, x + w, y + h};
      advance();
    }
    if (!placed) {
      if (!last) return false;
      unplaced.push_back(i);
    }
  }
  // The last pass: what found no clear place fills the column places left free, area or not.
  x = margin;
  y = margin;
  const auto taken = [&](std::int32_t px, std::int32_t py) {
    // An unplaced button still has an empty rectangle, so `right` tells it from one placed at the
    // same corner.
    return std::any_of(mRects.begin(), mRects.end(),
                       [&](const KernelRect& r) { return r.left == px && r.top == py && r.right != 0; });
  };
  for (std::uint32_t i : unplaced) {
    while (taken(x, y)) advance();
    mRects[i] = KernelRect{x, y, x + w, y + h};
  }
  return true;
}
