#include "engine/ground/Water.h"

#include "data/FileBytes.h"
#include "data/Tweak.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "engine/effects/ClampedConvert.h"
#include "engine/ground/GroundStates.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/maths/KernelRandom.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kRowBytes = WATER_BUMP_SIZE * 2;
// Only the start of a tuning file is read: five numbers need no more.
constexpr std::size_t kTuningTextLimit = 4096;

bool Finite(float value) { return value == value && value - value == 0.0f; }

// e to the power x for x <= 0: e^(x/64) by its series, squared six times.
float ExpOfNegative(float x) {
  if (!(x > -87.0f)) return 0.0f;
  const float y = x / 64.0f;
  float e = 1.0f + y * (1.0f + y / 2.0f * (1.0f + y / 3.0f * (1.0f + y / 4.0f)));
  for (int i = 0; i < 6; ++i) e *= e;
  return e;
}

// One generated texel: du and dv, six draws of the shared generator in order.
void GenerateTexel(std::uint32_t x, std::uint32_t y, std::uint8_t* texel) {
  const float u = static_cast<float>(x) / 256.0f - 0.5f + 501.0f;
  const float v = static_cast<float>(y) / 256.0f - 0.2f + 507.0f;
  const float r = FastSqrt(u * u + v * v);
  const float fade = ExpOfNegative(-5.0f * r);
  auto term = [](float scale, float wave) { return ClampedTrunc(scale * wave, -128, 127); };
  std::int32_t du = term(64.0f, FastCos(static_cast<float>((RandomNumber() & 15) + 300) * r) * fade);
  du += term(32.0f, FastCos(static_cast<float>((RandomNumber() & 7) + 150) * (v + u)));
  du += term(16.0f, FastCos(static_cast<float>((RandomNumber() & 3) + 140) * (v - 0.85f * u)));
  std::int32_t dv = term(64.0f, FastSin(static_cast<float>((RandomNumber() & 15) + 300) * r) * fade);
  dv += term(32.0f, FastSin(static_cast<float>((RandomNumber() & 7) + 150) * (v + u)));
  dv += term(16.0f, FastSin(static_cast<float>((RandomNumber() & 3) + 140) * (v - 0.85f * u)));
  texel[0] = static_cast<std::uint8_t>(du);
  texel[1] = static_cast<std::uint8_t>(dv);
}

// The flat surface's movement, in texture widths for each unit of animation time (a unit
// passes in 1 / speed ticks): the reflection's drift and its sway, its mask's drift.
constexpr float kReflectionDrift[2] = {0.11f, 0.06f};
constexpr float kReflectionSway = 0.035f;
constexpr float kMaskDrift[2] = {-0.07f, 0.09f};
constexpr float kTwoPi = 6.28318531f;

// The fractional part of `value` (0 when it is too large to have one left).
float Fraction(float value) {
  if (!(value > -4.6e18f && value < 4.6e18f)) return 0.0f;
  return value - static_cast<float>(static_cast<std::int64_t>(value));
}

// A 2D texture coordinate's move by (du, dv): the third row carries it.
CMMatrix TextureShift(float du, float dv) {
  CMMatrix m;
  m.m[2][0] = du;
  m.m[2][1] = dv;
  return m;
}

}  // namespace

std::uint32_t ReadWaterTuning(const char* text, CMWaterTuning& tuning) {
  float values[5] = {};
  const int read = std::sscanf(text, " %f %f %f %f %f ", &values[0], &values[1], &values[2], &values[3], &values[4]);
  float* fields[5] = {&tuning.tuning1, &tuning.tuning2, &tuning.speed, &tuning.tuning4, &tuning.textureScale};
  std::uint32_t count = read > 0 ? static_cast<std::uint32_t>(read) : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (Finite(values[i])) *fields[i] = values[i];
  }
  return count;
}

// The phase of the ripple for a tick count: (trunc(time x 128) AND 127) / 128.
float WaterPhase(float time) {
  const float steps = time * 128.0f;
  // Beyond 2^62 (or not a number) the phase has no meaning left; it stays at 0.
  if (!(steps > -4.6e18f && steps < 4.6e18f)) return 0.0f;
  return static_cast<float>(static_cast<std::int64_t>(steps) & 127) / 128.0f;
}

CMWater::CMWater(CMDevice* device, const char* /*scenarioPath*/) : mDevice(device) {
  mBumpEnabled = device && device->SupportsBumpMapping() ? 1 : 0;
  mSurfaceOn = device ? 1 : 0;
  if (gTweak[TWEAK_NO_WATER] != 0) mBumpEnabled = mSurfaceOn = 0;
  mReflection = TexCacheGetTexture("DATA/BATTLE/TEXTURES/REFLECTION.TGA");
  mReflectionMask = TexCacheGetTexture("DATA/BATTLE/TEXTURES/REFLECTION_M.TGA");
  if (mBumpEnabled) {
    LoadBumpMap(WATER_BUMP_FILE);
    mTime = 0.0f;
  }
  std::vector<char> bytes;
  if (ReadWholeFile(WATER_TUNING_FILE, bytes)) {
    std::string text(bytes.data(), bytes.size() < kTuningTextLimit ? bytes.size() : kTuningTextLimit);
    ReadWaterTuning(text.c_str(), mTuning);
  }
}

CMWater::~CMWater() { ReleaseBumpMap(); }

