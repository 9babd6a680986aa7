/*
 * A small RGBA canvas for drawn art, four bytes a pixel, with encoders to TGA and DDS. Shapes are
 * given in sixteenths of a pixel: Line and Rect become polygons, Polygon and Ellipse hand an
 * inside test to Cover, and Cover passes each pixel's sample count to Blend. Fill, Grain and Paste
 * work in whole pixels and write through Set, which clips and clamps.
 */
#include "tools/art/ArtImage.h"

#include "platform/gfx/GfxDdsWriter.h"
#include "tools/art/ArtNoise.h"
#include "tools/art/ArtTga.h"

#include <algorithm>

namespace {

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

// `t` runs from 0, all `a`, to 256, all `b`. Mixing 100 and 200 with t = 64 gives 100 + 100 * 64 /
// 256 = 125.
TArtColour ArtMix(TArtColour a, TArtColour b, int t) {
  return {a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256, a.b + (b.b - a.b) * t / 256,
          a.a + (b.a - a.a) * t / 256};
}

TArtColour ArtShade(TArtColour c, int amount) { return {Clamp(c.r + amount), Clamp(c.g + amount), Clamp(c.b + amount), c.a}; }

CArtImage::CArtImage(int width, int height, TArtColour fill)
    : mWidth(width), mHeight(height), mPixels(static_cast<std::size_t>(width) * height * 4) {
  Fill(0, 0, width, height, fill);
}

// Unlike Set this has no bounds check, so the caller must stay inside the image.
TArtColour CArtImage::Get(int x, int y) const {
  const std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * mWidth + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Pixels outside are dropped, so drawing may run over the edges, and channels are clamped to
// 0..255, so callers may pass sums that overshoot.
void CArtImage::Set(int x, int y, TArtColour c) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * mWidth + x) * 4];
  p[0] = static_cast<std::uint8_t>(Clamp(c.r));
  p[1] = static_cast<std::uint8_t>(Clamp(c.g));
  p[2] = static_cast<std::uint8_t>(Clamp(c.b));
  p[3] = static_cast<std::uint8_t>(Clamp(c.a));
}

// `coverage` is the number of the pixel's 16 samples that lie inside the shape; 16 lays the colour
// on with its full alpha.
void CArtImage::Blend(int x, int y, TArtColour c, int coverage) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0) return;
  const int a = Clamp(c.a) * coverage / 16;  // the share laid over, 0..255
  const TArtColour d = Get(x, y);
  // Over: the result's alpha is a + d.a (1 - a); its colour the alpha-weighted mean.
  const int outA = a + d.a * (255 - a) / 255;
  // A fully transparent result has no mean colour, and the division below would be by zero.
  if (outA == 0) {
    Set(x, y, {0, 0, 0, 0});
    return;
  }
  // Both weights are scaled by 255, hence the divisor. Opaque white at coverage 8 over opaque
  // black: a = 127, outA = 255, and the channel is 255 * 127 * 255 / (255 * 255) = 127.
  auto channel = [&](int s, int t) { return (s * a * 255 + t * d.a * (255 - a)) / (outA * 255); };
  Set(x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), outA});
}

void CArtImage::Fill(int x0, int y0, int x1, int y1, TArtColour c) {
  for (int y = std::max(0, y0); y < std::min(mHeight, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(mWidth, x1); ++x) Set(x, y, c);
}

template <class Inside>
void CArtImage::Cover(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, TArtColour c, Inside inside) {
  // The box is widened by a pixel or so because the division rounds toward zero; pixels it takes
  // in needlessly count 0 samples and stay as they are. x from 40 to 100 gives pixels 1 to 7.
  const int px0 = static_cast<int>(std::max<std::int64_t>(0, x0 / 16 - 1));
  const int py0 = static_cast<int>(std::max<std::int64_t>(0, y0 / 16 - 1));
  const int px1 = static_cast<int>(std::min<std::int64_t>(mWidth, x1 / 16 + 2));
  const int py1 = static_cast<int>(std::min<std::int64_t>(mHeight, y1 / 16 + 2));
  for (int y = py0; y < py1; ++y)
    for (int x = px0; x < px1; ++x) {
      int count = 0;
      // Samples sit at 2, 6, 10 and 14 sixteenths on each axis, evenly spaced and off the pixel's
      // borders.
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
          if (inside(std::int64_t{x} * 16 + 2 + 4 * i, std::int64_t{y} * 16 + 2 + 4 * j)) ++count;
      Blend(x, y, c, count);
    }
}

void CArtImage::Polygon(const std::vector<TArtPoint>& points, TArtColour c) {
  if (points.size() < 3) return;
  std::int64_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const TArtPoint& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Even-odd rule: a sample is inside when a ray to its right crosses the outline an odd number of times.
  Cover(x0, y0, x1, y1, c, [&](std::int64_t sx, std::int64_t sy) {
    bool in = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const TArtPoint& a = points[i];
      const TArtPoint& b = points[j];
      // Skips edges that do not span the sample's row. As one end counts as above and the other as
      // not, a corner shared by two edges is not counted twice, and level edges drop out.
      if ((a.y > sy) == (b.y > sy)) continue;
      // x of the edge at sy, compared without division: sx < a.x + (sy - a.y)(b.x - a.x)/(b.y - a.y).
      const std::int64_t lhs = (sx - a.x) * (b.y - a.y);
      const std::int64_t rhs = (sy - a.y) * (b.x - a.x);
      // Multiplying by a negative b.y - a.y turns the inequality round, so the test depends on the
      // edge's direction.
      if (b.y > a.y ? lhs < rhs : lhs > rhs) in = !in;
    }
    return in;
  });
}

