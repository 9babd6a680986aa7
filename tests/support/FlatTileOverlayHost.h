#pragma once
// A tile-overlay host over a flat map at height 0 on which every tile is drawn.
#include "engine/ground/TileOverlay.h"

#include <cstdint>

namespace testsupport {

class CFlatTileOverlayHost : public CTileOverlayHost {
 public:
  bool IsTileDrawn(std::int32_t, std::int32_t) const override { return true; }
  std::int16_t CornerHeight(std::int32_t, std::int32_t) const override { return 0; }
  float GroundOffset(std::int32_t, std::int32_t) const override { return 0.0f; }
  float OverlayLift() const override { return 0.0f; }
};

}  // namespace testsupport
