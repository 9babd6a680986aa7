#pragma once
// Where each part of a vertex lies for a flexible vertex format: position, normal, colours
// and texture-coordinate sets, in Direct3D's fixed order.

#include <cstdint>

struct GfxGlVertexLayout {
  static constexpr std::uint32_t kMaxSets = 8;
  static constexpr std::int32_t kAbsent = -1;

  bool valid = false;      // the format has a position the backend can draw
  bool pretransformed = false;  // XYZRHW: screen pixels, never transformed, lit or fogged
  std::uint32_t stride = 0;
  std::int32_t normal = kAbsent;
  std::int32_t diffuse = kAbsent;
  std::int32_t specular = kAbsent;
  std::uint32_t setCount = 0;
  std::uint32_t setOffset[kMaxSets] = {};
  std::uint32_t setSize[kMaxSets] = {};  // floats per set: 1 to 4
};

GfxGlVertexLayout GfxGlLayoutFromFVF(std::uint32_t fvf);
