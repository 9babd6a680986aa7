#pragma once
// Integer square root and the conversions between headings and directions that units and
// the path finder share. Everything that moves a unit goes through the integer forms so
// both machines of a game agree; the float forms read the fast-maths tables, never libm.
//
// Headings are whole degrees 0..359, 0 along +y (down the map) and 90 along +x.

#include <cstdint>

// floor(sqrt(value)), bit by bit.
std::uint32_t IntSqrt(std::uint32_t value);

// A heading brought into 0..359, and a difference of headings into -180..180.
inline std::int32_t WrapDegrees360(std::int32_t degrees) {
  degrees %= 360;
  return degrees < 0 ? degrees + 360 : degrees;
}
inline std::int32_t WrapDegrees180(std::int32_t degrees) {
  degrees %= 360;
  if (degrees > 180) degrees -= 360;
  if (degrees < -180) degrees += 360;
  return degrees;
}

// A cell offset turned by `quarterTurns` (taken modulo 4) quarter turns: one turn takes
// (x, y) to (-y, x).
inline void RotateQuarterTurns(std::int32_t quarterTurns, std::int32_t& x, std::int32_t& y) {
  const std::int32_t ox = x, oy = y;
  switch (quarterTurns & 3) {
    case 1: x = -oy; y = ox; break;
    case 2: x = -ox; y = -oy; break;
    case 3: x = oy; y = -ox; break;
    default: break;
  }
}

// The heading of the tile-space direction (dx, dy). The axes and diagonals are exact; other
// directions are brought to length 64 and read from a table of 129 x 129 headings. (0, 0)
// gives 0.
std::int32_t VectorToHeading(std::int32_t dx, std::int32_t dy);

struct TDirection {
  float x;
  float z;
};

// (FastSin, FastCos) of the angle.
TDirection DegreesToVector(float degrees);
// The arc tangent of x over -z in degrees, 0..360, for a world direction (x, z); world z
// runs against tile y, so this is the heading convention above.
float VectorToDegrees(float x, float z);