// The test is (dx/rx)² + (dy/ry)² <= 1 multiplied out by rx² ry², which keeps it in whole numbers.
// A radius of zero or less draws nothing.
void CArtImage::Ellipse(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry, TArtColour c) {
  if (rx <= 0 || ry <= 0) return;
  Cover(cx - rx, cy - ry, cx + rx, cy + ry, c, [&](std::int64_t sx, std::int64_t sy) {
    const std::int64_t dx = sx - cx, dy = sy - cy;
    return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
  });
}

void CArtImage::Line(TArtPoint from, TArtPoint to, std::int64_t width, TArtColour c) {
  // A quad around the segment: its sides are the segment's direction turned a quarter, scaled
  // to half the width by the larger of |dx| and |dy| (close enough to its length for art).
  const std::int64_t dx = to.x - from.x, dy = to.y - from.y;
  // At least 1, so a line whose ends coincide does not divide by zero; its quad has no area and
  // draws nothing.
  const std::int64_t length = std::max<std::int64_t>(1, std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
  // From (0, 0) to (160, 0) with width 32, nx is 0 and ny is 160 * 32 / 320 = 16, so the quad
  // reaches 16 to either side.
  const std::int64_t nx = -dy * width / (2 * length), ny = dx * width / (2 * length);
  Polygon({{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}}, c);
}

void CArtImage::Rect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, TArtColour c) {
  Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c);
}

// Adds the same offset to all three colour channels, so brightness changes and alpha does not.
// Noise of 192 with spread 32 gives (192 - 128) * 32 / 128 = 16. The pattern repeats every
// `period` pixels from the image's origin, not from the corner of the area; `period` must not be
// 0.
void CArtImage::Grain(int x0, int y0, int x1, int y1, int period, std::uint32_t seed, int spread) {
  for (int y = std::max(0, y0); y < std::min(mHeight, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(mWidth, x1); ++x) {
      const int d = (ArtFractal(x % period, y % period, period, seed) - 128) * spread / 128;
      TArtColour c = Get(x, y);
      Set(x, y, {c.r + d, c.g + d, c.b + d, c.a});
    }
}

// Replaces pixels, alpha included, without blending; whatever falls outside this image is dropped
// by Set.
void CArtImage::Paste(const CArtImage& from, int x, int y) {
  for (int j = 0; j < from.Height(); ++j)
    for (int i = 0; i < from.Width(); ++i) Set(x + i, y + j, from.Get(i, j));
}

// Without alpha the fourth byte of each pixel is left out and the file has three channels.
std::vector<std::uint8_t> CArtImage::Tga(bool alpha, bool rle) const {
  if (alpha) return ArtEncodeTga(mWidth, mHeight, 4, mPixels.data(), rle);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(mWidth) * mHeight * 3);
  for (std::size_t i = 0; i < mPixels.size(); i += 4) rgb.insert(rgb.end(), &mPixels[i], &mPixels[i] + 3);
  return ArtEncodeTga(mWidth, mHeight, 3, rgb.data(), rle);
}

std::vector<std::uint8_t> CArtImage::AlphaMaskTga() const {
  std::vector<std::uint8_t> grey;
  grey.reserve(static_cast<std::size_t>(mWidth) * mHeight);
  // Starts at 3, the first pixel's alpha byte, and steps by whole pixels.
  for (std::size_t i = 3; i < mPixels.size(); i += 4) grey.push_back(mPixels[i]);
  return ArtEncodeTga(mWidth, mHeight, 1, grey.data(), true);
}

// Swaps red and blue in a copy; Dds needs its pixels in this order.
std::vector<std::uint8_t> CArtImage::Bgra() const {
  std::vector<std::uint8_t> bgra(mPixels.size());
  for (std::size_t i = 0; i < mPixels.size(); i += 4) {
    bgra[i] = mPixels[i + 2], bgra[i + 1] = mPixels[i + 1], bgra[i + 2] = mPixels[i], bgra[i + 3] = mPixels[i + 3];
  }
  return bgra;
}

std::vector<std::uint8_t> CArtImage::Dds(D3DFORMAT format, std::uint32_t levels) const {
  GfxDdsImage image;
  image.width = static_cast<std::uint32_t>(mWidth);
  image.height = static_cast<std::uint32_t>(mHeight);
  image.pixels = Bgra();
  std::vector<std::uint8_t> file;
  GfxWriteDds(image, format, levels, file);
  return file;
}
