#include "battleview/frame/BattleSurfaces.h"

#include "data/LightingSettings.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/models/Squad.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "engine/ground/GroundShadows.h"
#include "engine/ground/Water.h"

#include <cstring>

namespace {

constexpr std::uint32_t kSolidSide = 4;
// The light sets keep their colours without alpha; the casters' texels must pass the alpha test.
constexpr std::uint32_t kOpaque = 0xFF000000u;

}  // namespace

CBattleSurfaces::CBattleSurfaces() = default;

CBattleSurfaces::~CBattleSurfaces() {
  // What a device that is gone held is gone with it: only the live device's is given back.
  if (mDevice && CMDevice::GetSystemDevice() != mDevice) {
    static_cast<void>(mShadows.release());
    static_cast<void>(mWater.release());
    mTileLight = nullptr;
    return;
  }
  Release();
}

void CBattleSurfaces::Release() {
  mShadows.reset();
  mWater.reset();
  if (mTileLight) {
    if (mDevice) mDevice->ClearStageTexture();
    mTileLight->Release();
    delete mTileLight;
    mTileLight = nullptr;
  }
  mSolidMade = false;
  mShadowType = 0;
}

void CBattleSurfaces::Prepare(CMDevice* device, std::int32_t shadowType) {
  if (mDevice && CMDevice::GetSystemDevice() == mDevice) Release();
  mDevice = device;
  if (!device) return;
  // The water's reflection comes through the texture cache (none in a bare test's engine).
  if (gZorvikTexCache) mWater = std::make_unique<CMWater>(device, "");
  if (shadowType == 0) return;
  mShadowType = shadowType;
  mShadows = std::make_unique<CMGroundShadows>(*device, shadowType);
  mShadows->CreateShadowTexture();
  mTileLight = new CMTexture(kSolidSide, kSolidSide, 0x8888);
  std::uint8_t* texel = mTileLight->GetImage();
  for (std::uint32_t i = 0; i < kSolidSide * kSolidSide; ++i, texel += 4) std::memcpy(texel, "\0\0\0\xFF", 4);
  device->CreateTexture(mTileLight, false);
}

std::int32_t CBattleSurfaces::ShadowType() const {
  return mShadows ? mShadowType : 0;
}

void CBattleSurfaces::BeginFrame(const CLightingSettings& lighting, const CMCamera& camera) {
  if (!mShadows) return;
  mShadows->mLightDirection = CMVector3(lighting.world.direction[0], lighting.world.direction[1],
                                        lighting.world.direction[2]);
  // A light that does not come down casts no shadow on the ground: straight down instead.
  if (!(mShadows->mLightDirection.y < 0.0f)) mShadows->mLightDirection = CMVector3(0.0f, -1.0f, 0.0f);
  const std::uint32_t colour = lighting.shadowColour | kOpaque;
  if (!mSolidMade || colour != mShadowColour) {
    mShadows->CreateSolidTexture(colour);
    mShadowColour = colour;
    mSolidMade = true;
  }
  mShadows->mShadowColour = colour;
  mShadows->SetupShadowProjection(camera);
}

void CBattleSurfaces::EndCasters() {
  if (!mShadows) return;
  gSquadShadowReceiver = nullptr;
  mShadows->FlushCasters();
}

void CBattleSurfaces::UpdateWater(std::uint32_t uiTick) {
  if (mWater) mWater->Update(uiTick);
}
