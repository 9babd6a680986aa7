#pragma once
// DXT1, DXT3 and DXT5 blocks decoded by libsquish, and images encoded into them for the art
// tools. Decoded pixels are B, G, R, A bytes (A8R8G8B8 in memory), the layout of the facade.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>

// Decodes the blocks of a width x height image (rows of blocks packed, (width + 3) / 4 blocks
// a row) into rows of `pitch` bytes; pixels of the blocks beyond the image are dropped.
// False for a format that is not DXT1, DXT3 or DXT5.
bool GfxDecodeDxt(D3DFORMAT format, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* out, std::size_t pitch);

// Encodes B, G, R, A rows of `pitch` bytes into packed blocks (GfxFormatPitch x
// GfxFormatRows bytes). False for a format that is not DXT1, DXT3 or DXT5.
bool GfxEncodeDxt(D3DFORMAT format, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                  std::size_t pitch, std::uint8_t* blocks);
