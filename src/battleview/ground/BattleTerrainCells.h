#pragma once
// CBattleTerrainCells: the ground of the battle map as fans of five vertices (a tile's centre,
// then its corners (x, y), (x+1, y), (x+1, y+1), (x, y+1)) at the heights of the map's first
// height grid, queued in the battle's terrain batch.
//
// A terrain cell shows one 1/8 x 1/8 square of its texture atlas, turned by the tile layer's
// quarter turns and inset by half a texel so that no neighbouring square bleeds in. While the
// water surface is on, water cells instead repeat the water texture across the map unturned
// and tint their corners with the water colours of the tiles that meet there, so that ponds
// of different colours run into each other. The second texture coordinates lay one texture
// over 64 x 64 tiles for the map's blend mask.
//
// Batching: cells are gathered until 128 are queued, until texture 0 changes on a run of
// normal cells, or until a run switches between water and normal cells; water cells are
// gathered regardless of their textures. A layer's first cell never breaks the batch.
#include "engine/ground/TileOverlay.h"
#include "world/content/TileSets.h"

#include <cstdint>

class CBattleMap;

// The projected-texture fan vertex (XYZ | DIFFUSE | TEX1 with four components): the
// texture coordinate is the vertex's world position (x, 0, z, 1).
struct TProjectedFanVertex {
  float x, y, z;
  std::uint32_t colour;
  float s, t, r, q;
};
static_assert(sizeof(TProjectedFanVertex) == 32);

// How the queued cells are to be drawn, as the batch stands when it is drawn.
struct TTerrainBatchState {
  std::int32_t layer = 0;          // 0 the base layer: drawn without blending
  std::int32_t lastWater = -1;     // -1 none yet, 0 normal cells, 1 water cells
  std::uint32_t textures[2] = {};  // the normal cells' texture pair, 0 for none
  std::uint32_t count = 0;         // cells queued
};

// Where the fans go: the battle's terrain batch and the tile batch of the projected passes.
class CBattleTerrainBatch {
 public:
  virtual ~CBattleTerrainBatch() = default;
  // The terrain batch begun again: nothing queued.
  virtual void Begin() = 0;
  // The queued cells drawn the way `state` says.
  virtual void Draw(const TTerrainBatchState& state) = 0;
  virtual void AddCell(const CTileVertex (&vertices)[CTileOverlay::TILE_VERTICES]) = 0;
  // A projected fan into the tile batch, which draws its queued fans first when it is full.
  virtual void AddFan(const TProjectedFanVertex (&vertices)[CTileOverlay::TILE_VERTICES]) = 0;
  // The texel size of a texture handle; 0 x 0 when it is not known.
  virtual void TextureSize(std::uint32_t texture, std::uint32_t& width, std::uint32_t& height) const = 0;
};

// The water surface as the cells see it: on while the water has a surface of its own.
struct TTerrainWater {
  bool enabled = false;
  float repeat = 0.3f;  // water texture repeats per tile
};

class CBattleTerrainCells {
 public:
  static constexpr std::uint32_t BATCH_CELLS = CTileOverlay::BATCH_TILES;

  explicit CBattleTerrainCells(CBattleTerrainBatch& batch) : mBatch(batch) {}

  // The map the fans stand on (heights, the tiles' terrain); null draws nothing.
  void SetMap(const CBattleMap* map) { mMap = map; }
  void SetWater(const TTerrainWater& water) { mWater = water; }

  // A layer starts: the batch begun, with no texture pair and no cell before it.
  void BeginLayer();
  // Queues one cell on tile (x, y). `layer` is kept as the batch's layer value; the texture
  // index picks the texture whose texel size sets the inset (2 or more: texture 0).
  void DrawTerrainPass(const TTileCell& cell, std::int32_t x, std::int32_t y, std::int32_t rotation,
                       std::int32_t layer, const std::uint32_t (&colours)[5], std::uint32_t textureIndex);
  // Draws what is queued (the end of a layer's run).
  void DrawBatch();
  // Queues tile (x, y)'s plain fan for the projected-texture passes: white, no lift.
  void AddProjectedTileFan(std::int32_t x, std::int32_t y);

  // The fan of a cell as DrawTerrainPass queues it (no batching).
  void BuildCellFan(const TTileCell& cell, std::int32_t x, std::int32_t y, std::int32_t rotation,
                    const std::uint32_t (&colours)[5], std::uint32_t textureIndex,
                    CTileVertex (&out)[CTileOverlay::TILE_VERTICES]) const;

  const TTerrainBatchState& State() const { return mState; }

  // Positions (world units) of the fan's five vertices on tile (x, y); all 0 without a map.
  void FanPositions(std::int32_t x, std::int32_t y, float (&out)[CTileOverlay::TILE_VERTICES][3]) const;
  // Whether tile (x, y) is drawn as two triangles, not four around its centre: its corners on
  // one plane and its five colours alike, and no water cell drawn as water on it. There the
  // centre lies on the corners' plane with their colour, so both shapes give the same pixels,
  // and the rasteriser's cost is in its triangles' edges. Its fans (every cell's and the
  // projected one alike, so that their depths agree) put the centre on corner 0, which makes
  // two of the four triangles empty.
  bool DrawnInTwo(std::int32_t x, std::int32_t y) const;

 private:
  bool IsWaterMode(const TTileCell& cell) const;
  // The five colours of a water cell: light colours tinted by the averaged water colours.
  void WaterColours(const TTileCell& cell, std::int32_t x, std::int32_t y, const std::uint32_t (&colours)[5],
                    std::uint32_t (&out)[5]) const;
  void Break();

  CBattleTerrainBatch& mBatch;
  const CBattleMap* mMap = nullptr;
  TTerrainWater mWater;
  TTerrainBatchState mState;
};
