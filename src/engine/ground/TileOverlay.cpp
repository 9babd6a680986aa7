/*
 * Gathers ground tiles of five vertices each into dynamic vertex buffers and draws them in batches
 * through one shared index buffer. Textured overlay quads and terrain tiles fill a ring of
 * buffers, moving to the next after each draw; the later passes over the tiles use a single buffer
 * that is discarded at each new batch. Adding starts a batch when none is open and draws a full
 * one, but the last, partly filled batch is drawn only when its flush is called. Queued tracer
 * lines are drawn separately, straight from memory.
 */
#include "engine/ground/TileOverlay.h"

#include "data/Tweak.h"
#include "engine/device/Device.h"
#include "engine/device/IndexBuffer.h"
#include "engine/maths/Matrix.h"
#include "engine/textures/Texture.h"
#include "engine/device/VertexBuffer.h"
#include "engine/ground/GroundStates.h"
#include "engine/ground/Water.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

namespace {

float HeightStep() { return static_cast<float>(gTweak[TWEAK_HEIGHT_STEP]); }

// The sampler state takes an integer, so the float's bits are passed. Samplers 0 to 3 cover the
// four stages of the terrain passes.
void SetMipBias(CMDevice& device, float bias) {
  for (std::uint32_t sampler = 0; sampler < 4; ++sampler) {
    SetSamplerState(device, sampler, D3DSAMP_MIPMAPLODBIAS, FloatState(bias));
  }
}

}  // namespace

CTileOverlay::CTileOverlay(CMDevice& device, const CTileOverlayHost& host) : mDevice(device), mHost(host) {}

CTileOverlay::~CTileOverlay() { DeleteBuffers(); }

// May be called again: the old buffers are released first and the counters and current texture
// start afresh.
void CTileOverlay::CreateBuffers() {
  DeleteBuffers();
  mIndices = mDevice.CreateIndexBuffer(BATCH_TILES * TILE_INDICES, CMIndexBuffer::FLAG_16BIT);
  if (GfxSucceeded(mIndices->Lock())) {
    // Tile t: four triangles around its centre v = 5t, each with two neighbouring corners.
    for (std::uint32_t t = 0; t < BATCH_TILES; ++t) {
      const std::uint32_t v = t * TILE_VERTICES;
      // Tile 1 starts at vertex 5 and gets the triangles 5 7 6, 5 8 7, 5 9 8 and 5 6 9. Whoever
      // writes vertices has to put the centre first and then the corners in order around the tile.
      const std::uint32_t pattern[TILE_INDICES] = {v, v + 2, v + 1, v, v + 3, v + 2, v, v + 4, v + 3, v, v + 1, v + 4};
      for (std::uint32_t i = 0; i < TILE_INDICES; ++i) mIndices->SetIndex(t * TILE_INDICES + i, pattern[i]);
    }
    mIndices->Unlock();
  }
  mSingle = mDevice.CreateVertexBuffer(BUFFER_BYTES, CMVertexBuffer::FLAG_DYNAMIC);
  for (CMVertexBuffer*& buffer : mRing) buffer = mDevice.CreateVertexBuffer(BUFFER_BYTES, CMVertexBuffer::FLAG_DYNAMIC);
  mRingIndex = 0;
  mQuadCount = 0;
  mTileBatchCount = 0;
  mOverlayTexture = nullptr;
}

// Every pointer is cleared, the write pointers too, so a second call does nothing and no later add
// writes into a released buffer.
void CTileOverlay::DeleteBuffers() {
  if (mIndices) mDevice.DeleteIndexBuffer(mIndices);
  if (mSingle) mDevice.DeleteVertexBuffer(mSingle);
  for (CMVertexBuffer*& buffer : mRing) {
    if (buffer) mDevice.DeleteVertexBuffer(buffer);
    buffer = nullptr;
  }
  mIndices = nullptr;
  mSingle = nullptr;
  mQuadWrite = nullptr;
  mTileBatchWrite = nullptr;
}

void CTileOverlay::SetTerrainStates() {
  mDevice.SetStageModulateColour(0);
  mDevice.DisableStage(1);
  // An identity world matrix, as the tile vertices are already placed in the world.
  mDevice.SetTransform(D3DTS_WORLD, CMMatrix());
  mDevice.LightingOff();
  ForceVertexFormat(mDevice, TILE_VERTEX_FORMAT);
  mDevice.SetBlendFunc(6, 7);
}

