#pragma once
// The unit under the mouse found by its model rather than by the ground: with the unit camera
// the view looks along the ground, and a man standing in front of a tile hides the tile the
// ground pick would give. The figures are posed as the last frame drew them.
#include "battleview/units/BattleUnitFigures.h"

#include <cstdint>

class CBattleDisplay;

struct TUnitModelHit {
  std::int32_t unitId = -1;
  std::int32_t tileX = -1;
  std::int32_t tileY = -1;
  float point[3] = {};  // where the ray met the model, world units
};

// The units of side 0, then side 1, in unit order, each on a tile in view: a unit is tried only
// when its tile centre lies nearer the ray's origin over the ground than the unit hit so far,
// and a ray meeting one of its men's triangles makes it the one hit. False when none is met.
bool PickUnitModel(CBattleDisplay& battle, const TUnitVisualLookup& visuals, const float (&origin)[3],
                   const float (&direction)[3], TUnitModelHit& hit);
