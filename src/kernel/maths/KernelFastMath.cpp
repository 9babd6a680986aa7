#include "kernel/maths/KernelFastMath.h"

#include "kernel/diagnostics/KernelReport.h"

#include <bit>

namespace {

// 16384 / 2 pi: two steps per table entry. The product is taken in double precision, so that
// pi / 2 in single precision scales to just under 4096.
constexpr double kStepsPerRadian = 2607.5945;
constexpr double kAtanStep = 0.024413;
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;

// Truncates the scaled angle. Beyond 32 bits (and for not-a-number) the answer is INT32_MIN,
// the value x86 processors give for such a conversion, made explicit here so that every
// machine and compiler agree rather than meet undefined behaviour.
std::int32_t ScaledAngle(float angle) {
  double scaled = angle * kStepsPerRadian;
  if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(scaled);
}

}  // namespace

float FastSin(float angle) {
  std::int32_t i = ScaledAngle(angle);
  bool half = (i & 1) != 0;
  i /= 2;
  std::int32_t k = i % SINE_PRECISION;
  if (k < 0) k += SINE_PRECISION;
  if (!(k >= 0 && k < SINE_PRECISION)) KernelFatalError("i>=0 && i<SINE_PRECISION", "Fastmath", 311);
  if (half && k < SINE_PRECISION - 1) ++k;
  return gFastSinTable[k];
}

float FastCos(float angle) {
  std::int32_t i = ScaledAngle(angle);
  bool half = (i & 1) != 0;
  i /= 2;
  std::int32_t k = i % SINE_PRECISION;
  k += k < 0 ? SINE_PRECISION + SINE_PRECISION / 4 : SINE_PRECISION / 4;
  if (!(k >= 0 && k < (SINE_PRECISION + SINE_PRECISION / 4) + 1)) {
    KernelFatalError("i>=0 && i < (SINE_PRECISION + SINE_PRECISION / 4) + 1", "Fastmath", 345);
  }
  if (half && k < FAST_SIN_ENTRIES - 2) ++k;
  return gFastSinTable[k];
}

float FastAtan2(float y, float x) {
  float ax = x < 0 ? -x : x;
  if (ax > 4.5e-9) {
    double ratio = static_cast<double>(y / x) / kAtanStep;
    if (ratio < 0) ratio = -ratio;
    // Beyond the table (or not a number) the angle is a right angle.
    float a = ratio < FAST_ATAN_ENTRIES ? gFastAtanTable[static_cast<std::int32_t>(ratio)] : kHalfPi;
    if (x < 0) a = kPi - a;
    if (y < 0) a = -a;
    return a;
  }
  if (y == 0) return 0;
  return y < 0 ? -kHalfPi : kHalfPi;
}

float FastSqrt(float value) {
  if (value == 0 || value != value) return 0;
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
  std::int32_t e = static_cast<std::int32_t>(bits >> 23) - 127;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  if (e & 1) mantissa |= 0x800000u;
  e >>= 1;
  return std::bit_cast<float>((static_cast<std::uint32_t>(e + 127) << 23) + gFastSqrtTable[mantissa >> 10]);
}
