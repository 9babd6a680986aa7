/*
 * Turns the bytes of a DDS file into a checked description, then finds, copies or decodes its
 * levels from that description. GfxReadDdsHeader must succeed first: the level functions take its
 * GfxDdsInfo and do not check face, level or file length again. The length check and the lookup of
 * a level both add up sizes from GfxDdsRowBytes and GfxDdsRowCount, so they cannot disagree.
 * GfxDdsCopyLevel chooses between a plain copy, block decoding and mask decoding. No state is kept
 * between calls.
 */
#include "platform/gfx/GfxDds.h"

#include "platform/gfx/GfxDxt.h"
#include "platform/gfx/GfxFormats.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Read little-endian, the bytes 44 44 53 20 give this value.
constexpr std::uint32_t kMagic = 0x20534444;  // "DDS "
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;

// Pixel-format flags
constexpr std::uint32_t kAlphaPixels = 0x1;
constexpr std::uint32_t kFourCC = 0x4;
constexpr std::uint32_t kRgb = 0x40;
constexpr std::uint32_t kLuminance = 0x20000;
// Second capability word
constexpr std::uint32_t kCubeMap = 0x200;
constexpr std::uint32_t kAllFaces = 0xFC00;
constexpr std::uint32_t kVolume = 0x200000;

// Building the value by shifts works on any host byte order and alignment. Each byte is widened
// first, because p[3] << 24 on a promoted int could reach the sign bit. Nothing checks bounds
// here: all four bytes must be readable.
std::uint32_t Word(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The packed facade format whose layout the masks describe exactly, or UNKNOWN.
D3DFORMAT FormatOfMasks(const GfxDdsInfo& i) {
  struct Known {
    D3DFORMAT format;
    std::uint32_t bits, red, green, blue, alpha;
  };
  static constexpr Known kKnown[] = {
      {D3DFMT_A8R8G8B8, 32, 0xff0000, 0xff00, 0xff, 0xff000000}, {D3DFMT_X8R8G8B8, 32, 0xff0000, 0xff00, 0xff, 0},
      {D3DFMT_R8G8B8, 24, 0xff0000, 0xff00, 0xff, 0},            {D3DFMT_R5G6B5, 16, 0xf800, 0x7e0, 0x1f, 0},
      {D3DFMT_X1R5G5B5, 16, 0x7c00, 0x3e0, 0x1f, 0},            {D3DFMT_A1R5G5B5, 16, 0x7c00, 0x3e0, 0x1f, 0x8000},
      {D3DFMT_A4R4G4B4, 16, 0xf00, 0xf0, 0xf, 0xf000},           {D3DFMT_X4R4G4B4, 16, 0xf00, 0xf0, 0xf, 0},
  };
  if (i.luminance) return D3DFMT_UNKNOWN;
  for (const Known& k : kKnown) {
    if (k.bits == i.bitCount && k.red == i.redMask && k.green == i.greenMask && k.blue == i.blueMask &&
        k.alpha == i.alphaMask) {
      return k.format;
    }
  }
  return D3DFMT_UNKNOWN;
}

// One more than the halvings that bring the longer side to 1: 256 x 64 gives 9 levels, and a side
// of 8192 gives 14.
std::uint32_t ChainLength(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

// A mask must fit in the pixel; channels widen from their top bits.
bool MaskFits(std::uint32_t mask, std::uint32_t bitCount) { return bitCount == 32 || (mask >> bitCount) == 0; }

std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (!mask) return 0;
  const std::uint32_t shift = static_cast<std::uint32_t>(std::countr_zero(mask));
  const std::uint32_t bits = static_cast<std::uint32_t>(std::popcount(mask));
  std::uint32_t value = (pixel & mask) >> shift;
  // Wider channels keep their top 8 bits: a 10-bit 0x3FF becomes 0xFF.
  if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
  // Repeat the top bits to fill 8: 5 bits c become c * 8 + c / 4.
  std::uint32_t wide = 0;
  // With 3 bits, the value 5 gives 5 << 5, 5 << 2 and 5 >> 1, or 160 + 20 + 2 = 182. Zero stays 0
  // and all ones reach 255.
  for (int filled = 8; filled > 0; filled -= static_cast<int>(bits)) {
    wide |= filled >= static_cast<int>(bits) ? value << (filled - static_cast<int>(bits))
                                             : value >> (static_cast<int>(bits) - filled);
  }
  return static_cast<std::uint8_t>(wide);
}

void DecodeMasks(const GfxDdsInfo& info, const std::uint8_t* source, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* out, std::size_t pitch) {
  const std::uint32_t bytes = info.bitCount / 8;
  const std::size_t rowBytes = std::size_t{width} * bytes;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* p = source + y * rowBytes;
    std::uint8_t* o = out + y * pitch;
    for (std::uint32_t x = 0; x < width; ++x, p += bytes, o += 4) {
      std::uint32_t pixel = 0;
      for (std::uint32_t b = 0; b < bytes; ++b) pixel |= std::uint32_t{p[b]} << (8 * b);
      const std::uint8_t red = Channel(pixel, info.redMask);
      o[0] = info.luminance ? red : Channel(pixel, info.blueMask);
      o[1] = info.luminance ? red : Channel(pixel, info.greenMask);
      o[2] = red;
      // Without an alpha mask Channel would return 0, which is fully transparent, so opaque is
      // written instead.
      o[3] = info.alphaMask ? Channel(pixel, info.alphaMask) : 0xFF;
    }
  }
}

