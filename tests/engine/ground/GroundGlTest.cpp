// The ground passes on the OpenGL backend, offscreen, checked by their pixels: the terrain's
// four-stage blend of two textures by the mask, a layer blended by its own mask's alpha, and a
// caster's shadow on the receiver.
#include "engine/EngineGlFixture.h"

#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/maths/Matrix.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "engine/ground/GroundShadows.h"
#include "engine/ground/TileOverlay.h"
#include "support/FlatTileOverlayHost.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/BackBufferPixel.h"
#include "support/CasterSquare.h"
#include "support/ColourNear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 2 x 2 texture of one B, G, R, A colour per column.
void Fill(CMTexture& texture, const std::uint8_t (&left)[4], const std::uint8_t (&right)[4]) {
  for (int i = 0; i < 4; ++i) std::memcpy(texture.GetImage() + i * 4, (i % 2) ? right : left, 4);
}

class GroundGl : public EngineGlFixture<64> {
 protected:
  void TearDown() override {
    EngineGlFixture::TearDown();
    gCurrentCamera = nullptr;
  }

  // Draws two tiles in clip space over a cleared screen: the left reads the masks' left
  // column, the right their right one (both coordinate sets hold the same point of a tile).
  void DrawTwoTiles(CTileOverlay& overlay, D3DCOLOR clear) {
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    device->BeginScene();
    device->SetTransform(D3DTS_VIEW, CMMatrix());
    device->SetTransform(D3DTS_PROJECTION, CMMatrix());
    device->SetCullMode(0);
    overlay.SetTerrainStates();
    overlay.Begin();
    for (int tile = 0; tile < 2; ++tile) {
      const float x0 = tile ? 0.0f : -1.0f, x1 = x0 + 1.0f, mu = tile ? 0.75f : 0.25f;
      const CTileVertex v[5] = {{(x0 + x1) / 2, 0.0f, 0.5f, 0xFF808080u, mu, 0.5f, mu, 0.5f},
                                {x0, 1.0f, 0.5f, 0xFF808080u, mu, 0.5f, mu, 0.5f},
                                {x1, 1.0f, 0.5f, 0xFF808080u, mu, 0.5f, mu, 0.5f},
                                {x1, -1.0f, 0.5f, 0xFF808080u, mu, 0.5f, mu, 0.5f},
                                {x0, -1.0f, 0.5f, 0xFF808080u, mu, 0.5f, mu, 0.5f}};
      overlay.AddTerrainTile(v);
    }
    overlay.FlushTerrain();
    device->EndScene();
  }

  // A camera 200 units above the ground looking straight down, the device drawing through it
  // unlit and without culling.
  void LookDown() {
    camera.mEye = CMVector3(0.0f, 200.0f, 0.0f);
    camera.mForward = CMVector3(0.0f, -1.0f, 0.0f);
    camera.mUp = CMVector3(0.0f, 0.0f, 1.0f);
    camera.BuildView();
    CMMatrix projection;
    CMCamera::SetProjection(64.0f, 64.0f, camera, projection, device.get());
    device->SetTransform(D3DTS_VIEW, camera.mView);
    device->SetCullMode(0);
    device->LightingOff();
  }

  // The shadows' receiver pass over one white tile of ground 128 units wide, its coordinates
  // its own ground point, on a white screen.
  void DrawGroundUnder(CMGroundShadows& shadows) {
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
    device->BeginScene();
    CTileOverlay overlay(*device, map);
    overlay.CreateBuffers();
    shadows.SetShadowReceiverStates();
    struct Receiver {
      float x, y, z;
      D3DCOLOR colour;
      float s, t, r, q;
    };
    static_assert(sizeof(Receiver) == 32);
    auto at = [](float x, float z) { return Receiver{x, 0.0f, z, 0xFFFFFFFFu, x, 0.0f, z, 1.0f}; };
    const Receiver tile[5] = {at(0, 0), at(-64, 64), at(64, 64), at(64, -64), at(-64, -64)};
    overlay.ResetTileBatch();
    overlay.AddTileVertices(tile, sizeof(Receiver));
    overlay.FlushTileBatch();
    device->EndScene();
    overlay.DeleteBuffers();
  }

  testsupport::CFlatTileOverlayHost map;
  CMCamera camera;
};

TEST_F(GroundGl, TerrainShowsTheSecondTextureWhereTheMaskIsOpaqueLitByTheVertexColour) {
  CMTexture mask(2, 2, 0x8888), red(2, 2, 0x8888), blue(2, 2, 0x8888);
  Fill(mask, {0, 0, 0, 0}, {0, 0, 0, 255});
  Fill(red, {0, 0, 255, 255}, {0, 0, 255, 255});
  Fill(blue, {255, 0, 0, 255}, {255, 0, 0, 255});
  for (CMTexture* t : {&mask, &red, &blue}) device->CreateTexture(t, true);
  CTileOverlay overlay(*device, map);
  overlay.CreateBuffers();
  overlay.mBlendMask = &mask;
  overlay.mTerrainTextures[0] = &red;
  overlay.mTerrainTextures[1] = &blue;
  overlay.mTerrainMode = CTileOverlay::MODE_TERRAIN;
  DrawTwoTiles(overlay, 0xFF000000u);  // the left over the mask's clear column
  EXPECT_TRUE(testsupport::ColourNear(Pixel(16, 32), 0xFF800000u, 3)) << std::hex << Pixel(16, 32);
  EXPECT_TRUE(testsupport::ColourNear(Pixel(48, 32), 0xFF000080u, 3)) << std::hex << Pixel(48, 32);
  overlay.DeleteBuffers();
  for (CMTexture* t : {&mask, &red, &blue}) t->Release();
}

