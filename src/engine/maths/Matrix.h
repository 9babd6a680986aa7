#pragma once
// CMMatrix: a 4 x 4 matrix of the engine, row by row, row 3 holding the translation; row
// vectors are multiplied on the left, and view and projection are left-handed. Constructs
// as identity.

class CMVector3;
class CMVector4;

class CMMatrix {
 public:
  CMMatrix();

  // this = b x c. Neither may be this matrix (a fatal report).
  void Multiply(const CMMatrix& b, const CMMatrix& c);

  // The left-handed view from `eye` looking at `at` (Direct3D's look-at): columns right, up
  // and forward, translation minus their dot products with the eye.
  static void LookAtLH(CMMatrix& out, const CMVector3& eye, const CMVector3& at, const CMVector3& up);
  // The view of an eye with these (unit) axes: identity with columns 0, 1 and 2 set to right,
  // up and forward and the translation row to minus their dot products with the eye.
  static void ViewFromAxes(CMMatrix& out, const CMVector3& right, const CMVector3& up, const CMVector3& forward,
                           const CMVector3& eye);

  // Rotate the vector's x, y, z in place by the angle (radians) about the axis, which is
  // taken as it is (not normalised); w is left as it is.
  static void SetRotationAxis(CMVector4& vector, const CMVector3& axis, float angle);
  static void RotationAxis(CMVector4& vector, const CMVector3& axis, float angle);
  // The same rotation of a 3-float vector.
  static void RotateAboutAxis(CMVector3& vector, const CMVector3& axis, float angle);

  float m[4][4];
};
