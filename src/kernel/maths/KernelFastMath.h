#pragma once
// Table-driven sine, cosine, arc tangent and square root in single precision, good to about
// 1e-3. Battle code uses these and never the maths library, whose results differ between
// machines; the tables are constants generated once by tools/gen_fastmath_tables.py.

#include <cstdint>

inline constexpr int SINE_PRECISION = 8192;  // table steps per turn
// A quarter turn and one entry more, so that cosine reads 2048 entries on without wrapping.
inline constexpr int FAST_SIN_ENTRIES = SINE_PRECISION + SINE_PRECISION / 4 + 1;
inline constexpr int FAST_ATAN_ENTRIES = 4097;
inline constexpr int FAST_SQRT_ENTRIES = 16384;

extern const float gFastSinTable[FAST_SIN_ENTRIES];
extern const float gFastAtanTable[FAST_ATAN_ENTRIES];
extern const std::uint32_t gFastSqrtTable[FAST_SQRT_ENTRIES];

// Angles in radians. An angle too large to scale into 32 bits (or not a number) reads entry
// 0 of the table, a defined answer the same on every machine.
float FastSin(float angle);
float FastCos(float angle);
// The angle of (x, y) in -pi .. pi; 0 for (0, 0).
float FastAtan2(float y, float x);
// The root of |value|; 0 for 0 and for not-a-number.
float FastSqrt(float value);
