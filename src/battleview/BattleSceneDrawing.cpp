/*
 * Turns the steps of the battle scene into calls on the tile overlay, the renderer's fog settings
 * and the optional ground shadows. Work is batched, and each kind pairs its own opening and
 * closing calls: terrain and quads both open with the overlay's Begin but close with different
 * flushes, while shadows reset and flush the tile batch. Overlay triangles skip the batches and go
 * straight to the device.
 */
#include "battleview/BattleSceneDrawing.h"

#include "battle/view/UnitPoses.h"
#include "engine/Device.h"
#include "engine/Renderer.h"
#include "engine/SceneGlobals.h"
#include "engine/ground/GroundShadows.h"
#include "engine/ground/TileOverlay.h"

#include <utility>

CBattleSceneDrawing::CBattleSceneDrawing(CTileOverlay& tiles, CMRenderer& renderer, CMGroundShadows* shadows,
                                         TextureLookup textures)
    : mTiles(tiles), mRenderer(renderer), mShadows(shadows), mTextures(std::move(textures)) {}

void CBattleSceneDrawing::BeginScene() {
  mTiles.ResetTileBatch();
  mTiles.SetTerrainStates();
}

// The colour is cleared with the switch, so a later SwitchFogOn that should show a colour has to
// pass it again. gFrameFogOn stays as it was; only ClearFogFlag drops it here.
void CBattleSceneDrawing::SwitchFogOff() {
  mRenderer.mFog = 0;
  mRenderer.mFogColour = 0;
  SetLinearFog(&mRenderer);
}

// Without setColour the fog takes whatever colour the renderer still holds, which is 0 right after
// SwitchFogOff. The fields are written first because SetLinearFog works from the renderer it is
// handed.
void CBattleSceneDrawing::SwitchFogOn(bool setColour, std::uint32_t colour) {
  mRenderer.mFog = 1;
  if (setColour) mRenderer.mFogColour = colour;
  SetLinearFog(&mRenderer);
  gFrameFogOn = true;
}

void CBattleSceneDrawing::ClearFogFlag() { gFrameFogOn = false; }

void CBattleSceneDrawing::BeginTerrainBatch() { mTiles.Begin(); }

void CBattleSceneDrawing::DrawTerrainCell(const TTerrainCellDraw&) {}

void CBattleSceneDrawing::FlushTerrainBatch() { mTiles.FlushTerrain(); }

void CBattleSceneDrawing::BeginShadows() {
  if (mShadows) mShadows->SetShadowReceiverStates();
}

void CBattleSceneDrawing::BeginShadowBatch() { mTiles.ResetTileBatch(); }

void CBattleSceneDrawing::DrawTileShadow(std::int32_t, std::int32_t) {}

void CBattleSceneDrawing::FlushShadowBatch() { mTiles.FlushTileBatch(); }

void CBattleSceneDrawing::FinishShadows() {
  if (mShadows) mShadows->SetTileLightStates(mTileLightTexture);
}

void CBattleSceneDrawing::BeginQuads() { mTiles.Begin(); }

void CBattleSceneDrawing::AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation,
                                      float uL, float vT, float uR, float vB, std::uint32_t colour) {
  mTiles.AddTileQuad(mTextures ? mTextures(texture) : nullptr, x, y, rotation, uL, vT, uR, vB, colour);
}

void CBattleSceneDrawing::FlushQuads() { mTiles.Flush(); }

void CBattleSceneDrawing::SetQuadLift(float lift) {
  if (mLiftQuads) mLiftQuads(lift);
}

// Only whole triangles are drawn: 7 vertices give 7 / 3 = 2 triangles and the last vertex is
// dropped. Depth writes are turned back on afterwards, but alpha blending stays enabled.
void CBattleSceneDrawing::DrawOverlayTriangles(std::uint32_t texture, const TOverlayVertex* vertices,
                                               std::uint32_t count) {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || count < 3) return;
  device->EnableAlphaBlend(true);
  device->EnableZWrite(false);
  device->SetTexture(mTextures ? mTextures(texture) : nullptr, true);
  device->DrawPrimitiveUP(vertices, 0, OVERLAY_VERTEX_FORMAT, count / 3, sizeof(TOverlayVertex));
  device->EnableZWrite(true);
}
