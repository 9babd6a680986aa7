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
#include "support/ColourNear.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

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

  testsupport::CFlatTileOverlayHost map;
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
  CMCamera camera;
  camera.mEye = CMVector3(0.0f, 200.0f, 0.0f);
  camera.mForward = CMVector3(0.0f, -1.0f, 0.0f);
  camera.mUp = CMVector3(0.0f, 0.0f, 1.0f);
  camera.BuildView();
  CMMatrix projection;
  CMCamera::SetProjection(64.0f, 64.0f, camera, projection, device.get());
  device->SetTransform(D3DTS_VIEW, camera.mView);

  CMGroundShadows shadows(*device, 1);
  shadows.mShadowColour = 0x00404040u;
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(shadows.mShadowColour);
  ASSERT_TRUE(shadows.CanCast());
  device->SetCullMode(0);
  device->LightingOff();
  shadows.SetupShadowProjection(camera);
  // A 20-unit square 10 units above the ground, lit from straight above.
  const COverlayVertex a{-10, 10, -10, 0xFFFFFFFFu, 0, 0}, b{10, 10, -10, 0xFFFFFFFFu, 1, 0},
      c{10, 10, 10, 0xFFFFFFFFu, 1, 1}, d{-10, 10, 10, 0xFFFFFFFFu, 0, 1};
  const COverlayVertex quad[6] = {a, b, c, a, c, d};
  shadows.RenderToTexturePass(quad);

  // The receiver: one tile of ground 128 units wide, white, its coordinates its own ground point.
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
  EXPECT_TRUE(testsupport::ColourNear(Pixel(32, 32), 0xFF424242u, 10)) << std::hex << Pixel(32, 32);
  EXPECT_TRUE(testsupport::ColourNear(Pixel(32, 10), 0xFFFFFFFFu, 4)) << std::hex << Pixel(32, 10);
  EXPECT_TRUE(testsupport::ColourNear(Pixel(10, 32), 0xFFFFFFFFu, 4)) << std::hex << Pixel(10, 32);
  overlay.DeleteBuffers();
}

}  // namespace
