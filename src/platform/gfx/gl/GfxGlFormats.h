#pragma once
// How each Direct3D pixel format the device offers is stored, uploaded and read back in
// OpenGL. Bytes keep Direct3D's layout in memory (B,G,R,A for A8R8G8B8, 16-bit words with
// red in the high bits, top row first); the GL format and type are chosen to read that
// layout as it is, so no pixel is converted on the way in or out. The X formats are stored
// without alpha, so that they read back and blend with an alpha of 1 as in Direct3D. A8 is
// stored as one red byte and read through a swizzle as white with that alpha.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

struct GfxGlFormat {
  D3DFORMAT format;
  std::uint32_t internalFormat;  // GLenum
  std::uint32_t pixelFormat;     // GLenum of the client-side layout; 0 for compressed formats
  std::uint32_t pixelType;       // GLenum
  std::uint32_t bytesPerPixel;   // 0 for compressed formats
  bool renderTarget;             // can be drawn into
};

// The entry for a texture or render-target format, or null when OpenGL cannot hold it.
const GfxGlFormat* GfxGlFindFormat(D3DFORMAT format);

// Every format the backend holds, in the order above: the texture formats it offers.
const GfxGlFormat* GfxGlFormats(std::uint32_t& count);
