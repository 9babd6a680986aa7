/*
 * Builds a complete DDS file in memory from B, G, R, A pixels. GfxWriteDds checks the request,
 * then for each face lets GfxDdsMipChain derive the smaller levels through HalfSize and Encode
 * convert each level to the target format. The results are appended face by face, largest level
 * first, which is the order GfxDdsLevelData expects. The header is made last and placed in front,
 * and out stays empty until everything has succeeded.
 */
#include "platform/gfx/GfxDdsWriter.h"

#include "platform/gfx/GfxDds.h"
#include "platform/gfx/GfxDxt.h"
#include "platform/gfx/GfxFormats.h"

#include <algorithm>

namespace {

// Header flags
constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000;
constexpr std::uint32_t kMipMapCount = 0x20000, kLinearSize = 0x80000;
// Pixel-format flags
constexpr std::uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRgb = 0x40;
// Capability words
constexpr std::uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;
constexpr std::uint32_t kCubeMap = 0x200, kAllFaces = 0xFC00;

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ChainLength(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

// The next level down: each pixel the rounded mean of the (up to) 2 x 2 it covers.
std::vector<std::uint8_t> HalfSize(const std::vector<std::uint8_t>& level, std::uint32_t width, std::uint32_t height) {
  // Halving rounds down but never below 1, so a 5 x 1 level becomes 2 x 1.
  const std::uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
  std::vector<std::uint8_t> out(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // The clamp matters when a side is 1: both samples then fall on the same column or row, and
      // each pixel counts twice without upsetting the mean.
      const std::uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const std::uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      for (std::uint32_t c = 0; c < 4; ++c) {
        auto at = [&](std::uint32_t px, std::uint32_t py) { return std::uint32_t{level[(std::size_t{py} * width + px) * 4 + c]}; };
        // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 12 and 14 sum to 47, and 49 / 4
        // gives 12.
        out[(std::size_t{y} * w + x) * 4 + c] = static_cast<std::uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
      }
    }
  }
  return out;
}

// The stored bytes of one level in `format`; empty when it cannot be encoded.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height,
                                 D3DFORMAT format) {
  const std::size_t count = std::size_t{width} * height;
  std::vector<std::uint8_t> out;
  switch (format) {
    case D3DFMT_R8G8B8:
      out.reserve(count * 3);
      // Copies B, G and R and leaves the alpha byte behind.
      for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), &bgra[i * 4], &bgra[i * 4] + 3);
      return out;
    case D3DFMT_A8R8G8B8:
      return bgra;
    case D3DFMT_X8R8G8B8:
      out = bgra;
      for (std::size_t i = 0; i < count; ++i) out[i * 4 + 3] = 0xFF;
      return out;
    default:
      // The encoder writes through a raw pointer, so the buffer must have its full size
      // beforehand. Clearing it afterwards is how a failure is reported.
      out.resize(std::size_t{GfxFormatPitch(format, width)} * GfxFormatRows(format, height));
      if (!GfxEncodeDxt(format, bgra.data(), width, height, std::size_t{width} * 4, out.data())) out.clear();
      return out;
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> GfxDdsMipChain(const std::uint8_t* top, std::uint32_t width,
                                                      std::uint32_t height, std::uint32_t levels) {
  // A larger count than the size allows is not refused here; it would only add more 1 x 1 levels.
  // GfxWriteDds checks the count itself.
  if (levels == 0) levels = ChainLength(width, height);
  std::vector<std::vector<std::uint8_t>> chain;
  chain.emplace_back(top, top + std::size_t{width} * height * 4);
  for (std::uint32_t level = 1; level < levels; ++level) {
    // HalfSize returns a separate vector before push_back can move the chain's storage. It needs
    // the size of the level it reads, so width and height are halved only afterwards.
    chain.push_back(HalfSize(chain.back(), width, height));
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  return chain;
}

bool GfxWriteDds(const GfxDdsImage& image, D3DFORMAT format, std::uint32_t levels, std::vector<std::uint8_t>& out) {
  // Clearing first means that each early return leaves out empty.
  out.clear();
  const bool compressed = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
  if (!compressed && format != D3DFMT_R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8) return false;
  const std::uint32_t width = image.width, height = image.height;
  if (width == 0 || height == 0 || width > GFX_DDS_MAX_SIZE || height > GFX_DDS_MAX_SIZE) return false;
  if (image.faces != 1 && !(image.faces == 6 && width == height)) return false;
  const std::size_t faceBytes = std::size_t{width} * height * 4;
  // This exact match keeps the face offsets passed to GfxDdsMipChain inside the pixels.
  if (image.pixels.size() != faceBytes * image.faces) return false;
  const std::uint32_t chain = ChainLength(width, height);
  if (levels == 0) levels = chain;
  if (levels > chain) return false;

  std::vector<std::uint8_t> body;
  for (std::uint32_t face = 0; face < image.faces; ++face) {
    const auto levelPixels = GfxDdsMipChain(image.pixels.data() + face * faceBytes, width, height, levels);
    for (std::uint32_t level = 0; level < levels; ++level) {
      const std::vector<std::uint8_t> stored =
          Encode(levelPixels[level], std::max(1u, width >> level), std::max(1u, height >> level), format);
      // Both sides are at least 1, so an encoded level always has bytes and empty can only mean
      // failure.
      if (stored.empty()) return false;
      body.insert(body.end(), stored.begin(), stored.end());
    }
  }

  // Fields not set below stay zero.
  std::vector<std::uint8_t> header(GFX_DDS_HEADER_BYTES, 0);
  Put32(header, 0, 0x20534444);  // "DDS "
  Put32(header, 4, 124);
  std::uint32_t flags = kCaps | kHeight | kWidth | kPixelFormat | (compressed ? kLinearSize : kPitch);
  if (levels > 1) flags |= kMipMapCount;
  Put32(header, 8, flags);
  Put32(header, 12, height);
  Put32(header, 16, width);
  // The flag chosen above tells which meaning this field has: the bytes of the whole top level for
  // blocks (32768 for 256 x 256 DXT1), or of one row otherwise (300 for 100 pixels of R8G8B8).
  Put32(header, 20, compressed ? GfxFormatPitch(format, width) * GfxFormatRows(format, height) : GfxFormatPitch(format, width));
  // A single level is written as 0, which GfxReadDdsHeader takes as 1.
  Put32(header, 28, levels > 1 ? levels : 0);
  Put32(header, 76, 32);
  if (compressed) {
    Put32(header, 80, kFourCC);
    // The D3DFMT_DXT values are themselves the four-character codes, so the format is stored as it
    // is.
    Put32(header, 84, static_cast<std::uint32_t>(format));
  } else {
    const bool alpha = format == D3DFMT_A8R8G8B8;
    Put32(header, 80, kRgb | (alpha ? kAlphaPixels : 0));
    Put32(header, 88, format == D3DFMT_R8G8B8 ? 24 : 32);
    Put32(header, 92, 0xFF0000);
    Put32(header, 96, 0xFF00);
    Put32(header, 100, 0xFF);
    Put32(header, 104, alpha ? 0xFF000000u : 0);
  }
  std::uint32_t caps = kTexture;
  if (levels > 1) caps |= kComplex | kMipMap;
  if (image.faces == 6) caps |= kComplex;
  Put32(header, 108, caps);
  // GfxReadDdsHeader refuses a cube unless all six face bits are set.
  Put32(header, 112, image.faces == 6 ? kCubeMap | kAllFaces : 0);
  out = std::move(header);
  out.insert(out.end(), body.begin(), body.end());
  return true;
}
