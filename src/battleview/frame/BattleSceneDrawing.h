#pragma once
// The battle's scene passes drawn through the 3D engine: tile batches and marker quads on the
// tile overlay, the fog through the renderer's fog settings, and the shadow states of the
// ground shadows. The terrain cells and the tiles' shadow fans are built by the terrain cells
// and queued on the tile overlay's batches.
#include "battleview/frame/BattleSceneTarget.h"
#include "battleview/ground/BattleTerrainCells.h"

#include <cstdint>
#include <functional>

class CBattleMap;
class CMGroundShadows;
class CMRenderer;
class CMTexture;
class CMWater;
class CTileOverlay;

class CBattleSceneDrawing : public CBattleSceneTarget, private CBattleTerrainBatch {
 public:
  // The engine's texture of a battle texture handle (null for none).
  using TextureLookup = std::function<CMTexture*(std::uint32_t)>;

  // `shadows` may be null (no shadow passes are drawn then).
  CBattleSceneDrawing(CTileOverlay& tiles, CMRenderer& renderer, CMGroundShadows* shadows, TextureLookup textures);

  void BeginScene() override;
  void SwitchFogOff() override;
  void SwitchFogOn(bool setColour, std::uint32_t colour) override;
  void ClearFogFlag() override;
  void BeginTerrainBatch() override;
  void DrawTerrainCell(const TTerrainCellDraw& cell) override;
  void FlushTerrainBatch() override;
  void BeginShadows() override;
  void BeginShadowBatch() override;
  void DrawTileShadow(std::int32_t x, std::int32_t y) override;
  void FlushShadowBatch() override;
  void FinishShadows() override;
  // Against the current camera and the frame's fog record.
  bool FogReaches(std::int32_t x, std::int32_t y) const override;
  // Against the ground shadows' record of this frame's casters.
  bool ShadowMayFall(std::int32_t x, std::int32_t y) const override;
  void BeginQuads() override;
  void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL, float vT,
                   float uR, float vB, std::uint32_t colour) override;
  void FlushQuads() override;
  void SetQuadLift(float lift) override;
  void DrawOverlayTriangles(std::uint32_t texture, const TOverlayVertex* vertices, std::uint32_t count) override;

  // The map the terrain cells stand on; null draws no cells.
  void SetMap(const CBattleMap* map) { mCells.SetMap(map); }
  // The water surface; water cells take its own look only while it has one.
  void SetWater(CMWater* water);
  // The ground shadows the shadow passes lay over the tiles (null: none).
  void SetShadows(CMGroundShadows* shadows) { mShadows = shadows; }

  // The texture the tile light pass after the shadows adds on (null: none).
  CMTexture* mTileLightTexture = nullptr;
  // Where the quads' lift goes (the tile overlay's host); null leaves them on the ground.
  std::function<void(float)> mLiftQuads;

 protected:
  // The terrain batch on the tile overlay.
  void Begin() override;
  void Draw(const TTerrainBatchState& state) override;
  void AddCell(const CTileVertex (&vertices)[CTileOverlay::TILE_VERTICES]) override;
  void AddFan(const TProjectedFanVertex (&vertices)[CTileOverlay::TILE_VERTICES]) override;
  void TextureSize(std::uint32_t texture, std::uint32_t& width, std::uint32_t& height) const override;

  CMTexture* Lookup(std::uint32_t texture) const { return mTextures && texture ? mTextures(texture) : nullptr; }

  CTileOverlay& mTiles;
  CMRenderer& mRenderer;
  CMGroundShadows* mShadows;
  TextureLookup mTextures;
  CMWater* mWater = nullptr;
  CBattleTerrainCells mCells{*this};
};
