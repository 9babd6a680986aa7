/*
 * Keeps held, pressed and axis values for each pad slot in one shared object. SetControl latches a
 * press when a control goes from up to down, and ButtonPressed hands that latch out once. SetAxis
 * clamps the values that GetControl later searches. Setters ignore an index out of range.
 */
#include "kernel/GamepadState.h"

#include "kernel/text/KernelText.h"

const char gGamepadControlNames[GAMEPAD_CONTROL_COUNT][GAMEPAD_CONTROL_NAME_SIZE] = {
    "DPadUp",          "DPadDown",           "DPadLeft",            "DPadRight",
    "Start",           "Back",               "LeftThumb",           "RightThumb",
    "LeftShoulder",    "RightShoulder",      "ButtonA",             "ButtonB",
    "ButtonX",         "ButtonY",            "LeftTriggerButton",   "RightTriggerButton",
    "LeftThumbLeftButton",  "LeftThumbRightButton",  "LeftThumbUpButton",  "LeftThumbDownButton",
    "RightThumbLeftButton", "RightThumbRightButton", "RightThumbUpButton", "RightThumbDownButton",
};

CGamepadState gGamepadState;

int32_t GamepadControlFromName(const char* name) {
  for (int32_t i = 0; i < GAMEPAD_CONTROL_COUNT; ++i) {
    if (KernelStricmp(gGamepadControlNames[i], name) == 0) return i;
  }
  return -1;
}

bool CGamepadState::AnyPadActive() const {
  for (const Pad& pad : mPads) {
    if (pad.active) return true;
  }
  return false;
}

bool CGamepadState::ButtonPressed(int32_t control) {
  if (control < 0 || control >= GAMEPAD_CONTROL_COUNT) return false;
  bool pressed = false;
  for (Pad& pad : mPads) {
    // The loop goes on after a hit so that the same control is cleared on later pads too;
    // otherwise their latch would count as a second press.
    pressed = pressed || pad.pressed[control];
    pad.pressed[control] = false;
  }
  return pressed;
}

void CGamepadState::SetPadActive(int32_t pad, bool active) {
  if (pad < 0 || pad >= GAMEPAD_PAD_COUNT) return;
  // Resetting the whole slot also drops unread presses, so none of them shows up when the pad
  // returns.
  if (!active) mPads[pad] = Pad{};
  mPads[pad].active = active;
}

void CGamepadState::SetControl(int32_t pad, int32_t control, bool down) {
  if (pad < 0 || pad >= GAMEPAD_PAD_COUNT || control < 0 || control >= GAMEPAD_CONTROL_COUNT) return;
  Pad& state = mPads[pad];
  // Only the change from up to down latches, so repeated down reports of a held control add no
  // press.
  if (down && !state.held[control]) state.pressed[control] = true;
  state.held[control] = down;
}

float CGamepadState::GetControl(int32_t axis) const {
  if (axis < 0 || axis >= GAMEPAD_AXIS_COUNT) return 0.0f;
  for (const Pad& pad : mPads) {
    // The lowest slot wins: with 0 on pad 0 and 0.5 on pad 1, the result is 0.5.
    if (pad.active && pad.axes[axis] != 0.0f) return pad.axes[axis];
  }
  return 0.0f;
}

void CGamepadState::SetAxis(int32_t pad, int32_t axis, float value) {
  if (pad < 0 || pad >= GAMEPAD_PAD_COUNT || axis < 0 || axis >= GAMEPAD_AXIS_COUNT) return;
  mPads[pad].axes[axis] = value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
}
