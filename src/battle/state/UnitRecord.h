#pragma once
// A unit as the battle state stores it: every field of CUnit in a fixed little-endian order,
// written and read by one field list, with no address in it. The unit's script travels as its
// script id and its carrier as side << 24 | (index + 1) (0 none); its chain of visual steps is
// not stored (a unit read back has none). The squad texture's name travels apart (block 7).
#include "world/units/Unit.h"

#include <cstdint>
#include <string>

inline constexpr std::uint32_t UNIT_MAN_RECORD_SIZE = 48;
inline constexpr std::uint32_t UNIT_RECORD_SIZE = 2060;

// A side's records as the state holds them, one after another (MAX_UNITS_PER_SIDE of them),
// to fill whole before use: one buffer per thread, kept, for it is larger than what the
// allocator hands out without mapping fresh pages for it.
std::uint8_t* SideUnitRecords();

// Writes the unit with the two fields the state rewrites: the carrier reference and the
// index of its repeating FUNCTION in the state's name table (-1 none).
void WriteUnitRecord(const CUnit& unit, std::uint32_t carrierRef, std::int32_t pendingName, std::uint8_t* record);
// Reads a record over the unit. The carrier stays in its stored form and the repeating
// FUNCTION as the name-table index until the battle relinks the unit; script and chain are
// cleared.
void ReadUnitRecord(CUnit& unit, const std::uint8_t* record);

// Whether a unit read from a state is one a battle on a map of `width` by `height` tiles could
// hold: its tile, destination and route steps on the map and each step next to the one before,
// its men on the map (those still standing, of a unit on its own feet, on its tile or next to
// it, where they walk), headings within a turn, counters no further than the battle takes them.
// `carried` says whether another unit carries it (its tile then follows the carrier's without
// its men). False with the fault in `why`. The battle relies on all of it: a tile off the map
// stops the route search, and positions far out overflow the sight and movement arithmetic.
bool CheckReadUnit(const CUnit& unit, bool carried, std::int32_t width, std::int32_t height, std::string& why);
