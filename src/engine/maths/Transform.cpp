/*
 * Builds, copies and composes 4 x 3 transforms for row vectors, with the missing fourth column
 * taken as 0, 0, 0, 1, and rotates a direction about an axis.
 */
#include "engine/maths/Transform.h"

#include "engine/maths/Matrix.h"
#include "engine/maths/Vector3.h"

#include <cstring>

CMTransform::CMTransform() {
  std::memset(m, 0, sizeof m);
  m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

void CMTransform::Copy(const CMTransform& other) { std::memcpy(m, other.m, sizeof m); }

void CMTransform::Product(CMTransform& out, const CMTransform& a, const CMTransform& b) {
  // The product is built in a local and copied out last, so out can share storage with a or b.
  CMTransform r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      r.m[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] + a.m[row][2] * b.m[2][col];
    }
  }
  for (int col = 0; col < 3; ++col) r.m[3][col] += b.m[3][col];
  out.Copy(r);
}

void CMTransform::Multiply(const CMTransform& b) { Product(*this, *this, b); }

void CMTransform::SetFromDirection(CMVector3& direction, const CMVector3& axis, float angle) {
  direction.Normalize();
  CMVector3 unitAxis = axis;
  unitAxis.Normalize();
  CMMatrix::RotateAboutAxis(direction, unitAxis, angle);
}