void CMWater::LoadBumpMap(const char* path) {
  std::vector<char> file;
  if (!ReadWholeFile(path, file)) file.clear();
  IDirect3DDevice9* d3d = mDevice ? mDevice->GetD3DDevice() : nullptr;
  IDirect3DTexture9* texture = nullptr;
  if (!d3d || GfxFailed(d3d->CreateTexture(WATER_BUMP_SIZE, WATER_BUMP_SIZE, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED,
                                           &texture))) {
    mBumpEnabled = 0;
    return;
  }
  ReleaseBumpMap();
  mBumpMap = new CMTexture(WATER_BUMP_SIZE, WATER_BUMP_SIZE, texture);
  D3DLOCKED_RECT locked{};
  if (!mDevice->LockTexture(mBumpMap, &locked, false)) return;
  for (std::uint32_t y = 0; y < WATER_BUMP_SIZE; ++y) {
    auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * y;
    // Rows the file holds whole are taken from it; any after its end are generated.
    if (file.size() >= std::size_t{kRowBytes} * (y + 1)) {
      for (std::uint32_t i = 0; i < kRowBytes; ++i) row[i] = static_cast<std::uint8_t>(file[std::size_t{kRowBytes} * y + i]);
    } else {
      for (std::uint32_t x = 0; x < WATER_BUMP_SIZE; ++x) GenerateTexel(x, y, row + x * 2);
    }
  }
  mDevice->UnlockTexture(mBumpMap);
}

void CMWater::ReleaseBumpMap() {
  if (!mBumpMap) return;
  if (mDevice) mDevice->ClearStageTexture();
  mBumpMap->Release();
  delete mBumpMap;
  mBumpMap = nullptr;
}

void CMWater::Update(std::uint32_t uiTick) {
  if (!mBumpEnabled) {
    if (!mSurfaceOn) return;
    // Only the look moves: no generator is drawn from, the same tick gives the same surface.
    mTime = static_cast<float>(uiTick) * mTuning.speed;
    const float sway = kReflectionSway * FastSin(kTwoPi * WaterPhase(mTime));
    mFlatDrift[0] = TextureShift(Fraction(mTime * kReflectionDrift[0]) + sway,
                                 Fraction(mTime * kReflectionDrift[1]) - sway * 0.5f);
    mFlatDrift[1] = TextureShift(Fraction(mTime * kMaskDrift[0]), Fraction(mTime * kMaskDrift[1]));
    return;
  }
  mTime = static_cast<float>(uiTick) * mTuning.speed;
  const float phase = WaterPhase(mTime);
  float angles[4];
  for (float& angle : angles) angle = (static_cast<float>(RandomNumber() & 1) * 0.002f + 19.0f) * phase;
  mBumpMatrix.m[0][0] = 0.025f * FastCos(angles[0]);
  mBumpMatrix.m[0][1] = -0.025f * FastSin(angles[1]);
  mBumpMatrix.m[1][0] = 0.025f * FastSin(angles[2]);
  mBumpMatrix.m[1][1] = 0.025f * FastCos(angles[3]);
  mTime += 0.003f;
}

void CMWater::BeginBumpPass(std::int32_t reflection) {
  if (!mBumpEnabled || !mDevice) return;
  CMDevice& device = *mDevice;
  device.ClearStageTexture();
  device.SetStageTexture(0, mBumpMap);
  device.SetWrap(0);
  device.SetWrap(1);
  SetStageState(device, 0, D3DTSS_BUMPENVMAT00, FloatState(mBumpMatrix.m[0][0]));
  SetStageState(device, 0, D3DTSS_BUMPENVMAT01, FloatState(mBumpMatrix.m[0][1]));
  SetStageState(device, 0, D3DTSS_BUMPENVMAT10, FloatState(mBumpMatrix.m[1][0]));
  SetStageState(device, 0, D3DTSS_BUMPENVMAT11, FloatState(mBumpMatrix.m[1][1]));
  SetStageState(device, 0, D3DTSS_BUMPENVLSCALE, FloatState(16.8f));
  SetStageState(device, 0, D3DTSS_BUMPENVLOFFSET, FloatState(0.0f));
  SetStageOps(device, 0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_CURRENT);
  device.SetStageTexture(1, reflection == 0 ? mReflection : mReflectionMask);
  SetStageOps(device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_CURRENT);
  device.DisableStage(2);
  // The reflection is looked up by the camera-space reflection vector turned back into the
  // world: the view's rotation inverted (it is orthonormal, so its transpose).
  CMMatrix world;
  if (gCurrentCamera) {
    const CMMatrix& view = gCurrentCamera->mView;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) world.m[r][c] = view.m[c][r];
  }
  SetTextureTransform(device, 1, world);
  SetStageState(device, 1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
  SetStageState(device, 1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
}

void CMWater::EndBumpPass() {
  if (!mBumpEnabled || !mDevice) return;
  CMDevice& device = *mDevice;
  SetStageState(device, 1, D3DTSS_TEXCOORDINDEX, 1);
  SetStageState(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device.DisableStage(1);
  SetTextureTransform(device, 1, CMMatrix());
  SetStageState(device, 1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device.SetStageTexture(1, nullptr);
  device.ClearStageTexture();
}

void CMWater::BeginFlatPass(std::int32_t reflection) {
  if (mBumpEnabled || !mSurfaceOn || !mDevice) return;
  CMDevice& device = *mDevice;
  device.SetTexture(reflection == 0 ? mReflection : mReflectionMask, true);
  device.SetWrap(0);
  SetStageState(device, 0, D3DTSS_TEXCOORDINDEX, 0);
  SetTextureTransform(device, 0, GetFlatDrift(reflection));
  SetStageState(device, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  SetStageOps(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_CURRENT);
  device.DisableStage(1);
}

void CMWater::EndFlatPass() {
  if (mBumpEnabled || !mSurfaceOn || !mDevice) return;
  SetStageState(*mDevice, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  SetTextureTransform(*mDevice, 0, CMMatrix());
  mDevice->DisableStage(1);
  mDevice->SetStageTexture(1, nullptr);
  mDevice->ClearStageTexture();
}
