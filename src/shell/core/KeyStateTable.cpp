/*
 * Keeps the keyboard and mouse state in file-level variables shared by the functions here. A
 * pressed edge normally lasts until WasKeyPressed reads it or ClearKeyPresses ends the frame.
 * ReleaseKey may leave a modifier held until ClearKeyPresses runs, so that call has to follow the
 * frame's key reads.
 */
#include "shell/core/KeyStateTable.h"

#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/WinMessages.h"

namespace {

TKeyState gKeyStateTable[KEY_STATE_COUNT];
uint8_t gMouseButtons[2];
TMousePosition* gMousePosition = nullptr;

bool IsKeyCode(int32_t key) { return key >= 0 && key < KEY_STATE_COUNT; }

bool IsModifier(int32_t key) {
  const uint32_t code = static_cast<uint32_t>(key);
  return code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU;
}

}  // namespace

bool AnyKeyPressWaiting() {
  for (const TKeyState& entry : gKeyStateTable)
    if (entry.pressed) return true;
  return false;
}

void ClearKeyStateTable() {
  for (TKeyState& entry : gKeyStateTable) entry = TKeyState{};
  gMouseButtons[0] = gMouseButtons[1] = 0;
}

TKeyState& KeyStateEntry(int32_t key) {
  KASSERT(IsKeyCode(key) && "KeyStateEntry");
  return gKeyStateTable[key];
}

bool IsKeyDown(int32_t key) { return IsKeyCode(key) && gKeyStateTable[key].held != 0; }

bool WasKeyPressed(int32_t key) {
  if (!IsKeyCode(key)) return false;
  const bool pressed = gKeyStateTable[key].pressed != 0;
  gKeyStateTable[key].pressed = 0;
  return pressed;
}

void ReleaseKey(int32_t key) {
  if (!IsKeyCode(key)) return;
  TKeyState& entry = gKeyStateTable[key];
  // The scan covers the whole table, the modifier's own edge included. With U's edge waiting,
  // Shift stays held and only the mark is set; with none waiting it goes up at once.
  if (IsModifier(key) && AnyKeyPressWaiting()) {
    entry.releaseAtFrameEnd = 1;
    return;
  }
  // The pressed edge stays, so a tap shorter than a frame is still seen.
  entry.held = 0;
  entry.releaseAtFrameEnd = 0;
}

void ClearKeyPresses() {
  for (TKeyState& entry : gKeyStateTable) {
    entry.pressed = 0;
    if (entry.releaseAtFrameEnd) entry.held = 0;
    entry.releaseAtFrameEnd = 0;
  }
}

bool IsMouseButtonDown(int32_t button) { return (button == 0 || button == 1) && gMouseButtons[button] != 0; }

void SetMouseButton(int32_t button, bool down) {
  if (button == 0 || button == 1) gMouseButtons[button] = down ? 1 : 0;
}

void SetMousePositionRecord(TMousePosition* record) { gMousePosition = record; }

TMousePosition* GetMousePositionRecord() { return gMousePosition; }
