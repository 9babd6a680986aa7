/*
 * Builds rain or snow as loose triangles in one locked vertex buffer and draws them in a single
 * call. A tick runs SetKind, Begin, Update for each tile and End; Render may then repeat every
 * frame until the next Begin. The kind has to be set before Begin and stay until the last Render,
 * because Update picks the vertex layout from it and Render the stride and format. A non-null
 * mWrite means the buffer is locked: Update needs that, Render refuses it. WalkWeatherRings stands
 * apart and chooses which tiles to visit, nearest first.
 */
#include "battleview/ground/WeatherEffect.h"

#include "engine/device/Device.h"
#include "engine/maths/Matrix.h"
#include "engine/textures/TextureCache.h"
#include "engine/device/VertexBuffer.h"
#include "kernel/maths/KernelFastMath.h"

#include <cstring>

namespace {

constexpr float kWeatherRadiansPerDegree = 3.14159265358979f / 180.0f;
constexpr std::int32_t kWeatherRings = 9;
constexpr std::uint32_t kWeatherFallCycle = 0x1FF;  // a particle starts again from the top every 512 steps

// What sets rain and snow apart.
struct TWeatherShape {
  float height;       // of the apex above the base
  std::uint32_t alpha;  // added to the hash's 0..7
  std::uint32_t fallSpeed;
  float windScale;
};
constexpr TWeatherShape kRainShape{4.0f, 15, 12, 0.2f};
constexpr TWeatherShape kSnowShape{1.5f, 120, 1, 0.4f};

}  // namespace

CWeatherEffect::CWeatherEffect(CMDevice& device) : mDevice(device) {
  mBuffer = mDevice.CreateVertexBuffer(BUFFER_BYTES, CMVertexBuffer::FLAG_DYNAMIC);
  if (gZorvikTexCache) mTexture = TexCacheGetTexture(SNOW_TEXTURE);
}

CWeatherEffect::~CWeatherEffect() { Release(); }

void CWeatherEffect::Release(bool deviceGone) {
  if (mBuffer && !deviceGone) {
    // A buffer still locked by an unfinished update is unlocked before it is deleted.
    if (mWrite) mBuffer->Unlock();
    mDevice.DeleteVertexBuffer(mBuffer);
  }
  mBuffer = nullptr;
  mWrite = nullptr;
  mParticleCount = 0;
}

void CWeatherEffect::SetKind(std::int32_t kind) {
  mSnow = kind == 1;
  ++mCounter;
}

void CWeatherEffect::Begin() {
  // A Begin without an End before it would otherwise lock the buffer twice. If the lock fails,
  // mWrite stays null and the count 0, so Update and Render do nothing.
  End();
  mParticleCount = 0;
  void* data = nullptr;
  if (!mBuffer || GfxFailed(mBuffer->Lock(&data, D3DLOCK_DISCARD)) || !data) return;
  mWrite = static_cast<std::uint8_t*>(data);
  // Whatever a device reset took is written again now.
  mBuffer->SetLost(false);
}

void CWeatherEffect::End() {
  if (mWrite && mBuffer) mBuffer->Unlock();
  mWrite = nullptr;
}

std::uint32_t CWeatherEffect::CellHash(std::int32_t gx, std::int32_t gy) {
  // The sums are unsigned, so negative cells west or north of the map wrap in a defined way and
  // still hash the same each time.
  const std::uint32_t x = static_cast<std::uint32_t>(gx) + 17981u;
  const std::uint32_t y = static_cast<std::uint32_t>(gy) + 11231u;
  return (x * 1992131u + y * 1799719u) ^ 0x13A97891u;
}

TWeatherParticle CWeatherEffect::MakeParticle(std::int32_t gx, std::int32_t gy, std::uint32_t counter, bool snow,
                                              float windSin, float windCos) {
  const TWeatherShape& shape = snow ? kSnowShape : kRainShape;
  const std::uint32_t h = CellHash(gx, gy);
  const float n = static_cast<float>(CELLS_PER_TILE);
  // The hash shifts the particle by 0 to 0.3 of a cell, which breaks up the grid: gx 30 with a
  // shift of 0.2 is 30.2 / 3 = 10.07 tiles, about 322 world units.
  const float px = (static_cast<float>(gx) + static_cast<float>(h & 3u) * 0.1f) / n;
  const float py = (static_cast<float>(gy) + static_cast<float>((h >> 2) & 3u) * 0.1f) / n;
  float x = px * 32.0f;
  float z = -(py * 32.0f);
  // The hash gives each cell its own phase. Rain moves 12 steps a tick and comes round in about 43
  // ticks, snow 1 step and 512 ticks. As 512 divides 2^32, the fall does not jump when the counter
  // wraps.
  const std::uint32_t t = ((h >> 4) + counter * shape.fallSpeed) & kWeatherFallCycle;
  // The factor is 0.40 to 0.43, so a particle starts at a height of 160 to 172, reaches 0 at step
  // 400 and spends the rest of its cycle below that.
  const float y = (static_cast<float>((h >> 14) & 3u) * 0.01f + 0.4f) * (400.0f - static_cast<float>(t));
  if (snow) {
    const float q = static_cast<float>(counter) * (static_cast<float>((h >> 9) & 15u) * 0.03f + 1.0f);
    // Snow sways by one world unit about its cell; the different rates for x and z keep the path
    // from being a plain circle.
    x += FastCos((q * 3.7f + static_cast<float>((h >> 17) & 15u) * 25.0f) * kWeatherRadiansPerDegree);
    z += FastSin((q * 4.1f + static_cast<float>((h >> 21) & 15u) * 27.0f) * kWeatherRadiansPerDegree);
  }
  // The alpha is 15 to 22 for rain and 120 to 127 for snow, so the sum stays within its byte.
  TWeatherParticle particle{{{x - windCos, y, z + windSin}, {x + windCos, y, z - windSin}, {x, y + shape.height, z}},
                            (((h >> 16) & 7u) + shape.alpha) << 24 | 0xFFFFFFu};
  return particle;
}

