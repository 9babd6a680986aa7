#pragma once
// Cameras for tests of the view maths: a projection straight down that sees world x from `left`
// to `right` and world z from `near` to `far` (z runs against tile y), with every height in
// front of the near plane and behind the far one.
#include "battle/seams/BattleView.h"

namespace viewtest {

inline TBattleCameraFrame BoxCamera(float left, float right, float zLow, float zHigh, float focusX, float focusY) {
  TBattleCameraFrame frame;
  for (int i = 0; i < 4; ++i) frame.view[i][i] = 1.0f;
  float (&p)[4][4] = frame.projection;
  p[0][0] = 2.0f / (right - left);
  p[3][0] = -(right + left) / (right - left);
  p[2][1] = 2.0f / (zHigh - zLow);
  p[3][1] = -(zHigh + zLow) / (zHigh - zLow);
  p[1][2] = 0.001f;  // depth from height only: the ground is always between near and far
  p[3][2] = 0.5f;
  p[3][3] = 1.0f;
  frame.focusX = focusX;
  frame.focusY = focusY;
  return frame;
}

}  // namespace viewtest
