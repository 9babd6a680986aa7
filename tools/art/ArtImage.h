#pragma once
// A picture the art tools draw into: R, G, B, A bytes, rows top first. Shapes are drawn with
// their edges smoothed: each pixel is sampled at 4 x 4 points, and the colour is laid over the
// pixel by the share of points inside. Coordinates of shapes are in sixteenths of a pixel
// (ArtSub), so every result is integer arithmetic and the same on every machine.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

struct TArtColour {
  int r = 0, g = 0, b = 0, a = 255;
};

struct TArtPoint {
  std::int64_t x, y;  // sixteenths of a pixel
};

// Whole pixels in sixteenths.
constexpr std::int64_t ArtSub(std::int64_t pixels) { return pixels * 16; }

// `a` moved towards `b` by t / 256.
TArtColour ArtMix(TArtColour a, TArtColour b, int t);
// The colour made lighter (amount > 0) or darker (< 0), each channel moved by amount.
TArtColour ArtShade(TArtColour c, int amount);

class CArtImage {
 public:
  CArtImage(int width, int height, TArtColour fill = {0, 0, 0, 0});

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  TArtColour Get(int x, int y) const;
  void Set(int x, int y, TArtColour c);
  // Lays `c` over the pixel with its alpha scaled by coverage / 16.
  void Blend(int x, int y, TArtColour c, int coverage = 16);

  // Pixel rectangle [x0, x1) x [y0, y1), replaced (no blending).
  void Fill(int x0, int y0, int x1, int y1, TArtColour c);
  // Smoothed shapes laid over what is there.
  void Polygon(const std::vector<TArtPoint>& points, TArtColour c);
  void Ellipse(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry, TArtColour c);
  void Line(TArtPoint from, TArtPoint to, std::int64_t width, TArtColour c);
  void Rect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, TArtColour c);
  // Moves the colour channels of the rectangle by (noise - 128) x spread / 128, with noise of
  // the given period and seed; alpha is kept.
  void Grain(int x0, int y0, int x1, int y1, int period, std::uint32_t seed, int spread);
  // Copies `from` into this picture with its top left at (x, y), replacing the pixels.
  void Paste(const CArtImage& from, int x, int y);

  // The picture as a TGA file: 32-bit with alpha or 24-bit without, raw or run-length encoded.
  std::vector<std::uint8_t> Tga(bool alpha, bool rle) const;
  // The picture as a grey TGA (24-bit, run-length encoded) of its alpha: a mask.
  std::vector<std::uint8_t> AlphaMaskTga() const;
  // The picture as a DDS file of an uncompressed format (D3DFMT_R8G8B8, D3DFMT_A8R8G8B8) with
  // `levels` levels, 0 for the whole chain.
  std::vector<std::uint8_t> Dds(D3DFORMAT format, std::uint32_t levels) const;
  // The B, G, R, A bytes a DDS face is made from.
  std::vector<std::uint8_t> Bgra() const;

 private:
  template <class Inside>
  void Cover(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, TArtColour c, Inside inside);

  int mWidth, mHeight;
  std::vector<std::uint8_t> mPixels;
};
