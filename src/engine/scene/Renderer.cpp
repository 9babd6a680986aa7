/*
 * Draws a scene in two steps that share the draw queue and the frame globals. Prepare publishes
 * the globals, builds the view and has the frame tree fill the queue; Render then sets the device
 * state, draws the queue and empties it. A second Render without a Prepare therefore draws no tree
 * meshes, while the render objects stay listed and are drawn in each frame.
 */
#include "engine/scene/Renderer.h"

#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/models/Frame.h"
#include "engine/scene/SceneGlobals.h"
#include "kernel/diagnostics/KernelReport.h"

void CMDecal::Render(CMDevice* /*device*/, const CMMatrix& /*view*/) { KernelDebugPrint("Empty Decal Render...."); }

CMRenderer::CMRenderer(const CMRendererSettings& settings) : mSettings(settings) {}

void CMRenderer::SetFrameGlobals(CMCamera* camera, CMFrame** holder) {
  gCurrentRenderer = this;
  gFrameDevice = CMDevice::GetSystemDevice();
  gCurrentCamera = camera;
  gCurrentFrameTree = holder ? *holder : nullptr;
  gFrameRendererFog = mFog != 0;
}

void CMRenderer::Prepare(CMCamera* camera, CMFrame** holder) {
  // Set before the tree is walked, so that code reached from QueueVisible sees this renderer,
  // camera and tree.
  SetFrameGlobals(camera, holder);
  if (camera) camera->BuildView();
  // Drops frames left over when the last Render returned early; without this they would be drawn
  // again beside the new ones.
  mQueue.mArrayCount = 0;
  if (holder && *holder) (*holder)->QueueVisible();
}

void CMRenderer::DrawQueued() {
  for (CMFrame* frame : mQueue) {
    if (frame->mMesh) frame->mMesh->Draw(frame->mWorld, nullptr);
  }
  mQueue.mArrayCount = 0;
}

void CMRenderer::Render(CMCamera* camera, CMFrame** holder) {
  CMDevice* device = CMDevice::GetSystemDevice();
  // Leaves before Lock, so no Unlock is owed; the queue keeps its frames until the next Prepare.
  if (!device || !camera || !device->IsReady()) return;
  device->Lock();
  SetFrameGlobals(camera, holder);
  // Cleared until SetLinearFog decides below, so nothing in between sees the last frame's value.
  gFrameFogOn = false;
  camera->BuildView();
  device->SetViewport({mSettings.x, mSettings.y, mSettings.width, mSettings.height, 0.0f, 1.0f});
  device->EnableZ(true);
  device->EnableZWrite(true);
  if (mClear) {
    std::uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // Direct3D refuses to clear a stencil buffer that the depth surface lacks, so the flag depends
    // on the device parameters.
    if (gDeviceParams.mStencil) flags |= D3DCLEAR_STENCIL;
    device->Clear(flags, mSettings.clearColour, 1.0f, 0);
  }
  CMMatrix projection;
  CMCamera::SetProjection(static_cast<float>(mSettings.width), static_cast<float>(mSettings.height), *camera,
                          projection, device);
  device->SetTransform(D3DTS_VIEW, camera->mView);
  device->SetLinearFilter(0);
  device->SetZFunction(D3DCMP_LESSEQUAL);
  device->SetAlphaTest(2, 0.50196081f);
  device->SetBlendFunc(6, 7);
  device->SetStageModulate(0);
  device->DisableStage(1);
  SetLinearFog(this);
  device->BeginScene();
  device->LightingOn();
  device->SetShadeMode(D3DSHADE_GOURAUD);
  device->SetAmbientState(device->GetAmbientColour());
  for (std::uint32_t i = 0; i < CMDevice::SCENE_CALLBACKS; ++i) {
    if (CMSceneCallback callback = device->SceneStartCallback(i)) callback(device);
  }
  DrawQueued();
  device->RenderSquadBatches();
  for (CMDecal* object : mRenderObjects) object->Render(device, camera->mView);
  device->RenderSceneObjects(camera->mView);
  device->DrawLineBatches();
  for (std::uint32_t i = 0; i < CMDevice::SCENE_CALLBACKS; ++i) {
    if (CMSceneCallback callback = device->SceneEndCallback(i)) callback(device);
  }
  device->EndScene();
  device->Unlock();
}

void SetLinearFog(CMRenderer* renderer) {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !renderer) return;
  // Both branches set the flag together with the device state, so gFrameFogOn matches what was
  // last set here.
  if (renderer->mFog) {
    gFrameFogOn = true;
    device->SetSpecular(true);
    device->EnableFog(true);
    device->SetFogColour(renderer->mFogColour);
    device->SetLinearFogRange(renderer->mFogStart, renderer->mFogEnd);
  } else {
    gFrameFogOn = false;
    device->SetSpecular(false);
    device->EnableFog(false);
  }
}

// Overwrites mRoot, so an earlier tree has to be destroyed before Create is called again.
void CZorvikScene::Create() { mRoot = new CMFrame(nullptr); }

void CZorvikScene::Destroy() {
  KASSERT(mRoot);
  DeleteFrameTree(&mRoot);
}
