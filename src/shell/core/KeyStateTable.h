#pragma once
// What the rest of the game reads of the keyboard and the mouse: for each of the 256
// virtual-key codes a held flag and a pressed edge, two mouse-button flags, and the mouse
// position record the UI manager owns. The window procedure writes them; the game object
// clears the pressed edges at the end of each frame.
#include <cstdint>

struct TKeyState {
  uint8_t held = 0;
  uint8_t pressed = 0;
  // A modifier let go while a key pressed with it waited for the frame: it goes up with the
  // frame's edges.
  uint8_t releaseAtFrameEnd = 0;
};
inline constexpr int32_t KEY_STATE_COUNT = 256;

// Mouse position in window client pixels.
struct TMousePosition {
  int32_t x = 0;
  int32_t y = 0;
};

// Zeroes all 256 entries (and the mouse buttons).
void ClearKeyStateTable();
TKeyState& KeyStateEntry(int32_t key);  // key 0..255

// The held flag; false for codes outside 0..255.
bool IsKeyDown(int32_t key);
// A key went up. Shift, Ctrl or Alt released while another key's pressed edge waits for the
// frame still count as held until that frame's edges are cleared: the keys of a quick chord
// (Shift+Ctrl+U typed at once, all of them queued before the next frame) are read together.
void ReleaseKey(int32_t key);
// The pressed edge, cleared by reading it; false for codes outside 0..255.
bool WasKeyPressed(int32_t key);
// Whether any key's pressed edge waits to be read.
bool AnyKeyPressWaiting();
// Clears the pressed edges and lets the modifiers whose release waited for them go up.
void ClearKeyPresses();

// Button 0 left, 1 right; false for any other number.
bool IsMouseButtonDown(int32_t button);
void SetMouseButton(int32_t button, bool down);

// The record the window procedure writes mouse moves into, while one is set.
void SetMousePositionRecord(TMousePosition* record);
TMousePosition* GetMousePositionRecord();
