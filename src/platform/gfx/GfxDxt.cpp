/*
 * Converts between rows of B, G, R, A pixels and DXT blocks, while libsquish works in R, G, B, A
 * order. Decoding goes block by block through a small buffer, so blocks at the edges can be
 * clipped; encoding reorders the whole image first and passes it on in one call. Both refuse an
 * unsupported format before touching the output.
 */
#include "platform/gfx/GfxDxt.h"

#include "platform/gfx/GfxFormats.h"

#include <squish.h>

#include <algorithm>
#include <vector>

namespace {

// A result of 0 means unsupported. DXT2 and DXT4 end there too, although GfxFormatBlockBytes has a
// size for them.
int SquishFlags(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1:
      return squish::kDxt1;
    case D3DFMT_DXT3:
      return squish::kDxt3;
    case D3DFMT_DXT5:
      return squish::kDxt5;
    default:
      return 0;
  }
}

}  // namespace

bool GfxDecodeDxt(D3DFORMAT format, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* out, std::size_t pitch) {
  const int flags = SquishFlags(format);
  if (!flags) return false;
  const std::uint32_t blockBytes = GfxFormatBlockBytes(format);
  const std::uint32_t across = (width + 3) / 4;
  std::uint8_t rgba[16 * 4];
  for (std::uint32_t by = 0; by < height; by += 4) {
    const std::uint32_t rows = std::min(4u, height - by);
    for (std::uint32_t bx = 0; bx < width; bx += 4) {
      squish::Decompress(rgba, blocks + (std::size_t{by / 4} * across + bx / 4) * blockBytes, flags);
      // At a width of 6 the second block starts at bx = 4 and gives only 2 columns; writing all 4
      // would run past the row.
      const std::uint32_t columns = std::min(4u, width - bx);
      for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint8_t* row = out + (std::size_t{by} + y) * pitch + std::size_t{bx} * 4;
        const std::uint8_t* source = rgba + y * 16;
        for (std::uint32_t x = 0; x < columns; ++x, row += 4, source += 4) {
          row[0] = source[2];
          row[1] = source[1];
          row[2] = source[0];
          row[3] = source[3];
        }
      }
    }
  }
  return true;
}

bool GfxEncodeDxt(D3DFORMAT format, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                  std::size_t pitch, std::uint8_t* blocks) {
  const int flags = SquishFlags(format);
  if (!flags) return false;
  // CompressImage is given no pitch, so the copy must be tightly packed as well as reordered.
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + std::size_t{y} * pitch;
    std::uint8_t* to = rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, row += 4, to += 4) {
      to[0] = row[2];
      to[1] = row[1];
      to[2] = row[0];
      to[3] = row[3];
    }
  }
  squish::CompressImage(rgba.data(), static_cast<int>(width), static_cast<int>(height), blocks, flags);
  return true;
}
