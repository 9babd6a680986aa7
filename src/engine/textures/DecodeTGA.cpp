#include "engine/textures/DecodeTGA.h"

#include "engine/textures/Texture.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint32_t kRunPixels = 128;  // the most pixels one packet holds

// Expands the run-length packets of every row into `out`; false when a packet would run past
// its row or the data end early. The pixel's size is fixed for the whole image, so that a
// repeated pixel is one store rather than a copy of a size found out each time.
template <std::uint32_t kBytes>
bool ExpandRuns(const std::uint8_t* p, const std::uint8_t* end, std::uint32_t width, std::uint32_t height,
                std::uint8_t* out) {
  const std::size_t rowBytes = std::size_t{width} * kBytes;
  for (std::uint32_t row = 0; row < height; ++row) {
    std::uint8_t* to = out + row * rowBytes;
    std::uint32_t filled = 0;
    while (filled < width) {
      if (p >= end) return false;
      const std::uint8_t header = *p++;
      const std::uint32_t count = (header & 127u) + 1;
      if (count > width - filled) return false;
      if (header & 128u) {
        if (static_cast<std::size_t>(end - p) < kBytes) return false;
        std::uint8_t pixel[kBytes];
        std::memcpy(pixel, p, kBytes);
        for (std::uint32_t i = 0; i < count; ++i, to += kBytes) std::memcpy(to, pixel, kBytes);
        p += kBytes;
      } else {
        const std::size_t length = std::size_t{count} * kBytes;
        if (static_cast<std::size_t>(end - p) < length) return false;
        std::memcpy(to, p, length);
        to += length;
        p += length;
      }
      filled += count;
    }
  }
  return true;
}

bool ExpandRuns(const std::uint8_t* p, const std::uint8_t* end, std::uint32_t width, std::uint32_t height,
                std::uint32_t bytes, std::uint8_t* out) {
  switch (bytes) {
    case 2:
      return ExpandRuns<2>(p, end, width, height, out);
    case 3:
      return ExpandRuns<3>(p, end, width, height, out);
    default:
      return ExpandRuns<4>(p, end, width, height, out);
  }
}

}  // namespace

bool DecodeTGA(CMTexture& texture, const std::uint8_t* data, std::size_t size) {
  if (!data || size < kHeaderBytes) return false;
  const std::uint32_t idLength = data[0];
  const std::uint32_t colourMapType = data[1];
  const std::uint32_t type = data[2];
  const std::uint32_t width = KernelReadLE16(data + 12);
  const std::uint32_t height = KernelReadLE16(data + 14);
  const std::uint32_t depth = data[16];
  const bool topDown = (data[17] & 0x20) != 0;

  std::uint32_t format;
  switch (depth) {
    case 15:
    case 16:
      format = 0x5550;
      break;
    case 24:
      format = 0x8880;
      break;
    case 32:
      format = 0x8888;
      break;
    default:
      KernelWarning("DecodeTGA::Unknown Format %X", depth);
      return false;
  }
  if (type != 2 && type != 10) {
    KernelWarning("DecodeTGA::Invalid Data Type");
    return false;
  }
  if (colourMapType != 0) {
    KernelWarning("DecodeTGA::Colour-mapped images are not read");
    return false;
  }
  if (!IsTextureSizeAccepted(width, height)) {
    KernelWarning("DecodeTGA::Unsupported size %u x %u", width, height);
    return false;
  }
  const std::uint32_t bytes = BytesPerPixel(format);
  const std::size_t start = kHeaderBytes + idLength;
  if (start > size) return false;
  const std::size_t available = size - start;
  const std::size_t imageBytes = std::size_t{width} * height * bytes;
  // The file must be able to hold the image before room is made for it: raw pixels whole,
  // run-length rows at least one packet of one pixel per 128.
  const std::size_t least =
      type == 2 ? imageBytes : std::size_t{height} * ((width + kRunPixels - 1) / kRunPixels) * (1 + bytes);
  if (available < least) return false;

  const std::uint8_t* pixels = data + start;
  std::unique_ptr<std::uint8_t[]> expanded;
  if (type == 10) {
    expanded.reset(new std::uint8_t[imageBytes]);
    if (!ExpandRuns(pixels, data + size, width, height, bytes, expanded.get())) return false;
    pixels = expanded.get();
  }
  std::uint8_t* out = texture.AllocateImage(width, height, format);
  const std::size_t rowBytes = std::size_t{width} * bytes;
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t source = topDown ? row : height - 1 - row;
    std::memcpy(out + row * rowBytes, pixels + source * rowBytes, rowBytes);
  }
  return true;
}
