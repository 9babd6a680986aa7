/*
 * Checks the fog that ComputeBattleFog works out from one TBattleFogInput: whether it is on, its
 * colour, the clear colour and its two distances. The first test pins the factor that the zoom
 * puts on the scenario's distances, the second the views that go without fog, the third that odd
 * floats still give finite distances. The tests share no state: each case fills a fresh input and
 * leaves the rest at its defaults.
 */
#include "battleview/frame/BattleFog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(BattleFogTest, TheFogMovesAwayWithTheZoom) {
  // The scenario's fog: 0xFF336699 from 1000 to 3000; ZOOM 150, ZOOMLIMIT 900.
  struct Case {
    const char* name;
    float distance, min, max;
    bool closeView, noZoomLimit;
    // Expected multiplier of both distances: 1 + (distance - min) / (max - min), not below 1. At
    // 525 that is 1 + 375 / 750 = 1.5; with noZoomLimit at 1650 it is 1 + 1500 / 750 = 3, squared
    // to 9.
    float factor;
  } cases[] = {
      {"at the start", 150.0f, 150.0f, 900.0f, false, false, 1.0f},
      {"half-way", 525.0f, 150.0f, 900.0f, false, false, 1.5f},
      {"at the limit", 900.0f, 150.0f, 900.0f, false, false, 2.0f},
      {"nearer than the start", 100.0f, 150.0f, 900.0f, false, false, 1.0f},
      // NoZoomLimit squares the factor.
      {"NoZoomLimit at the limit", 900.0f, 150.0f, 900.0f, false, true, 4.0f},
      {"NoZoomLimit beyond it", 1650.0f, 150.0f, 900.0f, false, true, 9.0f},
      // The close view sees it 1.75 times as far, whatever the zoom.
      {"close view", 900.0f, 150.0f, 900.0f, true, false, 1.75f},
      {"close view, NoZoomLimit", 900.0f, 150.0f, 900.0f, true, true, 1.75f},
      // An empty zoom range (ZOOMLIMIT at ZOOM, or below it) leaves the scenario's fog.
      {"empty range", 150.0f, 150.0f, 150.0f, false, false, 1.0f},
      {"empty range, zoomed out", 400.0f, 150.0f, 150.0f, false, false, 1.0f},
      {"inverted range", 400.0f, 300.0f, 150.0f, false, false, 1.0f},
      {"empty range, NoZoomLimit", 400.0f, 150.0f, 150.0f, false, true, 1.0f},
  };
  for (const Case& c : cases) {
    TBattleFogInput input;
    input.cameraDistance = c.distance;
    input.cameraDistanceMin = c.min;
    input.cameraDistanceMax = c.max;
    input.closeView = c.closeView;
    input.noZoomLimit = c.noZoomLimit;
    input.colour = 0xFF336699u;
    input.start = 1000.0f;
    input.end = 3000.0f;
    const TBattleFog fog = ComputeBattleFog(input);
    EXPECT_TRUE(fog.enabled) << c.name;
    EXPECT_EQ(fog.colour, 0xFF336699u) << c.name;
    EXPECT_EQ(fog.clearColour, 0xFF336699u) << c.name;
    EXPECT_FLOAT_EQ(fog.start, 1000.0f * c.factor) << c.name;
    EXPECT_FLOAT_EQ(fog.end, 3000.0f * c.factor) << c.name;
  }
}

TEST(BattleFogTest, TheEditorAndTheMapViewHaveNoFogAndABlackClear) {
  for (int which = 0; which < 2; ++which) {
    TBattleFogInput input;
    input.editor = which == 0;
    input.mapView = which == 1;
    // The close view is set as well, to show that it does not bring the fog back here.
    input.closeView = true;
    input.colour = 0xFF336699u;
    input.start = 1000.0f;
    input.end = 3000.0f;
    const TBattleFog fog = ComputeBattleFog(input);
    EXPECT_FALSE(fog.enabled);
    EXPECT_EQ(fog.clearColour, 0u);
  }
}

// Only finiteness is asked for, not which distance comes out. In the first row 1e30 / 1e-30 alone
// overflows a float. A NaN needs its own rows because ordered comparisons with it are false, so a
// plain clamp can let it through.
TEST(BattleFogTest, DistancesStayNumbersWhateverTheValues) {
  const float big = std::numeric_limits<float>::max(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float distance, min, max, start, end;
    bool noZoomLimit;
  } cases[] = {
      {1e30f, 0.0f, 1e-30f, 1000.0f, 3000.0f, true},   // a factor past any float
      {150.0f, 150.0f, 900.0f, big, -big, true},        // the scenario's own distances at the edge
      {nan, 150.0f, 900.0f, 1000.0f, 3000.0f, false},
      {150.0f, nan, 900.0f, 1000.0f, 3000.0f, true},
      {150.0f, 150.0f, 900.0f, nan, 3000.0f, false},
  };
  for (const Case& c : cases) {
    TBattleFogInput input;
    input.cameraDistance = c.distance;
    input.cameraDistanceMin = c.min;
    input.cameraDistanceMax = c.max;
    input.noZoomLimit = c.noZoomLimit;
    input.start = c.start;
    input.end = c.end;
    const TBattleFog fog = ComputeBattleFog(input);
    EXPECT_TRUE(std::isfinite(fog.start)) << c.distance << " " << c.start;
    EXPECT_TRUE(std::isfinite(fog.end)) << c.distance << " " << c.end;
  }
}

}  // namespace
