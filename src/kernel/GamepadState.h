#pragma once
// Gamepad controls by name, and the state of the four pad slots. The input layer fills the
// state; game code asks it whether a pad is in use.
#include <cstdint>

inline constexpr int GAMEPAD_CONTROL_COUNT = 24;
inline constexpr int GAMEPAD_CONTROL_NAME_SIZE = 24;
inline constexpr int GAMEPAD_PAD_COUNT = 4;
// The analogue controls (sticks and triggers), each -1..1; control 0 is the left stick across.
inline constexpr int GAMEPAD_AXIS_COUNT = 6;

// "DPadUp" (0) to "RightThumbDownButton" (23), in control index order.
extern const char gGamepadControlNames[GAMEPAD_CONTROL_COUNT][GAMEPAD_CONTROL_NAME_SIZE];

// The index of the control whose name equals `name` without regard to case; -1 when none.
int32_t GamepadControlFromName(const char* name);

class CGamepadState {
 public:
  bool AnyPadActive() const;
  // The pressed edge of a control on any pad, cleared on every pad by reading it; false for
  // controls outside 0..23.
  bool ButtonPressed(int32_t control);

  // Written by the input layer. A pad that goes is let go of entirely.
  void SetPadActive(int32_t pad, bool active);
  void SetControl(int32_t pad, int32_t control, bool down);
  // An analogue control: the first active pad's value that is not 0; 0 when none moves it
  // or outside 0..GAMEPAD_AXIS_COUNT - 1.
  float GetControl(int32_t axis) const;
  void SetAxis(int32_t pad, int32_t axis, float value);

  struct Pad {
    bool active = false;
    bool held[GAMEPAD_CONTROL_COUNT] = {};
    bool pressed[GAMEPAD_CONTROL_COUNT] = {};
    float axes[GAMEPAD_AXIS_COUNT] = {};
  };
  Pad mPads[GAMEPAD_PAD_COUNT];
};

extern CGamepadState gGamepadState;
