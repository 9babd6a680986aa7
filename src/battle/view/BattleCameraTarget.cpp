// The battle screen's camera values moved and held: the target over the map with its edge
// clamps, the zoom of the view in force, the zoom limits, and a world point on the screen.
// The camera itself (eye, view, projection) is the view seam's.
#include "battle/view/BattleCameraMoves.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "data/Tweak.h"
#include "kernel/maths/KernelFastMath.h"
#include "world/map/BattleMap.h"

#include <algorithm>

namespace {

// Tiles the target keeps from the map's edges in play, and in the editor.
constexpr float kEdgeBorder = 16.0f;
constexpr float kEditorEdgeBorder = 0.00001f;
// The widest edge margin, in tiles, reached at the zoom limit.
constexpr float kZoomMargin = 8.0f;
// What one step of zoom input adds to the close view's distance, the map view's height and
// the normal view's distance.
constexpr float kCloseViewZoomStep = 25.0f;
constexpr float kMapViewZoomStep = 150.0f;
constexpr float kZoomStep = 100.0f;
// The close view's distance and the map view's height in play.
constexpr float kCloseViewMin = 95.0f;
constexpr float kCloseViewMax = 215.0f;
constexpr float kMapViewMin = 200.0f;
constexpr float kMapViewMax = 800.0f;

void Normalise(float (&v)[3]) {
  const float length = FastSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0f) return;
  for (float& c : v) c /= length;
}

}  // namespace

// Force selection, the briefing's whole map or the overview: the pre-battle view.
bool CBattleCameraMoves::IsPreBattleView() const {
  return mState.mPhase == BATTLE_PHASE_NO_MAP_INPUT || mState.mBriefingStage >= 2 || mState.mOverviewStage != 0;
}

// Whether the camera's limits hold in this state: not in the editor, with NoZoomLimit, in the
// pre-battle view or in the map view of X.
bool CBattleCameraMoves::CameraLimitsApply() const {
  // The map view of X frames the whole map, farther out than any zoom limit.
  return !mState.mEditorMode && gTweak[TWEAK_NO_ZOOM_LIMIT] == 0 && !IsPreBattleView() && mState.mMapViewState == 0;
}

// The zoom limits: the zoom raised to the zoom-in limit, and where the limits apply, lowered to the
// zoom limit with the close view's distance and the map view's height in range.
void CBattleCameraMoves::ApplyCameraLimits() {
  mState.mCameraZoom = std::max(mState.mCameraZoom, mState.mCameraZoomInLimit);
  if (CameraLimitsApply()) {
    mState.mCameraZoom = std::min(mState.mCameraZoom, mState.mCameraZoomLimit);
    mState.mCloseViewDistance = std::clamp(mState.mCloseViewDistance, kCloseViewMin, kCloseViewMax);
    mState.mMapViewHeight = std::clamp(mState.mMapViewHeight, kMapViewMin, kMapViewMax);
  }
  // The pre-battle view comes no farther out than the opening flight ended.
  if (!mState.mCloseView && !mState.mMapView && IsPreBattleView() && mState.mOpeningStage > 2)
    mState.mCameraZoom = std::min(mState.mCameraZoom, mState.mOpeningFlightDistance);
}

