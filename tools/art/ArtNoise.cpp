/*
 * Hashes lattice points to repeatable values and blends them into smooth, tiling noise, which the
 * fractal sums at four scales.
 */
#include "tools/art/ArtNoise.h"

std::uint32_t ArtHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// x and y must not be negative, and period must be at least cells, or step is 0 and divides.
int ArtValueNoise(int x, int y, int period, int cells, std::uint32_t seed) {
  int step = period / cells;
  int ix = (x / step) % cells, iy = (y / step) % cells;
  int fx = (x % step) * 256 / step, fy = (y % step) * 256 / step;
  // Smoothstep in 1/256: 3t^2 - 2t^3.
  fx = fx * fx * (768 - 2 * fx) / 65536;
  // Halfway stays halfway (128 gives 128), while 64 gives 40.
  fy = fy * fy * (768 - 2 * fy) / 65536;
  auto at = [&](int cx, int cy) { return static_cast<int>(ArtHash(cx % cells, cy % cells, seed) & 255); };
  int top = at(ix, iy) * (256 - fx) + at(ix + 1, iy) * fx;
  int bottom = at(ix, iy + 1) * (256 - fx) + at(ix + 1, iy + 1) * fx;
  return (top * (256 - fy) + bottom * fy) >> 16;
}

// The weights 8, 4, 3 and 1 add up to 16, which keeps the sum within 0..255.
int ArtFractal(int x, int y, int period, std::uint32_t seed) {
  return (ArtValueNoise(x, y, period, 2, seed) * 8 + ArtValueNoise(x, y, period, 4, seed + 1) * 4 +
          ArtValueNoise(x, y, period, 8, seed + 2) * 3 + ArtValueNoise(x, y, period, 16, seed + 3)) /
         16;
}
