#include "battleview/frame/BattleCamera.h"

#include "battle/BattleDisplay.h"
#include "battle/queries/BattleMath.h"
#include "battle/view/VisibleTiles.h"
#include "battleview/sound/SFXCombat.h"
#include "engine/models/Frame.h"
#include "engine/maths/Transform.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/maths/KernelRandom.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"
#include "world/units/WorldMath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kDegrees = 3.1415927f / 180.0f;
// World units a tile.
constexpr float kTile = 32.0f;
// The close view looks down this many degrees; the pre-battle view along this heading.
constexpr float kCloseViewPitch = 20.0f;
constexpr float kPreBattleHeading = 45.0f;
// The squad attribute that lifts the unit camera's eye (a vehicle's height).
constexpr std::uint32_t kUnitCameraHeightAttrib = 17;
// A camera step: the frame time it is worked out for, in ms, and the most steps in one call.
constexpr float kStepFrameMs = 33.0f;
constexpr int kMaxSteps = 256;

// The window of the screen (in -1..1 of each half) a camera step brings its point into.
struct TWindow {
  float left, right, bottom, top;
};
constexpr TWindow kWindow{-0.7f, 0.7f, -0.4f, 0.45f};
constexpr TWindow kSlowWindow{-0.45f, 0.45f, -0.25f, 0.3f};

// The whole map's frame on a 768-line screen: the box its corners fill, how much smaller it may
// come out across and down, the zoom of a pass and the most passes.
constexpr float kMapFitWidth = 850.0f;
constexpr float kMapFitHeight = 630.0f;
constexpr float kMapFitSlackWidth = 100.0f;
constexpr float kMapFitSlackHeight = 20.0f;
constexpr float kMapFitZoomStep = 0.25f;
constexpr int kMapFitPasses = 10000;

// Forward and up of a view tilted down by `pitch` and turned to `heading` (degrees; 0 looks
// along the map's +x, 90 along its +y).
void Orbit(float pitch, float heading, CMVector3& forward, CMVector3& up) {
  const float sp = FastSin(pitch * kDegrees), cp = FastCos(pitch * kDegrees);
  const float sh = FastSin(heading * kDegrees), ch = FastCos(heading * kDegrees);
  forward = CMVector3(cp * ch, -sp, -cp * sh);
  up = CMVector3(sp * ch, cp, -sp * sh);
}

void Copy(const CMVector3& v, float (&out)[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

bool Followable(const CSide& side, std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(side.mUnitCount)) return false;
  const CUnit& unit = side.mUnits[index];
  return !unit.mDead && !unit.mRemoved && !unit.IsCarried();
}

}  // namespace

CBattleCamera::CBattleCamera() = default;
CBattleCamera::~CBattleCamera() = default;

void CBattleCamera::Attach(CBattleDisplay* battle) { mBattle = battle; }
void CBattleCamera::SetSounds(CSFXCombat* sounds) { mSounds = sounds; }

void CBattleCamera::SetScreenSize(float width, float height) {
  mScreenWidth = width;
  mScreenHeight = height;
}

void CBattleCamera::CreateCamera(float fieldOfView, float nearDistance, float farDistance) {
  for (CMCamera* camera : {&mCamera, &mLogicCamera}) {
    camera->mFieldOfView = fieldOfView;
    camera->mNear = nearDistance;
    camera->mFar = farDistance;
  }
}

void CBattleCamera::SetFieldOfView(float fieldOfView) {
  mCamera.mFieldOfView = fieldOfView;
  mLogicCamera.mFieldOfView = fieldOfView;
}

void CBattleCamera::SetCameraRotation(float degrees) {
  if (!mBattle) return;
  mBattle->CameraMoves().SetCameraHeading(degrees);
}

CMCamera& CBattleCamera::GetCamera() { return mCamera; }
const CMCamera& CBattleCamera::GetCamera() const { return mCamera; }

CBattleCamera::TPose CBattleCamera::BattlePose(const CBattleDisplay& battle) {
  const CMVector3 target(battle.State().mCameraTarget[0] * kTile, 0.0f, -(battle.State().mCameraTarget[1] * kTile));
  TPose pose;
  float distance = battle.State().mCameraZoom;
  if (battle.State().mCloseView) {
    Orbit(kCloseViewPitch, battle.State().mCameraHeading, pose.forward, pose.up);
    distance = battle.State().mCloseViewDistance;
  } else if (battle.State().mMapView) {
    // Straight down, the map's x axis up on the screen.
    pose.forward = CMVector3(0.0f, -1.0f, 0.0f);
    pose.up = CMVector3(1.0f, 0.0f, 0.0f);
    distance = battle.State().mMapViewHeight;
  } else {
    Orbit(battle.State().mCameraPitch, battle.CameraMoves().IsPreBattleView() ? kPreBattleHeading : battle.State().mCameraHeading, pose.forward,
          pose.up);
  }
  CMVector3 back;
  CMVector3::Scale(pose.forward, back, distance);
  CMVector3::Subtract(target, back, pose.eye);
  return pose;
}

