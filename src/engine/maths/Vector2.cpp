/*
 * Rotates and measures 2D vectors in place: a quarter turn takes (1, 0) to about (0, 1), as the
 * two sign changes cancel.
 */
#include "engine/maths/Vector2.h"

#include "kernel/maths/KernelFastMath.h"

void CMVector2::Rotate(float angle) {
  float s = FastSin(-angle);
  float c = FastCos(-angle);
  float rx = c * x + s * y;
  float ry = c * y - s * x;
  x = rx;
  y = ry;
}

float CMVector2::Length() const { return FastSqrt(x * x + y * y); }

float CMVector2::Normalize() {
  float length = Length();
  if (length != 0.0f) {
    x /= length;
    y /= length;
  }
  return length;
}