// Opens the current ring buffer for writing from its start. When the lock fails mQuadWrite stays
// null, which the add methods test before they write.
void CTileOverlay::Begin() {
  UnlockRing();
  mQuadCount = 0;
  CMVertexBuffer* buffer = mRing[mRingIndex];
  void* data = nullptr;
  if (buffer && GfxSucceeded(buffer->Lock(&data, 0))) mQuadWrite = static_cast<std::uint8_t*>(data);
}

void CTileOverlay::UnlockRing() {
  if (mQuadWrite && mRing[mRingIndex]) mRing[mRingIndex]->Unlock();
  mQuadWrite = nullptr;
}

void CTileOverlay::AddTileQuad(CMTexture* texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL,
                               float vT, float uR, float vB, D3DCOLOR colour) {
  if (!mHost.IsTileDrawn(x, y)) return;
  // A batch is drawn with one texture, so a different texture or a full batch first draws what is
  // gathered and goes on in the next ring buffer.
  if ((mOverlayTexture && mOverlayTexture != texture) || mQuadCount == BATCH_TILES) {
    Flush();
    Begin();
  }
  mOverlayTexture = texture;
  if (!mQuadWrite) Begin();
  if (!mQuadWrite) return;  // a buffer that could not be locked takes nothing this frame

  const float step = HeightStep();
  // The lift keeps the quad off the ground it covers; at equal height the two would contend for
  // the same depth.
  const float base = mHost.OverlayLift() + 0.1f + mHost.GroundOffset(x, y);
  // Heights carry eight fraction bits, which are dropped here: 896 becomes level 3. The corners go
  // around the tile in the order the index pattern expects.
  const std::int32_t levels[4] = {mHost.CornerHeight(x, y) >> 8, mHost.CornerHeight(x + 1, y) >> 8,
                                  mHost.CornerHeight(x + 1, y + 1) >> 8, mHost.CornerHeight(x, y + 1) >> 8};
  // Pulls the edges in by half a texel, so that filtering at the border does not read the
  // neighbouring part of the texture. At a width of 256 each side moves by about 0.002. The size
  // test avoids a division by zero.
  if (texture && texture->mWidth && texture->mHeight) {
    uL += 0.5f / static_cast<float>(texture->mWidth);
    vT += 0.5f / static_cast<float>(texture->mHeight);
    uR -= 0.5f / static_cast<float>(texture->mWidth);
    vB -= 0.5f / static_cast<float>(texture->mHeight);
  }
  // Corner texture coordinates for (x, y), (x+1, y), (x+1, y+1), (x, y+1), by rotation.
  const float uv[4][4][2] = {{{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}},
                             {{uL, vB}, {uL, vT}, {uR, vT}, {uR, vB}},
                             {{uR, vB}, {uL, vB}, {uL, vT}, {uR, vT}},
                             {{uR, vT}, {uR, vB}, {uL, vB}, {uL, vT}}};
  // Any rotation outside 0 to 2, negative ones included, takes the last row, so the index stays
  // inside the table.
  const auto& corner = uv[(rotation >= 0 && rotation <= 2) ? rotation : 3];
  const float wx = 32.0f * static_cast<float>(x);
  // Map y runs towards negative z: tile (2, 3) has its first corner at x = 64, z = -96.
  const float wz = -32.0f * static_cast<float>(y);
  // The centre takes the mean of the corners, divided as floats to keep the fraction: levels 1, 1,
  // 2, 2 give 1.5.
  const float mean = static_cast<float>(levels[0] + levels[1] + levels[2] + levels[3]) / 4.0f;
  COverlayVertex v[TILE_VERTICES] = {
      {wx + 16.0f, step * mean + base, wz - 16.0f, colour, (uL + uR) * 0.5f, (vT + vB) * 0.5f},
      {wx, static_cast<float>(levels[0]) * step + base, wz, colour, corner[0][0], corner[0][1]},
      {wx + 32.0f, static_cast<float>(levels[1]) * step + base, wz, colour, corner[1][0], corner[1][1]},
      {wx + 32.0f, static_cast<float>(levels[2]) * step + base, wz - 32.0f, colour, corner[2][0], corner[2][1]},
      {wx, static_cast<float>(levels[3]) * step + base, wz - 32.0f, colour, corner[3][0], corner[3][1]},
  };
  std::memcpy(mQuadWrite + mQuadCount * sizeof v, v, sizeof v);
  ++mQuadCount;
}

