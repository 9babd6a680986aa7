#pragma once
// TMapPin: a note a player pins to a map tile; each side keeps MAX_MAP_PINS of them, saved
// with the battle. A pin whose tile x is below 0 is free.
#include "kernel/text/KernelString.h"

#include <cstdint>
#include <string>

inline constexpr std::uint32_t MAX_MAP_PINS = 16;

// Pin i of side s shows its text as text marker MAP_PIN_MARKER_ID + s * 16 + i and its model as
// the effect marker of the negated id. The markers are this machine's view of the pins: they
// are no part of what the battle decides.
inline constexpr std::int32_t MAP_PIN_MARKER_ID = 0x17000;
inline constexpr std::int32_t MAP_PIN_MARKER_COUNT = 2 * static_cast<std::int32_t>(MAX_MAP_PINS);
inline constexpr std::int32_t MapPinMarkerId(std::int32_t side, std::int32_t index) {
  return MAP_PIN_MARKER_ID + side * static_cast<std::int32_t>(MAX_MAP_PINS) + index;
}
// Whether a text marker's id, or an effect marker's (its negation), is a pin's.
inline constexpr bool IsMapPinMarkerId(std::int32_t id) {
  return (id >= MAP_PIN_MARKER_ID && id < MAP_PIN_MARKER_ID + MAP_PIN_MARKER_COUNT) ||
         (id <= -MAP_PIN_MARKER_ID && id > -(MAP_PIN_MARKER_ID + MAP_PIN_MARKER_COUNT));
}
// A pin's text wraps about every MAP_PIN_WRAP characters, at a blank.
inline constexpr std::size_t MAP_PIN_WRAP = 30;

struct TMapPin {
  CKString mText;
  std::int32_t mTileX = -1;
  std::int32_t mTileY = -1;

  bool IsFree() const { return mTileX < 0; }
  void Free() {
    mText.Clear();
    mTileX = mTileY = -1;
  }
};

// The text as its marker shows it: from character MAP_PIN_WRAP on, the first blank at or after
// each step of MAP_PIN_WRAP characters becomes a line break, the next step counted from that
// break.
std::u16string WrapMapPinText(std::u16string text);
