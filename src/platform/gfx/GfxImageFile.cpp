/*
 * Turns B,G,R,A rows in memory into a tightly packed R,G,B or R,G,B,A buffer, has stb_image_write
 * encode it into a byte vector, and hands the finished bytes to OsWriteFileAtomically only when
 * encoding succeeded.
 */
#include "platform/gfx/GfxImageFile.h"

#include "platform/os/OsFiles.h"

#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

constexpr int kJpegQuality = 95;

// The encoder may call this several times for one image, each time with the next piece, so it
// appends to the vector passed as context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool GfxWriteImageFile(const char* path, GfxImageFileFormat format, const std::uint8_t* bgra, std::uint32_t width,
                       std::uint32_t height, std::uint32_t pitch, bool keepAlpha) {
  // The cap of 32767 on each side keeps w * channels far inside an int, which the encoder takes:
  // at most 131068 bytes a row.
  if (!path || !*path || !bgra || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) return false;
  const int channels = keepAlpha && format != GfxImageFileFormat::Jpeg ? 4 : 3;
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * channels);
  std::uint8_t* out = pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each row starts from its own pitch offset, which skips padding: 3 pixels with a pitch of 16
    // use 12 bytes and leave 4 unread.
    const std::uint8_t* in = bgra + std::size_t{y} * pitch;
    for (std::uint32_t x = 0; x < width; ++x, in += 4) {
      *out++ = in[2];
      *out++ = in[1];
      *out++ = in[0];
      if (channels == 4) *out++ = in[3];
    }
  }

  std::vector<std::uint8_t> file;
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  int ok = 0;
  switch (format) {
    case GfxImageFileFormat::Tga:
      // Plain (not run-length) TGA: every reader takes it, the game's own included.
      stbi_write_tga_with_rle = 0;
      ok = stbi_write_tga_to_func(Append, &file, w, h, channels, pixels.data());
      break;
    case GfxImageFileFormat::Jpeg:
      ok = stbi_write_jpg_to_func(Append, &file, w, h, channels, pixels.data(), kJpegQuality);
      break;
    case GfxImageFileFormat::Png:
      ok = stbi_write_png_to_func(Append, &file, w, h, channels, pixels.data(), w * channels);
      break;
  }
  return ok && !file.empty() && OsWriteFileAtomically(path, file.data(), file.size());
}
