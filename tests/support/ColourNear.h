#pragma once
// Comparing drawn colours with a tolerance, for the tests that look at pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace testsupport {

// Each channel of two 0xAARRGGBB colours within `tolerance`.
inline ::testing::AssertionResult ColourNear(std::uint32_t actual, std::uint32_t expected, std::uint32_t tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>((actual >> shift) & 0xFF);
    int e = static_cast<int>((expected >> shift) & 0xFF);
    if (a - e > static_cast<int>(tolerance) || e - a > static_cast<int>(tolerance)) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X is not within %u of 0x%08X", actual, tolerance, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
