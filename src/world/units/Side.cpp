/*
 * Keeps a side's units contiguous, so a unit's slot serves as its number: storing and removing
 * both rewrite mIndex, and removal also renumbers the mCarrier links, which refer to slots.
 */
#include "world/units/Side.h"

#include "kernel/diagnostics/KernelReport.h"

void CSide::SetUnit(const CUnit& unit, std::uint32_t index) {
  if (index >= MAX_UNITS_PER_SIDE) return;
  mUnits[index] = unit;
  mUnits[index].mIndex = static_cast<std::int32_t>(index);
  if (mUnitCount < index + 1) mUnitCount = index + 1;
}

void CSide::RemoveUnit(std::uint32_t index) {
  KASSERT(index < mUnitCount);
  // Checked before anything moves, so a refused removal leaves the side as it was.
  for (std::uint32_t i = 0; i < mUnitCount; ++i) {
    if (i != index && mUnits[i].mCarrier == static_cast<std::int32_t>(index))
      KernelFatalErrorF("Trying to remove a unit which has loaded units still in it.");
  }
  --mUnitCount;
  for (std::uint32_t i = index; i < mUnitCount; ++i) mUnits[i] = mUnits[i + 1];
  for (std::uint32_t i = 0; i < mUnitCount; ++i) {
    CUnit& unit = mUnits[i];
    // Carriers above the gap have moved down one: removing unit 2 turns a link to 5 into 4, while
    // lower links, negative ones included, stay.
    if (unit.mCarrier > static_cast<std::int32_t>(index)) --unit.mCarrier;
    unit.mIndex = static_cast<std::int32_t>(i);
  }
}

void CSide::UpdateUnits() {
  for (std::uint32_t i = 0; i < mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) mUnits[i].Update();
}
