#pragma once
// CBattleCompass: the battle screens' compass object, shown or hidden by the player's options,
// turned so that its north follows the camera, and given its tooltip region.
#include <cstdint>

class CUIObject;
class CUITooltipRegions;

// What the compass reads of the frame.
struct TBattleCompassInput {
  std::int32_t advancedOptions = 0;  // the user option; bit 8 hides the compass
  std::int32_t north = 0;            // the map's north, degrees
  float cameraHeading = 0.0f;        // degrees
  bool mapView = false;              // the straight-down map camera does not turn
  bool screenShown = false;          // the compass's screen exists, is not hidden, is in the stack
  std::int32_t screenWidth = 1024;
  std::int32_t screenHeight = 768;
};

inline constexpr std::int32_t BATTLE_COMPASS_HIDE_OPTION = 1 << 8;

class CBattleCompass {
 public:
  // Nothing without a compass; `regions` may be null (no tooltip then).
  static void Draw(CUIObject* compass, const TBattleCompassInput& input, CUITooltipRegions* regions);
  // The turn of the picture, in degrees.
  static float Angle(const TBattleCompassInput& input);
};