bool CBattleCamera::UnitCameraPose(TPose& pose) {
  CBattleDisplay& battle = *mBattle;
  if (!battle.State().mUnitCamera || battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT) return false;
  const std::uint32_t viewing = static_cast<std::uint32_t>(battle.State().mViewingSide) & 1u;
  if (battle.State().mSideToMove == battle.State().mViewingSide && battle.State().mSelectedUnit >= 0)
    battle.CameraMoves().SetUnitCameraUnit(viewing, battle.State().mSelectedUnit);
  const CSide& side = battle.GetSide(viewing);
  std::int32_t index = battle.State().mUnitCameraUnit[viewing];
  if (!Followable(side, index)) {
    index = -1;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(side.mUnitCount) && index < 0; ++i)
      if (Followable(side, i)) index = i;
  }
  if (index < 0) return false;

  // The eye stands behind the unit's tile centre, looking along its heading, tilted down.
  const CUnit& unit = side.mUnits[index];
  const float tileX = static_cast<float>(unit.mTileX) + 0.5f, tileY = static_cast<float>(unit.mTileY) + 0.5f;
  const KernelHeadingVector d = HeadingToVector(unit.mMen[0].heading);
  const float dx = static_cast<float>(d.x) / 64.0f, dy = static_cast<float>(d.y) / 64.0f;
  const CBattleMap* map = battle.GetMap();
  const float ground = map ? map->GetHeightAt(tileX, tileY) * MapHeightStep() : 0.0f;
  const CMVector3 target(tileX * kTile,
                         ground + static_cast<float>(unit.mAttribs[kUnitCameraHeightAttrib]) + battle.State().mUnitCameraOffset,
                         -(tileY * kTile));
  battle.CameraMoves().SetCameraTarget(tileX, tileY);
  if (ModelCameraPose(unit, tileX, tileY, ground, pose)) return true;
  pose.forward = CMVector3(dx, 0.0f, -dy);
  pose.up = CMVector3(0.0f, 1.0f, 0.0f);
  const float angle = battle.State().mUnitCameraAngle * kDegrees;
  const float c = FastCos(angle), s = FastSin(angle);
  const CMVector3 tilt(pose.forward.x * c, -s, pose.forward.z * c);
  CMVector3 back;
  CMVector3::Scale(tilt, back, battle.State().mUnitCameraDistance);
  CMVector3::Subtract(target, back, pose.eye);
  return true;
}

bool CBattleCamera::ModelCameraPose(const CUnit& unit, float tileX, float tileY, float ground, TPose& pose) {
  CMFrame* root = mUnitModels ? mUnitModels(unit.GetId()) : nullptr;
  CMFrame* eye = root ? root->FindByName("#Camera") : nullptr;
  if (!eye) return false;
  // The model is every unit of its template's: the turn is this unit's and is taken off again.
  const float radians = static_cast<float>(unit.mMen[0].heading) * kDegrees;
  const float s = FastSin(radians), c = FastCos(radians);
  CMTransform turn;
  const float rows[4][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {0.0f, 0.0f, 0.0f}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) turn.m[r][k] = rows[r][k];
  const CMTransform* attached = root->mAttached;
  const std::uint32_t mode = root->mAttachMode;
  root->mAttached = &turn;
  root->mAttachMode = CMFrame::ATTACH_BEFORE;
  eye->UpdateFromRoot();
  root->mAttached = attached;
  root->mAttachMode = mode;
  const CMTransform& m = eye->mWorld;
  // The model's frames stand across the map's axes: its z runs along the map's x.
  pose.eye = CMVector3(m.m[3][2] + tileX * kTile, m.m[3][1] + ground, -m.m[3][0] - tileY * kTile);
  pose.forward = CMVector3(m.m[2][0], m.m[2][1], m.m[2][2]);
  pose.up = CMVector3(m.m[1][0], m.m[1][1], m.m[1][2]);
  pose.forward.Normalize();
  pose.up.Normalize();
  // The heading the unit holds beside the one its direction gives back, for the UI's debug line.
  if (CUIManager* manager = GetUIManager()) {
    const KernelHeadingVector d = HeadingToVector(unit.mMen[0].heading);
    char line[48];
    std::snprintf(line, sizeof line, "D: %03.1f (%03.1f)", static_cast<double>(unit.mMen[0].heading),
                  static_cast<double>(VectorToHeading(d.x, d.y)));
    manager->mDebugText.assign(line, line + std::strlen(line));
  }
  return true;
}

