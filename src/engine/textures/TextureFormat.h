#pragma once
// One texture format the device accepts, with its channel masks.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The engine pixel-format code of an image of one byte a pixel, alpha only: it reads as white
// with that alpha, which is how glyph coverage is drawn.
inline constexpr std::uint32_t ENGINE_ALPHA_ONLY = 0x0008;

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

// The texture format for an engine pixel-format code (0x8888, 0x5650...) from the device's
// list, searched from its head. Alpha is requested as the code says; with `alphaFromColour`
// a code without alpha asks for as many alpha bits as its widest colour channel, and with
// `needAlpha` for at least one. Only formats with alpha serve a request for alpha, only
// formats without alpha any other. An exact match wins at once; else the format that covers
// every channel with the smallest largest excess; else the one whose largest difference is
// smallest (the first found wins a tie). With none, the warning
// "GetBestMatchFormat::Failed to find matching format" and the head of the list; null only
// for an empty list.
const CMTextureFormat* GetBestMatchFormat(const std::vector<CMTextureFormat>& formats, std::uint32_t pixelFormat,
                                          bool alphaFromColour, bool needAlpha);

// Copies an image of an engine pixel format into a locked level of `format`: rows unchanged
// when the layouts are the same, else pixel by pixel through 8-bit channels (narrow channels
// widened by repeating their top bits). Pixels of an unknown image format become transparent
// black, with one warning "GetPixel::Unknown format %X" for the image. Only width x bytes of
// each destination row are written; the rest of the pitch is left alone.
void GetPixel(const std::uint8_t* image, std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
              const CMTextureFormat& format, std::uint8_t* destination, std::size_t pitch);
