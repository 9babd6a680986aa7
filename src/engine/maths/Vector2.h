#pragma once
// A 2D vector of the engine. Rotations and lengths use the kernel's table sine, cosine and
// square root, so results carry the tables' precision.

class CMVector2 {
 public:
  CMVector2() = default;
  CMVector2(float x, float y) : x(x), y(y) {}

  // Rotates by the angle (radians) from +x towards +y.
  void Rotate(float angle);
  float Length() const;
  // Divides by the length unless it is 0; returns the length.
  float Normalize();

  float x = 0.0f;
  float y = 0.0f;
};
