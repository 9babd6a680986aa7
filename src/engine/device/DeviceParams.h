#pragma once
// The record a device is created from. The device keeps a global copy that the engine
// reads later (the frame clear looks at its stencil flag); a failed creation resets it.

#include <cstdint>

struct CMDeviceParams {
  CMDeviceParams() { Reset(); }
  ~CMDeviceParams() { Reset(); }
  CMDeviceParams(const CMDeviceParams&) = default;
  CMDeviceParams& operator=(const CMDeviceParams&) = default;

  // Every field zero except the reserved flag, which is 1.
  void Reset();

  void* mWindow;
  std::uint32_t mWidth;   // back buffer, full screen only
  std::uint32_t mHeight;
  std::uint8_t mDepth;    // 16 or 32 bits: chooses the full-screen back-buffer formats
  std::uint8_t mWindowed;
  std::uint8_t mReserved;
  // Asks for a depth format with stencil; cleared when none is available.
  std::uint8_t mStencil;
  std::uint8_t mLockableBackBuffer;
  std::uint8_t mMultithreaded;
  std::uint8_t mSoftwareVertexProcessing;
};

extern CMDeviceParams gDeviceParams;
