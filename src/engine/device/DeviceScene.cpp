// CMDevice: what the frame renderer draws after the frame tree: squad batches, scene
// renderables and line batches.
#include "engine/device/Device.h"

#include "engine/scene/Renderer.h"
#include "engine/textures/Texture.h"
#include "engine/device/VertexBuffer.h"

void CMDevice::RenderSquads(CMSquadBatch* batch) {
  if (batch) batch->Draw(this, mLargeSquadBuffer, mSmallSquadBuffer);
}

void CMDevice::RenderSquadBatches() {
  SetSceneStates();
  for (CMSquadBatch* batch : mSquadBatches) RenderSquads(batch);
  // Empties the queue without deleting the batches, so a batch must be queued again to be drawn
  // next frame.
  mSquadBatches.mArrayCount = 0;
  SetFixedFunctionStates();
}

void CMDevice::RenderSceneObjects(const CMMatrix& view) {
  for (CMSceneRenderable* object : mSceneObjects) object->Render(this, view);
  // A renderable may leave these states changed, so they are set once after the whole loop, even
  // when the list is empty.
  EnableAlphaBlend(false);
  EnableZWrite(true);
  SetShadeMode(D3DSHADE_GOURAUD);
}

void CMDevice::DrawLineBatches() {
  SetAmbientState(0xFFFFFFFFu);
  LightingOn();
  for (CMLineBatch* batch : mLineBatches) {
    if (!batch || batch->count == 0) continue;
    SetTexture(batch->texture);
    // Type 2 is a line list, so 10 lines read 20 vertices from the start of the buffer. The stride
    // of 0 lets DrawVertexBuffer work it out from the format.
    DrawVertexBuffer(batch->buffer, 2, D3DFVF_XYZ | D3DFVF_TEX1, 0, batch->count, 0);
  }
  mLineBatches.mArrayCount = 0;
  SetAmbientState(mAmbientColour);
}

CMRenderer* CMDevice::CreateRenderer(const CMRendererSettings& settings) { return new CMRenderer(settings); }