// Draws the gathered overlay quads, four triangles each, and moves the ring on so that the next
// batch does not write into the buffer just drawn. An empty batch leaves the ring where it is.
// Depth writing is put back afterwards, while alpha blending stays on.
void CTileOverlay::Flush() {
  UnlockRing();
  if (mQuadCount == 0) return;
  mDevice.SetTransform(D3DTS_WORLD, CMMatrix());
  mIndices->Select();
  mDevice.EnableAlphaBlend(true);
  mDevice.EnableZWrite(false);
  mDevice.SetTexture(mOverlayTexture, true);
  mDevice.DrawIndexed(mRing[mRingIndex], OVERLAY_VERTEX_FORMAT, 0, mQuadCount * TILE_VERTICES, 0, mQuadCount * 4,
                      sizeof(COverlayVertex));
  mDevice.EnableZWrite(true);
  mRingIndex = (mRingIndex + 1) % RING_SIZE;
  mQuadCount = 0;
}

// Terrain tiles share the ring, the write pointer and the count with the overlay quads but have
// another vertex type. One kind has to be flushed before the other is added, or the batch would be
// drawn with the wrong format and stride.
void CTileOverlay::AddTerrainTile(const CTileVertex (&vertices)[TILE_VERTICES]) {
  if (mQuadCount == BATCH_TILES) FlushTerrain();
  if (!mQuadWrite) Begin();
  if (!mQuadWrite) return;
  std::memcpy(mQuadWrite + mQuadCount * sizeof vertices, vertices, sizeof vertices);
  ++mQuadCount;
}

// Leaves the count and the ring index alone, so the same batch can be drawn several times;
// FlushTerrain moves on once all its passes are done.
void CTileOverlay::DrawRing(std::uint32_t fvf, std::uint32_t stride) {
  mDevice.DrawIndexed(mRing[mRingIndex], fvf, 0, mQuadCount * TILE_VERTICES, 0, mQuadCount * 4, stride);
}

void CTileOverlay::FlushTerrain() {
  UnlockRing();
  if (mQuadCount == 0) return;
  // A negative bias picks more detailed mip levels, here by two. It is put back to 0 at the end
  // because other draws use the same samplers.
  SetMipBias(mDevice, -2.0f);
  mIndices->Select();
  mDevice.EnableAlphaBlend(mTerrainBlending != 0);
  // Water takes its own passes while it has a surface (bump or flat); otherwise it is terrain.
  if (mTerrainMode == MODE_WATER && mWater && mWater->IsSurfaceOn()) {
    DrawWaterPasses(mWater->IsBumpEnabled());
  } else {
    DrawTerrainStages();
  }
  mRingIndex = (mRingIndex + 1) % RING_SIZE;
  mQuadCount = 0;
  SetMipBias(mDevice, 0.0f);
}

// Draws the same batch twice: first with reflection 0, then with reflection 1 blended over it, the
// map's blend mask giving the alpha of the second.
void CTileOverlay::DrawWaterPasses(bool bump) {
  // The reflection sits on stage 1 behind the bump stage, or on stage 0 when drawn flat; the
  // map's blend mask follows it.
  const std::uint32_t mask = bump ? 2 : 1;
  const auto begin = [this, bump](std::int32_t reflection) {
    if (bump) {
      mWater->BeginBumpPass(reflection);
    } else {
      mWater->BeginFlatPass(reflection);
    }
  };
  begin(0);
  DrawRing(TILE_VERTEX_FORMAT, sizeof(CTileVertex));
  begin(1);
  mDevice.SetStageTexture(mask, mBlendMask);
  mDevice.SetClamp(mask);
  SetStageState(mDevice, mask, D3DTSS_TEXCOORDINDEX, 1);
  // The colour of the stage before passes through unchanged and only the alpha is taken from the
  // mask.
  SetStageOps(mDevice, mask, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_CURRENT);
  // Ends the stage chain after the mask: stage 3 with bump, stage 2 without.
  mDevice.DisableStage(mask + 1);
  mDevice.EnableAlphaBlend(true);
  DrawRing(TILE_VERTEX_FORMAT, sizeof(CTileVertex));
  mDevice.EnableAlphaBlend(false);
  if (bump) {
    mWater->EndBumpPass();
  } else {
    mWater->EndFlatPass();
  }
  // Gives each stage its own coordinate set again, since the mask was reading set 1.
  for (std::uint32_t stage = 0; stage < 3; ++stage) SetStageState(mDevice, stage, D3DTSS_TEXCOORDINDEX, stage);
  mDevice.SetStageTexture(mask, nullptr);
  if (!bump) mDevice.SetStageModulateColour(0);
}

