#pragma once
// DDS and TGA files built in memory, for the tests, benchmarks and fuzz seeds of the image
// readers. Header-only; every field is written little-endian.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

inline void PutLE32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The header of a DDS file; the pixel data follow it as given.
struct DdsLayout {
  std::uint32_t width = 4;
  std::uint32_t height = 4;
  std::uint32_t mipCount = 0;  // as stored (0 and 1 both mean one level)
  std::uint32_t fourCC = 0;    // "DXT1"... or 0 for masks
  std::uint32_t bitCount = 32;
  std::uint32_t red = 0xff0000, green = 0xff00, blue = 0xff, alpha = 0xff000000;
  bool luminance = false;
  bool cube = false;
  std::uint32_t cubeFaces = 0xFC00;  // the face bits of a cube map
};

inline constexpr std::uint32_t kFourCCDxt1 = 0x31545844;
inline constexpr std::uint32_t kFourCCDxt3 = 0x33545844;
inline constexpr std::uint32_t kFourCCDxt5 = 0x35545844;

inline std::vector<std::uint8_t> DdsFile(const DdsLayout& l, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> bytes(128 + pixels.size(), 0);
  std::copy(pixels.begin(), pixels.end(), bytes.begin() + 128);
  PutLE32(bytes, 0, 0x20534444);
  PutLE32(bytes, 4, 124);
  PutLE32(bytes, 8, 0x1007 | (l.mipCount > 1 ? 0x20000u : 0u));
  PutLE32(bytes, 12, l.height);
  PutLE32(bytes, 16, l.width);
  PutLE32(bytes, 28, l.mipCount);
  PutLE32(bytes, 76, 32);
  if (l.fourCC) {
    PutLE32(bytes, 80, 0x4);
    PutLE32(bytes, 84, l.fourCC);
  } else {
    PutLE32(bytes, 80, (l.luminance ? 0x20000u : 0x40u) | (l.alpha ? 0x1u : 0u));
    PutLE32(bytes, 88, l.bitCount);
    PutLE32(bytes, 92, l.red);
    PutLE32(bytes, 96, l.green);
    PutLE32(bytes, 100, l.blue);
    PutLE32(bytes, 104, l.alpha);
  }
  PutLE32(bytes, 108, 0x1000 | (l.mipCount > 1 ? 0x400008u : 0u) | (l.cube ? 0x8u : 0u));
  PutLE32(bytes, 112, l.cube ? 0x200 | l.cubeFaces : 0);
  return bytes;
}

// A TGA file: the 18-byte header, an image ID field of `idLength` bytes (0x49 each), then the
// pixel data as given.
struct TgaLayout {
  std::uint8_t type = 2;
  std::uint16_t width = 1;
  std::uint16_t height = 1;
  std::uint8_t depth = 32;
  std::uint8_t descriptor = 0;  // 0x20: top row first
  std::uint8_t idLength = 0;
  std::uint8_t colourMapType = 0;
};

inline std::vector<std::uint8_t> TgaFile(const TgaLayout& l, const std::vector<std::uint8_t>& pixels) {
  // The header, the id field and the pixels, in one piece sized at once.
  std::vector<std::uint8_t> bytes(18 + std::size_t{l.idLength} + pixels.size(), 0);
  bytes[0] = l.idLength;
  bytes[1] = l.colourMapType;
  bytes[2] = l.type;
  bytes[12] = static_cast<std::uint8_t>(l.width);
  bytes[13] = static_cast<std::uint8_t>(l.width >> 8);
  bytes[14] = static_cast<std::uint8_t>(l.height);
  bytes[15] = static_cast<std::uint8_t>(l.height >> 8);
  bytes[16] = l.depth;
  bytes[17] = l.descriptor;
  std::fill_n(bytes.begin() + 18, l.idLength, std::uint8_t{0x49});
  std::copy(pixels.begin(), pixels.end(), bytes.begin() + 18 + l.idLength);
  return bytes;
}

}  // namespace testsupport
