/*
 * Turns the terrain cells of map tiles into textured, lit fans and hands them to a batch that
 * draws them in runs. A layer is driven in a fixed order: BeginLayer, one DrawTerrainPass per
 * cell, then DrawBatch. Each pass decides whether the queued run must be drawn first, then builds
 * the fan from map heights, atlas or water coordinates and light. The batch state carries from one
 * cell to the next and tells the batch how to draw the run. The projected fans use the same
 * positions but bypass that state.
 */
#include "battleview/ground/BattleTerrainCells.h"

#include "battle/queries/BattleMath.h"
#include "data/Tweak.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kCorners = 4;
constexpr std::uint32_t kCentre = 4;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kUsedLayer = 0x80000000u;  // an upper layer's word holds a cell

// The three other tiles that meet at each corner, as offsets from the tile.
constexpr std::int32_t kCornerNeighbours[kCorners][3][2] = {
    {{-1, -1}, {0, -1}, {-1, 0}},
    {{1, -1}, {0, -1}, {1, 0}},
    {{1, 1}, {0, 1}, {1, 0}},
    {{-1, 1}, {0, 1}, {-1, 0}},
};

// Grid offsets of the four corners.
constexpr std::int32_t kCornerOffsets[kCorners][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

float HeightStep() { return static_cast<float>(gTweak[TWEAK_HEIGHT_STEP]); }

// The shift binds tighter than the mask: 0x00336699 with shift 8 gives 0x66.
std::uint32_t Channel(std::uint32_t colour, std::uint32_t shift) { return colour >> shift & 0xFFu; }

// The second texture coordinates: the map on one texture 64 tiles across, shifted by 16.
void DetailCoordinates(std::int32_t x, std::int32_t y, float (&out)[CTileOverlay::TILE_VERTICES][2]) {
  // Tile 16 starts at 0 and tile 80 would start at 1, while tile 0 starts at -0.25. Neighbouring
  // tiles compute the same value at a shared corner, so the texture runs on without a seam.
  const float dx = static_cast<float>(x - 16) / 64.0f;
  const float dy = static_cast<float>(y - 16) / 64.0f;
  const float cell = 1.0f / 64.0f;
  out[0][0] = dx + cell / 2.0f;
  out[0][1] = dy + cell / 2.0f;
  for (std::uint32_t k = 0; k < kCorners; ++k) {
    out[k + 1][0] = dx + cell * static_cast<float>(kCornerOffsets[k][0]);
    out[k + 1][1] = dy + cell * static_cast<float>(kCornerOffsets[k][1]);
  }
}

}  // namespace

bool CBattleTerrainCells::DrawnInTwo(std::int32_t x, std::int32_t y) const {
  if (!mMap) return false;
  // The corners on one plane: the two diagonals' ends sum alike (the centre, their mean, lies
  // on it too).
  std::int32_t levels[kCorners];
  for (std::uint32_t k = 0; k < kCorners; ++k)
    levels[k] = mMap->GetCorner(false, x + kCornerOffsets[k][0], y + kCornerOffsets[k][1]) >> 8;
  // Whole levels are compared, so the test is exact. Corners 2, 3, 4, 3 pass (6 and 6) with the
  // centre at 3; corners 2, 2, 2, 3 fail (4 and 5) and keep the four triangles.
  if (levels[0] + levels[2] != levels[1] + levels[3]) return false;
  const MapTile& tile = mMap->GetTile(x, y);
  for (std::uint32_t i = 1; i < 5; ++i)
    if (tile.vertexColour[i] != tile.vertexColour[0]) return false;
  // With the water surface off, water cells are lit like the others, so they need no check here.
  if (mWater.enabled && gTileSets) {
    for (std::uint32_t layer = 0; layer < 3; ++layer) {
      const std::uint32_t word = tile.layers[layer];
      // Layer 0 is looked up whatever its word holds; only the upper layers need the used bit.
      if (layer > 0 && !(word & kUsedLayer)) continue;
      const TTileCell* cell = gTileSets->GetTileVariant(word);
      if (cell && (cell->flags & TILE_CELL_WATER)) return false;
    }
  }
  return true;
}

void CBattleTerrainCells::BeginLayer() {
  mBatch.Begin();
  mState.count = 0;
  // With -1 here and texture 0 cleared, none of the break tests in DrawTerrainPass can hold for
  // the next cell.
  mState.lastWater = -1;
  mState.textures[0] = mState.textures[1] = 0;
}

bool CBattleTerrainCells::IsWaterMode(const TTileCell& cell) const {
  return (cell.flags & TILE_CELL_WATER) != 0 && mWater.enabled;
}

