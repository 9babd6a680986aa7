#pragma once
// A 4-float vector of the engine: a row vector, multiplied on the left of matrices.

class CMMatrix;

class CMVector4 {
 public:
  CMVector4() = default;
  CMVector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  // (x, y, z, w) x matrix, then x, y and z divided by the new w.
  void TransformProject(const CMMatrix& matrix);

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};
