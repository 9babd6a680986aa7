#pragma once
// A unit as the battle state stores it: every field of CUnit in a fixed little-endian order,
// written and read by one field list, with no address in it. The unit's script travels as its
// script id and its carrier as side << 24 | (index + 1) (0 none); its chain of visual steps is
// not stored (a unit read back has none). The squad texture's name travels apart (block 7).
#include "world/units/Unit.h"

#include <cstdint>

inline constexpr std::uint32_t UNIT_MAN_RECORD_SIZE = 48;
inline constexpr std::uint32_t UNIT_RECORD_SIZE = 2060;

// Writes the unit with the two fields the state rewrites: the carrier reference and the
// index of its repeating FUNCTION in the state's name table (-1 none).
void WriteUnitRecord(const CUnit& unit, std::uint32_t carrierRef, std::int32_t pendingName, std::uint8_t* record);
// Reads a record over the unit. The carrier stays in its stored form and the repeating
// FUNCTION as the name-table index until the battle relinks the unit; script and chain are
// cleared.
void ReadUnitRecord(CUnit& unit, const std::uint8_t* record);
