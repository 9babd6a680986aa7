#pragma once
// One entry of the computer opponent's closest-unit list: the squared distance in tiles and the
// enemy's id.
#include <cstdint>

struct TClosestUnit {
  std::int32_t distance;
  std::int32_t unitId;
};
