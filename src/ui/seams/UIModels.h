#pragma once
// The models seam: the small 3D models that UI panels show, loaded from model files and drawn
// posed at a time into a rectangle of the screen. The engine implements it; without one
// (headless tools, most tests) no model loads and none is drawn.
#include "kernel/maths/KernelRect.h"

#include <cstdint>

class CUIModels {
 public:
  virtual ~CUIModels() = default;
  // The model of the file, loaded once; 0 when it cannot be had.
  virtual uint32_t LoadModel(const char* path) = 0;
  // Draws the model, its animation at `seconds`, in the rectangle (back-buffer pixels).
  virtual void DrawModel(uint32_t model, const KernelRect& rect, float seconds) = 0;
};
