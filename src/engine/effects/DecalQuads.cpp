/*
 * Builds camera-facing quads straight into a locked vertex buffer and submits them as indexed
 * triangles. Add writes four vertices per quad; a full buffer or an outside Flush goes through
 * Draw, which unlocks before submitting, and then Lock. Queued quads take the device state current
 * when they are drawn, so a caller must Flush before changing texture or blending.
 */
#include "engine/effects/DecalQuads.h"

#include "engine/device/Device.h"
#include "engine/device/IndexBuffer.h"
#include "engine/device/VertexBuffer.h"

CMDecalQuadStream::CMDecalQuadStream(CMDevice& device) : mDevice(device) {
  std::uint32_t vertexCapacity = 0;
  device.GetQuadBatch(&mBuffer, &mIndices, &vertexCapacity);
  // Four vertices make a quad, so 8192 vertices already reach the 2048 cap.
  mCapacity = vertexCapacity / 4;
  if (mCapacity > DECAL_QUADS_PER_DRAW) mCapacity = DECAL_QUADS_PER_DRAW;
  Lock();
}

CMDecalQuadStream::~CMDecalQuadStream() {
  Draw();
  // With nothing queued Draw returns early and leaves the lock held, so it is released here.
  if (mWrite && mBuffer) mBuffer->Unlock();
  mWrite = nullptr;
}

void CMDecalQuadStream::Lock() {
  void* data = nullptr;
  mWrite = (mBuffer && GfxSucceeded(mBuffer->Lock(&data, D3DLOCK_DISCARD))) ? static_cast<CMDecalVertex*>(data)
                                                                            : nullptr;
}

void CMDecalQuadStream::Draw() {
  if (mQueued == 0 || !mWrite) return;
  mBuffer->Unlock();
  mWrite = nullptr;
  // The buffer must be unlocked before this draw reads it.
  mIndices->Select();
  mDevice.DrawIndexed(mBuffer, DECAL_VERTEX_FORMAT, 0, mQueued * 4, 0, mQueued * 2, sizeof(CMDecalVertex));
  mQueued = 0;
}

void CMDecalQuadStream::Flush() {
  if (mQueued == 0) return;
  Draw();
  Lock();
}

void CMDecalQuadStream::Add(const float (&p)[3], float h, const CMDecalAxes& axes, const CMDecalCell& cell,
                            D3DCOLOR colour) {
  if (mQueued == mCapacity) Flush();
  // A buffer that could not be locked (a lost device) takes nothing this frame.
  if (!mWrite || mCapacity == 0) return;
  const float r[3] = {axes.right[0] * h, axes.right[1] * h, axes.right[2] * h};
  const float u[3] = {axes.up[0] * h, axes.up[1] * h, axes.up[2] * h};
  CMDecalVertex* v = mWrite + mQueued * 4;
  v[0] = {p[0] - r[0] + u[0], p[1] - r[1] + u[1], p[2] - r[2] + u[2], colour, cell.uL, cell.vT};
  v[1] = {p[0] + r[0] + u[0], p[1] + r[1] + u[1], p[2] + r[2] + u[2], colour, cell.uR, cell.vT};
  v[2] = {p[0] + r[0] - u[0], p[1] + r[1] - u[1], p[2] + r[2] - u[2], colour, cell.uR, cell.vB};
  v[3] = {p[0] - r[0] - u[0], p[1] - r[1] - u[1], p[2] - r[2] - u[2], colour, cell.uL, cell.vB};
  ++mQueued;
}
