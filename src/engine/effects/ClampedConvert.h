#pragma once
// Float-to-integer conversions of effect fields that come from data files. A float outside
// the target's range (or not a number) would be undefined behaviour in a plain cast, so each
// value is clamped first and then truncated toward zero.

#include <cstdint>

// `value` truncated toward zero into lo..hi; not-a-number gives 0 when 0 is in range, else lo.
inline std::int32_t ClampedTrunc(float value, std::int32_t lo, std::int32_t hi) {
  if (value != value) return (lo <= 0 && 0 <= hi) ? 0 : lo;
  if (value <= static_cast<float>(lo)) return lo;
  if (value >= static_cast<float>(hi)) return hi;
  return static_cast<std::int32_t>(value);
}

// An integer held into lo..hi.
inline std::int64_t ClampedInt(std::int64_t value, std::int64_t lo, std::int64_t hi) {
  return value < lo ? lo : value > hi ? hi : value;
}
