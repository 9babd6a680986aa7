/*
 * Copies the battle's fog mask into a texture and keeps it until the mask or the device changes.
 * Refresh drives it: an empty mask drops the texture, an unchanged one returns early, a new size
 * or device makes a fresh texture, and then the cells are written and their revision noted.
 */
#include "battleview/ground/FogTexture.h"

#include "battle/view/FogMask.h"
#include "engine/device/Device.h"
#include "engine/textures/Texture.h"

#include <cstring>

CFogTexture::~CFogTexture() { Release(); }

void CFogTexture::Release() {
  if (!mTexture) return;
  // A texture of a device that is gone went with it.
  if (CMDevice::GetSystemDevice() == mDevice) {
    mDevice->ClearStageTexture();
    mTexture->Release();
    delete mTexture;
  }
  mTexture = nullptr;
  mDevice = nullptr;
  mWidth = mHeight = 0;
}

void CFogTexture::Refresh(CMDevice& device, const CFogMask& mask, bool force) {
  if (mask.Empty()) {
    Release();
    return;
  }
  if (!force && mTexture && mDevice == &device && mRevision == mask.Revision()) return;
  if (!mTexture || mDevice != &device || mWidth != mask.Width() || mHeight != mask.Height()) {
    // Release also clears the device and the size, so if the creation below fails there is no
    // texture and the next call tries again.
    Release();
    IDirect3DDevice9* d3d = device.GetD3DDevice();
    IDirect3DTexture9* texture = nullptr;
    if (!d3d || GfxFailed(d3d->CreateTexture(static_cast<std::uint32_t>(mask.Width()), static_cast<std::uint32_t>(mask.Height()), 1, 0,
                                             D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
      return;
    mTexture = new CMTexture(static_cast<std::uint32_t>(mask.Width()), static_cast<std::uint32_t>(mask.Height()),
                             texture);
    mDevice = &device;
    mWidth = mask.Width();
    mHeight = mask.Height();
  }
  // A texture that cannot be locked is filled at the next change.
  D3DLOCKED_RECT locked{};
  if (!device.LockTexture(mTexture, &locked, false)) return;
  for (std::int32_t y = 0; y < mHeight; ++y) {
    // Rows are stepped by the locked pitch, which may be more than four bytes a texel.
    auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * y;
    for (std::int32_t x = 0; x < mWidth; ++x) {
      // The cell's value becomes the alpha over black: 0x80 gives 0x80000000.
      const std::uint32_t texel = static_cast<std::uint32_t>(mask.At(x, y)) << 24;
      std::memcpy(row + static_cast<std::size_t>(x) * 4, &texel, 4);
    }
  }
  device.UnlockTexture(mTexture);
  mRevision = mask.Revision();
}
