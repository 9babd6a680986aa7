/*
 * Projects a row vector through a 4 x 4 matrix: the four sums are finished before x, y, z are
 * overwritten, and w keeps the divisor.
 */
#include "engine/maths/Vector4.h"

#include "engine/maths/Matrix.h"

void CMVector4::TransformProject(const CMMatrix& matrix) {
  const float(*m)[4] = matrix.m;
  float rx = x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0];
  float ry = x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1];
  float rz = x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2];
  float rw = x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3];
  x = rx / rw;
  y = ry / rw;
  z = rz / rw;
  w = rw;
}
