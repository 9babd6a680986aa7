// The tile batches: the shared index pattern, marker quads over tiles with their rotations
// and heights, the ring of buffers, terrain and tile-batch draws, and the tracer lines.
#include "engine/EngineDrawFixture.h"

#include "data/Tweak.h"
#include "engine/device/IndexBuffer.h"
#include "engine/textures/Texture.h"
#include "engine/ground/GroundStates.h"
#include "engine/ground/TileOverlay.h"
#include "engine/ground/Water.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

namespace {

using ::testing::ElementsAre;

// An 8 x 8 map whose corners rise one level per column, every tile drawn except (7, 7).
class Map : public CTileOverlayHost {
 public:
  bool IsTileDrawn(std::int32_t x, std::int32_t y) const override { return !(x == 7 && y == 7); }
  std::int16_t CornerHeight(std::int32_t x, std::int32_t) const override { return static_cast<std::int16_t>(x * 256 + 17); }
  float GroundOffset(std::int32_t x, std::int32_t y) const override { return (x < 0 || y < 0) ? 0.0f : 0.5f; }
  float OverlayLift() const override { return 1.0f; }
};

class TileBatches : public EngineDrawFixture {
 protected:
  void SetUp() override {
    EngineDrawFixture::SetUp();
    gTweak.Set(TWEAK_HEIGHT_STEP, 10);
    overlay = std::make_unique<CTileOverlay>(*device, map);
    overlay->CreateBuffers();
    markers.mWidth = markers.mHeight = 64;
    other.mWidth = other.mHeight = 64;
  }
  void TearDown() override {
    overlay.reset();
    gTweak.Set(TWEAK_HEIGHT_STEP, 0);
    gTweak.Set(TWEAK_NO_WATER, 0);
    EngineDrawFixture::TearDown();
  }
  std::vector<COverlayVertex> Quad(std::uint32_t ring, std::uint32_t tile = 0) {
    auto all = Records<COverlayVertex>(overlay->GetRingBuffer(ring), (tile + 1) * 5);
    return {all.begin() + tile * 5, all.end()};
  }

  // One terrain tile of a masked layer without a blend mask, flushed with the log cleared first.
  void DrawMaskedTile(CMTexture& picture, CMTexture& mask, std::uint32_t blending) {
    overlay->mTerrainTextures[0] = &picture;
    overlay->mTerrainTextures[1] = &mask;
    overlay->mTerrainMaskAlpha = true;
    overlay->mTerrainBlending = blending;
    overlay->mTerrainMode = CTileOverlay::MODE_TERRAIN;
    overlay->SetTerrainStates();
    overlay->Begin();
    CTileVertex tile[5] = {};
    overlay->AddTerrainTile(tile);
    backend.ClearLog();
    overlay->FlushTerrain();
  }

  Map map;
  std::unique_ptr<CTileOverlay> overlay;
  CMTexture markers;  // no image: only its size is read
  CMTexture other;
};

TEST_F(TileBatches, EveryTileOfABatchIsFourTrianglesAroundItsCentre) {
  auto* indices = dynamic_cast<GfxRecordingIndexBuffer*>(overlay->GetIndexBuffer()->GetD3DBuffer());
  ASSERT_TRUE(indices);
  ASSERT_EQ(indices->Data().size(), 1536u * 2);
  std::vector<std::uint16_t> all(1536);
  std::memcpy(all.data(), indices->Data().data(), all.size() * 2);
  EXPECT_THAT(std::vector<std::uint16_t>(all.begin(), all.begin() + 12), ElementsAre(0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4));
  EXPECT_THAT(std::vector<std::uint16_t>(all.end() - 12, all.end()),
              ElementsAre(635, 637, 636, 635, 638, 637, 635, 639, 638, 635, 636, 639));
}

TEST_F(TileBatches, AMarkerQuadTakesItsTextureCornersByRotation) {
  struct Case {
    std::int32_t rotation;
    float u[4], v[4];  // corners (x, y), (x+1, y), (x+1, y+1), (x, y+1)
  };
  // Rectangle 0.25..0.75 across, 0..0.5 down, inset by half a texel of 64.
  const float l = 0.25f + 0.5f / 64, r = 0.75f - 0.5f / 64, t = 0.5f / 64, b = 0.5f - 0.5f / 64;
  const Case cases[] = {
      {0, {l, r, r, l}, {t, t, b, b}},
      {1, {l, l, r, r}, {b, t, t, b}},
      {2, {r, l, l, r}, {b, b, t, t}},  // turned half round: (x, y) gets (uR, vB)
      {3, {r, r, l, l}, {t, b, b, t}},
      {7, {r, r, l, l}, {t, b, b, t}},  // anything else acts as 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    const std::uint32_t ring = overlay->GetRingIndex();
    overlay->Begin();
    overlay->AddTileQuad(&markers, 2, 3, c.rotation, 0.25f, 0.0f, 0.75f, 0.5f, 0xFF00FF00u);
    overlay->Flush();
    const auto v = Quad(ring);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(v[k + 1].u, c.u[k]);
      EXPECT_FLOAT_EQ(v[k + 1].v, c.v[k]);
      EXPECT_EQ(v[k + 1].colour, 0xFF00FF00u);
    }
  }
}

