#pragma once
// The tiles the battle camera may see this frame, for the drawing to walk: one bit per map
// tile (bit y * width + x, row-major, in 32-bit words) and the box around the set bits. The
// set grows in square rings around the camera's focus tile until a ring adds nothing, so a
// frame costs what is on screen, not what the map holds.
//
// Presentation only: nothing here decides the battle.
#include "battle/seams/BattleView.h"

#include <cstdint>
#include <vector>

// Six planes (a, b, c, d) in the order left, right, bottom, top, near, far; a point p is
// inside a plane when a * p.x + b * p.y + c * p.z + d is positive.
struct TFrustum {
  float planes[6][4] = {};
};

// view x projection of the camera: a point (as a row vector) times it gives clip space.
void CameraViewProjection(const TBattleCameraFrame& camera, float (&out)[4][4]);
// The frustum of view x projection, each plane normalised.
void BuildFrustum(const TBattleCameraFrame& camera, TFrustum& out);
// Divides the plane by the length of (a, b, c); a plane without a normal stays as it is.
void NormalisePlane(float (&plane)[4]);
// Whether the ground point (x, 0, z) in world units lies inside all six planes, each widened
// by its margin (48, 48, 32, 48, 32, 64 world units) so that what stands on a tile at the
// edge of the screen is still drawn.
bool IsPointInFrustum(const TFrustum& frustum, float x, float z);

class CVisibleTiles {
 public:
  // A mask for a map of width x height tiles; the bits are cleared by the next Collect.
  void Allocate(std::int32_t width, std::int32_t height);
  // Marks the focus tile, then the tiles of each ring around it whose centre is inside the
  // frustum, ring after ring until one adds no tile. Tiles off the map are never marked.
  void Collect(const TFrustum& frustum, float focusX, float focusY);

  std::int32_t GetWidth() const { return mWidth; }
  std::int32_t GetHeight() const { return mHeight; }
  bool IsVisible(std::int32_t x, std::int32_t y) const;
  std::uint32_t CountVisible() const;
  const std::vector<std::uint32_t>& GetMask() const { return mMask; }
  // The box around the marked tiles: (9999, 9999)-(0, 0) while none is marked.
  std::int32_t mMinX = 9999;
  std::int32_t mMinY = 9999;
  std::int32_t mMaxX = 0;
  std::int32_t mMaxY = 0;

 private:
  void Mark(std::int32_t x, std::int32_t y);
  bool TestAndMark(const TFrustum& frustum, std::int32_t x, std::int32_t y);

  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  std::vector<std::uint32_t> mMask;
  TFrustum mFrustum;
};
