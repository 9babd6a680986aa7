#pragma once
// The stream of camera-facing quads that both decal batches draw through: the device's
// shared dynamic quad buffer, locked with discard, four vertices and two triangles a quad,
// drawn whenever 2048 quads are queued and once more for the rest at the end.

#include "engine/maths/Matrix.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class CMDevice;
class CMIndexBuffer;
class CMVertexBuffer;

// The decal vertex: XYZ | DIFFUSE | TEX1.
struct CMDecalVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(CMDecalVertex) == 24);

inline constexpr std::uint32_t DECAL_VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
inline constexpr std::uint32_t DECAL_QUADS_PER_DRAW = 2048;

// A cell of a texture page: its corners in texture coordinates.
struct CMDecalCell {
  float uL, vT, uR, vB;
};

// The view's right and up axes, the directions a camera-facing quad spans.
struct CMDecalAxes {
  float right[3];
  float up[3];
  explicit CMDecalAxes(const CMMatrix& view)
      : right{view.m[0][0], view.m[1][0], view.m[2][0]}, up{view.m[0][1], view.m[1][1], view.m[2][1]} {}
};

class CMDecalQuadStream {
 public:
  explicit CMDecalQuadStream(CMDevice& device);
  // Draws what is still queued and leaves the buffer unlocked.
  ~CMDecalQuadStream();
  CMDecalQuadStream(const CMDecalQuadStream&) = delete;
  CMDecalQuadStream& operator=(const CMDecalQuadStream&) = delete;

  // One quad of half side h around P: P - R + U (uL, vT), P + R + U (uR, vT),
  // P + R - U (uR, vB), P - R - U (uL, vB), R and U the axes times h.
  void Add(const float (&position)[3], float halfSide, const CMDecalAxes& axes, const CMDecalCell& cell,
           D3DCOLOR colour);
  // Draws the quads queued so far (nothing when none are) and goes on with a fresh lock.
  void Flush();

 private:
  void Lock();
  void Draw();

  CMDevice& mDevice;
  CMVertexBuffer* mBuffer = nullptr;
  CMIndexBuffer* mIndices = nullptr;
  CMDecalVertex* mWrite = nullptr;  // null while unlocked
  std::uint32_t mQueued = 0;
  std::uint32_t mCapacity = 0;      // quads the buffer holds
};
