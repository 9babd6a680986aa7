#include "battleview/frame/BattleSceneDrawing.h"

#include "battle/queries/BattleMath.h"
#include "battle/view/UnitPoses.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/ground/GroundShadows.h"
#include "engine/textures/Texture.h"
#include "engine/ground/TileOverlay.h"
#include "engine/ground/Water.h"

#include <cmath>
#include <utility>

namespace {

// Unseen tiles (and the border band) are drawn at half their light.
constexpr std::uint32_t kUnseenShade = 128;
// World units kept between a tile left out of the fog's pass and where the fog starts.
constexpr float kFogMargin = 1.0f;

}  // namespace

CBattleSceneDrawing::CBattleSceneDrawing(CTileOverlay& tiles, CMRenderer& renderer, CMGroundShadows* shadows,
                                         TextureLookup textures)
    : mTiles(tiles), mRenderer(renderer), mShadows(shadows), mTextures(std::move(textures)) {}

void CBattleSceneDrawing::BeginScene() {
  mTiles.ResetTileBatch();
  mTiles.SetTerrainStates();
}

void CBattleSceneDrawing::SwitchFogOff() {
  mRenderer.mFog = 0;
  mRenderer.mFogColour = 0;
  SetLinearFog(&mRenderer);
}

void CBattleSceneDrawing::SwitchFogOn(bool setColour, std::uint32_t colour) {
  mRenderer.mFog = 1;
  if (setColour) mRenderer.mFogColour = colour;
  SetLinearFog(&mRenderer);
  gFrameFogOn = true;
}

void CBattleSceneDrawing::ClearFogFlag() { gFrameFogOn = false; }

void CBattleSceneDrawing::SetWater(CMWater* water) {
  mWater = water;
  TTerrainWater surface;
  surface.enabled = water && water->IsSurfaceOn();
  if (water) surface.repeat = water->GetTextureScale();
  mCells.SetWater(surface);
}

void CBattleSceneDrawing::BeginTerrainBatch() { mCells.BeginLayer(); }

void CBattleSceneDrawing::DrawTerrainCell(const TTerrainCellDraw& cell) {
  std::uint32_t colours[5];
  for (std::uint32_t i = 0; i < 5; ++i) {
    colours[i] = cell.shade ? ScaleColour(cell.colours[i], kUnseenShade, kUnseenShade, kUnseenShade) : cell.colours[i];
  }
  mCells.DrawTerrainPass(cell.cell, cell.x, cell.y, cell.rotation, cell.layer, colours, 0);
}

void CBattleSceneDrawing::FlushTerrainBatch() { mCells.DrawBatch(); }

void CBattleSceneDrawing::Begin() { mTiles.Begin(); }

void CBattleSceneDrawing::Draw(const TTerrainBatchState& state) {
  mTiles.mTerrainMode = state.lastWater == 1 ? CTileOverlay::MODE_WATER : CTileOverlay::MODE_TERRAIN;
  mTiles.mTerrainBlending = state.layer != 0 ? 1u : 0u;
  // The pair is the cell's picture and its mask: the picture gives the colour, the mask's
  // alpha lets the layers above the base show only where they cover (the base layer is drawn
  // without blending, so there the mask changes nothing). A cell without a mask is opaque.
  CMTexture* picture = Lookup(state.textures[0]);
  CMTexture* mask = Lookup(state.textures[1]);
  mTiles.mTerrainTextures[0] = picture;
  mTiles.mTerrainTextures[1] = mask ? mask : picture;
  mTiles.mTerrainMaskAlpha = true;
  mTiles.mWater = mWater;
  mTiles.FlushTerrain();
}

void CBattleSceneDrawing::AddCell(const CTileVertex (&vertices)[CTileOverlay::TILE_VERTICES]) {
  mTiles.AddTerrainTile(vertices);
}

void CBattleSceneDrawing::AddFan(const TProjectedFanVertex (&vertices)[CTileOverlay::TILE_VERTICES]) {
  mTiles.AddTileVertices(vertices, sizeof(TProjectedFanVertex));
}

void CBattleSceneDrawing::TextureSize(std::uint32_t texture, std::uint32_t& width, std::uint32_t& height) const {
  const CMTexture* found = Lookup(texture);
  width = found ? found->mWidth : 0;
  height = found ? found->mHeight : 0;
}

void CBattleSceneDrawing::BeginShadows() {
  if (mShadows) mShadows->SetShadowReceiverStates();
}

void CBattleSceneDrawing::BeginShadowBatch() { mTiles.ResetTileBatch(); }

void CBattleSceneDrawing::DrawTileShadow(std::int32_t x, std::int32_t y) { mCells.AddProjectedTileFan(x, y); }

void CBattleSceneDrawing::FlushShadowBatch() { mTiles.FlushTileBatch(); }

void CBattleSceneDrawing::FinishShadows() {
  if (mShadows) mShadows->SetTileLightStates(mTileLightTexture);
}

bool CBattleSceneDrawing::FogReaches(std::int32_t x, std::int32_t y) const {
  const CMCamera* camera = gCurrentCamera;
  if (!mRenderer.mFog || !camera) return true;
  // The fog grows with the distance along the view's axis; a tile all of whose vertices are
  // short of its start (with a margin for rounding) is reached nowhere, as points between
  // them lie nearer still.
  const CMVector3& f = camera->mForward;
  const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
  if (!(length > 0.0f)) return true;
  const float limit = (mRenderer.mFogStart - kFogMargin) * length;
  float positions[CTileOverlay::TILE_VERTICES][3];
  mCells.FanPositions(x, y, positions);
  for (const auto& p : positions) {
    const float depth = (p[0] - camera->mEye.x) * f.x + (p[1] - camera->mEye.y) * f.y + (p[2] - camera->mEye.z) * f.z;
    if (!(std::fabs(depth) < limit)) return true;
  }
  return false;
}

bool CBattleSceneDrawing::ShadowMayFall(std::int32_t x, std::int32_t y) const {
  if (!mShadows) return true;
  // The receiver pass looks the texture up at the tile's points on the ground plane.
  float positions[CTileOverlay::TILE_VERTICES][3];
  mCells.FanPositions(x, y, positions);
  for (auto& p : positions) p[1] = 0.0f;
  return mShadows->ShadowMayFall(positions, sizeof positions[0], CTileOverlay::TILE_VERTICES);
}

void CBattleSceneDrawing::BeginQuads() { mTiles.Begin(); }

void CBattleSceneDrawing::AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation,
                                      float uL, float vT, float uR, float vB, std::uint32_t colour) {
  mTiles.AddTileQuad(Lookup(texture), x, y, rotation, uL, vT, uR, vB, colour);
}

void CBattleSceneDrawing::FlushQuads() { mTiles.Flush(); }

void CBattleSceneDrawing::SetQuadLift(float lift) {
  if (mLiftQuads) mLiftQuads(lift);
}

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
