#pragma once
// The device record of a window in 32-bit colour (1024 x 768 unless said), as the battle view's
// tests draw on the recording backend.
#include "engine/device/DeviceParams.h"

namespace testsupport {

inline CMDeviceParams WindowedDeviceParams(std::uint32_t width = 1024, std::uint32_t height = 768) {
  CMDeviceParams params;
  params.mWindowed = 1;
  params.mDepth = 32;
  params.mWidth = width;
  params.mHeight = height;
  return params;
}

}  // namespace testsupport
