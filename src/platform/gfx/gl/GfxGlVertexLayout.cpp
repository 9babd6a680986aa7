/*
 * Walks the bits of a vertex format once, adding up a byte offset as each part is found. The order
 * of the tests is the order of the parts in memory, so moving one shifts all later offsets. For
 * XYZRHW with diffuse and one two-float set, diffuse lies at 16, the set at 20 and the stride is
 * 28.
 */
#include "platform/gfx/gl/GfxGlVertexLayout.h"

#include "platform/gfx/GfxTypes.h"

GfxGlVertexLayout GfxGlLayoutFromFVF(std::uint32_t fvf) {
  GfxGlVertexLayout layout;
  std::uint32_t offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      offset = 12;
      break;
    case D3DFVF_XYZRHW:
      offset = 16;
      layout.pretransformed = true;
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      // Blend weights follow the position; the fixed pipeline here never blends.
      offset = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2);
      break;
    default:
      // Left with valid still false, as is a format with too many sets below.
      return layout;
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.normal = static_cast<std::int32_t>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuse = static_cast<std::int32_t>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.specular = static_cast<std::int32_t>(offset);
    offset += 4;
  }
  layout.setCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (layout.setCount > GfxGlVertexLayout::kMaxSets) return layout;
  // Indexed by the two-bit size code of each set: code 0 means two floats, code 3 means one.
  static constexpr std::uint32_t kFloatsForCode[4] = {2, 3, 4, 1};
  for (std::uint32_t set = 0; set < layout.setCount; ++set) {
    layout.setOffset[set] = offset;
    layout.setSize[set] = kFloatsForCode[(fvf >> (16 + 2 * set)) & 3];
    offset += 4 * layout.setSize[set];
  }
  layout.stride = offset;
  layout.valid = true;
  return layout;
}