void CTileOverlay::DrawTerrainStages() {
  // Without a blend mask, and with the alpha coming from the second ground texture, a shorter
  // set-up gives the result.
  if (mTerrainMaskAlpha && !mBlendMask) {
    DrawMaskedTerrainStages();
    return;
  }
  // Stage 0: the blend mask (coordinate set 1) gives the alpha that chooses between the two
  // ground textures of stages 1 and 2; stage 3 lights the result with the vertex colour.
  mDevice.SetTexture(mBlendMask, true);
  mDevice.SetClamp(0);
  SetStageState(mDevice, 0, D3DTSS_TEXCOORDINDEX, 1);
  SetStageOps(mDevice, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_CURRENT);
  mDevice.SetStageTexture(1, mTerrainTextures[0]);
  SetStageState(mDevice, 1, D3DTSS_TEXCOORDINDEX, 0);
  // Takes the first ground texture's colour but hands on the alpha from stage 0, because the blend
  // in stage 2 works with the current alpha.
  SetStageOps(mDevice, 1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT,
              D3DTA_TEXTURE);
  mDevice.SetStageTexture(2, mTerrainTextures[1]);
  mDevice.SetWrap(2);
  SetStageState(mDevice, 2, D3DTSS_TEXCOORDINDEX, 0);
  mDevice.SetStageTexture(3, nullptr);
  SetStageState(mDevice, 3, D3DTSS_TEXCOORDINDEX, 0);
  SetMaskAndLightStages();
  DrawRing(TILE_VERTEX_FORMAT, sizeof(CTileVertex));
  EndTerrainStages();
}

