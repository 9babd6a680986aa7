/*
 * Encodes packed pixels as a TGA file: an 18-byte header, then each row raw or as run-length
 * packets.
 */
#include "tools/art/ArtTga.h"

#include <cstring>

std::vector<std::uint8_t> ArtEncodeTga(int width, int height, int channels, const std::uint8_t* pixels, bool rle) {
  // Grey input has one byte per pixel but is stored as three, so reading steps by channels and
  // writing by depth.
  const int depth = channels == 4 ? 4 : 3;
  std::vector<std::uint8_t> out(18, 0);
  out[2] = rle ? 10 : 2;
  // Sizes are stored low byte first in 16 bits, so neither side may exceed 65535.
  out[12] = static_cast<std::uint8_t>(width & 255);
  out[13] = static_cast<std::uint8_t>(width >> 8);
  out[14] = static_cast<std::uint8_t>(height & 255);
  out[15] = static_cast<std::uint8_t>(height >> 8);
  out[16] = static_cast<std::uint8_t>(depth * 8);
  out[17] = static_cast<std::uint8_t>(0x20 | (depth == 4 ? 8 : 0));  // first row at the top; alpha bits
  // One pixel as stored: B, G, R (, A).
  auto stored = [&](int x, int y, std::uint8_t* p) {
    const std::uint8_t* s = pixels + (static_cast<std::size_t>(y) * width + x) * channels;
    if (channels == 1) {
      p[0] = p[1] = p[2] = s[0];
      return;
    }
    p[0] = s[2], p[1] = s[1], p[2] = s[0];
    if (depth == 4) p[3] = s[3];
  };
  std::uint8_t a[4] = {}, b[4] = {};
  auto same = [&](int y, int x1, int x2) {
    stored(x1, y, a);
    stored(x2, y, b);
    return std::memcmp(a, b, depth) == 0;
  };
  auto put = [&](int x, int y) {
    stored(x, y, a);
    out.insert(out.end(), a, a + depth);
  };
  for (int y = 0; y < height; ++y) {
    if (!rle) {
      for (int x = 0; x < width; ++x) put(x, y);
      continue;
    }
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 128 && same(y, x + run, x)) ++run;
      if (run > 1) {
        // The top bit marks a run and the rest holds its length less one: 3 pixels give 0x82, 128
        // give 0xFF.
        out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
        put(x, y);
        x += run;
        continue;
      }
      // Raw pixels stop just before a pair of equal ones, leaving it to the next run: A B C C C
      // becomes a raw packet of 2 and a run of 3.
      int raw = 1;
      while (x + raw < width && raw < 128 && !same(y, x + raw, x + raw - 1) &&
             !(x + raw + 1 < width && same(y, x + raw + 1, x + raw))) {
        ++raw;
      }
      out.push_back(static_cast<std::uint8_t>(raw - 1));
      for (int i = 0; i < raw; ++i) put(x + i, y);
      x += raw;
    }
  }
  return out;
}
