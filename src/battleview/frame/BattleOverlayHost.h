#pragma once
// The battle map as the tile overlay sees it: the tiles the camera may see this frame and the
// corner heights of the map's first height grid. Reads the battle, never writes it.
#include "engine/ground/TileOverlay.h"

class CBattleDisplay;

class CBattleOverlayHost final : public CTileOverlayHost {
 public:
  explicit CBattleOverlayHost(const CBattleDisplay& battle) : mBattle(battle) {}

  bool IsTileDrawn(std::int32_t x, std::int32_t y) const override;
  std::int16_t CornerHeight(std::int32_t x, std::int32_t y) const override;
  // The map's ground lies at its corner heights: no offset. The lift is 0 unless a pass
  // raises its quads for a while (the selection flash).
  float GroundOffset(std::int32_t, std::int32_t) const override { return 0.0f; }
  float OverlayLift() const override { return mLift; }
  void SetLift(float lift) { mLift = lift; }

 private:
  const CBattleDisplay& mBattle;
  float mLift = 0.0f;
};
