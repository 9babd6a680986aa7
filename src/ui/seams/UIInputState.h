#pragma once
// The input state seam: the mouse and the key table as the window procedure last saw them.
#include <cstdint>

inline constexpr int32_t UI_MOUSE_LEFT = 0;
inline constexpr int32_t UI_MOUSE_RIGHT = 1;

class CUIInputState {
 public:
  virtual ~CUIInputState() = default;
  virtual bool IsMouseButtonDown(int32_t button) const = 0;
  // Window client pixels.
  virtual void GetMousePosition(int32_t& x, int32_t& y) const = 0;
  // Whether the key with the virtual-key code is held.
  virtual bool IsKeyDown(int32_t key) const = 0;
  // Whether the key went down since the key table's edges were last cleared (once a frame).
  virtual bool WasKeyPressed(int32_t key) const = 0;
};
