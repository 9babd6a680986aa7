// Drawing a mesh: one pass over its batches, or the reflection passes of a mesh the water
// code reflects in.
#include "engine/device/Device.h"
#include "engine/device/IndexBuffer.h"
#include "engine/maths/Matrix.h"
#include "engine/models/Mesh.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/maths/Transform.h"
#include "engine/device/VertexBuffer.h"

namespace {

CMMatrix Widen(const CMTransform& t) {
  CMMatrix m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = t.m[r][c];
    m.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return m;
}

// Specular and fog switch together, and only on a change: the frame's fog-on flag is the
// state they are in, and the renderer's fog is the option that allows them on.
void SetMatte(CMDevice& device, bool matte) {
  if (matte) {
    if (!gFrameFogOn) return;
    device.SetSpecular(false);
    device.EnableFog(false);
    gFrameFogOn = false;
  } else {
    if (gFrameFogOn || !gFrameRendererFog) return;
    device.SetSpecular(true);
    device.EnableFog(true);
    gFrameFogOn = true;
  }
}

void SetProjectedTransform(IDirect3DDevice9* d, std::uint32_t stage, const CMMatrix* matrix) {
  CMMatrix identity;
  const CMMatrix& m = matrix ? *matrix : identity;
  D3DMATRIX raw;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) raw.m[r][c] = m.m[r][c];
  d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &raw);
  d->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS,
                          matrix ? (D3DTTFF_COUNT4 | D3DTTFF_PROJECTED) : D3DTTFF_DISABLE);
}

}  // namespace

void CMMesh::DrawBatches(bool setTextures) {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !mIndexBuffer || !mVertexBuffer) return;
  mIndexBuffer->Select();
  const std::uint32_t stride = GetVertexSize();
  for (const CMMeshBatch& batch : mBatches) {
    if (setTextures) device->SetTexture(mFaceTextures[batch.firstFace], (mFlags & FLAG_UNLIT) != 0);
    device->DrawIndexed(mVertexBuffer, mVertexFormat, 0, mVertexCount, batch.firstFace * 3, batch.faceCount, stride);
  }
}

void CMMesh::Draw(const CMTransform& world, CMTexture* overrideTexture) {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !device->HasDevice()) return;
  device->SetTransform(D3DTS_WORLD, Widen(world));
  if (mVertexBuffer && mVertexBuffer->IsLost()) BuildBuffers();
  if (!mVertexBuffer || !mIndexBuffer) return;

  SetMatte(*device, (mFlags & FLAG_MATTE) != 0);
  if (mFlags & FLAG_UNLIT) {
    device->LightingOff();
  } else {
    device->LightingOn();
  }
  const bool keepLighting = (mFlags & FLAG_UNLIT) != 0;
  const std::uint32_t stride = GetVertexSize();

  if (!mReflection) {
    mIndexBuffer->Select();
    for (const CMMeshBatch& batch : mBatches) {
      if (!(mFlags & FLAG_KEEP_TEXTURE)) {
        device->SetTexture(overrideTexture ? overrideTexture : mFaceTextures[batch.firstFace], keepLighting);
      }
      device->DrawIndexed(mVertexBuffer, mVertexFormat, 0, mVertexCount, batch.firstFace * 3, batch.faceCount, stride);
    }
    return;
  }

  IDirect3DDevice9* d = device->GetD3DDevice();
  const bool specularFog = gFrameFogOn;
  // Set-up: stage 1 lays the first texture over the colour by its alpha, in projected
  // coordinates of the second set.
  device->SetClamp(1);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetStageTexture(1, mReflection->GetTexture(0));
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
  d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  SetProjectedTransform(d, 1, &mReflection->GetMatrix(1));
  device->DisableStage(2);
  device->SetStageModulate(0);
  device->LightingOn();
  device->EnableAlphaTest(false);
  if (specularFog) {
    device->SetSpecular(false);
    device->EnableFog(false);
    device->SetFogColour(0);
  }
  // Pass 1: the batches with their textures.
  mIndexBuffer->Select();
  for (const CMMeshBatch& batch : mBatches) {
    device->SetStageTexture(0, overrideTexture ? overrideTexture : mFaceTextures[batch.firstFace]);
    device->DrawIndexed(mVertexBuffer, mVertexFormat, 0, mVertexCount, batch.firstFace * 3, batch.faceCount, stride);
  }
  // Pass 2: the second texture multiplied over what was drawn.
  device->DisableStage(1);
  SetProjectedTransform(d, 1, nullptr);
  device->LightingOff();
  device->EnableAlphaBlend(true);
  device->SetBlendFunc(4, 0);  // DESTCOLOR, ZERO
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
  device->SetStageTexture(0, mReflection->GetTexture(1));
  device->SetStageTextureOnly();
  SetProjectedTransform(d, 0, &mReflection->GetMatrix(0));
  device->SetClamp(0);
  if (specularFog) {
    device->SetSpecular(true);
    device->EnableFog(true);
  }
  DrawBatches(false);
  // Pass 3: the third texture added, in the fog's colour, when the scene has fog.
  if (specularFog) {
    SetProjectedTransform(d, 0, nullptr);
    device->SetBlendFunc(1, 1);  // ONE, ONE
    device->SetStageTexture(0, mReflection->GetTexture(2));
    device->SetFogColour(gCurrentRenderer ? gCurrentRenderer->mFogColour : 0);
    DrawBatches(false);
  }
  device->EnableAlphaBlend(false);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetBlendFunc(6, 7);  // SRCALPHA, INVSRCALPHA
  device->SetWrap(0);
  device->SetStageModulate(0);
  device->SetStageTexture(1, nullptr);
  device->ClearStageTexture();
}
