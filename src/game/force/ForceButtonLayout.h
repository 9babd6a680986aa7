#pragma once
// CForceButtonLayout: where the force panel's buttons stand. Columns from the top left of the
// screen, each button keeping clear of an area (the battle map's projected corners while the
// force screen frames it); when the columns run off the screen's right edge the buttons
// shrink by 5 % and the layout starts again.
#include "kernel/maths/KernelRect.h"

#include <cstdint>
#include <vector>

class CForceButtonLayout {
 public:
  // Shrinking ends after this many passes or at this size; the buttons still without a clear
  // place then take the next column places whatever they cover.
  static constexpr std::int32_t MAX_SHRINK_PASSES = 20;
  static constexpr std::int32_t MIN_BUTTON_SIZE = 8;

  // Whether a button rectangle keeps clear of the area p0..p3 (screen pixels, y down). An area
  // whose first two points coincide holds nothing. A corner refuses the rectangle when it
  // lies right of p0 and left of p0->p3, above p1 and left of p0->p1, or below p1 and left of
  // p1->p2; a corner on one of those lines, or at p0.x or p1.y exactly, does not.
  static bool IsClear(const float (&area)[4][2], std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

  // Places `count` buttons of the given size on a screen of the given pixels.
  void Layout(std::uint32_t count, std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t width,
              std::int32_t height, const float (&area)[4][2]);

  // Per button its rectangle, and the size and shrink passes the last layout took.
  const std::vector<KernelRect>& GetRects() const { return mRects; }
  std::int32_t GetWidth() const { return mWidth; }
  std::int32_t GetHeight() const { return mHeight; }
  std::int32_t GetPasses() const { return mPasses; }

 private:
  // One pass at the current size; false when a button found no clear place on the screen.
  // With `last`, such buttons take the free column places from the top left instead.
  bool Pass(std::uint32_t count, std::int32_t screenWidth, std::int32_t screenHeight, const float (&area)[4][2],
            bool last);

  std::vector<KernelRect> mRects;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  std::int32_t mPasses = 0;
};
