#pragma once
// The units of one side of a battle, contiguous in a fixed block of 64 records.

#include "world/units/Unit.h"

#include <cstdint>

inline constexpr std::uint32_t MAX_UNITS_PER_SIDE = 64;

class CSide {
 public:
  // Copies the unit into slot `index` (nothing for 64 or more); the count grows to cover it.
  void SetUnit(const CUnit& unit, std::uint32_t index);
  void Clear() { mUnitCount = 0; }
  // Removes unit `index`; later units move down one place and keep their carrier links.
  void RemoveUnit(std::uint32_t index);
  // Once per battle tick, in index order.
  void UpdateUnits();

  CUnit mUnits[MAX_UNITS_PER_SIDE];
  std::uint32_t mUnitCount = 0;
};
