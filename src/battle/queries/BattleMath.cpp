/*
 * Integer arithmetic on packed colours and whole degrees, in functions that do not depend on each
 * other.
 */
#include "battle/queries/BattleMath.h"

std::uint32_t ScaleColour(std::uint32_t colour, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  auto channel = [&](int shift, std::uint32_t factor) {
    // 200 with factor 128 gives 25600 / 255 = 100; the outer mask keeps a factor above 255 from
    // spilling into the next channel.
    return ((colour >> shift & 0xFFu) * factor / 255u & 0xFFu) << shift;
  };
  return (colour & 0xFF000000u) | channel(16, red) | channel(8, green) | channel(0, blue);
}

std::uint32_t HealthColour(std::int32_t percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  std::uint32_t red = 255, green = 255;
  if (percent < 50) {
    green = static_cast<std::uint32_t>(percent * 255 / 50);
  } else {
    red = static_cast<std::uint32_t>(255 - (percent - 50) * 255 / 50);
  }
  return 0x40000000u | red << 16 | green << 8;
}

KernelHeadingVector HeadingToVector(std::int32_t degrees) {
  degrees %= HEADING_TABLE_ENTRIES;
  // The remainder keeps the sign of a negative heading, which could not index the table.
  if (degrees < 0) degrees += HEADING_TABLE_ENTRIES;
  return gHeadingTable[degrees];
}

std::int32_t NormalizeAngle180(std::int32_t degrees) {
  // Only one turn is taken off, so the result is in range just for -540..540: 190 gives -170, but
  // 725 gives 365.
  if (degrees >= 181) return degrees - 360;
  if (degrees < -180) return degrees + 360;
  return degrees;
}
