#pragma once
// A 3D vector of the engine: a row vector, multiplied on the left of transforms.

class CMTransform;

class CMVector3 {
 public:
  CMVector3() = default;
  CMVector3(float x, float y, float z) : x(x), y(y), z(z) {}

  // out = a + b and out = a - b; out may be a or b. Return out.
  static CMVector3* Add(const CMVector3& a, const CMVector3& b, CMVector3& out);
  static CMVector3* Subtract(const CMVector3& a, const CMVector3& b, CMVector3& out);
  // out = v * s.
  static CMVector3* Scale(const CMVector3& v, CMVector3& out, float s);
  // out = a x b (note the order of the arguments); out may be a or b.
  static CMVector3* Cross(const CMVector3& a, CMVector3& out, const CMVector3& b);

  CMVector3& operator+=(const CMVector3& v);
  CMVector3& operator-=(const CMVector3& v);
  CMVector3& operator*=(float s);

  float Length() const;
  // Divides by the length unless it is 0; returns the length.
  float Normalize();
  // this = this as a point x the transform (rotation rows, then the translation row).
  void TransformCoord(const CMTransform& transform);
  // this = this as a direction x the rotation rows only.
  void TransformNormal(const CMTransform& transform);

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