void CWeatherEffect::Update(std::int32_t tileX, std::int32_t tileY, float windHeading) {
  if (!mWrite || mParticleCount >= MAX_PARTICLES) return;
  const TWeatherShape& shape = mSnow ? kSnowShape : kRainShape;
  const float angle = windHeading * kWeatherRadiansPerDegree;
  const float s = FastSin(angle) * shape.windScale;
  const float c = FastCos(angle) * shape.windScale;
  const std::int32_t n = static_cast<std::int32_t>(CELLS_PER_TILE);
  for (std::int32_t j = -n; j <= n; ++j) {
    for (std::int32_t i = -n; i <= n && mParticleCount < MAX_PARTICLES; ++i) {
      // With three cells a tile, tile 10 covers gx 27 to 33 and tile 11 covers 30 to 36; the cells
      // they share are written twice, with identical particles.
      const TWeatherParticle p = MakeParticle(tileX * n + i, tileY * n + j, mCounter, mSnow, s, c);
      const std::uint32_t colours[3] = {p.colour, p.colour, APEX_COLOUR};
      if (mSnow) {
        static constexpr float kUV[3][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.0f}};
        TWeatherSnowVertex v[3];
        for (int k = 0; k < 3; ++k)
          v[k] = {p.corners[k][0], p.corners[k][1], p.corners[k][2], colours[k], kUV[k][0], kUV[k][1]};
        // A snow particle takes 72 bytes and a rain particle 48. The buffer is sized for 8192 of
        // the larger, so both kinds fit under the same limit.
        std::memcpy(mWrite + std::size_t{mParticleCount} * sizeof v, v, sizeof v);
      } else {
        TWeatherRainVertex v[3];
        for (int k = 0; k < 3; ++k) v[k] = {p.corners[k][0], p.corners[k][1], p.corners[k][2], colours[k]};
        std::memcpy(mWrite + std::size_t{mParticleCount} * sizeof v, v, sizeof v);
      }
      ++mParticleCount;
    }
  }
}

void CWeatherEffect::Render() {
  if (!mBuffer || mWrite || mBuffer->IsLost() || mParticleCount == 0) return;
  // Rain is drawn untextured whatever the stage held; snow binds its flake.
  mDevice.ClearStageTexture();
  mDevice.SetTexture(mSnow ? mTexture : nullptr, true);
  mDevice.SetStageModulate(0);
  mDevice.EnableFog(false);
  mDevice.DisableStage(1);
  mDevice.EnableAlphaBlend(true);
  mDevice.SetBlendFunc(6, 7);
  // The triangles are not sorted by depth, so a nearly transparent one must not hide those drawn
  // after it.
  mDevice.EnableZWrite(false);
  mDevice.SetCullMode(0);
  mDevice.SetShadeMode(D3DSHADE_GOURAUD);
  mDevice.LightingOff();
  mDevice.SetTransform(D3DTS_WORLD, CMMatrix());
  const std::uint32_t stride = mSnow ? sizeof(TWeatherSnowVertex) : sizeof(TWeatherRainVertex);
  mDevice.DrawVertexBuffer(mBuffer, 0, mSnow ? SNOW_FORMAT : RAIN_FORMAT, 0, mParticleCount, stride);
  // The device's usual states again (Gouraud shading is its default: the minimap and the
  // interface drawn after the weather are shaded as they are without it).
  mDevice.EnableZWrite(true);
  mDevice.EnableAlphaBlend(false);
  mDevice.SetBlendFunc(6, 7);
  mDevice.SetStageModulate(0);
  mDevice.SetCullMode(1);
  mDevice.ClearStageTexture();
}

void WalkWeatherRings(float tx, float ty, std::int32_t width, std::int32_t height,
                      const std::function<bool(std::int32_t, std::int32_t)>& inView,
                      const std::function<void(std::int32_t, std::int32_t)>& visit) {
  if (width <= 0 || height <= 0) return;
  // Kept on the map before the truncation, which then cannot overflow (nor meet a NaN).
  auto centre = [](float value, std::int32_t size) {
    const float last = static_cast<float>(size - 1);
    if (!(value > 0.0f)) return std::int32_t{0};
    // On a map 64 wide, 12.9 gives 12 and 70.5 gives 63.
    return value >= last ? size - 1 : static_cast<std::int32_t>(value);
  };
  const std::int32_t cx = centre(tx, width);
  const std::int32_t cy = centre(ty, height);
  auto tile = [&](std::int32_t x, std::int32_t y) {
    // The bounds are tested first, so inView is not asked about a tile off the map.
    if (x >= 0 && y >= 0 && x < width && y < height && inView(x, y)) visit(x, y);
  };
  // Nine full rings hold 360 tiles. At 49 particles each, the buffer is full after 167 tiles, so
  // the order decides which ones get weather: the far rings go without first.
  for (std::int32_t r = 1; r <= kWeatherRings; ++r) {
    for (std::int32_t y = cy - r; y <= cy + r; ++y) {
      tile(cx - r, y);
      tile(cx + r, y);
    }
    // The columns have already visited the corners; ring 1 gets six tiles from them and two from
    // here.
    for (std::int32_t x = cx - r + 1; x <= cx + r - 1; ++x) {
      tile(x, cy - r);
      tile(x, cy + r);
    }
  }
}
