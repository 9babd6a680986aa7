#pragma once
// CMQuaternion: a rotation as x, y, z, w (w the scalar part), as animation tracks store them.

class CMTransform;

class CMQuaternion {
 public:
  CMQuaternion() = default;
  CMQuaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  // Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc: when the two
  // lie more than half a turn apart in quaternion space, b is negated first. Nearly equal
  // quaternions are blended linearly.
  static CMQuaternion Slerp(const CMQuaternion& a, const CMQuaternion& b, float t);

  // The rotation rows of a unit quaternion, for row vectors (a point times the rows turns it
  // as the quaternion does, left-handed as Direct3D's); the translation row is left as it is.
  void ToRotation(CMTransform& out) const;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};