void CBattleTerrainCells::FanPositions(std::int32_t x, std::int32_t y,
                                       float (&out)[CTileOverlay::TILE_VERTICES][3]) const {
  if (!mMap) {
    for (auto& vertex : out) vertex[0] = vertex[1] = vertex[2] = 0.0f;
    return;
  }
  const float step = HeightStep();
  std::int32_t levels[kCorners];
  std::int32_t sum = 0;
  for (std::uint32_t k = 0; k < kCorners; ++k) {
    // The high byte with its sign: an arithmetic shift of the signed value.
    levels[k] = mMap->GetCorner(false, x + kCornerOffsets[k][0], y + kCornerOffsets[k][1]) >> 8;
    sum += levels[k];
  }
  // A tile is 32 units wide and map y runs towards negative z: tile (2, 3) has corner 0 at x 64, z
  // -96 and its centre at x 80, z -112.
  const float wx = 32.0f * static_cast<float>(x);
  const float wz = -32.0f * static_cast<float>(y);
  out[0][0] = wx + 16.0f;
  // The mean is taken in floating point to keep quarter levels: corners 1, 1, 1, 2 put the centre
  // at 1.25 steps.
  out[0][1] = static_cast<float>(sum) / 4.0f * step;
  out[0][2] = wz - 16.0f;
  for (std::uint32_t k = 0; k < kCorners; ++k) {
    out[k + 1][0] = wx + 32.0f * static_cast<float>(kCornerOffsets[k][0]);
    out[k + 1][1] = static_cast<float>(levels[k]) * step;
    out[k + 1][2] = wz - 32.0f * static_cast<float>(kCornerOffsets[k][1]);
  }
}

// Colours are indexed corners first and centre last (4), whereas the fan's vertices put the centre
// first.
void CBattleTerrainCells::WaterColours(const TTileCell& cell, std::int32_t x, std::int32_t y,
                                       const std::uint32_t (&colours)[5], std::uint32_t (&out)[5]) const {
  for (std::uint32_t i = 0; i < 5; ++i) out[i] = colours[i];
  // A water cell on ground of another kind keeps the tile's light as it is.
  if (!IsTerrainWater(cell.terrain)) return;
  const std::uint32_t own = gTerrain.rows[cell.terrain].waterColour;
  std::uint32_t centre[3] = {};
  for (std::uint32_t k = 0; k < kCorners; ++k) {
    // The cell's own colour opens the sum, so the divisor is at least 1 even with no water around.
    // An own channel of 100 and one water neighbour of 50 give 75.
    std::uint32_t sum[3] = {Channel(own, 16), Channel(own, 8), Channel(own, 0)};
    std::uint32_t summed = 1;
    for (const auto& offset : kCornerNeighbours[k]) {
      const std::int32_t nx = x + offset[0], ny = y + offset[1];
      // Tiles off the map and dry tiles are left out of the average rather than counted as black.
      if (!mMap->IsOnMap(nx, ny)) continue;
      const std::int32_t type = mMap->GetTile(nx, ny).terrain;
      if (!IsTerrainWater(type)) continue;
      const std::uint32_t water = gTerrain.rows[type].waterColour;
      sum[0] += Channel(water, 16);
      sum[1] += Channel(water, 8);
      sum[2] += Channel(water, 0);
      ++summed;
    }
    for (std::uint32_t c = 0; c < 3; ++c) {
      sum[c] /= summed;
      centre[c] += sum[c];
    }
    out[k] = ScaleColour(colours[k], sum[0], sum[1], sum[2]);
  }
  const std::uint32_t shifts[3] = {16, 8, 0};
  // Half the cell's own colour and half the mean of its four corners: own 100 with corners 100,
  // 100, 80, 80 gives (400 + 360) >> 3 = 95.
  for (std::uint32_t c = 0; c < 3; ++c) centre[c] = (4 * Channel(own, shifts[c]) + centre[c]) >> 3;
  out[kCentre] = ScaleColour(colours[kCentre], centre[0], centre[1], centre[2]);
}

