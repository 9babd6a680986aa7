#include "kernel/GamepadState.h"

#include "kernel/KernelText.h"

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
