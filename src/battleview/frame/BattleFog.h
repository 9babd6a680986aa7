#pragma once
// The battle's fog for one frame: the scenario's fog pushed back as the camera zooms out.
#include <cstdint>

struct TBattleFogInput {
  float cameraDistance = 0.0f;
  float cameraDistanceMin = 0.0f;  // "ZOOM"
  float cameraDistanceMax = 0.0f;  // "ZOOMLIMIT"
  bool closeView = false;
  bool mapView = false;
  bool editor = false;         // the editor or its map preview
  bool noZoomLimit = false;    // the NoZoomLimit setting
  std::uint32_t colour = 0;    // the scenario's fog colour, 0xAARRGGBB
  float start = 0.0f;          // the scenario's fog distances
  float end = 0.0f;
};

struct TBattleFog {
  bool enabled = false;
  std::uint32_t colour = 0;
  std::uint32_t clearColour = 0;
  float start = 0.0f;
  float end = 0.0f;
};

TBattleFog ComputeBattleFog(const TBattleFogInput& input);
