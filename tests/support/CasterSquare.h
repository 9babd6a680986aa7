#pragma once
// A square shadow caster for the ground shadows' tests: two triangles 10 units above the
// ground, centred on (x, z), `half` units to a side's middle, white, the texture's whole square.
#include "engine/ground/TileOverlay.h"

#include <algorithm>

namespace testsupport {

inline void CasterSquare(float x, float z, float half, COverlayVertex (&out)[6]) {
  const COverlayVertex a{x - half, 10, z - half, 0xFFFFFFFFu, 0, 0}, b{x + half, 10, z - half, 0xFFFFFFFFu, 1, 0},
      c{x + half, 10, z + half, 0xFFFFFFFFu, 1, 1}, d{x - half, 10, z + half, 0xFFFFFFFFu, 0, 1};
  const COverlayVertex square[6] = {a, b, c, a, c, d};
  std::copy(square, square + 6, out);
}

}  // namespace testsupport
