#pragma once
// A device's back buffer (X8R8G8B8), read through an off-screen copy: all of it, or one
// pixel as 0xFFRRGGBB (0xDEADBEEF when it cannot be read). Header-only.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

// Every pixel of the back buffer, row by row, as 0xFFRRGGBB; empty when it cannot be read.
inline std::vector<std::uint32_t> ReadBackBufferPixels(IDirect3DDevice9* device) {
  std::vector<std::uint32_t> pixels;
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return pixels;
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy) == D3D_OK &&
      device->GetRenderTargetData(back, copy) == D3D_OK) {
    D3DLOCKED_RECT locked{};
    if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      pixels.resize(std::size_t{desc.Width} * desc.Height);
      for (std::uint32_t y = 0; y < desc.Height; ++y) {
        std::memcpy(&pixels[std::size_t{y} * desc.Width], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                    std::size_t{desc.Width} * 4);
      }
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  back->Release();
  for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

inline std::uint32_t ReadBackBufferPixel(IDirect3DDevice9* device, std::uint32_t x, std::uint32_t y) {
  IDirect3DSurface9* back = nullptr;
  if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return 0xDEADBEEF;
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  back->Release();
  const std::vector<std::uint32_t> pixels = ReadBackBufferPixels(device);
  if (x >= desc.Width || std::size_t{y} * desc.Width + x >= pixels.size()) return 0xDEADBEEF;
  return pixels[std::size_t{y} * desc.Width + x];
}

}  // namespace testsupport
