#pragma once
// The battle's scene passes drawn through the 3D engine: tile batches and marker quads on the
// tile overlay, the fog through the renderer's fog settings, and the shadow states of the
// ground shadows. The terrain cells and the tiles' shadow fans are drawn by the terrain
// drawing, which overrides DrawTerrainCell and DrawTileShadow; here they draw nothing.
#include "battleview/BattleSceneTarget.h"

#include <cstdint>
#include <functional>

class CMGroundShadows;
class CMRenderer;
class CMTexture;
class CTileOverlay;

class CBattleSceneDrawing : public CBattleSceneTarget {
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
  void BeginQuads() override;
  void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL, float vT,
                   float uR, float vB, std::uint32_t colour) override;
  void FlushQuads() override;
  void SetQuadLift(float lift) override;
  void DrawOverlayTriangles(std::uint32_t texture, const TOverlayVertex* vertices, std::uint32_t count) override;

  // The texture the tile light pass after the shadows adds on (null: none).
  CMTexture* mTileLightTexture = nullptr;
  // Where the quads' lift goes (the tile overlay's host); null leaves them on the ground.
  std::function<void(float)> mLiftQuads;

 protected:
  CTileOverlay& mTiles;
  CMRenderer& mRenderer;
  CMGroundShadows* mShadows;
  TextureLookup mTextures;
};
