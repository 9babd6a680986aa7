#pragma once
// The input seam: the battle screen's keys and mouse. The keyboard and mouse messages that
// reach the battle screen are handed on here; the key table answers held keys and the keys
// pressed this frame.
#include "ui/UITypes.h"

#include <cstdint>

class CBattleInput {
 public:
  virtual ~CBattleInput() = default;
  // True when the message was used.
  virtual bool HandleKeyboard(std::uint32_t message, UIWParam wParam, UILParam lParam) = 0;
  // x and y in client pixels of the battle screen.
  virtual bool HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam,
                           UILParam lParam) = 0;
  virtual bool IsKeyDown(std::int32_t key) = 0;
  virtual bool WasKeyPressed(std::int32_t key) = 0;
  // False only when no WasKeyPressed could answer true this frame.
  virtual bool AnyKeyPressed() = 0;
};
