/*
 * Turns model paths into handles and draws the models inside rectangles of the UI. A path is
 * looked up by its upper-cased form, and its handle is an index plus one into the list that owns
 * the loaders. DrawModel finds the loader by that handle, does its device work between the
 * renderer's BeginDeviceDrawing and EndDeviceDrawing, and puts the previous viewport back before
 * the second call. Meshes are built at load time, so drawing only poses the frame tree and updates
 * it.
 */
#include "engine/uidraw/UIModelSet.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/textures/TextureCache.h"
#include "engine/uidraw/UIDeviceRenderer.h"
#include "kernel/text/KernelText.h"

#include <algorithm>

namespace {

// The UI's perspective camera.
constexpr float kFieldOfView = 45.0f;
constexpr float kNear = 100.0f;
constexpr float kFar = 40000.0f;
constexpr float kEyeDistance = 2000.0f;
constexpr float kFramesPerSecond = 30.0f;

}  // namespace

CMUIModelSet::CMUIModelSet(CMUIDeviceRenderer& renderer) : mRenderer(renderer) {}
CMUIModelSet::~CMUIModelSet() = default;

uint32_t CMUIModelSet::LoadModel(const char* path) {
  if (!path || !*path) return 0;
  std::string key = path;
  // Only the key is upper-cased; the loader below gets the path as the caller wrote it.
  KernelStrUpr(key.data());
  auto found = mByPath.find(key);
  if (found != mByPath.end()) return found->second;
  // The model's textures stand beside it.
  const std::string file = path;
  const size_t slash = file.find_last_of('/');
  TexCachePushPath(slash == std::string::npos ? "" : file.substr(0, slash).c_str());
  mModels.push_back(C3DTxtLoader::LoadModel(path, 0, false));
  TexCachePopPath();
  if (mModels.back()->mRoot) mModels.back()->mRoot->BuildMeshes();
  // Taken after the push, so the first model is 1 and 0 stays free to mean no model.
  const uint32_t handle = static_cast<uint32_t>(mModels.size());
  mByPath.emplace(key, handle);
  return handle;
}

const C3DTxtLoader* CMUIModelSet::GetModel(uint32_t model) const {
  return model >= 1 && model <= mModels.size() ? mModels[model - 1].get() : nullptr;
}

void CMUIModelSet::DrawModel(uint32_t model, const KernelRect& rect, float seconds) {
  const C3DTxtLoader* loaded = GetModel(model);
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!loaded || !loaded->mRoot || !device || !device->HasDevice()) return;
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  // What the batch holds is drawn before the device is turned to 3D.
  mRenderer.BeginDeviceDrawing();
  const D3DVIEWPORT9 previous = device->GetViewport();
  // The viewport's origin is unsigned, so a negative edge is moved to 0 and the size is measured
  // from there: left -20 and right 100 give X 0 and Width 100.
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  device->SetViewport(D3DVIEWPORT9{static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                                   static_cast<uint32_t>(rect.right - left), static_cast<uint32_t>(rect.bottom - top),
                                   0.0f, 1.0f});
  device->Clear(D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  CMCamera camera;
  camera.mFieldOfView = kFieldOfView;
  camera.mNear = kNear;
  camera.mFar = kFar;
  camera.mEye = CMVector3{0.0f, 0.0f, -kEyeDistance};
  camera.BuildView();
  CMMatrix projection;
  CMCamera::SetProjection(static_cast<float>(width), static_cast<float>(height), camera, projection, device);
  device->SetTransform(D3DTS_VIEW, camera.mView);
  // No scene lights reach a panel: its model is lit by a white ambient light alone.
  device->EnableZ(true);
  device->EnableZWrite(true);
  device->EnableAlphaBlend(false);
  device->SetAmbientState(0xFFFFFFFFu);

  // The animation loops over the model's frames.
  float frame = seconds * kFramesPerSecond;
  if (loaded->mFrameCount > 1) {
    // Whole frames wrap: 2.5 seconds are frame 75, which is frame 15 of a 60-frame model. The
    // clamp is needed because converting a negative float to unsigned is undefined, and the test
    // above keeps a count of 0 away from the modulo.
    const uint32_t whole = static_cast<uint32_t>(std::max(frame, 0.0f));
    frame = static_cast<float>(whole % loaded->mFrameCount);
  }
  loaded->mRoot->SetAnimFrame(frame, true);
  loaded->mRoot->UpdateTree(nullptr);

  device->SetViewport(previous);
  // The batch sets its 2D states again before its next quad.
  mRenderer.EndDeviceDrawing();
}
