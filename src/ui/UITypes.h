#pragma once
// The small value types of the UI: object ids, screen levels and screen flags are distinct
// types, so a call that swaps two of them does not compile. Events and the handler type.
#include <compare>
#include <cstdint>

// The numeric id every UI object carries; events and scripts see its value.
struct UIObjectId {
  int32_t value = 0;
  auto operator<=>(const UIObjectId&) const = default;
};

inline constexpr UIObjectId UI_ID_NONE{0};
// CloseScreen with this id closes every level at once.
inline constexpr UIObjectId UI_ID_ALL_SCREENS{-999};
// The two system screens that survive a reload; the battle screen is the first. Ids that
// objects are given from the manager's counter stay below them.
inline constexpr UIObjectId UI_ID_BATTLE_SCREEN{32768};
inline constexpr UIObjectId UI_ID_SYSTEM_SCREEN{32769};
inline constexpr int32_t UI_ID_COUNTER_LIMIT = 32768;

// One of the 24 screen levels, 0 at the bottom and 23 on top.
struct UILevel {
  int32_t value = 0;
  auto operator<=>(const UILevel&) const = default;
};
inline constexpr int32_t UI_LEVEL_COUNT = 24;

// Bit 0: the screen is modal (nothing below it gets the mouse or keys); bit 1: buttons are
// chosen with the directional pad.
struct UIScreenFlags {
  uint32_t bits = 0;
  bool operator==(const UIScreenFlags&) const = default;
  constexpr bool IsModal() const { return (bits & 1u) != 0; }
  constexpr bool HasDPad() const { return (bits & 2u) != 0; }
  constexpr UIScreenFlags operator|(UIScreenFlags other) const { return {bits | other.bits}; }
};
inline constexpr UIScreenFlags UI_SCREEN_PLAIN{0};
inline constexpr UIScreenFlags UI_SCREEN_MODAL{1};
inline constexpr UIScreenFlags UI_SCREEN_DPAD{2};

// What a widget reports: the firing object's id, the widget's code (for a click 0 left,
// 1 right) and a value. The fourth integer is always 0.
struct CUIEvent {
  int32_t ID = 0;
  int32_t EVENT = 0;
  int32_t DATA = 0;
  int32_t reserved = 0;
};

// An event handler of the game; true when it consumed the event.
using UIEventHandler = bool (*)(const CUIEvent* event);

class CUIObject;
// The render callback of an object: called with pass 0 before its drawing and 1 after it.
using UIRenderCallback = void (*)(CUIObject* object, int32_t pass);

// The two values of a window message as the UI passes them on: a key code or button flags,
// and packed mouse coordinates (x in the low 16 bits, y in the high 16 bits, both signed).
using UIWParam = uint32_t;
using UILParam = int32_t;

// The nearest integer, halves away from zero.
constexpr int32_t UIRoundToInt(float value) {
  return value >= 0.0f ? static_cast<int32_t>(value + 0.5f) : -static_cast<int32_t>(-value + 0.5f);
}
