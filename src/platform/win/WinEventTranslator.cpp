#include "platform/win/WinEventTranslator.h"

#include "platform/win/WinKeyMap.h"
#include "platform/os/OsText.h"

#include <SDL2/SDL_mouse.h>

#include <string>

namespace {

bool IsAltGr(const SDL_Keysym& key) { return key.sym == SDLK_MODE || key.scancode == SDL_SCANCODE_MODE; }

// The control character a key-down types by itself, 0 for none.
uint32_t ControlCharacter(uint32_t vk, bool ctrlOnly) {
  switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: break;
  }
  if (ctrlOnly && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  return 0;
}

int32_t KeyLParam(bool extended, bool context, bool previous, bool releasing) {
  int32_t lParam = 1;
  if (extended) lParam |= KEY_LPARAM_EXTENDED;
  if (context) lParam |= KEY_LPARAM_CONTEXT;
  if (previous) lParam |= KEY_LPARAM_PREVIOUS;
  if (releasing) lParam |= KEY_LPARAM_TRANSITION;
  return lParam;
}

}  // namespace

void CWinEventTranslator::Reset() {
  for (bool& held : mHeld) held = false;
  for (bool& down : mKeyDown) down = false;
  mSwallowText = false;
  mButtons = 0;
}

void CWinEventTranslator::SetModifier(SDL_Scancode scancode, bool down) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT: mHeld[kLeftShift] = down; break;
    case SDL_SCANCODE_RSHIFT: mHeld[kRightShift] = down; break;
    case SDL_SCANCODE_LCTRL: mHeld[kLeftCtrl] = down; break;
    case SDL_SCANCODE_RCTRL: mHeld[kRightCtrl] = down; break;
    case SDL_SCANCODE_LALT: mHeld[kLeftAlt] = down; break;
    case SDL_SCANCODE_RALT: mHeld[kRightAlt] = down; break;
    default: break;
  }
}

uint32_t CWinEventTranslator::MouseKeyFlags() const {
  uint32_t flags = mButtons;
  if (ShiftHeld()) flags |= MK_SHIFT;
  if (CtrlHeld()) flags |= MK_CONTROL;
  return flags;
}

void CWinEventTranslator::KeyDown(const SDL_KeyboardEvent& key, CWinMessageQueue& queue) {
  if (IsAltGr(key.keysym)) {
    // Windows reports AltGr as a left Ctrl followed by a right (extended) Alt.
    const bool ctrlWasDown = mKeyDown[VK_CONTROL];
    const bool altWasDown = mKeyDown[VK_MENU];
    mHeld[kLeftCtrl] = mHeld[kRightAlt] = true;
    mKeyDown[VK_CONTROL] = mKeyDown[VK_MENU] = true;
    queue.Post(WM_KEYDOWN, VK_CONTROL, KeyLParam(false, false, ctrlWasDown, false));
    queue.Post(WM_KEYDOWN, VK_MENU, KeyLParam(true, true, altWasDown, false));
    mSwallowText = false;
    return;
  }
  SetModifier(key.keysym.scancode, true);
  const TWinKey winKey = WinKeyFromSdl(key.keysym, (key.keysym.mod & KMOD_NUM) != 0);
  const bool ctrlOnly = CtrlHeld() && !AltHeld();
  if (winKey.vk == 0) {
    mSwallowText = ctrlOnly;
    return;
  }
  const bool system = !CtrlHeld() && (AltHeld() || winKey.vk == VK_F10);
  const int32_t lParam = KeyLParam(winKey.extended, system && AltHeld(), mKeyDown[winKey.vk], false);
  mKeyDown[winKey.vk] = true;
  queue.Post(system ? WM_SYSKEYDOWN : WM_KEYDOWN, winKey.vk, lParam);
  if (system) {
    mSwallowText = true;
    return;
  }
  const uint32_t character = ControlCharacter(winKey.vk, ctrlOnly);
  if (character != 0) queue.Post(WM_CHAR, character, lParam);
  mSwallowText = character != 0 || ctrlOnly;
}

