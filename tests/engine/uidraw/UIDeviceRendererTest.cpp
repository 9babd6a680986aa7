// The engine's side of the UI seams on the recording device: the quad batch, its states,
// the clip, text through the atlas, texture handles and the missing-texture stand-in.
#include "engine/DeviceFixture.h"

#include "data/Tweak.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "engine/device/VertexBuffer.h"
#include "engine/fonts/FontAtlas.h"
#include "engine/fonts/FontManager.h"
#include "engine/uidraw/UIDeviceRenderer.h"
#include "engine/uidraw/UIFontText.h"
#include "engine/uidraw/UITextureTable.h"
#include "engine/fonts/FontTestFolder.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace {

using ::testing::HasSubstr;

class UIDeviceRenderer : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
    TexCacheInit();
    folder.Write("SYSTEM/FONT.TXT", "[BODY]\nNAME box\nHEIGHT 16\n");
    fonts.LoadFonts("SYSTEM/FONT");
    text = std::make_unique<CMUIFontText>(fonts);
    textures = std::make_unique<CMUITextureTable>();
    renderer = std::make_unique<CMUIDeviceRenderer>(fonts, *text, *textures);
    renderer->BeginFrame(1024, 768);
  }
  void TearDown() override {
    renderer.reset();
    textures.reset();
    text.reset();
    fonts.Clear();
    TexCacheShutdown();
    gTweak.Set(TWEAK_DEBUG_MODE, 0);
    DeviceFixture::TearDown();
  }

  static TUIQuad Quad(float left, float top, float right, float bottom, uint32_t texture = 0,
                      uint32_t colour = 0xFFFFFFFF) {
    TUIQuad q;
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) q.x[i] = xs[i], q.y[i] = ys[i];
    q.texture = texture;
    q.colour = colour;
    return q;
  }
  std::vector<std::string> Draws() const {
    std::vector<std::string> draws;
    for (const std::string& line : backend.Log()) {
      if (line.rfind("DrawIndexedPrimitive", 0) == 0) draws.push_back(line);
    }
    return draws;
  }
  // The vertices of the device's quad buffer, as the last draw left them.
  std::vector<TUIBatchVertex> Vertices(uint32_t count) const {
    CMVertexBuffer* buffer = nullptr;
    device->GetQuadBatch(&buffer, nullptr, nullptr);
    const auto* recorded = static_cast<GfxRecordingVertexBuffer*>(buffer->GetD3DBuffer());
    std::vector<TUIBatchVertex> out(count);
    std::memcpy(out.data(), recorded->Data().data(), count * sizeof(TUIBatchVertex));
    return out;
  }

  FontTestFolder folder{"ui-device-renderer"};
  CFontManager fonts;
  std::unique_ptr<CMUIFontText> text;
  std::unique_ptr<CMUITextureTable> textures;
  std::unique_ptr<CMUIDeviceRenderer> renderer;
};

TEST_F(UIDeviceRenderer, QuadsOfOneTextureAndColourGoOutTogetherInBatchesOf2048) {
  backend.ClearLog();
  for (int i = 0; i < 2049; ++i) renderer->DrawQuad(Quad(0, 0, 10, 10));
  // The 2049th quad found the batch full: 2048 went out before it.
  EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 0, 8192, 0, 4096)"}));
  renderer->DrawQuad(Quad(0, 0, 10, 10, 0, 0xFF00FF00));  // another colour: the waiting quad goes first
  renderer->Flush();
  EXPECT_EQ(Draws().size(), 3u);
  EXPECT_EQ(Draws()[1], "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)");
  EXPECT_EQ(Recording().RenderState(D3DRS_TEXTUREFACTOR), 0xFF00FF00u);
  EXPECT_EQ(Recording().FVF(), D3DFVF_XYZRHW | D3DFVF_TEX1);
}

