// The scene passes through the engine: the fog on the renderer and the device, marker quads
// on the tile overlay with the battle's textures looked up, and a whole scene drawn; terrain
// cells and shadow fans reach the overlay's batches.
#include "engine/EngineDrawFixture.h"

#include "battle/view/UnitPoses.h"
#include "battleview/frame/BattleSceneDrawing.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "engine/ground/GroundStates.h"
#include "engine/ground/TileOverlay.h"
#include "support/FlatTileOverlayHost.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class BattleSceneDrawingTest : public EngineDrawFixture {
 protected:
  void SetUp() override {
    EngineDrawFixture::SetUp();
    overlay = std::make_unique<CTileOverlay>(*device, map);
    overlay->CreateBuffers();
    marker.mWidth = marker.mHeight = 64;
    drawing = std::make_unique<CBattleSceneDrawing>(*overlay, renderer, nullptr, [this](std::uint32_t handle) {
      return handle == 7 ? &marker : handle == 8 ? &cellMask : nullptr;
    });
  }
  void TearDown() override {
    drawing.reset();
    overlay.reset();
    gFrameFogOn = false;
    EngineDrawFixture::TearDown();
  }
  std::size_t Count(const std::string& call) const {
    const auto& log = backend.Log();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), call));
  }

  testsupport::CFlatTileOverlayHost map;
  CMRenderer renderer{CMRendererSettings{}};
  CMTexture marker, cellMask;
  std::unique_ptr<CTileOverlay> overlay;
  std::unique_ptr<CBattleSceneDrawing> drawing;
};

TEST_F(BattleSceneDrawingTest, TheFogGoesThroughTheRendererAndTheFramesFlag) {
  renderer.mFogColour = 0xFF123456u;
  const std::size_t fogOn = Count("SetRenderState(28, 1)"), fogOff = Count("SetRenderState(28, 0)");
  drawing->SwitchFogOn(false, 0);
  EXPECT_EQ(renderer.mFog, 1);
  EXPECT_EQ(renderer.mFogColour, 0xFF123456u);   // as it stood
  EXPECT_TRUE(gFrameFogOn);
  EXPECT_EQ(Count("SetRenderState(28, 1)"), fogOn + 1);

  drawing->SwitchFogOn(true, 0xFF405060u);
  EXPECT_EQ(renderer.mFogColour, 0xFF405060u);

  drawing->SwitchFogOff();
  EXPECT_EQ(renderer.mFog, 0);
  EXPECT_EQ(renderer.mFogColour, 0u);
  EXPECT_FALSE(gFrameFogOn);
  EXPECT_EQ(Count("SetRenderState(28, 0)"), fogOff + 1);

  // Clearing the flag leaves the device as it is.
  gFrameFogOn = true;
  const std::size_t calls = backend.Log().size();
  drawing->ClearFogFlag();
  EXPECT_FALSE(gFrameFogOn);
  EXPECT_EQ(backend.Log().size(), calls);
}

TEST_F(BattleSceneDrawingTest, MarkerQuadsTakeTheEnginesTextureOfTheHandle) {
  drawing->BeginQuads();
  drawing->AddTileQuad(7, 3, 4, 1, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
  EXPECT_EQ(overlay->GetQuadCount(), 1u);
  EXPECT_EQ(overlay->GetOverlayTexture(), &marker);
  drawing->AddTileQuad(99, 3, 5, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);   // no such texture: drawn untextured
  EXPECT_EQ(overlay->GetOverlayTexture(), nullptr);
  drawing->FlushQuads();
  EXPECT_EQ(Draws().size(), 2u);   // the change of texture drew the first quad
}

TEST_F(BattleSceneDrawingTest, TerrainCellsAreDrawnWithTheirPictureAndUnseenOnesAtHalfLight) {
  CBattleMap ground;
  ground.Allocate(4, 4, false, 0, 0, 0);
  ground.SetCorner(2, 3, 0x0100);  // a tile that is not flat keeps its four triangles
  drawing->SetMap(&ground);
  TTerrainCellDraw cell;
  cell.cell.texture = 7;
  cell.cell.mask = 8;
  cell.cell.flags = TILE_CELL_TEXTURED;
  cell.x = 1;
  cell.y = 2;
  cell.layer = 1;
  std::fill(std::begin(cell.colours), std::end(cell.colours), 0xFF80FF40u);
  cell.shade = true;
  drawing->BeginTerrainBatch();
  drawing->DrawTerrainCell(cell);
  cell.shade = false;
  drawing->DrawTerrainCell(cell);
  drawing->FlushTerrainBatch();
  ASSERT_EQ(Draws().size(), 1u);
  // The picture gives the colour, its mask the alpha of the layer above the base.
  EXPECT_EQ(overlay->mTerrainTextures[0], &marker);
  EXPECT_EQ(overlay->mTerrainTextures[1], &cellMask);
  EXPECT_TRUE(overlay->mTerrainMaskAlpha);
  EXPECT_EQ(overlay->mTerrainBlending, 1u);
  EXPECT_EQ(overlay->mTerrainMode, CTileOverlay::MODE_TERRAIN);
  const std::vector<CTileVertex> vertices = Records<CTileVertex>(overlay->GetRingBuffer(0), 10);
  EXPECT_EQ(vertices[1].colour, 0xFF408020u);
  EXPECT_EQ(vertices[6].colour, 0xFF80FF40u);
  EXPECT_FLOAT_EQ(vertices[1].x, 32.0f);
  EXPECT_FLOAT_EQ(vertices[1].z, -64.0f);
  // The inset comes from the picture's 64 texels.
  EXPECT_FLOAT_EQ(vertices[1].u0, 0.5f / 64.0f);

  // The shadow passes take the plain fan of each tile into the tile batch, drawn in the
  // format the shadow states force.
  ForceVertexFormat(*device, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0));
  drawing->BeginShadowBatch();
  drawing->DrawTileShadow(1, 2);
  EXPECT_EQ(overlay->GetTileBatchCount(), 1u);
  drawing->FlushShadowBatch();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(overlay->GetTileBatchCount(), 0u);
  const std::vector<TProjectedFanVertex> fan = Records<TProjectedFanVertex>(overlay->GetSingleBuffer(), 5);
  EXPECT_FLOAT_EQ(fan[0].s, 48.0f);
  EXPECT_FLOAT_EQ(fan[0].r, -80.0f);
  EXPECT_EQ(fan[3].colour, 0xFFFFFFFFu);
  drawing->SetMap(nullptr);
}

TEST_F(BattleSceneDrawingTest, TheQuadLiftGoesToItsHostAndDialsDrawAsTexturedTriangles) {
  float lift = -1.0f;
  drawing->SetQuadLift(3.0f);  // no host: nothing to do
  drawing->mLiftQuads = [&lift](float value) { lift = value; };
  drawing->SetQuadLift(7.5f);
  EXPECT_EQ(lift, 7.5f);

  TOverlayVertex vertices[6] = {};
  const std::size_t before = backend.Calls("DrawPrimitiveUP").size();
  drawing->DrawOverlayTriangles(7, vertices, 2);  // not one whole triangle
  EXPECT_EQ(backend.Calls("DrawPrimitiveUP").size(), before);
  drawing->DrawOverlayTriangles(7, vertices, 6);
  ASSERT_EQ(backend.Calls("DrawPrimitiveUP").size(), before + 1);
  EXPECT_EQ(backend.Calls("DrawPrimitiveUP").back(), "DrawPrimitiveUP(4, 2, 24)");
}

}  // namespace