void CBattleCamera::UpdateCamera() {
  if (!mBattle) return;
  TPose pose;
  if (!UnitCameraPose(pose)) {
    mBattle->CameraMoves().ApplyCameraLimits();
    pose = BattlePose(*mBattle);
    // A shake of n frames moves the eye in the first n frames drawn, from the shared
    // generator: the battle's own generator never sees it.
    if (mBattle->State().mShakeTicks > 0) {
      const float a = static_cast<float>((RandomNumber() & 63) - 31) / 31.0f;
      const float b = static_cast<float>((RandomNumber() & 63) - 31) / 31.0f;
      const float amount = mBattle->State().mShakeScale;
      CMVector3 side;
      CMVector3::Cross(pose.up, side, pose.forward);
      pose.eye += CMVector3(side.x * a * amount, side.y * a * amount, side.z * a * amount);
      pose.eye += CMVector3(pose.up.x * b * amount, pose.up.y * b * amount, pose.up.z * b * amount);
      mBattle->CameraMoves().CountShakeFrame();
    }
  }
  mCamera.mEye = pose.eye;
  mCamera.mForward = pose.forward;
  mCamera.mUp = pose.up;
  mCamera.BuildView();
  CMMatrix projection;
  CMCamera::SetProjection(mScreenWidth, mScreenHeight, mCamera, projection, nullptr);
  if (mSounds) {
    float eye[3], forward[3], up[3];
    Copy(pose.eye, eye);
    Copy(pose.forward, forward);
    Copy(pose.up, up);
    mSounds->SetListener(eye, forward, up);
  }
}

void CBattleCamera::BuildLogicCamera() {
  mBattle->CameraMoves().ApplyCameraLimits();
  const TPose pose = BattlePose(*mBattle);
  mLogicCamera.mEye = pose.eye;
  mLogicCamera.mForward = pose.forward;
  mLogicCamera.mUp = pose.up;
  mLogicCamera.BuildView();
  CMMatrix projection;
  CMCamera::SetProjection(static_cast<float>(BATTLE_LOGIC_SCREEN_WIDTH), static_cast<float>(BATTLE_LOGIC_SCREEN_HEIGHT),
                          mLogicCamera, projection, nullptr);
}

void CBattleCamera::FrameOf(const CMCamera& camera, TBattleCameraFrame& frame) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      frame.view[r][c] = camera.mView.m[r][c];
      frame.projection[r][c] = camera.mProjection.m[r][c];
    }
  }
  Copy(camera.mEye, frame.eye);
  Copy(camera.mForward, frame.forward);
  Copy(camera.mUp, frame.up);
}

bool CBattleCamera::InCentralWindow(float x, float y) const {
  TBattleCameraFrame frame;
  FrameOf(mLogicCamera, frame);
  float m[4][4];
  CameraViewProjection(frame, m);
  const float px = x * kTile, pz = -(y * kTile);
  float clip[4];
  for (int c = 0; c < 4; ++c) clip[c] = px * m[0][c] + pz * m[2][c] + m[3][c];
  if (!(clip[3] > 0.0f)) return false;
  const float sx = clip[0] / clip[3], sy = clip[1] / clip[3];
  const TWindow& window = mBattle->State().mSlowCamera ? kSlowWindow : kWindow;
  return sx > window.left && sx < window.right && sy > window.bottom && sy < window.top;
}

