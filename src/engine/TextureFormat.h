#pragma once
// One texture format the device accepts, with its channel masks.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

struct CMTextureFormat {
  D3DFORMAT mFormat;
  std::uint32_t mBytesPerPixel;
  std::uint32_t mRedMask, mGreenMask, mBlueMask, mAlphaMask;
  // Position of each mask's lowest set bit (0 for an empty mask) and its bit count.
  std::uint32_t mRedShift, mGreenShift, mBlueShift, mAlphaShift;
  std::uint32_t mRedBits, mGreenBits, mBlueBits, mAlphaBits;

  static CMTextureFormat FromMasks(D3DFORMAT format, std::uint32_t bytesPerPixel, std::uint32_t red,
                                   std::uint32_t green, std::uint32_t blue, std::uint32_t alpha);
};
