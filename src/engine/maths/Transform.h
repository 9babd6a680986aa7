#pragma once
// CMTransform: a 4 x 3 transform of the engine, three rotation rows and the translation
// row, for row vectors. Constructs as identity.

class CMVector3;

class CMTransform {
 public:
  CMTransform();

  void Copy(const CMTransform& other);
  // out = a x b: the rotation rows of a times the rotation of b; the translation of a times
  // the rotation of b plus the translation of b. out may be a or b.
  static void Product(CMTransform& out, const CMTransform& a, const CMTransform& b);
  // this = this x b.
  void Multiply(const CMTransform& b);

  // Normalises the direction in place, then rotates it by the angle (radians) about the
  // normalised axis.
  static void SetFromDirection(CMVector3& direction, const CMVector3& axis, float angle);

  float m[4][3];
};
