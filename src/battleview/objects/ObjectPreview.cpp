#include "battleview/objects/ObjectPreview.h"

#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"

#include <cmath>

namespace {

// The turn of an edge object along edge 0 (top), 1 (right), 2 (bottom) and 3 (left).
constexpr float kEdgeTurns[4] = {90.0f, 0.0f, 180.0f, 270.0f};

}  // namespace

float SnapPreviewRotation(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  float r = degrees - 360.0f * std::floor(degrees / 360.0f);
  if (r >= 360.0f) r -= 360.0f;
  const float quarters = r / 90.0f;
  const float whole = std::floor(quarters);
  const float fraction = quarters - whole;
  return 90.0f * whole + (fraction > 0.01f && fraction < 0.5f ? 90.0f : 0.0f);
}

void PlaceObjectPreview(const CBattleMap& map, const CObjectDef& def, const TObjectPreviewInput& input,
                        float (&point)[3], float& rotation) {
  for (int i = 0; i < 3; ++i) point[i] = input.point[i];
  rotation = input.rotation;
  if ((def.flagsB & OBJECT_EDGE) || !input.ctrlHeld) {
    const std::int32_t edge = map.SnapObjectPosition(&def, point);
    if (edge >= 0 && edge < 4 && input.edgeRotation) rotation = kEdgeTurns[edge];
  }
  // Walls must meet the tile's sides: their turn goes by quarters.
  if (def.Wall() != 0) rotation = SnapPreviewRotation(rotation);
}