std::uint64_t LevelBytes(const GfxDdsInfo& info, std::uint32_t level) {
  return std::uint64_t{GfxDdsRowBytes(info, level)} * GfxDdsRowCount(info, level);
}

std::uint64_t FaceBytes(const GfxDdsInfo& info) {
  std::uint64_t total = 0;
  for (std::uint32_t level = 0; level < info.levels; ++level) total += LevelBytes(info, level);
  return total;
}

}  // namespace

bool GfxReadDdsHeader(const std::uint8_t* data, std::size_t size, GfxDdsInfo& info) {
  // The fields are gathered in a local and copied at the end, so a refused file leaves info at its
  // defaults.
  info = GfxDdsInfo{};
  // This must come before the first Word call, and it also keeps the later size -
  // GFX_DDS_HEADER_BYTES from wrapping.
  if (!data || size < GFX_DDS_HEADER_BYTES) return false;
  if (Word(data) != kMagic || Word(data + 4) != kHeaderSize || Word(data + 76) != kPixelFormatSize) return false;
  const std::uint32_t height = Word(data + 12);
  const std::uint32_t width = Word(data + 16);
  const std::uint32_t mipCount = Word(data + 28);
  const std::uint32_t formatFlags = Word(data + 80);
  const std::uint32_t caps2 = Word(data + 112);
  if (width == 0 || height == 0 || width > GFX_DDS_MAX_SIZE || height > GFX_DDS_MAX_SIZE) return false;
  if (caps2 & kVolume) return false;
  GfxDdsInfo i;
  i.width = width;
  i.height = height;
  // A count of 0 means the top level alone. The limit that follows also keeps the shifts by level
  // well below 32 bits.
  i.levels = mipCount == 0 ? 1 : mipCount;
  if (i.levels > ChainLength(width, height)) return false;
  i.faces = 1;
  if (caps2 & kCubeMap) {
    // Only whole cubes: a face left out would be read from the bytes of another.
    if ((caps2 & kAllFaces) != kAllFaces || width != height) return false;
    i.faces = 6;
  }
  // The four-character code wins when flags of both kinds are set.
  if (formatFlags & kFourCC) {
    switch (Word(data + 84)) {
      case D3DFMT_DXT1:
        i.stored = D3DFMT_DXT1;
        i.hasAlpha = false;
        break;
      case D3DFMT_DXT3:
        i.stored = D3DFMT_DXT3;
        i.hasAlpha = true;
        break;
      case D3DFMT_DXT5:
        i.stored = D3DFMT_DXT5;
        i.hasAlpha = true;
        break;
      default:
        return false;
    }
  } else if (formatFlags & (kRgb | kLuminance)) {
    i.bitCount = Word(data + 88);
    // Row sizes and DecodeMasks use bitCount / 8, so a pixel must be a whole number of bytes.
    if (i.bitCount != 8 && i.bitCount != 16 && i.bitCount != 24 && i.bitCount != 32) return false;
    i.luminance = (formatFlags & kRgb) == 0;
    i.redMask = Word(data + 92);
    i.greenMask = i.luminance ? 0 : Word(data + 96);
    i.blueMask = i.luminance ? 0 : Word(data + 100);
    // Without the flag the mask field is ignored, so 32-bit pixels with the usual colour masks
    // become X8R8G8B8 whatever that field holds.
    i.alphaMask = (formatFlags & kAlphaPixels) ? Word(data + 104) : 0;
    // MaskFits answers for 32 bits before shifting, since a shift by 32 is undefined. In 16-bit
    // pixels a mask of 0x1F000 is refused because of bit 16.
    for (std::uint32_t mask : {i.redMask, i.greenMask, i.blueMask, i.alphaMask}) {
      if (!MaskFits(mask, i.bitCount)) return false;
    }
    if (i.redMask == 0 && i.greenMask == 0 && i.blueMask == 0) return false;
    i.hasAlpha = i.alphaMask != 0;
    i.stored = FormatOfMasks(i);
  } else {
    return false;
  }
  // Every level of every face must lie in the file.
  if (FaceBytes(i) * i.faces > size - GFX_DDS_HEADER_BYTES) return false;
  info = i;
  return true;
}

