#pragma once
// CUIWheel (TYPE WHEEL): the gamepad's wheel of choices, placed on a circle of RADIUS.
#include "ui/UIObject.h"
#include "ui/UITextures.h"

#include <cstdint>

class CUIWheel : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units and scaled keeping the aspect.
  CUIWheel(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file);

  void SetPlacement(float radius, int32_t width, int32_t height);

  TUITexture mTexture;
  float mRadius = 10.0f;
  int32_t mPlaceWidth = 0;
  int32_t mPlaceHeight = 0;
};