// Moves the camera target by (dx, dy) in screen directions, then keeps the zoom in its limit and
// the target off the map's edges (unless `noClamp`).
void CBattleCameraMoves::MoveCameraTarget(float dx, float dy, bool noClamp) {
  TBattleCameraFrame camera;
  mBattle.View().GetCameraFrame(camera);
  const float(&f)[3] = camera.forward;
  const float(&u)[3] = camera.up;
  // R: the screen's right on the ground; F = R x (0, 1, 0): the screen's up on the ground.
  float right[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
  float ahead[3] = {-right[2], 0.0f, right[0]};
  Normalise(right);
  Normalise(ahead);
  mState.mCameraTarget[0] = mState.mCameraTarget[0] - ahead[2] * dx - right[2] * dy;
  mState.mCameraTarget[1] = mState.mCameraTarget[1] - ahead[0] * dx - right[0] * dy;

  // Zoomed out past the start, the view sees beyond the target: the edges it faces keep a
  // margin growing to 8 tiles at the zoom limit.
  float margin = 0.0f;
  if (CameraLimitsApply() && !mState.mCloseView && !mState.mMapView) {
    mState.mCameraZoom = std::min(mState.mCameraZoom, mState.mCameraZoomLimit);
    if (mState.mCameraZoom > mState.mCameraZoomStart) {
      const float t = (mState.mCameraZoom - mState.mCameraZoomStart) / (mState.mCameraZoomLimit - mState.mCameraZoomStart);
      margin = kZoomMargin * t * t;
    }
  }
  if (noClamp || !Map()) return;

  const float width = static_cast<float>(Map()->GetWidth()), height = static_cast<float>(Map()->GetHeight());
  float& x = mState.mCameraTarget[0];
  float& y = mState.mCameraTarget[1];
  if (mState.mPhase == BATTLE_PHASE_NO_MAP_INPUT) {
    if (x < kEdgeBorder) x = kEdgeBorder;
    if (x >= width - kEdgeBorder) x = width - kEdgeBorder;
    if (y < kEdgeBorder) y = kEdgeBorder;
    if (y >= height - kEdgeBorder) y = height - kEdgeBorder;
    return;
  }
  const float border = mState.mEditorMode ? kEditorEdgeBorder : kEdgeBorder;
  const float lowX = right[2] < 0.0f ? margin : 0.0f, highX = right[2] > 0.0f ? margin : 0.0f;
  const float lowY = right[0] < 0.0f ? margin : 0.0f, highY = right[0] > 0.0f ? margin : 0.0f;
  if (x < border + lowX) x = border + lowX;
  if (y < border + lowY) y = border + lowY;
  if (x >= width - (border + highX)) x = width - (border + highX);
  if (y >= height - (border + highY)) y = height - (border + highY);
}

// Adds to the zoom of the view in force: the close view's, else the map view's, else the normal
// view's. No limit here.
CBattleDisplay& CBattleCameraMoves::ZoomCamera(float amount) {
  if (mState.mCloseView)
    mState.mCloseViewDistance += amount * kCloseViewZoomStep;
  else if (mState.mMapView)
    mState.mMapViewHeight += amount * kMapViewZoomStep;
  else
    mState.mCameraZoom += amount * kZoomStep;
  return mBattle;
}

// The screen pixel of a world point through the view seam's camera and the UI's screen size.
void CBattleCameraMoves::ProjectToScreen(const float (&point)[3], float (&screen)[2]) {
  TBattleCameraFrame camera;
  mBattle.View().GetCameraFrame(camera);
  float m[4][4];
  CameraViewProjection(camera, m);
  float clip[4];
  for (int c = 0; c < 4; ++c) clip[c] = point[0] * m[0][c] + point[1] * m[1][c] + point[2] * m[2][c] + m[3][c];
  std::int32_t width = 0, height = 0;
  mBattle.UI().GetScreenSize(width, height);
  const float px = clip[0] / clip[3], py = clip[1] / clip[3];
  screen[0] = (px + 1.0f) * static_cast<float>(width / 2);
  screen[1] = (2.0f - (py + 1.0f)) * static_cast<float>(height / 2);
}

void CBattleCameraMoves::SetCameraTarget(float x, float y) { mState.mCameraTarget[0] = x, mState.mCameraTarget[1] = y; }

void CBattleCameraMoves::ShiftCameraTarget(float dx, float dy) {
  mState.mCameraTarget[0] += dx, mState.mCameraTarget[1] += dy;
}

void CBattleCameraMoves::SetCameraZoom(float zoom) { mState.mCameraZoom = zoom; }

// The heading the view looks along, its motion's copy with it.
void CBattleCameraMoves::SetCameraHeading(float degrees) {
  mState.mCameraHeading = mState.mCameraHeadingTarget = degrees;
}

void CBattleCameraMoves::SetUnitCameraUnit(std::int32_t side, std::int32_t unit) {
  mState.mUnitCameraUnit[side] = unit;
}

void CBattleCameraMoves::ShakeScreen(std::int32_t frames, float scale) {
  mState.mShakeTicks = frames, mState.mShakeScale = scale;
}

void CBattleCameraMoves::CountShakeFrame() { --mState.mShakeTicks; }
