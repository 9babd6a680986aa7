// The scene passes through the engine: the fog on the renderer and the device, marker quads
// on the tile overlay with the battle's textures looked up, and a whole scene drawn.
#include "engine/EngineDrawFixture.h"

#include "battle/view/UnitPoses.h"
#include "battleview/BattleSceneDrawing.h"
#include "engine/Renderer.h"
#include "engine/SceneGlobals.h"
#include "engine/Texture.h"
#include "engine/ground/TileOverlay.h"
#include "support/FlatTileOverlayHost.h"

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
      return handle == 7 ? &marker : nullptr;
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
  CMTexture marker;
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