bool CBattleCamera::UpdateCameraFrame(float x, float y, bool once, bool force) {
  if (!mBattle || mBattle->State().mUnitCamera) return false;
  // Each step goes the whole way (half with the slow camera) at the fixed frame time, and the
  // edges may hold the target short of the point: a step that moves nothing ends the walk.
  const float scale = kStepFrameMs * (mBattle->State().mSlowCamera ? 0.5f : 1.0f) / kStepFrameMs;
  const float(&target)[2] = mBattle->State().mCameraTarget;
  bool moved = false;
  mStepping = true;
  for (int step = 0; step < kMaxSteps; ++step) {
    BuildLogicCamera();
    if (!force && InCentralWindow(x, y)) break;
    const float before[2] = {target[0], target[1]};
    const float dx = x - target[0], dy = y - target[1];
    const float sx = dx * scale, sy = dy * scale;
    if (!(sx * sx + sy * sy < dx * dx + dy * dy)) {
      mBattle->CameraMoves().SetCameraTarget(x, y);
    } else {
      mBattle->CameraMoves().ShiftCameraTarget(sx, sy);
    }
    mBattle->CameraMoves().MoveCameraTarget(0.0f, 0.0f, false);
    if (target[0] == before[0] && target[1] == before[1]) break;
    moved = true;
    if (once) break;
  }
  mStepping = false;
  return moved;
}

void CBattleCamera::GetCameraFrame(TBattleCameraFrame& frame) {
  frame = TBattleCameraFrame{};
  FrameOf(mStepping ? mLogicCamera : mCamera, frame);
  if (mBattle) {
    frame.focusX = mBattle->State().mCameraTarget[0];
    frame.focusY = mBattle->State().mCameraTarget[1];
  }
}

bool CBattleCamera::IsTileOnScreen(std::int32_t x, std::int32_t y) {
  // A camera that follows a unit cannot be stepped: a wait for it would never end.
  if (!mBattle || mBattle->State().mUnitCamera) return true;
  BuildLogicCamera();
  TBattleCameraFrame frame;
  FrameOf(mLogicCamera, frame);
  TFrustum frustum;
  BuildFrustum(frame, frustum);
  return IsPointInFrustum(frustum, (static_cast<float>(x) + 0.5f) * kTile, -((static_cast<float>(y) + 0.5f) * kTile));
}

void CBattleCamera::FitWholeMap() {
  const CBattleMap* map = mBattle ? mBattle->GetMap() : nullptr;
  if (!map) return;
  const float width = static_cast<float>(map->GetWidth()), height = static_cast<float>(map->GetHeight());
  mBattle->CameraMoves().SetCameraTarget(width / 2.0f, height / 2.0f);
  // The playable map's corners, the border band's width inside each edge.
  const float low = static_cast<float>(MAP_BORDER);
  const float corners[4][2] = {{low, low}, {width - low, low}, {width - low, height - low}, {low, height - low}};
  const float scale = static_cast<float>(BATTLE_LOGIC_SCREEN_HEIGHT) / 768.0f;
  const float halfWidth = static_cast<float>(BATTLE_LOGIC_SCREEN_WIDTH / 2);
  const float halfHeight = static_cast<float>(BATTLE_LOGIC_SCREEN_HEIGHT / 2);
  for (int pass = 0; pass < kMapFitPasses; ++pass) {
    BuildLogicCamera();
    TBattleCameraFrame frame;
    FrameOf(mLogicCamera, frame);
    float m[4][4];
    CameraViewProjection(frame, m);
    float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
    bool behind = false;
    for (const auto& corner : corners) {
      const float px = corner[0] * kTile, pz = -(corner[1] * kTile);
      float clip[4];
      for (int c = 0; c < 4; ++c) clip[c] = px * m[0][c] + pz * m[2][c] + m[3][c];
      behind = behind || !(clip[3] > 0.0f);
      if (behind) break;
      const float sx = (clip[0] / clip[3] + 1.0f) * halfWidth, sy = (1.0f - clip[1] / clip[3]) * halfHeight;
      left = std::min(left, sx);
      right = std::max(right, sx);
      top = std::min(top, sy);
      bottom = std::max(bottom, sy);
    }
    const float across = right - left, down = bottom - top;
    float step = 0.0f;
    if (behind || across > kMapFitWidth * scale || down > kMapFitHeight * scale) {
      step = kMapFitZoomStep;
    } else if (across < (kMapFitWidth - kMapFitSlackWidth) * scale && down < (kMapFitHeight - kMapFitSlackHeight) * scale) {
      step = -kMapFitZoomStep;
    } else {
      break;
    }
    const float before[3] = {mBattle->State().mCameraZoom, mBattle->State().mCloseViewDistance, mBattle->State().mMapViewHeight};
    mBattle->CameraMoves().ZoomCamera(step);
    mBattle->CameraMoves().ApplyCameraLimits();
    // A limit that holds the zoom ends the fit where it stands.
    if (before[0] == mBattle->State().mCameraZoom && before[1] == mBattle->State().mCloseViewDistance &&
        before[2] == mBattle->State().mMapViewHeight) {
      break;
    }
  }
}
