#pragma once
// Facts about pixel formats that every backend needs.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

// Bits per pixel of an uncompressed colour, depth or index format; 0 for block-compressed
// and unknown formats.
std::uint32_t GfxFormatBitsPerPixel(D3DFORMAT format);
// Bytes per 4 x 4 block of a DXT format; 0 for any other format.
std::uint32_t GfxFormatBlockBytes(D3DFORMAT format);
bool GfxIsDepthFormat(D3DFORMAT format);
// The bytes of one row of `width` pixels (of one row of blocks for DXT formats) and the
// number of such rows in `height` pixels; 0 bytes for a format this layer cannot size.
std::uint32_t GfxFormatPitch(D3DFORMAT format, std::uint32_t width);
std::uint32_t GfxFormatRows(D3DFORMAT format, std::uint32_t height);

// One pixel of an uncompressed colour format (A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, the 5-5-5
// and 4-4-4 formats) to and from a colour. Packing keeps each channel's top bits; unpacking
// widens a channel to 8 bits by repeating its top bits, so 5 bits c become c*8 + c/4. False
// for any other format.
bool GfxPackColour(D3DFORMAT format, D3DCOLOR colour, std::uint8_t* pixel);
bool GfxUnpackColour(D3DFORMAT format, const std::uint8_t* pixel, D3DCOLOR& colour);
