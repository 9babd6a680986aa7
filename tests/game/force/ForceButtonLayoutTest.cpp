// Where the force panel's buttons stand: columns from the top left, clear of the map's area,
// shrinking by 5 % a pass until they fit, and always ending.
#include "game/force/ForceButtonLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

constexpr float kNoArea[4][2] = {};
// The map's corners clockwise from the top left: a trapezoid whose left edge leans out.
constexpr float kMapArea[4][2] = {{400, 200}, {800, 100}, {900, 600}, {200, 600}};
// Everything right of x = 400.
constexpr float kRightHalf[4][2] = {{400, 0}, {1024, 0}, {1024, 768}, {400, 768}};
// Everything right of x = 0: no place is clear.
constexpr float kWholeScreen[4][2] = {{0, 0}, {1024, 0}, {1024, 768}, {0, 768}};

TEST(ForceButtonLayoutTest, OnlyACornerInsideTheAreaRefusesAButton) {
  struct TCase {
    const char* name;
    const float (*area)[4][2];
    std::int32_t x, y;
    bool clear;
  };
  const TCase cases[] = {
      {"no area", &kNoArea, 500, 300, true},
      {"a corner inside", &kMapArea, 500, 300, false},
      {"a corner on the left edge's line", &kMapArea, 400, 140, true},
      {"corners at p0.x", &kMapArea, 380, 300, true},
      {"corners at p1.y", &kMapArea, 380, 100, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CForceButtonLayout::IsClear(*c.area, c.x, c.y, 20, 20), c.clear);
  }
}

TEST(ForceButtonLayoutTest, ButtonsFillColumnsDownTheScreenAndAcrossIt) {
  CForceButtonLayout layout;
  layout.Layout(64, 1024, 768, 200, 48, kNoArea);
  EXPECT_EQ(layout.GetPasses(), 0);
  const auto& rects = layout.GetRects();
  // A 10 pixel margin; a column ends before the 68 pixels kept at the bottom: 14 a column.
  EXPECT_EQ(rects[0], (KernelRect{10, 10, 210, 58}));
  EXPECT_EQ(rects[13], (KernelRect{10, 634, 210, 682}));
  EXPECT_EQ(rects[14], (KernelRect{210, 10, 410, 58}));
  EXPECT_EQ(rects[63], (KernelRect{810, 346, 1010, 394}));
  // On a larger screen the margin and the band at the bottom grow with it.
  layout.Layout(1, 2048, 1536, 200, 48, kNoArea);
  EXPECT_EQ(layout.GetRects()[0], (KernelRect{20, 20, 220, 68}));
}

TEST(ForceButtonLayoutTest, ButtonsShrinkByFivePercentUntilTheyFitBesideTheArea) {
  CForceButtonLayout layout;
  layout.Layout(64, 1024, 768, 200, 48, kRightHalf);
  ASSERT_GT(layout.GetPasses(), 0);
  std::int32_t w = 200, h = 48;
  for (std::int32_t i = 0; i < layout.GetPasses(); ++i) {
    w = w * 95 / 100;
    h = h * 95 / 100;
  }
  EXPECT_EQ(layout.GetWidth(), w);
  EXPECT_EQ(layout.GetHeight(), h);
  std::set<std::pair<std::int32_t, std::int32_t>> places;
  for (const KernelRect& r : layout.GetRects()) {
    EXPECT_TRUE(CForceButtonLayout::IsClear(kRightHalf, r.left, r.top, w, h));
    EXPECT_EQ(r.right - r.left, w);
    places.insert({r.left, r.top});
  }
  EXPECT_EQ(places.size(), 64u);
}

TEST(ForceButtonLayoutTest, ShrinkingStopsAfterTwentyPassesOrAtEightPixelsAndTheRestTakeColumnPlaces) {
  struct TCase {
    const char* name;
    std::int32_t width, height;
    std::int32_t passes, finalWidth, finalHeight;
  };
  const TCase cases[] = {
      {"twenty passes", 200, 48, CForceButtonLayout::MAX_SHRINK_PASSES - 1, 70, 13},
      {"eight pixels", 10, 10, 2, 8, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CForceButtonLayout layout;
    layout.Layout(64, 1024, 768, c.width, c.height, kWholeScreen);
    EXPECT_EQ(layout.GetPasses(), c.passes);
    EXPECT_EQ(layout.GetWidth(), c.finalWidth);
    EXPECT_EQ(layout.GetHeight(), c.finalHeight);
    // No place is clear, yet every button has one of its own.
    std::set<std::pair<std::int32_t, std::int32_t>> places;
    for (const KernelRect& r : layout.GetRects()) places.insert({r.left, r.top});
    EXPECT_EQ(places.size(), 64u);
    EXPECT_EQ(layout.GetRects()[0].left, 10);
    EXPECT_EQ(layout.GetRects()[0].top, 10);
  }
}

}  // namespace
