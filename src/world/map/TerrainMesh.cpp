/*
 * Intersects a ray with one triangle by solving for the barycentric weights u and v, leaving at
 * the first failed test; distance is written only on a hit.
 */
#include "world/map/TerrainMesh.h"

namespace {

void Sub(const float (&a)[3], const float (&b)[3], float (&out)[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void Cross(const float (&a)[3], const float (&b)[3], float (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float (&a)[3], const float (&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

bool IntersectRayTriangle(const float (&origin)[3], const float (&direction)[3], const float (&a)[3],
                          const float (&b)[3], const float (&c)[3], float& distance) {
  float edge1[3], edge2[3], p[3];
  Sub(b, a, edge1);
  Sub(c, a, edge2);
  Cross(direction, edge2, p);
  float det = Dot(edge1, p);
  // Near zero, the ray is almost parallel to the triangle's plane or the triangle is degenerate;
  // either sign passes, so both faces can be hit.
  if (det > -1e-5f && det < 1e-5f) return false;
  float inv = 1.0f / det;
  float t[3];
  Sub(origin, a, t);
  float u = Dot(t, p) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  float q[3];
  Cross(t, edge1, q);
  float v = Dot(direction, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return false;
  // Measured in lengths of direction, so it is a world distance only for a unit vector.
  float d = Dot(edge2, q) * inv;
  if (d < 0.0f) return false;
  distance = d;
  return true;
}
