// A screen drawn by the UI manager through the engine on the OpenGL backend, offscreen, and
// read back: 2D pixels are exact, so every quad edge, glyph and clip is checked pixel by pixel.
#include "engine/Device.h"
#include "engine/DeviceParams.h"
#include "engine/TextureCache.h"
#include "engine/fonts/FontTestFolder.h"
#include "engine/uidraw/UIDrawing.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/RecordingUISeams.h"
#include "ui/UIManager.h"
#include "ui/UIObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 96;
constexpr uint32_t kBackground = 0xFF000000u;

// An object that fills its rectangle with a colour and writes a text into it.
class Panel : public CUIObject {
 public:
  Panel(UIObjectId id, CUIObject* parent, uint32_t colour, const char16_t* text = nullptr)
      : CUIObject(id, parent), mColour(colour), mText(text) {}
  void Render(float) override {
    CUIManager* ui = GetUIManager();
    if (mColour) ui->DrawQuad(GetRect(), TUITexture{}, 0, 0, 1, 1, mColour);
    if (mText) ui->DrawTextEx(mText, GetRect(), 0, 0, 0xFFFFFFFFu, 0, 1.0f);
  }

 private:
  uint32_t mColour;
  const char16_t* mText;
};

class UIScreenGl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    backend = GfxGlBackend::Create(nullptr, kWidth, kHeight, error);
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
    CUIContext context;
    context.screenWidth = kWidth;
    context.screenHeight = kHeight;
    drawing->FillContext(context);
    context.input = &input;
    context.clock = &clock;
    ui = std::make_unique<CUIManager>(context);
    SetUIManager(ui.get());
    ui->Frame().showCursor = false;
    input.mouseX = input.mouseY = -100;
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
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    drawing->RenderUI(*ui);
    std::vector<uint32_t> pixels(kWidth * kHeight, 0);
    IDirect3DDevice9* d = device->GetD3DDevice();
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) == D3D_OK &&
        d->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy) == D3D_OK &&
        d->GetRenderTargetData(back, copy) == D3D_OK) {
      D3DLOCKED_RECT locked{};
      if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        for (uint32_t y = 0; y < kHeight; ++y) {
          std::memcpy(&pixels[y * kWidth], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
        }
        copy->UnlockRect();
      }
    }
    if (copy) copy->Release();
    if (back) back->Release();
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
  }
  template <class T = Panel, class... Args>
  T* Add(CUIObject* parent, KernelRect rect, Args&&... args) {
    T* object = new T(ui->NextObjectId(), parent, std::forward<Args>(args)...);
    object->SetRect(rect);
    return object;
  }

  FontTestFolder folder{"ui-screen-gl"};
  std::unique_ptr<GfxGlBackend> backend;
  std::unique_ptr<GfxBackendScope> scope;
  std::unique_ptr<CMDevice> device;
  std::unique_ptr<CMUIDrawing> drawing;
  CRecordingUIInputState input;
  CRecordingUIClock clock;
  std::unique_ptr<CUIManager> ui;
};

TEST_F(UIScreenGl, QuadsGlyphsAndClipsLandOnExactPixels) {
  CUIObject* root = Add<CUIObject>(nullptr, KernelRect{0, 0, kWidth, kHeight});
  Add(root, KernelRect{10, 10, 50, 30}, 0xFF2040C0u);
  // A clipping panel: its child reaches beyond it on every side.
  Panel* clipper = Add(root, KernelRect{60, 10, 100, 40}, 0u);
  clipper->mStyle = UI_STYLE_CLIPPING;
  Add(clipper, KernelRect{40, 0, 150, 80}, 0xFF30A050u);
  Add(root, KernelRect{10, 50, 100, 80}, 0u, u"AB");
  ui->AddScreen(root, UILevel{0}, UI_SCREEN_PLAIN);
  ui->ActivateScreen(root->GetId(), true);

  const std::vector<uint32_t> p = Frame();
  auto at = [&](uint32_t x, uint32_t y) { return p[y * kWidth + x]; };
  // The quad covers pixels 10..49 and 10..29, no more.
  EXPECT_EQ(at(10, 10), 0xFF2040C0u);
  EXPECT_EQ(at(49, 29), 0xFF2040C0u);
  EXPECT_EQ(at(9, 10), kBackground);
  EXPECT_EQ(at(50, 10), kBackground);
  EXPECT_EQ(at(10, 9), kBackground);
  EXPECT_EQ(at(10, 30), kBackground);
  // The clipped child fills exactly its parent's rectangle.
  EXPECT_EQ(at(60, 10), 0xFF30A050u);
  EXPECT_EQ(at(99, 39), 0xFF30A050u);
  EXPECT_EQ(at(59, 20), kBackground);
  EXPECT_EQ(at(100, 20), kBackground);
  EXPECT_EQ(at(80, 40), kBackground);
  // Each glyph of the test face is a 6 x 10 white box 2 right of and 4 below the pen (its
  // cell's border and offset), 8 apart: solid inside, nothing outside.
  for (uint32_t glyph = 0; glyph < 2; ++glyph) {
    const uint32_t left = 10 + 2 + glyph * 8, top = 50 + 3;
    for (uint32_t y = top; y < top + 10; ++y) {
      for (uint32_t x = left; x < left + 6; ++x) EXPECT_EQ(at(x, y), 0xFFFFFFFFu) << x << ", " << y;
    }
    EXPECT_EQ(at(left + 3, top - 2), kBackground);
    EXPECT_EQ(at(left + 3, top + 11), kBackground);
  }
  // Where two cells meet, both half-covered edge texels blend: grey, never white.
  EXPECT_NE(at(10 + 8, 58), kBackground);
  EXPECT_NE(at(10 + 8, 58), 0xFFFFFFFFu);
}

TEST_F(UIScreenGl, DejaVuTextStaysInsideItsRectangle) {
  CUIObject* root = Add<CUIObject>(nullptr, KernelRect{0, 0, kWidth, kHeight});
  ui->AddScreen(root, UILevel{0}, UI_SCREEN_PLAIN);
  ui->ActivateScreen(root->GetId(), true);
  // The second font is DejaVu Sans at 24 pixels; "Hello" is wider than the rectangle.
  struct SansPanel : Panel {
    using Panel::Panel;
    void Render(float) override { GetUIManager()->DrawTextEx(u"Hello", GetRect(), 0, 1, 0xFFFFFFFFu, 0, 1.0f); }
  };
  Add<SansPanel>(root, KernelRect{20, 20, 60, 50}, 0u);
  const std::vector<uint32_t> p = Frame();
  uint32_t lit = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      if (p[y * kWidth + x] == kBackground) continue;
      const bool inside = x >= 20 && x < 60 && y >= 20 && y < 50;
      EXPECT_TRUE(inside) << "lit outside the text's rectangle at " << x << ", " << y;
      ++lit;
    }
  }
  EXPECT_GT(lit, 100u);
}

}  // namespace
