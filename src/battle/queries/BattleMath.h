#pragma once
// Small integer helpers of the battle screen: colours of bars and marks, headings as vectors,
// angles brought into -180..180. Nothing here uses floating point or libm.
#include "kernel/maths/KernelHeadingTable.h"

#include <cstdint>

// Each colour channel of 0xAARRGGBB times its factor / 255; alpha kept.
std::uint32_t ScaleColour(std::uint32_t colour, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
// The colour of a health bar at `percent` (clamped to 0..100), alpha 0x40: red with green
// rising up to 50, then green with red falling.
std::uint32_t HealthColour(std::int32_t percent);
// The heading's direction as a vector of length 64 (64 sin, 64 cos), from the heading table.
KernelHeadingVector HeadingToVector(std::int32_t degrees);
// 181 and above less 360, below -180 plus 360.
std::int32_t NormalizeAngle180(std::int32_t degrees);
