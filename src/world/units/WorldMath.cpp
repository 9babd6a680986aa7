/*
 * Takes integer square roots and converts between vectors and degrees. Whole-number headings come
 * from a table of 129 by 129 directions, filled on first use: VectorToHeading answers axes and
 * diagonals itself, scales other vectors to about 64 long with IntSqrt, and looks them up. The
 * table is filled through VectorToDegrees, so a change there changes these headings too.
 */
#include "world/units/WorldMath.h"

#include "kernel/maths/KernelFastMath.h"

#include <array>

namespace {

constexpr float kPi = 3.14159265f;
constexpr std::int32_t kHeadingTableHalf = 64;
constexpr std::int32_t kHeadingTableSide = 2 * kHeadingTableHalf + 1;

using THeadingTable = std::array<std::int16_t, kHeadingTableSide * kHeadingTableSide>;

// Built once from the fast arc tangent, so every machine builds the same table.
const THeadingTable& HeadingTable() {
  static const THeadingTable table = [] {
    THeadingTable t{};
    for (std::int32_t y = -kHeadingTableHalf; y <= kHeadingTableHalf; ++y) {
      for (std::int32_t x = -kHeadingTableHalf; x <= kHeadingTableHalf; ++x) {
        // The minus cancels the one inside VectorToDegrees, so heading 0 points along positive y
        // and 90 along positive x, as in VectorToHeading's shortcuts.
        std::int32_t heading = static_cast<std::int32_t>(VectorToDegrees(static_cast<float>(x), static_cast<float>(-y)));
        t[static_cast<std::size_t>((y + kHeadingTableHalf) * kHeadingTableSide + x + kHeadingTableHalf)] =
            static_cast<std::int16_t>(heading % 360);
      }
    }
    return t;
  }();
  return table;
}

std::int32_t Clamp64(std::int32_t v) { return v < -kHeadingTableHalf ? -kHeadingTableHalf : (v > kHeadingTableHalf ? kHeadingTableHalf : v); }

}  // namespace

// Finds the root rounded down, one binary digit a round: for 10, bit 4 leaves 6 with result 4,
// then bit 1 leaves 1 with result 3.
std::uint32_t IntSqrt(std::uint32_t value) {
  std::uint32_t result = 0;
  std::uint32_t bit = value < 0x10000u ? 1u << 14 : 1u << 30;
  while (bit > value) bit >>= 2;
  while (bit != 0) {
    if (value >= result + bit) {
      value -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
    bit >>= 2;
  }
  return result;
}

std::int32_t VectorToHeading(std::int32_t dx, std::int32_t dy) {
  if (dx == 0) return dy > 0 ? 0 : (dy < 0 ? 180 : 0);
  if (dy == 0) return dx > 0 ? 90 : 270;
  if (dx == dy) return dx > 0 ? 45 : 225;
  if (dx == -dy) return dx > 0 ? 135 : 315;
  // Squares and sum in 32 bits, as everywhere a unit moves; a sum that wraps only makes the
  // normalised vector longer, which the clamp takes care of.
  std::uint32_t ux = static_cast<std::uint32_t>(dx);
  std::uint32_t uy = static_cast<std::uint32_t>(dy);
  std::int32_t length = static_cast<std::int32_t>(IntSqrt(ux * ux + uy * uy));
  // A sum that wraps to 0 gives length 0, which must not reach the divisions below.
  if (length == 0) return 0;
  std::int32_t nx = Clamp64(static_cast<std::int32_t>(static_cast<std::int64_t>(dx) * 64 / length));
  std::int32_t ny = Clamp64(static_cast<std::int32_t>(static_cast<std::int64_t>(dy) * 64 / length));
  return HeadingTable()[static_cast<std::size_t>((ny + kHeadingTableHalf) * kHeadingTableSide + nx + kHeadingTableHalf)];
}

TDirection DegreesToVector(float degrees) {
  float radians = degrees * (kPi / 180.0f);
  // 0 degrees gives about (0, 1) here, which VectorToDegrees reads as about 180: the two measure
  // from opposite ends of z.
  return {FastSin(radians), FastCos(radians)};
}

float VectorToDegrees(float x, float z) {
  float degrees = FastAtan2(x, -z) * (180.0f / kPi);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees;
}
