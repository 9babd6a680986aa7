#include "platform/win/WinGamepads.h"

#include <SDL2/SDL_gamecontroller.h>

namespace {

// Half of a stick's or trigger's travel.
constexpr int kAxisThreshold = 16384;

// The control of each SDL controller button, -1 for buttons the game has no name for.
int ControlOfButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 0;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 3;
    case SDL_CONTROLLER_BUTTON_START: return 4;
    case SDL_CONTROLLER_BUTTON_BACK: return 5;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 6;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 9;
    case SDL_CONTROLLER_BUTTON_A: return 10;
    case SDL_CONTROLLER_BUTTON_B: return 11;
    case SDL_CONTROLLER_BUTTON_X: return 12;
    case SDL_CONTROLLER_BUTTON_Y: return 13;
    default: return -1;
  }
}

}  // namespace

CWinGamepads::~CWinGamepads() {
  for (Slot& slot : mSlots) {
    if (slot.controller) SDL_GameControllerClose(slot.controller);
  }
}

int CWinGamepads::SlotOf(int32_t instanceId) const {
  for (int i = 0; i < WIN_PAD_SLOTS; ++i) {
    if (mSlots[i].used && mSlots[i].instanceId == instanceId) return i;
  }
  return -1;
}

bool CWinGamepads::IsHeld(int pad, int control) const {
  if (pad < 0 || pad >= WIN_PAD_SLOTS || control < 0 || control >= WIN_PAD_CONTROLS) return false;
  return mSlots[pad].held[control];
}

int CWinGamepads::Attach(int32_t instanceId, SDL_GameController* controller) {
  int pad = SlotOf(instanceId);
  if (pad >= 0) return pad;
  for (int i = 0; i < WIN_PAD_SLOTS; ++i) {
    if (mSlots[i].used) continue;
    mSlots[i] = Slot{};
    mSlots[i].used = true;
    mSlots[i].instanceId = instanceId;
    mSlots[i].controller = controller;
    if (mListener) mListener->OnPadConnected(i, true);
    return i;
  }
  if (controller) SDL_GameControllerClose(controller);
  return -1;
}

void CWinGamepads::Detach(int32_t instanceId) {
  const int pad = SlotOf(instanceId);
  if (pad < 0) return;
  // Whatever was held is let go before the pad goes.
  for (int control = 0; control < WIN_PAD_CONTROLS; ++control) SetControl(pad, control, false);
  if (mSlots[pad].controller) SDL_GameControllerClose(mSlots[pad].controller);
  mSlots[pad] = Slot{};
  if (mListener) mListener->OnPadConnected(pad, false);
}

void CWinGamepads::SetControl(int pad, int control, bool down) {
  Slot& slot = mSlots[pad];
  if (slot.held[control] == down) return;
  slot.held[control] = down;
  if (mListener) mListener->OnPadControl(pad, control, down);
}

void CWinGamepads::OnAxis(int pad, int axis, int value) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      SetControl(pad, 14, value > kAxisThreshold);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      SetControl(pad, 15, value > kAxisThreshold);
      break;
    // Sticks: left, right, up, down; SDL's y grows downwards.
    case SDL_CONTROLLER_AXIS_LEFTX:
      SetControl(pad, 16, value < -kAxisThreshold);
      SetControl(pad, 17, value > kAxisThreshold);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      SetControl(pad, 18, value < -kAxisThreshold);
      SetControl(pad, 19, value > kAxisThreshold);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      SetControl(pad, 20, value < -kAxisThreshold);
      SetControl(pad, 21, value > kAxisThreshold);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      SetControl(pad, 22, value < -kAxisThreshold);
      SetControl(pad, 23, value > kAxisThreshold);
      break;
    default:
      break;
  }
}

bool CWinGamepads::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here; the controller's events carry its instance id.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (controller) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
        Attach(SDL_JoystickInstanceID(joystick), controller);
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      Detach(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int pad = SlotOf(event.cbutton.which);
      const int control = ControlOfButton(event.cbutton.button);
      if (pad >= 0 && control >= 0) SetControl(pad, control, event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int pad = SlotOf(event.caxis.which);
      if (pad >= 0) OnAxis(pad, event.caxis.axis, event.caxis.value);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}
