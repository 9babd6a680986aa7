/*
 * Holds the key flags, two mouse-button flags and a pointer to the mouse position as shared state.
 * The window procedure writes them from messages, and the query functions read them. Queries
 * answer false for a code out of range, while KeyStateEntry asserts on one.
 */
#include "shell/KeyStateTable.h"

#include "kernel/KernelReport.h"

namespace {

TKeyState gKeyStateTable[KEY_STATE_COUNT];
uint8_t gMouseButtons[2];
TMousePosition* gMousePosition = nullptr;

bool IsKeyCode(int32_t key) { return key >= 0 && key < KEY_STATE_COUNT; }

}  // namespace

void ClearKeyStateTable() {
  for (TKeyState& entry : gKeyStateTable) entry = TKeyState{};
  gMouseButtons[0] = gMouseButtons[1] = 0;
}

TKeyState& KeyStateEntry(int32_t key) {
  KASSERT(IsKeyCode(key) && "KeyStateEntry");
  return gKeyStateTable[key];
}

bool IsKeyDown(int32_t key) { return IsKeyCode(key) && gKeyStateTable[key].held != 0; }

// Reading takes the press: a second call returns false until the flag is set again, so two readers
// of one key compete for it.
bool WasKeyPressed(int32_t key) {
  if (!IsKeyCode(key)) return false;
  const bool pressed = gKeyStateTable[key].pressed != 0;
  gKeyStateTable[key].pressed = 0;
  return pressed;
}

void ClearKeyPresses() {
  for (TKeyState& entry : gKeyStateTable) entry.pressed = 0;
}

bool IsMouseButtonDown(int32_t button) { return (button == 0 || button == 1) && gMouseButtons[button] != 0; }

void SetMouseButton(int32_t button, bool down) {
  if (button == 0 || button == 1) gMouseButtons[button] = down ? 1 : 0;
}

// Only the pointer is kept, so the record must outlive its use here or be replaced with null.
void SetMousePositionRecord(TMousePosition* record) { gMousePosition = record; }

TMousePosition* GetMousePositionRecord() { return gMousePosition; }
