#pragma once
// The heading table: the direction of each whole degree as an integer vector of length 64,
// used wherever the battle turns a heading into a direction. Entry d (0 along +y, 90 along
// +x) is (64 sin d, 64 cos d) truncated toward zero, with the game's own values at 23, 67,
// 113, 157, 203, 247, 293 and 337 degrees (24 where the truncation gives 25). A constant,
// generated once by tools/gen_heading_table.py, so that every machine reads the same.

#include <cstdint>

struct KernelHeadingVector {
  std::int32_t x;
  std::int32_t y;
};

inline constexpr int HEADING_TABLE_ENTRIES = 360;

extern const KernelHeadingVector gHeadingTable[HEADING_TABLE_ENTRIES];
