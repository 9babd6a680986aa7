/*
 * Works out each channel's shift and bit count from its mask, so that matching and packing pixels
 * need not scan masks.
 */
#include "engine/textures/TextureFormat.h"

#include <bit>

namespace {
// countr_zero gives 32 for 0, too far to shift a 32-bit value, so an empty mask gives 0.
std::uint32_t Shift(std::uint32_t mask) { return mask ? static_cast<std::uint32_t>(std::countr_zero(mask)) : 0; }
std::uint32_t Bits(std::uint32_t mask) { return static_cast<std::uint32_t>(std::popcount(mask)); }
}  // namespace

CMTextureFormat CMTextureFormat::FromMasks(D3DFORMAT format, std::uint32_t bytesPerPixel, std::uint32_t red,
                                           std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
  return {format,      bytesPerPixel, red,        green,       blue,       alpha,     Shift(red), Shift(green),
          Shift(blue), Shift(alpha),  Bits(red),  Bits(green), Bits(blue), Bits(alpha)};
}
