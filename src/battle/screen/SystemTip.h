#pragma once
// One system tip of the battle screen: two texts; the battle keeps the newest MAX_SYSTEM_TIPS.
#include "kernel/text/KernelString.h"

#include <cstdint>

inline constexpr std::uint32_t MAX_SYSTEM_TIPS = 8;

struct TSystemTip {
  CKString first;
  CKString second;
  std::int32_t shown = 0;   // 0 when the tip is added
};