void CWinEventTranslator::KeyUp(const SDL_KeyboardEvent& key, CWinMessageQueue& queue) {
  if (IsAltGr(key.keysym)) {
    mHeld[kLeftCtrl] = mHeld[kRightAlt] = false;
    mKeyDown[VK_CONTROL] = mKeyDown[VK_MENU] = false;
    queue.Post(WM_KEYUP, VK_MENU, KeyLParam(true, false, true, true));
    queue.Post(WM_KEYUP, VK_CONTROL, KeyLParam(false, false, true, true));
    return;
  }
  const TWinKey winKey = WinKeyFromSdl(key.keysym, (key.keysym.mod & KMOD_NUM) != 0);
  // Whether the release is a system key depends on what was held while the key went up.
  const bool system = !CtrlHeld() && (AltHeld() || winKey.vk == VK_F10);
  const bool context = system && AltHeld();
  SetModifier(key.keysym.scancode, false);
  if (winKey.vk == 0) return;
  mKeyDown[winKey.vk] = false;
  queue.Post(system ? WM_SYSKEYUP : WM_KEYUP, winKey.vk, KeyLParam(winKey.extended, context, true, true));
}

void CWinEventTranslator::Text(const char* utf8, CWinMessageQueue& queue) {
  if (mSwallowText) return;
  for (char16_t unit : OsUtf8ToUtf16(utf8)) queue.Post(WM_CHAR, unit, 1);
}

void CWinEventTranslator::Mouse(const SDL_Event& event, CWinMessageQueue& queue) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      mMouseX = event.motion.x;
      mMouseY = event.motion.y;
      queue.Post(WM_MOUSEMOVE, MouseKeyFlags(), WinPackPoint(mMouseX, mMouseY));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      uint32_t flag = 0;
      uint32_t message = 0;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: flag = MK_LBUTTON; message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: flag = MK_RBUTTON; message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: flag = MK_MBUTTON; message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
      }
      mMouseX = event.button.x;
      mMouseY = event.button.y;
      mButtons = down ? (mButtons | flag) : (mButtons & ~flag);
      queue.Post(message, MouseKeyFlags(), WinPackPoint(mMouseX, mMouseY));
      break;
    }
    case SDL_MOUSEWHEEL: {
      int32_t notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return;
      int32_t delta = notches * WHEEL_DELTA;
      if (delta > 32767) delta = 32767;
      if (delta < -32768) delta = -32768;
      const uint32_t wParam = (MouseKeyFlags() & 0xFFFFu) | static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16;
      // The position is the last one the mouse reported, in client pixels like every other
      // mouse message.
      queue.Post(WM_MOUSEWHEEL, wParam, WinPackPoint(mMouseX, mMouseY));
      break;
    }
    default:
      break;
  }
}

void CWinEventTranslator::Window(const SDL_WindowEvent& window, CWinMessageQueue& queue) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      queue.Post(WM_ACTIVATEAPP, 1, 0);
      queue.Post(WM_SETFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      queue.Post(WM_KILLFOCUS, 0, 0);
      queue.Post(WM_ACTIVATEAPP, 0, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      queue.Post(WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      // The system's last place for a pointer that left is held to the window's edge, where it
      // would read as a push to scroll: it is told as a move out of the window instead. Not
      // while a button is held: the window keeps the pointer then, and its real places come.
      if ((MouseKeyFlags() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
        mMouseX = mMouseY = -1;
        queue.Post(WM_MOUSEMOVE, MouseKeyFlags(), WinPackPoint(mMouseX, mMouseY));
      }
      break;
    default:
      break;
  }
}

void CWinEventTranslator::Translate(const SDL_Event& event, CWinMessageQueue& queue) {
  if (mGamepads.Handle(event)) return;
  switch (event.type) {
    case SDL_KEYDOWN:
      KeyDown(event.key, queue);
      break;
    case SDL_KEYUP:
      KeyUp(event.key, queue);
      break;
    case SDL_TEXTINPUT:
      Text(event.text.text, queue);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      Mouse(event, queue);
      break;
    case SDL_WINDOWEVENT:
      Window(event.window, queue);
      break;
    case SDL_QUIT:
      // The system asks the program to end (a signal, the session closing): the game is
      // asked as for the close button.
      queue.Post(WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}
