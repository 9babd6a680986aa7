#pragma once
// The UI renderer seam: what UI objects draw with. The engine implements it over the
// device; ui/ itself never touches graphics. Coordinates are back-buffer pixels.
#include "kernel/KernelRect.h"

#include <cstdint>

// Text layout flags shared by drawing and measuring.
inline constexpr uint32_t UI_TEXT_CENTRE = 1;
inline constexpr uint32_t UI_TEXT_RIGHT = 2;
inline constexpr uint32_t UI_TEXT_WORD_WRAP = 16;
inline constexpr uint32_t UI_TEXT_MEASURE_ONLY = 0x400;

// A pre-transformed quad: corners top-left, top-right, bottom-right, bottom-left, already
// shifted onto pixel centres; texture coordinates per corner. Texture 0 draws the colour only.
struct TUIQuad {
  float x[4] = {};
  float y[4] = {};
  float u[4] = {};
  float v[4] = {};
  uint32_t texture = 0;
  uint32_t colour = 0xFFFFFFFF;  // ARGB
  bool additive = false;          // additive blending instead of alpha blending
};

class CUIRenderer {
 public:
  virtual ~CUIRenderer() = default;
  virtual void DrawQuad(const TUIQuad& quad) = 0;
  // Lays the text out in the rectangle with the layout flags and draws it.
  virtual void DrawText(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font,
                        uint32_t colour, float scale) = 0;
  // Confines later drawing to the rectangle; null lifts the confinement.
  virtual void SetClipRect(const KernelRect* rect) = 0;
  // Each screen after the first one drawn starts on a cleared depth buffer.
  virtual void ClearDepth() = 0;
  // A frame drawn at once while data loads, outside the game's frame: the back buffer is
  // cleared to black and the depth buffer to 1, and 2D drawing is set up; Present shows it.
  virtual void BeginLoadingFrame() = 0;
  virtual void PresentLoadingFrame() = 0;
};
