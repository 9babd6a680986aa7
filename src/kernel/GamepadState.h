#pragma once
// Gamepad controls by name, and the state of the four pad slots. The input layer fills the
// state; game code asks it whether a pad is in use.
#include <cstdint>

inline constexpr int GAMEPAD_CONTROL_COUNT = 24;
inline constexpr int GAMEPAD_CONTROL_NAME_SIZE = 24;
inline constexpr int GAMEPAD_PAD_COUNT = 4;

// "DPadUp" (0) to "RightThumbDownButton" (23), in control index order.
extern const char gGamepadControlNames[GAMEPAD_CONTROL_COUNT][GAMEPAD_CONTROL_NAME_SIZE];

// The index of the control whose name equals `name` without regard to case; -1 when none.
int32_t GamepadControlFromName(const char* name);

class CGamepadState {
 public:
  bool AnyPadActive() const;

  struct Pad {
    bool active = false;
  };
  Pad mPads[GAMEPAD_PAD_COUNT];
};

extern CGamepadState gGamepadState;
