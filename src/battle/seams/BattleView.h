#pragma once
// The battle view seam: the camera that looks at the battle. The view keeps the camera and
// knows the screen; the battle only asks for moves, and nothing it decides depends on the
// answers (a camera step pauses the whole battle while it runs).
#include <cstdint>

// What the camera looks like this frame: view and projection matrices with points as row
// vectors (clip = point x view x projection), the map point it looks at, in tiles, and its
// eye, forward and up in world units.
struct TBattleCameraFrame {
  float view[4][4] = {};
  float projection[4][4] = {};
  float focusX = 0.0f;
  float focusY = 0.0f;
  float eye[3] = {};
  float forward[3] = {0.0f, 0.0f, 1.0f};
  float up[3] = {0.0f, 1.0f, 0.0f};
};

class CBattleView {
 public:
  virtual ~CBattleView() = default;
  // The battle's camera, made once with the battle screen: field of view in degrees and the
  // near and far distances.
  virtual void CreateCamera(float fieldOfView, float nearDistance, float farDistance) = 0;
  virtual void SetFieldOfView(float fieldOfView) = 0;
  // Turns the camera to a rotation about the vertical, in degrees (the battle keeps the one
  // the map's view gives; camera keys turn the view's own copy).
  virtual void SetCameraRotation(float degrees) = 0;
  // Moves the camera towards the tile point (x, y) (in tiles) until the point is well inside
  // the screen, a single step with `once`; `force` moves it even when the point is already
  // in view. True while the camera moved.
  virtual bool UpdateCameraFrame(float x, float y, bool once, bool force) = 0;
  // The camera as the frame being drawn sees it.
  virtual void GetCameraFrame(TBattleCameraFrame& frame) = 0;
  // Whether the tile is on the screen now. A view without a screen answers true for every tile.
  virtual bool IsTileOnScreen(std::int32_t x, std::int32_t y) = 0;
  // Looks at the middle of the map and zooms until its playable part fills the screen. A view
  // without a screen leaves the camera as it is.
  virtual void FitWholeMap() {}
};
