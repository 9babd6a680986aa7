/*
 * Keeps sprites packed at the front of a fixed array, steps them once per update and draws them as
 * camera-facing quads. Entries come in through Add, Update ages, moves and recolours them, and
 * Render hands each one to the quad stream. The cell count set by SetCellsPerSide governs both the
 * frame wrap in Update and the cell lookup in Render. Slots are not stable: removal moves the last
 * entry, so no index may be kept across an Update.
 */
#include "engine/effects/FXDecal.h"

#include "data/Tweak.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "engine/effects/ClampedConvert.h"
#include "engine/effects/DecalQuads.h"
#include "kernel/maths/KernelRandom.h"
#include "platform/os/OsTime.h"

CMMatrix gMovieDepthMatrix;

namespace {

// The pool's generator starts from a constant: sprite placement is for looks only.
constexpr std::uint32_t kPoolSeed = 0x50A1u;

std::uint32_t AddChannel(std::uint32_t colour, int shift, std::int8_t change) {
  // The channel is widened to a signed value and clamped, so it cannot carry into its neighbour:
  // 240 plus 32 gives 272, held at 255.
  const std::int32_t value = static_cast<std::int32_t>((colour >> shift) & 0xFFu) + change;
  return static_cast<std::uint32_t>(ClampedInt(value, 0, 255)) << shift;
}

// The grey level of the movie depth output: 255 x z x w / MovieDepthValue of the placed point.
D3DCOLOR DepthColour(const float (&p)[3], D3DCOLOR colour) {
  const CMMatrix& m = gMovieDepthMatrix;
  // The point is a row vector with w of 1, so columns 2 and 3 of the matrix give z and w.
  float z = p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2];
  float w = p[0] * m.m[0][3] + p[1] * m.m[1][3] + p[2] * m.m[2][3] + m.m[3][3];
  const float scale = static_cast<float>(gTweak[TWEAK_MOVIE_DEPTH_VALUE]);
  const auto g = static_cast<std::uint32_t>(ClampedTrunc(255.0f * z * w / scale, 0, 255));
  return (colour & 0xFF000000u) | (g << 16) | (g << 8) | g;
}

}  // namespace

CParticlePool::CParticlePool(std::uint32_t capacity)
    : mEntries(new CFXDecalEntry[capacity]()), mCapacity(capacity), mSeed(kPoolSeed) {}

void CParticlePool::Add(const CFXDecalEntry& particle) {
  if (mCapacity == 0) return;
  if (mCount < mCapacity) {
    mEntries[mCount++] = particle;
    return;
  }
  // The mask only reaches every slot when the capacity is a power of two; a capacity of 6 would
  // give mask 5 and never pick slots 2 or 3.
  mEntries[RandomStep(mSeed) & (mCapacity - 1)] = particle;
}

CFXDecal::CFXDecal(std::uint32_t capacity, const char* textureName) : CParticlePool(capacity) {
  mTexture = TexCacheGetTexture(textureName);
  SetRandomSeed(OsTimeMs());
}

void CFXDecal::SetCellsPerSide(std::uint32_t cells) {
  // Finds the largest power of two not above `cells`: 10 gives shift 3 and 8 cells a side, 0 gives
  // 1, and 200 stops at 64.
  std::uint32_t shift = 0;
  while (shift < 6 && (2u << shift) <= cells) ++shift;
  mCellShift = shift;
  mCellsPerSide = 1u << shift;
}

