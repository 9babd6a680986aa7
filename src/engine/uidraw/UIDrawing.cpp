/*
 * Connects the UI manager to the engine's drawing objects and runs its frame under the device
 * lock, in one scene, with the batch reset before and flushed after.
 */
#include "engine/uidraw/UIDrawing.h"

#include "engine/device/Device.h"
#include "engine/textures/TextureCache.h"
#include "ui/seams/UIContext.h"
#include "ui/manager/UIManager.h"

CMUIDrawing::CMUIDrawing() { TexCacheSetPlaceholderProvider(&CreateMissingTexture); }

CMUIDrawing::~CMUIDrawing() {
  // A provider installed by someone else since then is kept.
  if (TexCacheGetPlaceholderProvider() == &CreateMissingTexture) TexCacheSetPlaceholderProvider(nullptr);
}

void CMUIDrawing::FillContext(CUIContext& context) {
  context.renderer = &mRenderer;
  context.text = &mText;
  context.textures = &mTextures;
  context.models = &mModels;
}

void CMUIDrawing::RenderUI(CUIManager& ui) {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !device->HasDevice() || !device->IsReady()) return;
  device->Lock();
  device->BeginScene();
  mRenderer.BeginFrame(static_cast<uint32_t>(ui.GetScreenWidth()), static_cast<uint32_t>(ui.GetScreenHeight()));
  ui.Render();
  // Quads still waiting must be drawn before the scene ends.
  mRenderer.Flush();
  device->EndScene();
  device->Unlock();
}
