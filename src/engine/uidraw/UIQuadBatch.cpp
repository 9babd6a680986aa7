/*
 * Collects quads in memory and sends them to the device in as few indexed draws as their settings
 * allow. Begin fixes the texture, colour and blend, each added quad appends four vertices, and
 * Flush copies them into the device's shared buffer and draws. The batch remembers what it last
 * gave the device, along with the device's change count, so that it sets again only what differs.
 * Flush must also be called after the last quad, since otherwise quads go out only when a setting
 * changes or the batch is full.
 */
#include "engine/uidraw/UIQuadBatch.h"

#include "engine/device/Device.h"
#include "engine/device/IndexBuffer.h"
#include "engine/textures/Texture.h"
#include "engine/device/VertexBuffer.h"

#include <cstring>

namespace {

constexpr float kUIDepth = 0.1f;

}  // namespace

CMUIQuadBatch::CMUIQuadBatch() : mVertices(UI_BATCH_QUADS * 4) {}

void CMUIQuadBatch::Begin(CMTexture* texture, uint32_t colour, bool additive) {
  // Must come before the assignments below, because Flush draws with the stored settings.
  if (mQuads != 0 && (texture != mTexture || colour != mColour || additive != mAdditive)) Flush();
  mTexture = texture;
  mColour = colour;
  mAdditive = additive;
}

void CMUIQuadBatch::AddCentredQuad(const float x[4], const float y[4], const float u[4], const float v[4]) {
  if (mQuads == UI_BATCH_QUADS) Flush();
  TUIBatchVertex* out = &mVertices[static_cast<size_t>(mQuads) * 4];
  for (int i = 0; i < 4; ++i) out[i] = TUIBatchVertex{x[i], y[i], kUIDepth, 1.0f, u[i], v[i]};
  ++mQuads;
}

void CMUIQuadBatch::AddUIQuad(const float x[4], const float y[4], const float u[4], const float v[4]) {
  const float xs[4] = {x[0] - 0.5f, x[1] - 0.5f, x[2] - 0.5f, x[3] - 0.5f};
  const float ys[4] = {y[0] - 0.5f, y[1] - 0.5f, y[2] - 0.5f, y[3] - 0.5f};
  AddCentredQuad(xs, ys, u, v);
}

void CMUIQuadBatch::SetStates(CMDevice& device) {
  device.EnableFog(false);
  device.LightingOff();
  device.EnableZ(false);
  device.EnableZWrite(false);
  device.SetCullMode(0);
  device.EnableAlphaBlend(true);
  device.SetStageModulateFactor(0);
  device.DisableStage(1);
  device.SetClamp(0);
  device.SetLinearFilter(0);
  mStatesSet = true;
  // The records follow the device: no texture is bound, and a blend of -1 equals neither 1 nor 7,
  // so the next comparison in Flush sets the blend again.
  mDrawnTexture = nullptr;
  mDrawnBlend = -1;
  device.SetTexture(nullptr, true);
  device.SetTextureFactor(mDrawnColour);
}

void CMUIQuadBatch::Flush() {
  if (mQuads == 0) return;
  const uint32_t quads = mQuads;
  // Emptied before the device checks, so quads that cannot be drawn now are dropped and do not
  // pile up for a later frame.
  mQuads = 0;
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !device->HasDevice() || !device->IsReady()) return;
  CMVertexBuffer* buffer = nullptr;
  CMIndexBuffer* indices = nullptr;
  uint32_t capacity = 0;
  device->GetQuadBatch(&buffer, &indices, &capacity);
  // Capacity is compared in vertices: a full batch of 2048 quads needs 8192.
  if (!buffer || !indices || capacity < quads * 4) return;
  void* data = nullptr;
  if (GfxFailed(buffer->Lock(&data, D3DLOCK_DISCARD)) || !data) return;
  std::memcpy(data, mVertices.data(), static_cast<size_t>(quads) * 4 * sizeof(TUIBatchVertex));
  buffer->Unlock();
  buffer->SetLost(false);

  // Drawing of others between two flushes of one frame (a 3D view, text of the battle drawn
  // between its passes) leaves its own states behind.
  if (!mStatesSet || device->GetChangeCount() != mChangesSeen) SetStates(*device);
  if (mTexture != mDrawnTexture || device->GetLastTexture() != mTexture) {
    device->SetTexture(mTexture, true);
    mDrawnTexture = mTexture;
  }
  if (mColour != mDrawnColour) {
    device->SetTextureFactor(mColour);
    mDrawnColour = mColour;
  }
  const int blend = mAdditive ? 1 : 7;
  if (blend != mDrawnBlend) {
    device->SetBlendFunc(6, blend);
    mDrawnBlend = blend;
  }
  indices->Select();
  device->DrawIndexed(buffer, UI_BATCH_FVF, 0, quads * 4, 0, quads * 2, sizeof(TUIBatchVertex));
  ++mDraws;
  // Read after the batch's own calls, so that the next Flush does not take them for someone else's
  // drawing.
  mChangesSeen = device->GetChangeCount();
}
