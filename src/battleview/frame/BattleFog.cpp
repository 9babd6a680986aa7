#include "battleview/frame/BattleFog.h"

#include <limits>

namespace {

// The close view sees the fog this much farther away than the scenario sets it.
constexpr float kCloseViewFogFactor = 1.75f;

// A distance the fog can take: one too large for a float is held at the largest there is (no
// fog within any view), one that is not a number is 0.
float FiniteDistance(float value) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return kLargest;
  if (value < -kLargest) return -kLargest;
  return value == value ? value : 0.0f;
}

}  // namespace

TBattleFog ComputeBattleFog(const TBattleFogInput& input) {
  TBattleFog fog;
  if (input.editor || input.mapView) return fog;
  float factor = 1.0f;
  if (!input.closeView) {
    // Zoomed out past the start, the fog moves away with the zoom. An empty zoom range (the
    // limit at the start or below it) has nothing to measure the zoom against: the fog stays.
    const float range = input.cameraDistanceMax - input.cameraDistanceMin;
    if (range > 0.0f) {
      factor = (input.cameraDistance - input.cameraDistanceMin) / range + 1.0f;
      if (!(factor >= 1.0f)) factor = 1.0f;
    }
    if (input.noZoomLimit) factor = factor * factor;
  } else {
    factor = kCloseViewFogFactor;
  }
  fog.enabled = true;
  fog.colour = input.colour;
  fog.clearColour = input.colour;
  fog.start = FiniteDistance(factor * input.start);
  fog.end = FiniteDistance(factor * input.end);
  return fog;
}
