#pragma once
// Gamepads through SDL's game controller API, shaped as the game's 24 named controls
// ("DPadUp" 0 ... "RightThumbDownButton" 23) on four pad slots. Triggers and thumb sticks
// count as buttons once pushed past half their travel. The listener (the shell) keeps the
// game's gamepad state.
#include <SDL2/SDL_events.h>

#include <cstdint>

inline constexpr int WIN_PAD_SLOTS = 4;
inline constexpr int WIN_PAD_CONTROLS = 24;

class IWinGamepadListener {
 public:
  virtual ~IWinGamepadListener() = default;
  virtual void OnPadConnected(int pad, bool connected) = 0;
  virtual void OnPadControl(int pad, int control, bool down) = 0;
};

class CWinGamepads {
 public:
  CWinGamepads() = default;
  ~CWinGamepads();
  CWinGamepads(const CWinGamepads&) = delete;
  CWinGamepads& operator=(const CWinGamepads&) = delete;

  void SetListener(IWinGamepadListener* listener) { mListener = listener; }
  // True when the event was a game controller event (handled or not).
  bool Handle(const SDL_Event& event);

  // Gives the controller with this SDL instance id a free slot; -1 when all four are taken.
  // Device arrival does this after opening the controller.
  int Attach(int32_t instanceId, SDL_GameController* controller = nullptr);
  void Detach(int32_t instanceId);
  int SlotOf(int32_t instanceId) const;
  bool IsHeld(int pad, int control) const;

 private:
  struct Slot {
    bool used = false;
    int32_t instanceId = -1;
    SDL_GameController* controller = nullptr;
    bool held[WIN_PAD_CONTROLS] = {};
  };
  void SetControl(int pad, int control, bool down);
  void OnAxis(int pad, int axis, int value);

  Slot mSlots[WIN_PAD_SLOTS];
  IWinGamepadListener* mListener = nullptr;
};