TEST_F(UIDeviceRenderer, TheBatchSwitchesFogAndLightingOffAndBlendsByAlpha) {
  device->EnableFog(true);
  device->LightingOn(true);
  renderer->BeginFrame(1024, 768);
  renderer->DrawQuad(Quad(0, 0, 10, 10));
  renderer->Flush();
  EXPECT_EQ(Recording().RenderState(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(Recording().RenderState(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(Recording().RenderState(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(Recording().RenderState(D3DRS_SRCBLEND), static_cast<uint32_t>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(Recording().RenderState(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_COLORARG2), static_cast<uint32_t>(D3DTA_TFACTOR));
  TUIQuad additive = Quad(0, 0, 10, 10);
  additive.additive = true;
  renderer->DrawQuad(additive);
  renderer->Flush();
  EXPECT_EQ(Recording().RenderState(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_ONE));
}

// A 3D view drawn inside the UI's frame leaves its own states behind (a minimap that ends with
// blending off, a pass with its texture factor and second stage); the text after it must get
// the batch's states back, even in the colour and texture the batch drew last.
TEST_F(UIDeviceRenderer, AfterDrawingWithTheDeviceTheBatchSetsItsStatesAgain) {
  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, 0, 0, 0xFF112233, 1.0f);
  renderer->DrawQuad(Quad(0, 0, 10, 10));
  backend.ClearLog();
  renderer->BeginDeviceDrawing();
  EXPECT_EQ(Draws().size(), 1u) << "the waiting quad goes out before the view draws";

  device->EnableAlphaBlend(false);
  device->SetBlendFunc(0, 1);
  device->EnableZ(true);
  device->EnableFog(true);
  device->LightingOn(true);
  device->SetTextureFactor(0x80FFFFFFu);
  device->SetStageModulate(0);
  device->SetStageModulate(1);
  device->SetPointFilter(0);
  device->GetD3DDevice()->SetTexture(0, nullptr);
  renderer->EndDeviceDrawing();

  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, 0, 0, 0xFF112233, 1.0f);
  EXPECT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Recording().RenderState(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(Recording().RenderState(D3DRS_SRCBLEND), static_cast<uint32_t>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(Recording().RenderState(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(Recording().RenderState(D3DRS_ZENABLE), static_cast<uint32_t>(D3DZB_FALSE));
  EXPECT_EQ(Recording().RenderState(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(Recording().RenderState(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(Recording().RenderState(D3DRS_TEXTUREFACTOR), 0xFF112233u);
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_ALPHAARG2), static_cast<uint32_t>(D3DTA_TFACTOR));
  EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_DISABLE));
  EXPECT_EQ(Recording().SamplerState(0, D3DSAMP_MINFILTER), static_cast<uint32_t>(D3DTEXF_LINEAR));
  EXPECT_EQ(Recording().Texture(0), fonts.GetTexture()->mD3DTexture);
}

// The battle's texts go through the batch between the view's passes, inside one frame: a pass
// that only switches states (blending off, no draw of its own) must not reach the text after.
TEST_F(UIDeviceRenderer, TextBetweenOtherPassesOfOneFrameGetsTheBatchStatesBack) {
  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, 0, 0, 0xFF112233, 1.0f);
  backend.ClearLog();
  // Text after text of the batch alone repeats none of its states.
  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, 0, 0, 0xFF112233, 1.0f);
  const std::vector<std::string> alone = backend.Log();
  EXPECT_EQ(std::count_if(alone.begin(), alone.end(),
                          [](const std::string& line) { return line.rfind("SetRenderState", 0) == 0; }),
            0);

  device->EnableAlphaBlend(false);
  device->SetTextureFactor(0x80FFFFFFu);
  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, 0, 0, 0xFF112233, 1.0f);
  EXPECT_EQ(Recording().RenderState(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(Recording().RenderState(D3DRS_TEXTUREFACTOR), 0xFF112233u);

  // A pass drawing with stage states set on the device directly, past its wrappers.
  device->GetD3DDevice()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  const float corner[12] = {};
  device->DrawPrimitiveUP(corner, 0, D3DFVF_XYZRHW, 1, 16);
  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, 0, 0, 0xFF112233, 1.0f);
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_ALPHAOP), static_cast<uint32_t>(D3DTOP_MODULATE));
}

// A tooltip is sized by measuring its text, then drawn with word wrap in a box of that width:
// the text must stay on the lines it was measured on.
TEST_F(UIDeviceRenderer, TextWrappedAtItsOwnMeasuredWidthKeepsItsLines) {
  for (const char16_t* words : {u"AB CD", u"Play a campaign of linked battles."}) {
    const TUITextSize one = text->MeasureText(words, 0, 0);
    const TUITextSize again = text->MeasureText(words, 0, one.width);
    EXPECT_EQ(again.height, one.height);
    EXPECT_EQ(again.width, one.width);
  }
}

TEST_F(UIDeviceRenderer, GlyphsMoveOntoPixelCentresAndShadowsDrawFromTheOutline) {
  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, 0, 0, 0xFF112233, 1.0f);
  ASSERT_EQ(Recording().Texture(0), fonts.GetTexture()->mD3DTexture);
  const std::vector<TUIBatchVertex> v = Vertices(4);
  // The cell (8 x 12) at pen + (1, 1): its offset less its rim row, half a pixel up and left.
  EXPECT_FLOAT_EQ(v[0].x, 100.5f);
  EXPECT_FLOAT_EQ(v[0].y, 50.5f);
  EXPECT_FLOAT_EQ(v[2].x, 108.5f);
  EXPECT_FLOAT_EQ(v[2].y, 62.5f);
  EXPECT_FLOAT_EQ(v[0].z, 0.1f);
  EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
  const FTBitmapChar* a = fonts.GetFont(0).appleFont->GetChar('A');
  EXPECT_FLOAT_EQ(v[0].u, a->uMin);
  EXPECT_FLOAT_EQ(v[2].v, a->vMax);
  EXPECT_EQ(Recording().RenderState(D3DRS_TEXTUREFACTOR), 0xFF112233u);
  // The text's own clip was lifted again.
  EXPECT_EQ(Recording().Viewport().Width, 1024u);

  renderer->DrawText(u"A", KernelRect{100, 50, 300, 100}, UI_TEXT_OUTLINE, 0, 0xFF000000, 1.0f);
  EXPECT_EQ(Recording().Texture(0), fonts.GetOutlineTexture()->mD3DTexture);
}

TEST_F(UIDeviceRenderer, TheClipIsTheViewportAndDepthClearsDrawWhatWaitsFirst) {
  renderer->DrawQuad(Quad(0, 0, 10, 10));
  backend.ClearLog();
  const KernelRect clip{10, 20, 110, 70};
  renderer->SetClipRect(&clip);
  EXPECT_EQ(Draws().size(), 1u);
  const D3DVIEWPORT9& vp = Recording().Viewport();
  EXPECT_EQ((std::vector<uint32_t>{vp.X, vp.Y, vp.Width, vp.Height}), (std::vector<uint32_t>{10, 20, 100, 50}));
  const KernelRect empty{50, 50, 40, 40};
  renderer->SetClipRect(&empty);
  EXPECT_EQ(Recording().Viewport().Width, 0u);
  renderer->SetClipRect(nullptr);
  EXPECT_EQ(Recording().Viewport().Height, 768u);
  renderer->DrawQuad(Quad(0, 0, 10, 10));
  backend.ClearLog();
  renderer->ClearDepth();
  const std::vector<std::string> log = backend.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(Draws().size(), 1u);
  EXPECT_EQ(log.back(), "Clear(0, 2, 0, 1, 0)");
}

TEST_F(UIDeviceRenderer, TextureHandlesOutliveTheCacheFlushingTheirTextures) {
  const TUITexture first = textures->FindTexture("DATA/UI", "MISSING.TGA");
  EXPECT_EQ(textures->FindTexture("data/ui", "missing.tga").handle, first.handle);
  CMTexture* before = textures->Resolve(first.handle);
  ASSERT_NE(before, nullptr);
  TexCacheFlush(-1);
  CMTexture* after = textures->Resolve(first.handle);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(TexCacheFindName(after, true), std::string("MISSING.TGA"));
  EXPECT_EQ(textures->Resolve(0), nullptr);
  EXPECT_EQ(textures->Resolve(99), nullptr);
}

// Whether a texture hides what lies under it is read from its pixels once, without counting
// as a change of the texture, and read again once it is filled anew.
TEST_F(UIDeviceRenderer, ATextureIsOpaqueWhenEveryTexelIsAndItsFillsAreSeen) {
  const uint32_t square = textures->CreateSquareTexture(4);
  ASSERT_NE(square, 0u);
  std::vector<uint32_t> pixels(16, 0xFF204060u);
  textures->FillSquareTexture(square, pixels.data(), 4, 4);
  const auto* recorded = static_cast<GfxRecordingTexture*>(textures->Resolve(square)->mD3DTexture);
  const std::uint64_t generation = recorded->Levels().Generation();
  EXPECT_TRUE(textures->IsOpaque(square));
  EXPECT_EQ(recorded->Levels().Generation(), generation);
  pixels[9] = 0xFE204060u;
  textures->FillSquareTexture(square, pixels.data(), 4, 4);
  EXPECT_FALSE(textures->IsOpaque(square));
  pixels[9] = 0xFF204060u;
  textures->FillSquareTexture(square, pixels.data(), 4, 4);
  EXPECT_TRUE(textures->IsOpaque(square));
  textures->ReleaseSquareTexture(square);
  EXPECT_FALSE(textures->IsOpaque(square));
  EXPECT_FALSE(textures->IsOpaque(0));
  EXPECT_FALSE(textures->IsOpaque(999));
  // The stand-in for a missing file is opaque.
  EXPECT_TRUE(textures->IsOpaque(textures->FindTexture("DATA/UI", "MISSING.TGA").handle));
}

TEST_F(UIDeviceRenderer, TheMissingTextureIsAPatternOf111PerPixel) {
  gTweak.Set(TWEAK_DEBUG_MODE, 1);
  std::unique_ptr<CMTexture> texture(CreateMissingTexture("DATA/NOPE.TGA"));
  ASSERT_NE(texture->mD3DTexture, nullptr);
  EXPECT_EQ(texture->mWidth, 256u);
  EXPECT_TRUE(Warned("MISSING TEXTURE: DATA/NOPE.TGA"));
  D3DLOCKED_RECT locked{};
  ASSERT_TRUE(device->LockTexture(texture.get(), &locked, false));
  auto pixel = [&](uint32_t i) {
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + (i / 256) * locked.Pitch + (i % 256) * 4, 4);
    return value;
  };
  for (uint32_t i : {0u, 1u, 1000u, 151142u % 65536u, 65535u}) {
    EXPECT_EQ(pixel(i), 0xFF000000u | ((i * 111u) & 0xFFFFFFu)) << i;
  }
  device->UnlockTexture(texture.get());
  texture->Release();
}

}  // namespace
