#pragma once
// CMTextTarget: what text drawing draws into, the UI's quad batch and its clip (the device
// viewport). The UI renderer installs itself as the target; tests install a recorder.
#include "kernel/maths/KernelRect.h"

#include <cstdint>

class CMTextTarget {
 public:
  virtual ~CMTextTarget() = default;
  // One glyph quad: corners top-left, top-right, bottom-right, bottom-left in pixels (the
  // batch moves them onto pixel centres) with their texture coordinates.
  virtual void AddGlyph(const float x[4], const float y[4], const float u[4], const float v[4]) = 0;
  // Draws the glyphs added since the last flush; pass bit 0 draws them from the outline texture.
  virtual void FlushGlyphs(uint32_t pass) = 0;
  virtual KernelRect GetClip() = 0;
  virtual void SetClip(const KernelRect& clip) = 0;
};

void SetTextTarget(CMTextTarget* target);
CMTextTarget* GetTextTarget();

// The size of every glyph quad against its cell; advances are not scaled. 1 unless a caller
// draws a text scaled.
extern float gGlyphScale;
