/*
 * Does the arithmetic of 3D row vectors, in place through the operators and into a caller's vector
 * through the static functions. Lengths come from the kernel's fast square root, and the two
 * transform methods differ only in whether the translation row is added.
 */
#include "engine/maths/Vector3.h"

#include "engine/maths/Transform.h"
#include "kernel/maths/KernelFastMath.h"

CMVector3* CMVector3::Add(const CMVector3& a, const CMVector3& b, CMVector3& out) {
  out = CMVector3(a.x + b.x, a.y + b.y, a.z + b.z);
  return &out;
}

CMVector3* CMVector3::Subtract(const CMVector3& a, const CMVector3& b, CMVector3& out) {
  out = CMVector3(a.x - b.x, a.y - b.y, a.z - b.z);
  return &out;
}

CMVector3* CMVector3::Scale(const CMVector3& v, CMVector3& out, float s) {
  out = CMVector3(v.x * s, v.y * s, v.z * s);
  return &out;
}

CMVector3* CMVector3::Cross(const CMVector3& a, CMVector3& out, const CMVector3& b) {
  // All three components are computed before out is assigned, which is what lets out be one of the
  // operands.
  out = CMVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  return &out;
}

CMVector3& CMVector3::operator+=(const CMVector3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

CMVector3& CMVector3::operator-=(const CMVector3& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

CMVector3& CMVector3::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

float CMVector3::Length() const { return FastSqrt(x * x + y * y + z * z); }

float CMVector3::Normalize() {
  float length = Length();
  // A zero vector is left unchanged, and the returned 0 tells the caller that there is no
  // direction.
  if (length != 0.0f) {
    x /= length;
    y /= length;
    z /= length;
  }
  return length;
}

void CMVector3::TransformCoord(const CMTransform& t) {
  const float(*m)[3] = t.m;
  CMVector3 r(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0], x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
              x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
  *this = r;
}

void CMVector3::TransformNormal(const CMTransform& t) {
  const float(*m)[3] = t.m;
  // Without row 3 a translation has no effect; scale in the rows still changes the length, as
  // nothing is normalised here.
  CMVector3 r(x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
              x * m[0][2] + y * m[1][2] + z * m[2][2]);
  *this = r;
}
