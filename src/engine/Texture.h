#pragma once
// CMTexture as far as the device reads it: its size, flags and engine pixel-format code,
// and its Direct3D texture. The texture cache builds on it.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class CMTexture {
 public:
  static constexpr std::uint32_t FLAG_ALPHATEST = 1;      // drawn with the alpha test on
  static constexpr std::uint32_t FLAG_DYNAMIC = 2;        // default pool, rebuilt after a reset
  static constexpr std::uint32_t FLAG_UNLIT = 4;          // drawn with lighting off
  static constexpr std::uint32_t FLAG_RENDERTARGET = 32;  // default pool, rebuilt after a reset

  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  std::uint32_t mFlags = 0;
  std::uint32_t mPixelFormat = 0;  // the engine's code, such as 0x8888
  IDirect3DTexture9* mD3DTexture = nullptr;
};
