#pragma once
// One pixel of a device's back buffer (X8R8G8B8), read through an off-screen copy, as
// 0xFFRRGGBB; 0xDEADBEEF when it cannot be read. Header-only.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>
#include <cstring>

namespace testsupport {

inline std::uint32_t ReadBackBufferPixel(IDirect3DDevice9* device, std::uint32_t x, std::uint32_t y) {
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  std::uint32_t value = 0xDEADBEEF;
  if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return value;
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy) == D3D_OK &&
      device->GetRenderTargetData(back, copy) == D3D_OK) {
    D3DLOCKED_RECT locked{};
    if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      std::memcpy(&value, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  back->Release();
  return value | 0xFF000000u;
}

}  // namespace testsupport
