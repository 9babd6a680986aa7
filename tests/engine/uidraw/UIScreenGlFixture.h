#pragma once
// A UI manager drawing through the engine on the OpenGL backend, offscreen, in a data folder
// of its own with the box test face (font 0) and DejaVu Sans at 24 pixels (font 1); Frame
// clears the back buffer to black, draws the UI and reads the pixels back.
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/textures/TextureCache.h"
#include "engine/fonts/FontTestFolder.h"
#include "engine/uidraw/UIDrawing.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/EngineUIManager.h"
#include "support/RecordingUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint32_t kScreenBackground = 0xFF000000u;

class UIScreenGlFixture : public ::testing::Test {
 protected:
  UIScreenGlFixture(uint32_t width, uint32_t height) : width(width), height(height) {}

  void SetUp() override {
    std::string error;
    backend = GfxGlBackend::Create(nullptr, width, height, error);
    ASSERT_TRUE(backend) << error;
    scope = std::make_unique<GfxBackendScope>(backend.get());
    CMDevice::SetSleepFunction([](uint32_t) {});
    CMDeviceParams params;
    params.mWindowed = 1;
    params.mDepth = 32;
    device = std::make_unique<CMDevice>(params);
    ASSERT_TRUE(device->HasDevice());
    TexCacheInit();
    folder.Write("SYSTEM/FONT.TXT", "[BODY]\nNAME box\nHEIGHT 16\n[SANS]\nNAME dejavu\nHEIGHT 24\n");
    folder.Write("CORE/DEJAVU.TTF",
                 testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    drawing = std::make_unique<CMUIDrawing>();
    drawing->LoadFonts("SYSTEM/FONT");
    ui = MakeEngineUIManager(*drawing, input, clock, static_cast<int32_t>(width), static_cast<int32_t>(height));
  }
  void TearDown() override {
    ui.reset();
    SetUIManager(nullptr);
    drawing.reset();
    if (gZorvikTexCache) TexCacheShutdown();
    device.reset();
    CMDevice::SetSleepFunction(nullptr);
  }

  // Clears the back buffer to black, draws the UI and reads the pixels back.
  std::vector<uint32_t> Frame() {
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kScreenBackground, 1.0f, 0);
    drawing->RenderUI(*ui);
    std::vector<uint32_t> pixels(width * height, 0);
    IDirect3DDevice9* d = device->GetD3DDevice();
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) == D3D_OK &&
        d->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy) == D3D_OK &&
        d->GetRenderTargetData(back, copy) == D3D_OK) {
      D3DLOCKED_RECT locked{};
      if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        for (uint32_t y = 0; y < height; ++y) {
          std::memcpy(&pixels[y * width], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, width * 4);
        }
        copy->UnlockRect();
      }
    }
    if (copy) copy->Release();
    if (back) back->Release();
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
  }
  // An object of the UI below the parent (a screen's root without one), at the rectangle in pixels.
  template <class T, class... Args>
  T* AddObject(CUIObject* parent, KernelRect rect, Args&&... args) {
    T* object = new T(ui->NextObjectId(), parent, std::forward<Args>(args)...);
    object->SetRect(rect);
    return object;
  }

  const uint32_t width;
  const uint32_t height;
  FontTestFolder folder{"ui-screen-gl"};
  std::unique_ptr<GfxGlBackend> backend;
  std::unique_ptr<GfxBackendScope> scope;
  std::unique_ptr<CMDevice> device;
  std::unique_ptr<CMUIDrawing> drawing;
  CRecordingUIInputState input;
  CRecordingUIClock clock;
  std::unique_ptr<CUIManager> ui;
};
