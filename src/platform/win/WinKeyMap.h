#pragma once
// Which virtual key an SDL key is. Left and right Shift, Ctrl and Alt are the generic 16, 17
// and 18 (the right-hand ones marked extended, as Windows marks them); letters and digits
// are their upper-case codes whatever the layout writes on them.
#include <SDL2/SDL_keyboard.h>

#include <cstdint>

struct TWinKey {
  uint32_t vk = 0;         // 0: a key the game has no code for
  bool extended = false;   // the lParam extended bit
};

// numLock chooses between the keypad's digits and its navigation keys.
TWinKey WinKeyFromSdl(const SDL_Keysym& key, bool numLock);
