// A 3 x 3 map's terrain cells drawn on the OpenGL backend, offscreen, looked at straight from
// above: each tile shows its atlas square, turned by its rotation and lit by its light
// colours; a change of texture between cells draws both batches; a tile without a cell stays
// clear.
#include "engine/EngineGlFixture.h"

#include "battleview/frame/BattleSceneDrawing.h"
#include "engine/maths/Matrix.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "engine/ground/TileOverlay.h"
#include "support/ColourNear.h"
#include "support/FlatTileOverlayHost.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kSize = 96;   // three tiles of 32 pixels
constexpr std::uint32_t kAtlas = 1, kBlueAtlas = 2;
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u,
                        kCyan = 0xFF00FFFFu;

// A 64 x 64 atlas: squares of 8 x 8 texels. Square (0, 0) red, (1, 0) green, (2, 0) yellow on
// its left half and cyan on its right; the rest `rest`.
void PaintAtlas(CMTexture& texture, std::uint32_t rest) {
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::uint32_t colour = rest;
      if (y < 8 && x < 8) colour = kRed;
      if (y < 8 && x >= 8 && x < 16) colour = kGreen;
      if (y < 8 && x >= 16 && x < 24) colour = x < 20 ? kYellow : kCyan;
      std::uint8_t* texel = texture.GetImage() + (y * 64 + x) * 4;
      texel[0] = colour & 0xFF;
      texel[1] = colour >> 8 & 0xFF;
      texel[2] = colour >> 16 & 0xFF;
      texel[3] = 0xFF;
    }
  }
}

class BattleTerrainCellsGl : public EngineGlFixture<kSize> {
 protected:
  void TearDown() override {
    EngineGlFixture::TearDown();
    gFrameFogOn = false;
  }

  testsupport::CFlatTileOverlayHost host;
};

TEST_F(BattleTerrainCellsGl, EachTileShowsItsTurnedSquareLitByItsColours) {
  CMTexture atlas(64, 64, 0x8888), blue(64, 64, 0x8888);
  PaintAtlas(atlas, 0xFF808080u);
  PaintAtlas(blue, kBlue);
  device->CreateTexture(&atlas, true);
  device->CreateTexture(&blue, true);
  CTileOverlay overlay(*device, host);
  overlay.CreateBuffers();
  CMRenderer renderer{CMRendererSettings{}};
  CBattleSceneDrawing drawing(overlay, renderer, nullptr, [&](std::uint32_t handle) -> CMTexture* {
    return handle == kAtlas ? &atlas : handle == kBlueAtlas ? &blue : nullptr;
  });
  CBattleMap map;
  map.Allocate(3, 3, false, 0, 0, 0);
  drawing.SetMap(&map);

  // World x 0..96 to the screen's width, world z 0..-96 from its top to its bottom.
  CMMatrix view;
  view.m[0][0] = 1.0f / 48.0f;
  view.m[1][1] = 0.0f;
  view.m[2][1] = 1.0f / 48.0f;
  view.m[2][2] = 0.0f;
  view.m[3][0] = -1.0f;
  view.m[3][1] = 1.0f;
  view.m[3][2] = 0.5f;
  device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  device->BeginScene();
  device->SetTransform(D3DTS_VIEW, view);
  device->SetTransform(D3DTS_PROJECTION, CMMatrix());
  device->SetCullMode(0);
  drawing.BeginScene();
  drawing.BeginTerrainBatch();
  const auto cell = [&](std::uint32_t texture, std::uint8_t square, std::int32_t x, std::int32_t y,
                        std::int32_t rotation, std::uint32_t light) {
    TTerrainCellDraw draw;
    draw.cell.texture = texture;
    draw.cell.texX = square;
    draw.cell.flags = TILE_CELL_TEXTURED;
    draw.x = x;
    draw.y = y;
    draw.rotation = rotation;
    std::fill(std::begin(draw.colours), std::end(draw.colours), light);
    drawing.DrawTerrainCell(draw);
  };
  cell(kAtlas, 0, 0, 0, 0, 0xFFFFFFFFu);       // red
  cell(kAtlas, 1, 1, 0, 0, 0xFFFFFFFFu);       // green
  cell(kAtlas, 2, 2, 0, 0, 0xFFFFFFFFu);       // yellow | cyan
  cell(kAtlas, 2, 0, 1, 2, 0xFFFFFFFFu);       // half a turn: cyan | yellow
  cell(kAtlas, 0, 1, 1, 0, 0xFF808080u);       // red at half light
  cell(kBlueAtlas, 4, 2, 1, 0, 0xFFFFFFFFu);   // another texture: a batch of its own
  drawing.FlushTerrainBatch();
  device->EndScene();

  struct Probe {
    std::uint32_t x, y, colour;
  };
  const Probe probes[] = {
      {16, 16, kRed},     {48, 16, kGreen},       {72, 16, kYellow}, {88, 16, kCyan},
      {8, 48, kCyan},     {24, 48, kYellow},      {48, 48, 0xFF800000u}, {80, 48, kBlue},
      {16, 80, 0xFF000000u}, {80, 80, 0xFF000000u},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(testsupport::ColourNear(Pixel(p.x, p.y), p.colour, 4))
        << p.x << "," << p.y << ": " << std::hex << Pixel(p.x, p.y) << " not " << p.colour;
  }
  drawing.SetMap(nullptr);
  overlay.DeleteBuffers();
  atlas.Release();
  blue.Release();
}

}  // namespace
