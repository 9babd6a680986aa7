#pragma once
// The device record of a 1024 x 768 window in 32-bit colour, as the battle view's tests draw
// on the recording backend.
#include "engine/DeviceParams.h"

namespace testsupport {

inline CMDeviceParams WindowedDeviceParams() {
  CMDeviceParams params;
  params.mWindowed = 1;
  params.mDepth = 32;
  params.mWidth = 1024;
  params.mHeight = 768;
  return params;
}

}  // namespace testsupport
