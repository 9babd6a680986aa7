#include "battle/view/VisibleTiles.h"

#include "kernel/maths/KernelFastMath.h"

namespace {

// World units a tile.
constexpr float kTileSize = 32.0f;
// How far outside each plane a tile centre may lie and still be drawn, in world units.
constexpr float kPlaneMargins[6] = {48.0f, 48.0f, 32.0f, 48.0f, 32.0f, 64.0f};

// Column c of view x projection.
void Column(const float (&m)[4][4], int c, float (&out)[4]) {
  for (int r = 0; r < 4; ++r) out[r] = m[r][c];
}

// A focus coordinate as a tile, truncated toward zero; a value no map reaches (or not a
// number) is held well off the map so that the conversion stays defined.
std::int32_t FocusTile(float value) {
  constexpr float kFar = 1048576.0f;
  if (!(value > -kFar)) return -1048576;
  if (value > kFar) return 1048576;
  return static_cast<std::int32_t>(value);
}

}  // namespace

void CameraViewProjection(const TBattleCameraFrame& camera, float (&out)[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += camera.view[r][k] * camera.projection[k][c];
      out[r][c] = sum;
    }
  }
}

void BuildFrustum(const TBattleCameraFrame& camera, TFrustum& out) {
  float m[4][4];
  CameraViewProjection(camera, m);
  float c1[4], c2[4], c3[4], c4[4];
  Column(m, 0, c1);
  Column(m, 1, c2);
  Column(m, 2, c3);
  Column(m, 3, c4);
  for (int i = 0; i < 4; ++i) {
    out.planes[0][i] = c4[i] + c1[i];  // left
    out.planes[1][i] = c4[i] - c1[i];  // right
    out.planes[2][i] = c4[i] + c2[i];  // bottom
    out.planes[3][i] = c4[i] - c2[i];  // top
    out.planes[4][i] = c3[i];          // near: clip z from 0
    out.planes[5][i] = c4[i] - c3[i];  // far
  }
  for (float(&plane)[4] : out.planes) NormalisePlane(plane);
}

void NormalisePlane(float (&plane)[4]) {
  float length = FastSqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
  if (length == 0.0f) return;
  for (float& v : plane) v /= length;
}

bool IsPointInFrustum(const TFrustum& frustum, float x, float z) {
  for (int p = 0; p < 6; ++p) {
    const float(&plane)[4] = frustum.planes[p];
    if (!(plane[0] * x + plane[2] * z + plane[3] > -kPlaneMargins[p])) return false;
  }
  return true;
}

void CVisibleTiles::Allocate(std::int32_t width, std::int32_t height) {
  mWidth = width > 0 ? width : 0;
  mHeight = height > 0 ? height : 0;
  std::uint32_t tiles = static_cast<std::uint32_t>(mWidth) * static_cast<std::uint32_t>(mHeight);
  mMask.assign((tiles + 31) / 32, 0);
}

void CVisibleTiles::Mark(std::int32_t x, std::int32_t y) {
  std::uint32_t bit = static_cast<std::uint32_t>(y * mWidth + x);
  mMask[bit >> 5] |= 1u << (bit & 31);
  if (x < mMinX) mMinX = x;
  if (y < mMinY) mMinY = y;
  if (x > mMaxX) mMaxX = x;
  if (y > mMaxY) mMaxY = y;
}

bool CVisibleTiles::TestAndMark(const TFrustum& frustum, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return false;
  float cx = (static_cast<float>(x) + 0.5f) * kTileSize;
  float cz = -(static_cast<float>(y) + 0.5f) * kTileSize;
  if (!IsPointInFrustum(frustum, cx, cz)) return false;
  Mark(x, y);
  return true;
}

void CVisibleTiles::Collect(const TFrustum& frustum, float focusX, float focusY) {
  mFrustum = frustum;
  mMinX = mMinY = 9999;
  mMaxX = mMaxY = 0;
  for (std::uint32_t& word : mMask) word = 0;
  const std::int32_t fx = FocusTile(focusX);
  const std::int32_t fy = FocusTile(focusY);
  // A focus off the map marks nothing: the mask has no bit for it.
  if (fx >= 0 && fy >= 0 && fx < mWidth && fy < mHeight) Mark(fx, fy);

  // No ring beyond the map's far corner from the focus can hold a tile of the map.
  const std::int32_t reach = (mWidth > mHeight ? mWidth : mHeight) + (fx < 0 ? -fx : fx) + (fy < 0 ? -fy : fy);
  for (std::int32_t r = 1; r <= reach; ++r) {
    bool any = false;
    for (std::int32_t x = fx - r; x <= fx + r; ++x) {
      any |= TestAndMark(frustum, x, fy - r);
      any |= TestAndMark(frustum, x, fy + r);
    }
    for (std::int32_t y = fy - r + 1; y <= fy + r - 1; ++y) {
      any |= TestAndMark(frustum, fx - r, y);
      any |= TestAndMark(frustum, fx + r, y);
    }
    if (!any) break;
  }
}

bool CVisibleTiles::IsVisible(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return false;
  std::uint32_t bit = static_cast<std::uint32_t>(y * mWidth + x);
  return (mMask[bit >> 5] >> (bit & 31)) & 1u;
}

std::uint32_t CVisibleTiles::CountVisible() const {
  std::uint32_t count = 0;
  for (std::uint32_t word : mMask) {
    for (; word != 0; word &= word - 1) ++count;
  }
  return count;
}