std::uint32_t GfxDdsLevelWidth(const GfxDdsInfo& info, std::uint32_t level) { return std::max(1u, info.width >> level); }

std::uint32_t GfxDdsLevelHeight(const GfxDdsInfo& info, std::uint32_t level) {
  return std::max(1u, info.height >> level);
}

std::uint32_t GfxDdsRowBytes(const GfxDdsInfo& info, std::uint32_t level) {
  const std::uint32_t width = GfxDdsLevelWidth(info, level);
  // A partly covered block is stored whole: 5 pixels of DXT1 take 2 blocks, 16 bytes. Uncompressed
  // rows have no padding, so 5 pixels of 24 bits take 15.
  if (std::uint32_t block = GfxFormatBlockBytes(info.stored)) return (width + 3) / 4 * block;
  return width * (info.bitCount / 8);
}

std::uint32_t GfxDdsRowCount(const GfxDdsInfo& info, std::uint32_t level) {
  const std::uint32_t height = GfxDdsLevelHeight(info, level);
  return GfxFormatBlockBytes(info.stored) ? (height + 3) / 4 : height;
}

const std::uint8_t* GfxDdsLevelData(const GfxDdsInfo& info, const std::uint8_t* data, std::uint32_t face,
                                    std::uint32_t level) {
  // Each face is stored with its whole chain before the next face. For 8 x 8 pixels of 24 bits
  // with 4 levels a face is 192 + 48 + 12 + 3 = 255 bytes, so level 1 of face 1 starts at 128 +
  // 255 + 192 = 575.
  std::uint64_t offset = GFX_DDS_HEADER_BYTES + FaceBytes(info) * face;
  for (std::uint32_t l = 0; l < level; ++l) offset += LevelBytes(info, l);
  return data + offset;
}

bool GfxDdsCopyLevel(const GfxDdsInfo& info, const std::uint8_t* data, std::uint32_t face, std::uint32_t level,
                     D3DFORMAT format, std::uint8_t* out, std::size_t pitch) {
  const std::uint8_t* source = GfxDdsLevelData(info, data, face, level);
  const std::uint32_t width = GfxDdsLevelWidth(info, level);
  const std::uint32_t height = GfxDdsLevelHeight(info, level);
  // Without the second test, asking for D3DFMT_UNKNOWN would match pixels that only their masks
  // describe.
  if (format == info.stored && format != D3DFMT_UNKNOWN) {
    const std::uint32_t rowBytes = GfxDdsRowBytes(info, level);
    for (std::uint32_t row = 0; row < GfxDdsRowCount(info, level); ++row) {
      // Rows are copied one at a time because pitch may be larger than the stored row.
      std::memcpy(out + row * pitch, source + std::size_t{row} * rowBytes, rowBytes);
    }
    return true;
  }
  // Stored X8R8G8B8 asked for as A8R8G8B8 also comes this way, and DecodeMasks makes it opaque.
  if (format != D3DFMT_A8R8G8B8) return false;
  if (GfxFormatBlockBytes(info.stored)) return GfxDecodeDxt(info.stored, source, width, height, out, pitch);
  DecodeMasks(info, source, width, height, out, pitch);
  return true;
}
