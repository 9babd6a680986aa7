#pragma once
// Our reader of DDS files: the header, checked against the length of the file before
// anything is allocated, and the stored levels. DDS files come with campaigns and downloads,
// so nothing in a header is trusted: sizes above GFX_DDS_MAX_SIZE, more mip levels than the
// size has, partial cube maps, volume textures and formats we cannot read are refused.
//
// Formats read: DXT1, DXT3 and DXT5 blocks, and uncompressed pixels of 8 to 32 bits
// described by channel masks (RGB with or without alpha, or luminance). Every field is read
// little-endian, byte by byte.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t GFX_DDS_MAX_SIZE = 8192;
inline constexpr std::uint32_t GFX_DDS_HEADER_BYTES = 128;  // the magic word and the 124-byte header

struct GfxDdsInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t levels = 0;  // at least 1
  std::uint32_t faces = 0;   // 1, or 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
  // The facade format the stored pixels are in: DXT1/3/5 or a packed colour format whose
  // layout the masks match exactly; D3DFMT_UNKNOWN when only the masks describe them.
  D3DFORMAT stored = D3DFMT_UNKNOWN;
  std::uint32_t bitCount = 0;  // uncompressed pixels only
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  bool luminance = false;      // the red mask holds a grey level
  bool hasAlpha = false;       // the pixels carry alpha (DXT3, DXT5, an alpha mask)
};

// Reads and checks the header of a whole file in memory; false when it is not a DDS file
// this reader accepts or the file is too short for every level it claims.
bool GfxReadDdsHeader(const std::uint8_t* data, std::size_t size, GfxDdsInfo& info);

// Width and height of a level (at least 1).
std::uint32_t GfxDdsLevelWidth(const GfxDdsInfo& info, std::uint32_t level);
std::uint32_t GfxDdsLevelHeight(const GfxDdsInfo& info, std::uint32_t level);
// Bytes of one stored row (one row of blocks for DXT) and the number of such rows in a level.
std::uint32_t GfxDdsRowBytes(const GfxDdsInfo& info, std::uint32_t level);
std::uint32_t GfxDdsRowCount(const GfxDdsInfo& info, std::uint32_t level);
// The stored bytes of a level of a face; the header check guarantees they lie in the file.
const std::uint8_t* GfxDdsLevelData(const GfxDdsInfo& info, const std::uint8_t* data, std::uint32_t face,
                                    std::uint32_t level);

// Writes a level into rows of `pitch` bytes: unchanged when `format` is the stored format,
// or decoded into A8R8G8B8 (B, G, R, A bytes). False for any other format.
bool GfxDdsCopyLevel(const GfxDdsInfo& info, const std::uint8_t* data, std::uint32_t face, std::uint32_t level,
                     D3DFORMAT format, std::uint8_t* out, std::size_t pitch);