TEST_F(GroundGl, ABlendedLayerShowsItsPictureOnlyWhereItsMaskCovers) {
  // The mask's grey is its alpha too; its colour must not reach the screen.
  CMTexture mask(2, 2, 0x8888), red(2, 2, 0x8888);
  Fill(mask, {0, 0, 0, 0}, {255, 255, 255, 255});
  Fill(red, {0, 0, 255, 255}, {0, 0, 255, 255});
  for (CMTexture* t : {&mask, &red}) device->CreateTexture(t, true);
  CTileOverlay overlay(*device, map);
  overlay.CreateBuffers();
  overlay.mTerrainTextures[0] = &red;
  overlay.mTerrainTextures[1] = &mask;
  overlay.mTerrainMaskAlpha = true;
  overlay.mTerrainBlending = 1;
  overlay.mTerrainMode = CTileOverlay::MODE_TERRAIN;
  DrawTwoTiles(overlay, 0xFF00FF00u);  // the ground below is green
  EXPECT_TRUE(testsupport::ColourNear(Pixel(16, 32), 0xFF00FF00u, 3)) << std::hex << Pixel(16, 32);
  EXPECT_TRUE(testsupport::ColourNear(Pixel(48, 32), 0xFF800000u, 3)) << std::hex << Pixel(48, 32);
  overlay.DeleteBuffers();
  for (CMTexture* t : {&mask, &red}) t->Release();
}

TEST_F(GroundGl, AQuadCasterDarkensTheGroundUnderIt) {
  LookDown();
  CMGroundShadows shadows(*device, 1);
  shadows.mShadowColour = 0x00404040u;
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(shadows.mShadowColour);
  ASSERT_TRUE(shadows.CanCast());
  shadows.SetupShadowProjection(camera);
  // A 20-unit square 10 units above the ground, lit from straight above.
  COverlayVertex quad[6];
  testsupport::CasterSquare(0.0f, 0.0f, 10.0f, quad);
  shadows.RenderToTexturePass(quad);
  DrawGroundUnder(shadows);
  EXPECT_TRUE(testsupport::ColourNear(Pixel(32, 32), 0xFF424242u, 10)) << std::hex << Pixel(32, 32);
  EXPECT_TRUE(testsupport::ColourNear(Pixel(32, 10), 0xFFFFFFFFu, 4)) << std::hex << Pixel(32, 10);
  EXPECT_TRUE(testsupport::ColourNear(Pixel(10, 32), 0xFFFFFFFFu, 4)) << std::hex << Pixel(10, 32);
}

// A texture drawn again only where casters changed holds what a whole pass draws: the ground
// comes out the same, pixel for pixel, as under a texture drawn from nothing.
TEST_F(GroundGl, ATextureRedrawnWhereCastersChangedMatchesOneDrawnWhole) {
  LookDown();
  using TCasters = std::vector<const COverlayVertex*>;
  const auto cast = [&](CMGroundShadows& shadows, const TCasters& casters) {
    shadows.SetupShadowProjection(camera);
    device->SetTexture(nullptr, true);
    for (const COverlayVertex* caster : casters)
      shadows.RenderToTexturePass(*reinterpret_cast<const COverlayVertex(*)[6]>(caster));
    shadows.FlushCasters();
  };
  const auto ground = [&](CMGroundShadows& shadows) {
    DrawGroundUnder(shadows);
    return testsupport::ReadBackBufferPixels(device->GetD3DDevice());
  };

  COverlayVertex big[6], small[6], aside[6], onBig[6];
  testsupport::CasterSquare(-20.0f, 0.0f, 12.0f, big);
  testsupport::CasterSquare(20.0f, 0.0f, 3.0f, small);
  testsupport::CasterSquare(26.0f, 4.0f, 3.0f, aside);
  testsupport::CasterSquare(-16.0f, 8.0f, 3.0f, onBig);
  const struct {
    const char* what;
    TCasters after;
  } cases[] = {{"the small one moved aside", {big, aside}}, {"the small one moved onto the big one", {big, onBig}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMGroundShadows redrawn(*device, 1), whole(*device, 1);
    for (CMGroundShadows* shadows : {&redrawn, &whole}) {
      shadows->mShadowColour = 0x00404040u;
      shadows->CreateShadowTexture();
      shadows->CreateSolidTexture(shadows->mShadowColour);
      ASSERT_TRUE(shadows->CanCast());
    }
    cast(redrawn, {big, small});
    backend->Config().keepLog = true;
    backend->ClearLog();
    cast(redrawn, c.after);
    EXPECT_GT(backend->CallCount("SetScissorRect"), 0u) << "drawn again only in part";
    backend->Config().keepLog = false;
    cast(whole, c.after);
    const std::vector<std::uint32_t> partly = ground(redrawn), fully = ground(whole);
    ASSERT_EQ(partly.size(), 64u * 64u);
    EXPECT_TRUE(partly == fully);
    const auto dark = std::count_if(fully.begin(), fully.end(), [](std::uint32_t p) { return (p & 0xFFu) < 0x80u; });
    EXPECT_GT(dark, 100) << "the casters' shadows are on the ground";
  }
}

}  // namespace
