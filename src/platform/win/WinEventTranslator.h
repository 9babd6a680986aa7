#pragma once
// Turns SDL events into the window messages the game's window procedure was written for,
// with Windows' habits:
// - a key-down is followed by its character messages: text typed (UTF-16, so a character
//   beyond U+FFFF gives two surrogates) and the control characters Backspace 8, Tab 9,
//   Return 13, Escape 27 and Ctrl+A..Z 1..26;
// - F10, and any key while Alt is held without Ctrl, is a system key (WM_SYSKEYDOWN and
//   WM_SYSKEYUP) and types nothing; Ctrl+Alt keys are ordinary key-downs; AltGr arrives as
//   a left Ctrl followed by an extended Alt;
// - auto-repeat gives further key-downs with the previous-state bit set;
// - mouse positions are window client pixels packed as signed 16-bit halves; a button
//   pressed twice quickly is two presses (no double-click messages); a wheel notch is
//   WM_MOUSEWHEEL with +-120 in the high word of wParam;
// - keyboard focus arrives as WM_ACTIVATEAPP (and WM_SETFOCUS / WM_KILLFOCUS), the close
//   button and a quit request from the system as WM_CLOSE.
// Game controller events go to the gamepads. The translator keeps the state these rules
// need (modifiers held, buttons, the last mouse position).
#include "platform/win/WinGamepads.h"
#include "platform/win/WinMessageQueue.h"

#include <SDL2/SDL_events.h>

#include <cstdint>

class CWinEventTranslator {
 public:
  // Appends the messages the event gives.
  void Translate(const SDL_Event& event, CWinMessageQueue& queue);

  CWinGamepads& Gamepads() { return mGamepads; }
  int32_t MouseX() const { return mMouseX; }
  int32_t MouseY() const { return mMouseY; }
  // Forgets held keys and buttons (a fresh window).
  void Reset();

 private:
  void KeyDown(const SDL_KeyboardEvent& key, CWinMessageQueue& queue);
  void KeyUp(const SDL_KeyboardEvent& key, CWinMessageQueue& queue);
  void Text(const char* utf8, CWinMessageQueue& queue);
  void Mouse(const SDL_Event& event, CWinMessageQueue& queue);
  void Window(const SDL_WindowEvent& window, CWinMessageQueue& queue);
  void SetModifier(SDL_Scancode scancode, bool down);
  uint32_t MouseKeyFlags() const;
  bool CtrlHeld() const { return mHeld[kLeftCtrl] || mHeld[kRightCtrl]; }
  bool AltHeld() const { return mHeld[kLeftAlt] || mHeld[kRightAlt]; }
  bool ShiftHeld() const { return mHeld[kLeftShift] || mHeld[kRightShift]; }

  // Held modifiers, each side on its own (the messages only name the generic key).
  enum { kLeftShift, kRightShift, kLeftCtrl, kRightCtrl, kLeftAlt, kRightAlt, kModifierCount };
  bool mHeld[kModifierCount] = {};
  // Keys down, by virtual-key code, for the previous-state bit.
  bool mKeyDown[256] = {};
  // The last key-down was a system key or typed its own character: the text SDL sends
  // for the same key press is not typed again.
  bool mSwallowText = false;
  uint32_t mButtons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
  int32_t mMouseX = 0;
  int32_t mMouseY = 0;
  CWinGamepads mGamepads;
};
