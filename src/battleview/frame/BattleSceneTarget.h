#pragma once
// What the battle's scene passes draw with: the scene and its fog, tile batches of terrain
// cells and of marker quads, and the shadow passes. CBattleSceneDrawing draws through the 3D
// engine; tests record the calls. Textures are the battle's texture handles.
#include "world/content/TileSets.h"

struct TOverlayVertex;

#include <cstdint>

// One terrain cell for the terrain drawing: the cell record, the tile, the layer's quarter
// turns, the layer, the tile's vertex colours (corners 0..3, centre) and whether the tile
// is shaded as not seen.
struct TTerrainCellDraw {
  TTileCell cell{};
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t rotation = 0;
  std::int32_t layer = 0;
  std::uint32_t colours[5] = {};
  bool shade = false;
};

class CBattleSceneTarget {
 public:
  virtual ~CBattleSceneTarget() = default;

  // The tile batch emptied (no texture, no tiles) and the scene begun.
  virtual void BeginScene() = 0;
  // The fog switched off with its colour set to 0 (the shadows draw without it).
  virtual void SwitchFogOff() = 0;
  // The fog switched on with its settings as they stand, with `setColour` in `colour`, and
  // the frame's fog flag set.
  virtual void SwitchFogOn(bool setColour, std::uint32_t colour) = 0;
  // The frame's fog flag cleared: the scene goes without fog.
  virtual void ClearFogFlag() = 0;

  // A batch of terrain cells: begun, filled cell by cell, drawn.
  virtual void BeginTerrainBatch() = 0;
  virtual void DrawTerrainCell(const TTerrainCellDraw& cell) = 0;
  virtual void FlushTerrainBatch() = 0;

  // The shadow passes: set up, then per pass a batch of one shadow fan per tile, then the
  // finish step between the two passes.
  virtual void BeginShadows() = 0;
  virtual void BeginShadowBatch() = 0;
  virtual void DrawTileShadow(std::int32_t x, std::int32_t y) = 0;
  virtual void FlushShadowBatch() = 0;
  virtual void FinishShadows() = 0;
  // False when the fog, as it stands, cannot reach any point of tile (x, y): the whole tile
  // lies nearer the camera than where the fog starts.
  virtual bool FogReaches(std::int32_t /*x*/, std::int32_t /*y*/) const { return true; }
  // False when no caster of this frame reached the shadow texture where it lies over tile
  // (x, y): there the texture is white, and multiplying by it changes nothing.
  virtual bool ShadowMayFall(std::int32_t /*x*/, std::int32_t /*y*/) const { return true; }

  // A batch of marker quads: begun, filled, drawn by FlushQuads.
  virtual void BeginQuads() = 0;
  // A marker quad over tile (x, y) with the texture square (uL, vT)-(uR, vB) turned by
  // `rotation` quarter turns; a full batch or another texture draws what was queued.
  virtual void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL,
                           float vT, float uR, float vB, std::uint32_t colour) = 0;
  virtual void FlushQuads() = 0;
  // World units the quads added from now on are raised by (0 unless a pass lifts them).
  virtual void SetQuadLift(float) {}
  // A list of `count` / 3 textured triangles over the map (the reaction-chance dials).
  virtual void DrawOverlayTriangles(std::uint32_t, const TOverlayVertex*, std::uint32_t) {}
};
