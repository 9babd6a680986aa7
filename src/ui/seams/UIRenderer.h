#pragma once
// The UI renderer seam: what UI objects draw with. The engine implements it over the
// device; ui/ itself never touches graphics. Coordinates are back-buffer pixels.
#include "kernel/maths/KernelGeometry.h"
#include "kernel/maths/KernelRect.h"

#include <cstdint>

// Text layout flags shared by drawing and measuring.
inline constexpr uint32_t UI_TEXT_CENTRE = 1;
inline constexpr uint32_t UI_TEXT_RIGHT = 2;
inline constexpr uint32_t UI_TEXT_VCENTRE = 4;
inline constexpr uint32_t UI_TEXT_WORD_WRAP = 16;
inline constexpr uint32_t UI_TEXT_SINGLE_LINE = 0x20;
inline constexpr uint32_t UI_TEXT_MEASURE_ONLY = 0x400;
// The text as typed: no markup (chat lines and player names from other players).
inline constexpr uint32_t UI_TEXT_LITERAL = 0x1000;
// Drawn from the glyphs' outline, without bold: the shadow behind a text.
inline constexpr uint32_t UI_TEXT_OUTLINE = 0x40000000u;
// The text's last character is laid out but not drawn.
inline constexpr uint32_t UI_TEXT_SKIP_LAST = 0x80000000u;

// What DrawShapes draws: every three points a filled triangle, or every two a line.
enum EUIShapes : uint8_t { UI_SHAPE_TRIANGLES, UI_SHAPE_LINES };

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
  // Untextured triangles or lines of one colour, corners already on pixel centres.
  virtual void DrawShapes(const KernelVec2* points, uint32_t count, uint32_t colour, EUIShapes kind) = 0;
  // An object that draws with the device itself in the middle of the UI's frame (a 3D view)
  // does so between these two: what the renderer holds back is drawn before, and its own
  // device states are set again after, whatever that drawing left behind.
  virtual void BeginDeviceDrawing() {}
  virtual void EndDeviceDrawing() {}
};