TEST_F(TileBatches, AMarkerQuadFollowsTheCornerHeights) {
  overlay->Begin();
  overlay->AddTileQuad(&markers, 2, 3, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
  overlay->AddTileQuad(&markers, 7, 7, 0, 0, 0, 1, 1, 0xFFFFFFFFu);  // not drawn: nothing queued
  EXPECT_EQ(overlay->GetQuadCount(), 1u);
  overlay->Flush();
  const auto v = Quad(0);
  // Base 1 (lift) + 0.1 + 0.5 (ground); corners at levels 2 and 3 of 10 units.
  const float base = 1.0f + 0.1f + 0.5f;
  EXPECT_FLOAT_EQ(v[0].x, 80.0f);
  EXPECT_FLOAT_EQ(v[0].z, -112.0f);
  EXPECT_FLOAT_EQ(v[0].y, 25.0f + base);
  EXPECT_FLOAT_EQ(v[1].x, 64.0f);
  EXPECT_FLOAT_EQ(v[1].y, 20.0f + base);
  EXPECT_FLOAT_EQ(v[1].z, -96.0f);
  EXPECT_FLOAT_EQ(v[2].x, 96.0f);
  EXPECT_FLOAT_EQ(v[2].y, 30.0f + base);
  EXPECT_FLOAT_EQ(v[3].z, -128.0f);
  EXPECT_FLOAT_EQ(v[4].y, 20.0f + base);
}

TEST_F(TileBatches, The129thQuadOrAnotherTextureStartsANewDraw) {
  overlay->Begin();
  backend.ClearLog();
  for (int i = 0; i < 129; ++i) overlay->AddTileQuad(&markers, i % 7, i / 7 % 7, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
  overlay->AddTileQuad(&other, 0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
  overlay->Flush();
  EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 640, 0, 512)", "DrawIndexedPrimitive(4, 0, 0, 5, 0, 4)",
                                   "DrawIndexedPrimitive(4, 0, 0, 5, 0, 4)"));
  EXPECT_EQ(overlay->GetRingIndex(), 3u);
  EXPECT_EQ(overlay->GetOverlayTexture(), &other);
  // Overlay vertices, blended, without z writes while drawn.
  EXPECT_EQ(StateAtDraw("SetFVF("), std::to_string(OVERLAY_VERTEX_FORMAT));
  EXPECT_EQ(StateAtDraw("SetRenderState(14, "), "0");
  EXPECT_EQ(StateAtDraw("SetRenderState(27, "), "1");
  EXPECT_EQ(Recording().RenderState(D3DRS_ZWRITEENABLE), 1u);
}

TEST_F(TileBatches, FlushingNothingOnlyUnlocksAndKeepsTheRingWhereItWas) {
  overlay->Begin();
  EXPECT_TRUE(overlay->GetRingBuffer(0)->IsLocked());
  backend.ClearLog();
  overlay->Flush();
  overlay->FlushTerrain();
  EXPECT_FALSE(overlay->GetRingBuffer(0)->IsLocked());
  EXPECT_EQ(overlay->GetRingIndex(), 0u);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(backend.CallCount("SetRenderState"), 0u);
  // The ring goes round: the 17th draw comes back to the first buffer.
  for (int i = 0; i < 17; ++i) {
    overlay->Begin();
    overlay->AddTileQuad(&markers, 1, 1, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    overlay->Flush();
  }
  EXPECT_EQ(overlay->GetRingIndex(), 1u);
}

TEST_F(TileBatches, TerrainBlendsTwoTexturesByTheMaskInFourStages) {
  CMTexture mask, grass, rock;
  overlay->mBlendMask = &mask;
  overlay->mTerrainTextures[0] = &grass;
  overlay->mTerrainTextures[1] = &rock;
  overlay->mTerrainMode = CTileOverlay::MODE_TERRAIN;
  overlay->SetTerrainStates();
  overlay->Begin();
  CTileVertex tile[5] = {};
  for (int i = 0; i < 130; ++i) overlay->AddTerrainTile(tile);
  backend.ClearLog();
  overlay->FlushTerrain();
  EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 10, 0, 8)"));  // 128 went before
  EXPECT_EQ(overlay->GetRingIndex(), 2u);
  const std::string op = std::to_string(D3DTOP_BLENDCURRENTALPHA);
  EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 11, "), "1");  // the mask reads set 1
  EXPECT_EQ(StateAtDraw("SetTextureStageState(2, 1, "), op);
  EXPECT_EQ(StateAtDraw("SetTextureStageState(3, 1, "), std::to_string(D3DTOP_MODULATE));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(4, 1, "), std::to_string(D3DTOP_DISABLE));
  EXPECT_EQ(StateAtDraw("SetSamplerState(3, 8, "), std::to_string(FloatState(-2.0f)));
  EXPECT_EQ(StateAtDraw("SetFVF("), std::to_string(TILE_VERTEX_FORMAT));
  // Afterwards: one texture stage modulating, set indexes and bias back.
  EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_TEXCOORDINDEX), 0u);
  EXPECT_EQ(Recording().SamplerState(2, D3DSAMP_MIPMAPLODBIAS), 0u);
  EXPECT_EQ(Recording().Texture(2), nullptr);
}

