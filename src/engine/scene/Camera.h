#pragma once
// CMCamera: the eye and orientation of the 3D scene, turned into a left-handed look-along
// view and a perspective projection. The field of view is in degrees and is scaled by the
// viewport: the vertical field of view is 2 x fov x height / width (30 degrees for the
// default 20 on a 4:3 viewport). The projection keeps m33 = 1, so clip w is view z + 1.

#include "engine/maths/Matrix.h"
#include "engine/maths/Vector3.h"

#include <cstdint>

class CMDevice;

class CMCamera {
 public:
  CMCamera() = default;

  // The view matrix from the eye, forward and up vectors (right = up x forward, true up =
  // forward x right, all three normalised; a zero vector stays zero).
  void BuildView();
  // The projection for a viewport, written to `out`; the device (when given) and the camera
  // get the override matrix when the camera has one, else the computed one.
  static void SetProjection(float width, float height, CMCamera& camera, CMMatrix& out, CMDevice* device);

  float mFieldOfView = 20.0f;
  float mNear = 5.0f;
  float mFar = 4096.0f;
  CMVector3 mEye{0.0f, 0.0f, 0.0f};
  CMVector3 mForward{0.0f, 0.0f, 1.0f};
  CMVector3 mUp{0.0f, 1.0f, 0.0f};
  CMMatrix mView;
  CMMatrix mProjection;
  const CMMatrix* mProjectionOverride = nullptr;  // owned elsewhere
};