void CFXDecal::Update() {
  // Eight frame counts per cell. With 4 cells a side the mask is 127, so frame 126 stepped by 3
  // wraps to 1, and frame 0 stepped by -1 goes to 127.
  const std::uint32_t frameMask = mCellsPerSide * mCellsPerSide * 8 - 1;
  std::uint32_t i = 0;
  while (i < mCount) {
    CFXDecalEntry& e = mEntries[i];
    if (e.life == 0) {
      // The index is not advanced, so the entry moved in here still gets its own step in this
      // update.
      e = mEntries[--mCount];
      continue;
    }
    e.colour = AddChannel(e.colour, 16, e.colourChange[0]) | AddChannel(e.colour, 8, e.colourChange[1]) |
               AddChannel(e.colour, 0, e.colourChange[2]) | AddChannel(e.colour, 24, e.colourChange[3]);
    e.frame = static_cast<std::uint16_t>((static_cast<std::uint32_t>(e.frame) + static_cast<std::uint32_t>(
                                                                                     static_cast<std::int32_t>(e.frameStep))) &
                                         frameMask);
    // Two 16-bit values multiplied still fit 32 bits. The shift truncates, so size 100 at factor
    // 257 stays 100.
    const std::uint32_t size = (std::uint32_t{e.size} * e.sizeFactor) >> 8;
    e.size = static_cast<std::uint16_t>(size > 0xFFFFu ? 0xFFFFu : size);
    // The move uses the velocity from before this update's gravity.
    for (int axis = 0; axis < 3; ++axis) e.position[axis] += static_cast<float>(e.velocity[axis]) / 512.0f;
    e.velocity[1] = static_cast<std::int16_t>(ClampedInt(std::int32_t{e.velocity[1]} + e.gravity, -32768, 32767));
    --e.life;
    ++i;
  }
}

void CFXDecal::Render(CMDevice* device, const CMMatrix& view) {
  if (!device || mCount == 0) return;
  IDirect3DDevice9* d3d = device->GetD3DDevice();
  const bool depthOutput = gTweak[TWEAK_MOVIE_DEPTH_RENDER] != 0;
  // Bound directly: the alpha test is this batch's to set. The device's stage-0 cache is
  // cleared after.
  device->SetStageTexture(0, mTexture);
  device->SetTransform(D3DTS_WORLD, CMMatrix());
  device->LightingOff();
  device->EnableFog(gFrameRendererFog);
  device->SetStageModulate(0);
  device->DisableStage(1);
  if (mAlphaTest) {
    device->EnableAlphaTest(true);
    device->EnableAlphaBlend(false);
  } else {
    device->EnableAlphaBlend(true);
    if (mAlphaBlend) {
      device->SetBlendFunc(6, 7);
    } else {
      device->SetBlendFunc(1, 1);
      // Fog on an additive sprite would add the fog colour to the scene, so it overrides the
      // setting above.
      device->EnableFog(false);
    }
  }
  device->EnableZWrite(false);
  device->SetSpecular(false);
  if (depthOutput && d3d) {
    // At stage 0 the current colour is the vertex colour, so the grey depth level replaces the
    // texture's colour.
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  }

  const float cell = 1.0f / static_cast<float>(mCellsPerSide);
  const float width = mTexture && mTexture->mWidth ? static_cast<float>(mTexture->mWidth) : 1.0f;
  const float height = mTexture && mTexture->mHeight ? static_cast<float>(mTexture->mHeight) : 1.0f;
  const CMDecalAxes axes(view);
  {
    // The stream lives in its own block because its destructor draws the remaining quads, which
    // must happen before the state is put back below.
    CMDecalQuadStream quads(*device);
    for (std::uint32_t i = 0; i < mCount; ++i) {
      const CFXDecalEntry& e = mEntries[i];
      // Frame 45 is cell 5; with 4 cells a side that is column 1, row 1.
      const std::uint32_t c = e.frame / 8u;
      const auto column = static_cast<float>(c & (mCellsPerSide - 1));
      const auto row = static_cast<float>(c >> mCellShift);
      // Half a texel is taken off each edge so filtering does not pick up the neighbouring cell:
      // on a 256-wide page with 4 cells, column 1 runs from about 0.252 to 0.498.
      const CMDecalCell uv{column * cell + 0.5f / width, row * cell + 0.5f / height,
                           (column + 1.0f) * cell - 0.5f / width, (row + 1.0f) * cell - 0.5f / height};
      const D3DCOLOR colour = depthOutput ? DepthColour(e.position, e.colour) : e.colour;
      quads.Add(e.position, static_cast<float>(e.size) / 128.0f, axes, uv, colour);
    }
  }
  device->SetBlendFunc(6, 7);
  device->EnableZWrite(true);
  device->SetShadeMode(D3DSHADE_GOURAUD);
  if (d3d) {
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    if (depthOutput) d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  }
  device->ClearStageTexture();
}
