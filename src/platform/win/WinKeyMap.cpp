#include "platform/win/WinKeyMap.h"

#include "platform/os/WinMessages.h"

namespace {

struct TKeyRow {
  SDL_Scancode scancode;
  uint32_t vk;
  bool extended;
};

// Keys found by their position: whatever the layout, these mean the same thing.
constexpr TKeyRow kByScancode[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, false},       {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, false},      {SDL_SCANCODE_TAB, VK_TAB, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, false},         {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, true}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, false},         {SDL_SCANCODE_INSERT, VK_INSERT, true},
    {SDL_SCANCODE_HOME, VK_HOME, true},            {SDL_SCANCODE_PAGEUP, VK_PRIOR, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, true},        {SDL_SCANCODE_END, VK_END, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},        {SDL_SCANCODE_RIGHT, VK_RIGHT, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, true},            {SDL_SCANCODE_DOWN, VK_DOWN, true},
    {SDL_SCANCODE_UP, VK_UP, true},                {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},     {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, false},   {SDL_SCANCODE_KP_PLUS, VK_ADD, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},      {SDL_SCANCODE_APPLICATION, VK_APPS, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, false},       {SDL_SCANCODE_RCTRL, VK_CONTROL, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, false},        {SDL_SCANCODE_RSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_LALT, VK_MENU, false},           {SDL_SCANCODE_RALT, VK_MENU, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, true},            {SDL_SCANCODE_RGUI, VK_RWIN, true},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, false},
};

// The keypad with Num Lock on (digits) and off (navigation), in SDL's order 1..9, 0, period.
constexpr uint32_t kKeypadDigits[11] = {VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 3, VK_NUMPAD0 + 4,
                                        VK_NUMPAD0 + 5, VK_NUMPAD0 + 6, VK_NUMPAD0 + 7, VK_NUMPAD0 + 8,
                                        VK_NUMPAD0 + 9, VK_NUMPAD0,     VK_DECIMAL};
constexpr uint32_t kKeypadNavigation[11] = {VK_END,  VK_DOWN, VK_NEXT, VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                            VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

// Punctuation by the character the layout puts on the key, as Windows' US codes name them.
uint32_t PunctuationKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

}  // namespace

TWinKey WinKeyFromSdl(const SDL_Keysym& key, bool numLock) {
  const SDL_Scancode sc = key.scancode;
  for (const TKeyRow& row : kByScancode) {
    if (row.scancode == sc) return {row.vk, row.extended};
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return {VK_F1 + (sc - SDL_SCANCODE_F1), false};
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return {VK_F12 + 1 + (sc - SDL_SCANCODE_F13), false};
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD) {
    const int index = sc - SDL_SCANCODE_KP_1;
    return {numLock ? kKeypadDigits[index] : kKeypadNavigation[index], false};
  }
  // Letters and digits by what the layout writes on the key, then by position for layouts
  // whose letters are not Latin.
  const SDL_Keycode code = key.sym;
  if (code >= SDLK_a && code <= SDLK_z) return {static_cast<uint32_t>('A' + (code - SDLK_a)), false};
  if (code >= SDLK_0 && code <= SDLK_9) return {static_cast<uint32_t>('0' + (code - SDLK_0)), false};
  if (uint32_t vk = PunctuationKey(code)) return {vk, false};
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {static_cast<uint32_t>('A' + (sc - SDL_SCANCODE_A)), false};
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return {static_cast<uint32_t>('1' + (sc - SDL_SCANCODE_1)), false};
  if (sc == SDL_SCANCODE_0) return {'0', false};
  return {};
}