void CBattleTerrainCells::BuildCellFan(const TTileCell& cell, std::int32_t x, std::int32_t y, std::int32_t rotation,
                                       const std::uint32_t (&colours)[5], std::uint32_t textureIndex,
                                       CTileVertex (&out)[CTileOverlay::TILE_VERTICES]) const {
  const bool water = IsWaterMode(cell);
  // The water texture runs across tile borders, so a turned cell would no longer join its
  // neighbours.
  if (water) rotation = 0;

  float uL, vT, uR, vB, uC, vC;
  if (water) {
    const float repeat = mWater.repeat;
    // At a repeat of 0.3, tile 10 spans 3.0 to 3.3 and tile 11 goes on from there.
    uL = static_cast<float>(x) * repeat;
    vT = static_cast<float>(y) * repeat;
    uR = uL + repeat;
    vB = vT + repeat;
    uC = uL + repeat / 2.0f;
    vC = vT + repeat / 2.0f;
  } else {
    std::uint32_t width = 0, height = 0;
    mBatch.TextureSize(textureIndex == 1 ? cell.mask : cell.texture, width, height);
    // A texture of unknown size gets no inset rather than an infinite one.
    const float iu = width ? 0.5f / static_cast<float>(width) : 0.0f;
    const float iv = height ? 0.5f / static_cast<float>(height) : 0.0f;
    const float left = static_cast<float>(cell.texX) / 8.0f, top = static_cast<float>(cell.texY) / 8.0f;
    uL = left + iu;
    uR = left + 1.0f / 8.0f - iu;
    vT = top + iv;
    vB = top + 1.0f / 8.0f - iv;
    uC = left + 1.0f / 16.0f;
    vC = top + 1.0f / 16.0f;
  }
  // The corners' coordinates at rotation 0; at rotation r corner k takes corner (k - r)'s.
  const float square[kCorners][2] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
  // Any rotation outside 0 to 2, negative ones included, counts as three quarter turns.
  const std::uint32_t turn = (rotation >= 0 && rotation <= 2) ? static_cast<std::uint32_t>(rotation) : 3u;

  std::uint32_t light[5];
  if (water) {
    WaterColours(cell, x, y, colours, light);
  } else {
    for (std::uint32_t i = 0; i < 5; ++i) light[i] = colours[i];
  }

  float positions[CTileOverlay::TILE_VERTICES][3];
  float detail[CTileOverlay::TILE_VERTICES][2];
  FanPositions(x, y, positions);
  DetailCoordinates(x, y, detail);
  for (std::uint32_t v = 0; v < CTileOverlay::TILE_VERTICES; ++v) {
    CTileVertex& vertex = out[v];
    vertex.x = positions[v][0];
    vertex.y = positions[v][1];
    vertex.z = positions[v][2];
    vertex.colour = light[v == 0 ? kCentre : v - 1];
    if (v == 0) {
      vertex.u0 = uC;
      vertex.v0 = vC;
    } else {
      // Vertex v is corner v - 1. With one turn, corner 0 takes square[(0 + 4 - 1) % 4], the
      // bottom left of the atlas square.
      const float(&uv)[2] = square[(v - 1 + kCorners - turn) % kCorners];
      vertex.u0 = uv[0];
      vertex.v0 = uv[1];
    }
    vertex.u1 = detail[v][0];
    vertex.v1 = detail[v][1];
  }
  // The tile's own colours decide, as for its projected fan; the ones given are its own too.
  if (DrawnInTwo(x, y) && std::all_of(std::begin(light), std::end(light), [&](std::uint32_t c) { return c == light[0]; }))
    out[0] = out[1];
}

// Draws the run under the textures and water mode it was gathered with, so it must come before
// DrawTerrainPass records the new cell's. The water mode is left for that method to set.
void CBattleTerrainCells::Break() {
  mBatch.Draw(mState);
  mBatch.Begin();
  mState.count = 0;
  mState.textures[0] = mState.textures[1] = 0;
}

void CBattleTerrainCells::DrawTerrainPass(const TTileCell& cell, std::int32_t x, std::int32_t y,
                                          std::int32_t rotation, std::int32_t layer,
                                          const std::uint32_t (&colours)[5], std::uint32_t textureIndex) {
  // Stored before a possible Break, so it also applies to cells already queued; it has to stay the
  // same from BeginLayer to DrawBatch.
  mState.layer = layer;
  if (!mMap) return;
  const bool water = IsWaterMode(cell);
  // A full batch is drawn when the next cell arrives, not when the last one fits: cell 129 draws
  // the first 128. A water run keeps texture 0 at zero, which switches the texture test off.
  if ((water && mState.lastWater == 0) || (!water && mState.lastWater == 1) ||
      (mState.textures[0] != 0 && cell.texture != mState.textures[0]) || mState.count == BATCH_CELLS) {
    Break();
  }
  if (water) {
    mState.textures[0] = mState.textures[1] = 0;
    mState.lastWater = 1;
  } else {
    mState.lastWater = 0;
    // The first normal cell of a run fixes the texture pair for all of it.
    if (mState.textures[0] == 0) {
      mState.textures[0] = cell.texture;
      mState.textures[1] = cell.mask;
    }
  }
  CTileVertex fan[CTileOverlay::TILE_VERTICES];
  BuildCellFan(cell, x, y, rotation, colours, textureIndex, fan);
  mBatch.AddCell(fan);
  ++mState.count;
}

// Only the count is cleared; the batch and the texture pair are begun anew by BeginLayer, which
// must come before the next layer's cells.
void CBattleTerrainCells::DrawBatch() {
  mBatch.Draw(mState);
  mState.count = 0;
}

// Goes to the batch's projected fans, so the queued cell count and the textures in mState stay as
// they are.
void CBattleTerrainCells::AddProjectedTileFan(std::int32_t x, std::int32_t y) {
  if (!mMap) return;
  float positions[CTileOverlay::TILE_VERTICES][3];
  FanPositions(x, y, positions);
  TProjectedFanVertex fan[CTileOverlay::TILE_VERTICES];
  for (std::uint32_t v = 0; v < CTileOverlay::TILE_VERTICES; ++v) {
    fan[v] = {positions[v][0], positions[v][1], positions[v][2], kWhite, positions[v][0], 0.0f, positions[v][2], 1.0f};
  }
  if (DrawnInTwo(x, y)) fan[0] = fan[1];
  mBatch.AddFan(fan);
}