// A masked layer without a blend mask would read a white stand-in on stage 0 and nothing on
// stage 3: it takes two stages (the mask, then the picture lit by the vertex colour) and leaves
// the device as the four stages do, so that what follows draws the same.
TEST_F(TileBatches, AMaskedLayerWithoutABlendMaskTakesTwoStagesAndLeavesTheFourStagesStates) {
  CMTexture grass, mask;
  DrawMaskedTile(grass, mask, 1);
  EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 5, 0, 4)"));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 1, "), std::to_string(D3DTOP_SELECTARG1));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 11, "), "0");  // the mask on the picture's set
  EXPECT_EQ(StateAtDraw("SetSamplerState(0, 1, "), std::to_string(D3DTADDRESS_WRAP));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 1, "), std::to_string(D3DTOP_MODULATE));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 3, "), std::to_string(D3DTA_DIFFUSE));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 4, "), std::to_string(D3DTOP_SELECTARG1));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 5, "), std::to_string(D3DTA_CURRENT));
  EXPECT_EQ(StateAtDraw("SetTextureStageState(2, 1, "), std::to_string(D3DTOP_DISABLE));
  // Afterwards: the states the four stages leave.
  const GfxRecordingDevice& after = Recording();
  EXPECT_EQ(after.TextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(after.TextureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
  EXPECT_EQ(after.TextureStageState(2, D3DTSS_COLOROP), D3DTOP_SELECTARG2);
  EXPECT_EQ(after.TextureStageState(2, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
  EXPECT_EQ(after.TextureStageState(3, D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(after.TextureStageState(3, D3DTSS_COLORARG2), D3DTA_DIFFUSE);
  EXPECT_EQ(after.TextureStageState(4, D3DTSS_COLOROP), D3DTOP_DISABLE);
  for (std::uint32_t stage = 0; stage < 4; ++stage) {
    EXPECT_EQ(after.TextureStageState(stage, D3DTSS_TEXCOORDINDEX), stage);
    EXPECT_EQ(after.Texture(stage), nullptr);
  }
  EXPECT_EQ(after.SamplerState(0, D3DSAMP_ADDRESSU), D3DTADDRESS_WRAP);
  EXPECT_EQ(after.SamplerState(2, D3DSAMP_ADDRESSV), D3DTADDRESS_WRAP);
  EXPECT_EQ(after.SamplerState(1, D3DSAMP_MIPMAPLODBIAS), 0u);
}

// The base layer is drawn without blending: its mask's alpha would reach no pixel, so stage 0
// passes the vertex colour on instead of reading the mask, and the picture on stage 1 is lit as
// in a blended layer. A blended layer reads the mask there; both leave the same states.
TEST_F(TileBatches, TheBaseLayerReadsNoMaskAndABlendedLayerDoes) {
  for (const std::uint32_t blending : {0u, 1u}) {
    SCOPED_TRACE(blending);
    CMTexture grass, mask;
    DrawMaskedTile(grass, mask, blending);
    EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 5, 0, 4)"));
    const std::string first = std::to_string(blending ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 1, "), std::to_string(D3DTOP_SELECTARG1));
    EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 2, "), first);
    EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 5, "), first);
    EXPECT_EQ(StateAtDraw("SetRenderState(27, "), blending ? "1" : "0");  // alpha blending
    EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 1, "), std::to_string(D3DTOP_MODULATE));
    EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 2, "), std::to_string(D3DTA_TEXTURE));
    EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 3, "), std::to_string(D3DTA_DIFFUSE));
    EXPECT_EQ(StateAtDraw("SetTextureStageState(2, 1, "), std::to_string(D3DTOP_DISABLE));
    const GfxRecordingDevice& after = Recording();
    EXPECT_EQ(after.TextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(after.TextureStageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(after.Texture(0), nullptr);
    EXPECT_EQ(after.SamplerState(0, D3DSAMP_ADDRESSU), D3DTADDRESS_WRAP);
  }
}

// Without bump mapping the water is its reflection along the tiles' own coordinates, then the
// reflection's mask through the map's blend mask; with NoWater it is terrain.
TEST_F(TileBatches, WaterWithoutBumpMappingIsItsReflectionFlatAndTerrainWithNoWater) {
  CMTexture blend;
  overlay->mBlendMask = &blend;
  const std::string draw = "DrawIndexedPrimitive(4, 0, 0, 5, 0, 4)";
  for (int noWater : {1, 0}) {
    SCOPED_TRACE(noWater);
    gTweak.Set(TWEAK_NO_WATER, noWater);
    CMWater water(device.get(), "dummy");  // the recording device reports no bump mapping
    ASSERT_FALSE(water.IsBumpEnabled());
    EXPECT_EQ(water.IsSurfaceOn(), noWater == 0);
    overlay->mWater = &water;
    overlay->mTerrainMode = CTileOverlay::MODE_WATER;
    overlay->Begin();
    CTileVertex tile[5] = {};
    overlay->AddTerrainTile(tile);
    backend.ClearLog();
    overlay->FlushTerrain();
    if (noWater) {
      EXPECT_THAT(Draws(), ElementsAre(draw));
      EXPECT_EQ(StateAtDraw("SetTextureStageState(2, 1, "), std::to_string(D3DTOP_BLENDCURRENTALPHA));
      EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 1, "), std::to_string(D3DTOP_SELECTARG1));
      continue;
    }
    ASSERT_THAT(Draws(), ElementsAre(draw, draw));
    // The reflection times the vertex colour, along coordinate set 0, with nothing after it.
    EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 1, ", 0), std::to_string(D3DTOP_MODULATE));
    EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 11, ", 0), "0");
    EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 1, ", 0), std::to_string(D3DTOP_DISABLE));
    // Its mask blended over it where the map's blend mask (set 1, on stage 1) lets it.
    EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 11, ", 1), "1");
    EXPECT_EQ(StateAtDraw("SetTextureStageState(1, 4, ", 1), std::to_string(D3DTOP_SELECTARG1));
    EXPECT_EQ(StateAtDraw("SetTextureStageState(2, 1, ", 1), std::to_string(D3DTOP_DISABLE));
    EXPECT_EQ(StateAtDraw("SetRenderState(27, ", 1), "1");
    // Afterwards one stage modulates again and no blend mask is left bound.
    EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    EXPECT_EQ(Recording().TextureStageState(1, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(Recording().Texture(1), nullptr);
    EXPECT_EQ(Recording().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
  }
  overlay->mWater = nullptr;
}

TEST_F(TileBatches, TheTileBatchDrawsInTheFormatThePassForced) {
  device->SetDefaultVertexFormat(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0));
  overlay->ResetTileBatch();
  CTileVertex tile[5] = {};
  backend.ClearLog();
  for (int i = 0; i < 129; ++i) overlay->AddTileVertices(tile, sizeof(CTileVertex));
  overlay->FlushTileBatch();
  overlay->FlushTileBatch();
  EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 640, 0, 512)", "DrawIndexedPrimitive(4, 0, 0, 5, 0, 4)"));
  EXPECT_EQ(StateAtDraw("SetFVF("), std::to_string(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0)));
  EXPECT_EQ(overlay->GetTileBatchCount(), 0u);
}

TEST_F(TileBatches, TracersTakeTheirTypesRowAndTheQueueEmpties) {
  CTracerQueue queue;
  for (int i = 0; i < 65; ++i) EXPECT_EQ(queue.Add({{0, 0, 0}, {10, 0, 0}, 15}), i < 64);
  COverlayVertex line[2];
  WriteTracerVertices(queue.lines[0], 0.5f, line);
  EXPECT_FLOAT_EQ(line[0].v, 0.96875f);
  EXPECT_FLOAT_EQ(line[1].v, 0.96875f);
  EXPECT_FLOAT_EQ(line[1].u, 8.5f);
  EXPECT_EQ(line[0].colour, 0xFFFFFFFFu);
  backend.ClearLog();
  DrawTracers(*device, queue, &markers);
  EXPECT_THAT(backend.Calls("DrawPrimitiveUP"), ElementsAre("DrawPrimitiveUP(2, 64, 24)"));
  EXPECT_EQ(queue.count, 0u);
  EXPECT_EQ(Recording().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
  backend.ClearLog();
  DrawTracers(*device, queue, &markers);
  EXPECT_TRUE(backend.Log().empty());
}

}  // namespace
