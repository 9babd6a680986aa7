/*
 * Adds up the size of a vertex from its format bits.
 */
#include "engine/device/VertexFormat.h"

#include "platform/gfx/GfxTypes.h"

std::uint32_t FVFVertexSize(std::uint32_t fvf) {
  auto has = [fvf](std::uint32_t bits) { return (fvf & bits) == bits; };
  std::uint32_t size = 0;
  if (has(D3DFVF_XYZRHW)) size += 16;
  if (has(D3DFVF_XYZ)) size += 12;
  if (has(D3DFVF_DIFFUSE)) size += 4;
  if (has(D3DFVF_NORMAL)) size += 12;
  if (has(D3DFVF_SPECULAR)) size += 4;
  static constexpr std::uint32_t kSetBytes[4] = {8, 12, 16, 4};
  std::uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // Size codes take two bits per set from bit 16: position, normal and one set with code 0 give 12
  // + 12 + 8 = 32.
  for (std::uint32_t set = 0; set < sets; ++set) size += kSetBytes[(fvf >> (16 + 2 * set)) & 3];
  return size;
}
