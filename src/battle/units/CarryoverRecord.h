#pragma once
// One unit of a campaign's carry-over area: what a unit kept from the battle before.
#include <cstdint>
#include <iterator>

struct TCarryoverRecord {
  std::int32_t templatePlusOne = 0;   // squad template index + 1, 0 an empty slot
  std::uint32_t variant = 0;          // texture variant + 1; bit 31: the data values count
  std::int32_t men = 0;               // men still standing
  std::int32_t data[7] = {};          // "Carryover_Data"
};
inline constexpr std::uint32_t CARRYOVER_HAS_DATA = 0x80000000u;

// The record of a campaign's carry-over slot (CARRYOVER_SLOT_VALUES words).
inline TCarryoverRecord CarryoverRecordFromSlot(const std::int32_t* values) {
  TCarryoverRecord record;
  record.templatePlusOne = values[0];
  record.variant = static_cast<std::uint32_t>(values[1]);
  record.men = values[2];
  for (std::uint32_t v = 0; v < std::size(record.data); ++v) record.data[v] = values[3 + v];
  return record;
}
