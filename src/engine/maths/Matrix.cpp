/*
 * Builds and combines 4x4 matrices for row vectors, with the translation in the fourth row, and
 * turns vectors about an axis. Both vector rotations end in RotateAboutAxis, which works without a
 * CMMatrix; LookAtLH derives three camera axes and leaves ViewFromAxes to write them out.
 */
#include "engine/maths/Matrix.h"

#include "engine/maths/Vector3.h"
#include "engine/maths/Vector4.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

CMMatrix::CMMatrix() {
  std::memset(m, 0, sizeof m);
  m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// Sets this to b times c, so a row vector meets b first. Neither operand may be this, whose
// elements are overwritten while the operands are still read; b and c may be the same.
void CMMatrix::Multiply(const CMMatrix& b, const CMMatrix& c) {
  KASSERT(&b != this);
  KASSERT(&c != this);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      m[row][col] =
          b.m[row][0] * c.m[0][col] + b.m[row][1] * c.m[1][col] + b.m[row][2] * c.m[2][col] + b.m[row][3] * c.m[3][col];
    }
  }
}

// The axis must have unit length, as it is not normalised here. A quarter turn about +z takes (1,
// 0, 0) to (0, 1, 0).
void CMMatrix::RotateAboutAxis(CMVector3& v, const CMVector3& axis, float angle) {
  float s = FastSin(-angle);
  float c = FastCos(-angle);
  float t = 1.0f - c;
  float ax = axis.x;
  float ay = axis.y;
  float az = axis.z;
  float r[3][3] = {
      {ax * ax + (1.0f - ax * ax) * c, ax * ay * t - az * s, az * ax * t + ay * s},
      {ax * ay * t + az * s, ay * ay + (1.0f - ay * ay) * c, ay * az * t - ax * s},
      {az * ax * t - ay * s, ay * az * t + ax * s, az * az + (1.0f - az * az) * c},
  };
  CMVector3 out(v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0], v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1],
                v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2]);
  v = out;
}

void CMMatrix::SetRotationAxis(CMVector4& vector, const CMVector3& axis, float angle) {
  CMVector3 v(vector.x, vector.y, vector.z);
  RotateAboutAxis(v, axis, angle);
  // w keeps its value.
  vector.x = v.x;
  vector.y = v.y;
  vector.z = v.z;
}

void CMMatrix::RotationAxis(CMVector4& vector, const CMVector3& axis, float angle) {
  SetRotationAxis(vector, axis, angle);
}

void CMMatrix::LookAtLH(CMMatrix& out, const CMVector3& eye, const CMVector3& at, const CMVector3& up) {
  CMVector3 forward, right, trueUp;
  CMVector3::Subtract(at, eye, forward);
  forward.Normalize();
  // The middle argument receives the product; an up parallel to the view direction gives zero,
  // hence no right axis.
  CMVector3::Cross(up, right, forward);
  right.Normalize();
  CMVector3::Cross(forward, trueUp, right);
  ViewFromAxes(out, right, trueUp, forward, eye);
}

void CMMatrix::ViewFromAxes(CMMatrix& out, const CMVector3& right, const CMVector3& up, const CMVector3& forward,
                            const CMVector3& eye) {
  const CMVector3* axes[3] = {&right, &up, &forward};
  out = CMMatrix();
  for (int col = 0; col < 3; ++col) {
    out.m[0][col] = axes[col]->x;
    out.m[1][col] = axes[col]->y;
    out.m[2][col] = axes[col]->z;
    // Moves the eye to the origin: with unturned axes and eye z = -5, this row's z is 5.
    out.m[3][col] = -(axes[col]->x * eye.x + axes[col]->y * eye.y + axes[col]->z * eye.z);
  }
}