void CTileOverlay::SetMaskAndLightStages() {
  // The blend weighs this stage's texture by the current alpha: a mask alpha of 0.25 gives a
  // quarter of the second ground texture and three quarters of the first. With mTerrainMaskAlpha
  // the first texture's colour is kept whole. In both cases the alpha handed on is the second
  // texture's own.
  SetStageOps(mDevice, 2, mTerrainMaskAlpha ? D3DTOP_SELECTARG2 : D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE,
              D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageOps(mDevice, 3, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_CURRENT,
              D3DTA_DIFFUSE);
  mDevice.DisableStage(4);
}

// Unbinds the ground textures, gives each stage its own coordinate set again and leaves only stage
// 0 working, so that the next draw does not inherit the terrain set-up.
void CTileOverlay::EndTerrainStages() {
  for (std::uint32_t stage = 1; stage <= 3; ++stage) mDevice.SetStageTexture(stage, nullptr);
  for (std::uint32_t stage = 0; stage <= 3; ++stage) SetStageState(mDevice, stage, D3DTSS_TEXCOORDINDEX, stage);
  mDevice.SetStageModulateColour(0);
  mDevice.DisableStage(1);
  mDevice.SetWrap(0);
}

void CTileOverlay::DrawMaskedTerrainStages() {
  // The picture's colour lit by the vertex colour, with the mask's alpha: two textures, where
  // the general stages would also read a white stand-in for the missing blend mask, whose
  // colour and alpha the later stages replace. Stage 0 takes the mask with the wrap the mask
  // stage has; the picture stays on stage 1 with its sampler as it stands.
  // An unblended layer's alpha reaches no pixel (the alpha test is off with the stage 0 texture
  // unset, and nothing reads the frame's alpha back), so there stage 0 passes the vertex colour
  // on without sampling the mask: one texture read a pixel instead of two, the same colours.
  const bool readMask = mTerrainBlending != 0;
  const std::uint32_t first = readMask ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
  // Has to come before the mask is bound to stage 0, as it would unbind it again.
  mDevice.SetTexture(nullptr, true);
  if (readMask) mDevice.SetStageTexture(0, mTerrainTextures[1]);
  mDevice.SetWrap(0);
  SetStageState(mDevice, 0, D3DTSS_TEXCOORDINDEX, 0);
  SetStageOps(mDevice, 0, D3DTOP_SELECTARG1, first, D3DTA_CURRENT, D3DTOP_SELECTARG1, first, D3DTA_CURRENT);
  mDevice.SetStageTexture(1, mTerrainTextures[0]);
  SetStageState(mDevice, 1, D3DTSS_TEXCOORDINDEX, 0);
  // Lights the picture with the vertex colour and carries on the alpha chosen in stage 0.
  SetStageOps(mDevice, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_CURRENT,
              D3DTA_TEXTURE);
  mDevice.DisableStage(2);
  DrawRing(TILE_VERTEX_FORMAT, sizeof(CTileVertex));
  // The states the general stages leave behind.
  mDevice.SetStageTexture(0, nullptr);
  mDevice.SetWrap(2);
  // Nothing more is drawn here; these calls only set states, so that both ways of drawing terrain
  // end alike.
  SetMaskAndLightStages();
  EndTerrainStages();
}

// Throws away tiles gathered but not yet drawn, closing the buffer if it is open, and selects the
// shared indices.
void CTileOverlay::ResetTileBatch() {
  if (mTileBatchWrite && mSingle) mSingle->Unlock();
  mTileBatchWrite = nullptr;
  mTileBatchCount = 0;
  if (mIndices) mIndices->Select();
}

// Takes the five vertices of one tile in whatever layout the caller's pass uses. The size has to
// stay the same within a batch, because both the write position and the final draw use a single
// stride; flush before changing it.
void CTileOverlay::AddTileVertices(const void* vertices, std::uint32_t vertexSize) {
  KASSERT(vertexSize > 0 && vertexSize <= sizeof(CTileVertex) && "tile batch vertices are at most 32 bytes");
  if (mTileBatchCount == BATCH_TILES) FlushTileBatch();
  if (mTileBatchCount == 0 || !mTileBatchWrite) {
    void* data = nullptr;
    if (mTileBatchWrite && mSingle) mSingle->Unlock();
    mTileBatchWrite = nullptr;
    mTileBatchCount = 0;
    // Discarding hands out fresh memory while the graphics card may still be reading the previous
    // batch, which is why one buffer is enough here. If the lock fails the tile is dropped, and
    // the next one tries again.
    if (!mSingle || GfxFailed(mSingle->Lock(&data, D3DLOCK_DISCARD))) return;
    mTileBatchWrite = static_cast<std::uint8_t*>(data);
  }
  mTileBatchStride = vertexSize;
  // With 16-byte vertices the third tile starts at byte 2 * 5 * 16 = 160.
  std::memcpy(mTileBatchWrite + std::size_t{mTileBatchCount} * TILE_VERTICES * vertexSize, vertices,
              std::size_t{TILE_VERTICES} * vertexSize);
  ++mTileBatchCount;
}

// The caller sets the receiver or tile light states before this, and flushes before changing them,
// since tiles are drawn with the states in force now and not those at the time they were added.
void CTileOverlay::FlushTileBatch() {
  if (mTileBatchCount == 0) return;
  if (mTileBatchWrite) mSingle->Unlock();
  mTileBatchWrite = nullptr;
  mIndices->Select();
  // Format 0: the one the receiver or tile light states forced.
  mDevice.DrawIndexed(mSingle, 0, 0, mTileBatchCount * TILE_VERTICES, 0, mTileBatchCount * 4, mTileBatchStride);
  mTileBatchCount = 0;
}

// A full queue refuses the line and keeps those it has.
bool CTracerQueue::Add(const CTracerLine& line) {
  if (count >= MAX_TRACERS) return false;
  lines[count++] = line;
  return true;
}

void WriteTracerVertices(const CTracerLine& line, float u, COverlayVertex (&out)[2]) {
  // Each type has a strip one sixteenth of the texture high, and v is its middle: type 3 gives
  // 0.1875 + 0.03125 = 0.21875.
  const float v = static_cast<float>(line.type) * 0.0625f + 0.03125f;
  out[0] = {line.start[0], line.start[1], line.start[2], 0xFFFFFFFFu, u, v};
  // The texture runs eight times along the line whatever its length, so a longer line shows it
  // more stretched.
  out[1] = {line.end[0], line.end[1], line.end[2], 0xFFFFFFFFu, u + 8.0f, v};
}

void DrawTracers(CMDevice& device, CTracerQueue& queue, CMTexture* tracerTexture) {
  // Bounds the count again before the fixed array below is filled, whatever the queue's count
  // says.
  const std::uint32_t count = queue.count < CTracerQueue::MAX_TRACERS ? queue.count : CTracerQueue::MAX_TRACERS;
  // Emptied before anything is drawn, so each queued line is drawn at most once.
  queue.count = 0;
  if (count == 0) return;
  device.LightingOff();
  device.SetBlendFunc(6, 7);
  device.EnableAlphaBlend(true);
  device.SetTransform(D3DTS_WORLD, CMMatrix());
  device.SetTexture(tracerTexture, true);
  COverlayVertex vertices[CTracerQueue::MAX_TRACERS * 2];
  for (std::uint32_t i = 0; i < count; ++i) {
    COverlayVertex line[2];
    // A random start between 0 and 1 in steps of 1/63 shifts the pattern along each line, and
    // differently at each draw.
    WriteTracerVertices(queue.lines[i], static_cast<float>(RandomNumber() & 63) / 63.0f, line);
    vertices[i * 2] = line[0];
    vertices[i * 2 + 1] = line[1];
  }
  device.DrawPrimitiveUP(vertices, 2, OVERLAY_VERTEX_FORMAT, count, sizeof(COverlayVertex));
  device.EnableAlphaBlend(false);
}
