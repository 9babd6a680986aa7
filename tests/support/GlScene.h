#pragma once
// A Direct3D device on the OpenGL backend, drawing offscreen, for tests that look at
// pixels: a back buffer of a given size, read back as A,R,G,B words, top row first.
// Header-only, so that only the programs that use it (tests, benchmarks) link OpenGL; it
// needs no test framework.

#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/gl/GfxGlBackend.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The scenes' presentation: windowed, X8R8G8B8, an automatic D24S8 depth-stencil buffer.
inline D3DPRESENT_PARAMETERS GlSceneParams(std::uint32_t width, std::uint32_t height) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return params;
}

// A float as the state value Direct3D takes it in (fog start, depth bias...).
inline std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A material with the given diffuse colour and white ambient, and light 0 on as a
// directional light of the given colour.
inline void SunAndMaterial(IDirect3DDevice9* d, D3DCOLORVALUE diffuse, D3DCOLORVALUE sun, D3DVECTOR direction) {
  D3DMATERIAL9 material{};
  material.Diffuse = diffuse;
  material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  d->SetMaterial(&material);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = sun;
  light.Direction = direction;
  d->SetLight(0, &light);
  d->LightEnable(0, 1);
}

class GlScene {
 public:
  // A device with a back buffer of width x height (X8R8G8B8, depth D24S8). Check Ok()
  // before use; Error() says why it failed.
  GlScene(std::uint32_t width, std::uint32_t height);
  ~GlScene();
  GlScene(const GlScene&) = delete;
  GlScene& operator=(const GlScene&) = delete;

  bool Ok() const { return mDevice != nullptr; }
  const std::string& Error() const { return mError; }
  IDirect3DDevice9* Device() const { return mDevice; }
  GfxGlBackend& Backend() const { return *mBackend; }
  std::uint32_t Width() const { return mWidth; }
  std::uint32_t Height() const { return mHeight; }
  // Resets the device: Direct3D's default states, the back buffer as target.
  HRESULT Reset() {
    D3DPRESENT_PARAMETERS params = GlSceneParams(mWidth, mHeight);
    return mDevice->Reset(&params);
  }

  // The pixels of a render target (the back buffer when null), as 0xAARRGGBB, top row first.
  std::vector<std::uint32_t> Read(IDirect3DSurface9* target = nullptr);
  std::uint32_t Pixel(std::uint32_t x, std::uint32_t y, IDirect3DSurface9* target = nullptr);

 private:
  std::unique_ptr<GfxGlBackend> mBackend;
  std::unique_ptr<GfxBackendScope> mScope;
  IDirect3D9* mDirect3D = nullptr;
  IDirect3DDevice9* mDevice = nullptr;
  std::uint32_t mWidth;
  std::uint32_t mHeight;
  std::string mError;
};


inline GlScene::GlScene(std::uint32_t width, std::uint32_t height) : mWidth(width), mHeight(height) {
  mBackend = GfxGlBackend::Create(nullptr, static_cast<int>(width), static_cast<int>(height), mError);
  if (!mBackend) return;
  mScope = std::make_unique<GfxBackendScope>(mBackend.get());
  mDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params = GlSceneParams(width, height);
  HRESULT hr = mDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &mDevice);
  if (hr != D3D_OK) mError = "CreateDevice failed";
}

inline GlScene::~GlScene() {
  if (mDevice) mDevice->Release();
  if (mDirect3D) mDirect3D->Release();
}

inline std::vector<std::uint32_t> GlScene::Read(IDirect3DSurface9* target) {
  std::vector<std::uint32_t> pixels;
  IDirect3DSurface9* source = target;
  if (!source && mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &source) != D3D_OK) return pixels;
  D3DSURFACE_DESC desc{};
  source->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  if (mDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy) == D3D_OK &&
      mDevice->GetRenderTargetData(source, copy) == D3D_OK) {
    D3DLOCKED_RECT locked{};
    if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      pixels.resize(std::size_t{desc.Width} * desc.Height);
      for (std::uint32_t y = 0; y < desc.Height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::size_t{y} * locked.Pitch;
        for (std::uint32_t x = 0; x < desc.Width; ++x) {
          std::uint32_t value = 0;
          if (desc.Format == D3DFMT_R5G6B5) {
            std::uint32_t w = row[x * 2] | (row[x * 2 + 1] << 8);
            std::uint32_t r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
            value = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
          } else {
            std::memcpy(&value, row + x * 4, 4);
            if (desc.Format == D3DFMT_X8R8G8B8) value |= 0xFF000000u;
          }
          pixels[std::size_t{y} * desc.Width + x] = value;
        }
      }
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  if (!target) source->Release();
  return pixels;
}

inline std::uint32_t GlScene::Pixel(std::uint32_t x, std::uint32_t y, IDirect3DSurface9* target) {
  std::vector<std::uint32_t> pixels = Read(target);
  D3DSURFACE_DESC desc{};
  if (target) {
    target->GetDesc(&desc);
  } else {
    desc.Width = mWidth;
  }
  std::size_t at = std::size_t{y} * desc.Width + x;
  return at < pixels.size() ? pixels[at] : 0xDEADBEEFu;
}

}  // namespace testsupport
