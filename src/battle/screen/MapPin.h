#pragma once
// TMapPin: a note a player pins to a map tile; each side keeps MAX_MAP_PINS of them, saved
// with the battle. A pin whose tile x is below 0 is free.
#include "kernel/KernelString.h"

#include <cstdint>

inline constexpr std::uint32_t MAX_MAP_PINS = 16;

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
