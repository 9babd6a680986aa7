#pragma once
// Segment crossing in integers, the bent arrow strip that the UI draws for orders, and where
// a ray meets a triangle (picking on the map and on models).
#include "kernel/containers/KernelArray.h"

#include <cstdint>
#include <memory>

struct KernelVec2 {
  float x = 0;
  float y = 0;
};

// Where segment A (x0, y0)-(x1, y1) crosses the line of segment B (x2, y2)-(x3, y3), as
// fractions of 128 along each: ua along A, ub along B (both optional, set to 0 first).
// False when the segments are parallel. Whether the crossing lies within both segments
// (0..128 on each) is the caller's test. Arithmetic wraps at 32 bits, division truncates.
bool SegmentsIntersect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                       int32_t y3, int32_t* ua, int32_t* ub);

// The point at fraction t of a strip of the given length along unit direction d, pushed
// sideways along unit vector s by a sine bulge: d * (length * t) + s * (sin(pi t) * bulge * length / 200).
void BendStripPoint(KernelVec2& out, const KernelVec2& d, const KernelVec2& s, float bulge, float length, float t);

// An arrow from start to end, bent sideways by `bulge`, drawn up to `fraction` of its way,
// as triangles (three points each): the head first (three triangles), then the shaft back
// to the start in steps of 17 units, widened towards the start by `taper`. Empty when start
// equals end; an arrow shorter than its head (nine half-widths) is drawn straight and whole.
std::unique_ptr<CKArray<KernelVec2>> BuildBentStripTriangles(const KernelVec2& start, const KernelVec2& end,
                                                             float fraction, float bulge, float halfWidth,
                                                             float taper);

// Where a ray meets the triangle p0, p1, p2 (Moller-Trumbore): true with the barycentric
// (u, v) of the hit, and its distance along the direction when asked. A determinant within
// 1e-5 of zero (a ray parallel to the triangle) is a miss, and so is a hit at or behind
// 1e-5 along the ray; u + v = 1 (the far edge) still hits.
bool IntersectRayTriangle(const float (&origin)[3], const float (&direction)[3], const float (&p0)[3],
                          const float (&p1)[3], const float (&p2)[3], float& u, float& v, float* distance = nullptr);
