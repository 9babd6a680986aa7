#include "battleview/frame/BattleScenePasses.h"

#include "battle/BattleDisplay.h"
#include "battle/view/VisibleTiles.h"
#include "engine/ground/TileOverlay.h"
#include "kernel/maths/KernelRandom.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kUsedLayer = 0x80000000u;
constexpr std::uint32_t kLayers = 3;
constexpr std::uint8_t kHideDamage = 1;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Tiles this far in from an edge and beyond are the border band and the first ring of
// playable tiles; they are shaded whenever unseen tiles are.
constexpr std::int32_t kShadedBand = MAP_BORDER + 1;

// The box of tiles a pass walks: the visible set's, cut to the area the pass draws.
struct TTileBox {
  std::int32_t minX, minY, maxX, maxY;
};

TTileBox VisibleBox(const CVisibleTiles& visible, const TTileBox& area) {
  return {std::max(visible.mMinX, area.minX), std::max(visible.mMinY, area.minY), std::min(visible.mMaxX, area.maxX),
          std::min(visible.mMaxY, area.maxY)};
}

// The playable area: the map without its border band.
TTileBox PlayableArea(std::int32_t w, std::int32_t h) {
  return {MAP_BORDER, MAP_BORDER, w - MAP_BORDER - 1, h - MAP_BORDER - 1};
}

template <class Visit>
void ForEachVisibleTile(const TTileBox& box, const CVisibleTiles& visible, Visit visit) {
  for (std::int32_t y = box.minY; y <= box.maxY; ++y) {
    for (std::int32_t x = box.minX; x <= box.maxX; ++x) {
      if (visible.IsVisible(x, y)) visit(x, y);
    }
  }
}

bool IsShaded(const CBattleDisplay& battle, const TBattlePassView& view, std::int32_t x, std::int32_t y,
              std::int32_t w, std::int32_t h) {
  if (!view.fogShading) return false;
  if (x < kShadedBand || x >= w - kShadedBand || y < kShadedBand || y >= h - kShadedBand) return true;
  return !view.hideOverlays && !battle.IsTileSeenByViewer(x, y);
}

TTerrainCellDraw CellDraw(const MapTile& tile, const TTileCell& cell, std::int32_t x, std::int32_t y,
                          std::int32_t rotation, std::int32_t layer, bool shade) {
  TTerrainCellDraw draw;
  draw.cell = cell;
  draw.x = x;
  draw.y = y;
  draw.rotation = rotation;
  draw.layer = layer;
  std::copy(std::begin(tile.vertexColour), std::end(tile.vertexColour), draw.colours);
  draw.shade = shade;
  return draw;
}

}  // namespace

std::uint32_t CBattleScenePasses::CraterCell(std::int32_t x, std::int32_t y) {
  // One step of the game's generator on a seed of the tile's own: no generator moves.
  std::uint32_t seed = static_cast<std::uint32_t>(x) * 47797u + static_cast<std::uint32_t>(y) * 47809u;
  return RandomStep(seed) & 7u;
}

void CBattleScenePasses::RenderScene(const CBattleDisplay& battle, const CVisibleTiles& visible,
                                     const TBattlePassView& view) {
  const CBattleMap* map = battle.GetMap();
  mTarget.BeginScene();
  if (view.shadowType != 0) mTarget.SwitchFogOff();
  if (!map || !gTileSets) return;
  const std::int32_t w = map->GetWidth(), h = map->GetHeight();
  const bool wholeMap = battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT || view.briefingState >= 2 || view.mapViewState != 0;
  // The whole-map views keep off the border band.
  const TTileBox box = VisibleBox(visible, wholeMap ? PlayableArea(w, h) : TTileBox{0, 0, w - 1, h - 1});

  // A layer's cells go to the batch grouped by texture (water first), so that a batch breaks
  // once a texture and not at every change along a row. The cells of one layer never cover
  // each other's pixels (the depth test leaves each pixel to its own tile), so their order
  // changes nothing drawn.
  std::vector<TTerrainCellDraw> cells;
  for (std::uint32_t layer = 0; layer < kLayers; ++layer) {
    cells.clear();
    ForEachVisibleTile(box, visible, [&](std::int32_t x, std::int32_t y) {
      const MapTile& tile = map->GetTile(x, y);
      const std::uint32_t word = tile.layers[layer];
      if (layer > 0 && !(word & kUsedLayer)) return;
      const TTileCell* cell = gTileSets->GetTileVariant(word);
      if (!cell || cell->texture == 0) return;
      cells.push_back(CellDraw(tile, *cell, x, y, tile.rotation[layer], static_cast<std::int32_t>(layer),
                               IsShaded(battle, view, x, y, w, h)));
    });
    std::stable_sort(cells.begin(), cells.end(), [](const TTerrainCellDraw& a, const TTerrainCellDraw& b) {
      const bool aWater = (a.cell.flags & TILE_CELL_WATER) != 0, bWater = (b.cell.flags & TILE_CELL_WATER) != 0;
      if (aWater != bWater) return aWater;
      if (a.cell.texture != b.cell.texture) return a.cell.texture < b.cell.texture;
      return a.cell.mask < b.cell.mask;
    });
    mTarget.BeginTerrainBatch();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // A batch keeps the mask of its first cell: a texture's cells of another mask, brought
      // next to them by the grouping, start a batch of their own.
      if (i > 0 && cells[i].cell.texture == cells[i - 1].cell.texture && cells[i].cell.mask != cells[i - 1].cell.mask) {
        mTarget.FlushTerrainBatch();
        mTarget.BeginTerrainBatch();
      }
      mTarget.DrawTerrainCell(cells[i]);
    }
    mTarget.FlushTerrainBatch();
  }

  // Craters: a cell of the tile set's crater texture, picked by the tile's position so that
  // a tile shows the same crater every frame.
  mTarget.BeginTerrainBatch();
  ForEachVisibleTile(box, visible, [&](std::int32_t x, std::int32_t y) {
    const MapTile& tile = map->GetTile(x, y);
    if (tile.damage == 0 || (tile.objectFlags & kHideDamage)) return;
    const TTileCell* ground = gTileSets->GetTileVariant(tile.layers[0]);
    if (ground && (ground->flags & TILE_CELL_WATER)) return;
    const TTileSet* set = gTileSets->GetGroupForTile(tile.layers[0]);
    if (!set) return;
    TTileCell crater{};
    crater.texture = set->craterTexture;
    crater.mask = set->craterMask;
    crater.terrain = 0;
    crater.texX = static_cast<std::uint8_t>(CraterCell(x, y));
    crater.texY = static_cast<std::uint8_t>(tile.damage >> 6);
    crater.flags = TILE_CELL_TEXTURED;
    mTarget.DrawTerrainCell(CellDraw(tile, crater, x, y, 0, 1, IsShaded(battle, view, x, y, w, h)));
  });
  mTarget.FlushTerrainBatch();

  const bool fog = !battle.State().mEditorMode && !view.view2D && !view.noFog;
  if (fog) {
    mTarget.SwitchFogOn(false, 0);
  } else {
    mTarget.ClearFogFlag();
  }
  if (view.shadowType == 0) return;

  mTarget.BeginShadows();
  // The receiver pass multiplies the ground by the shadow texture, fogged to black: a tile
  // the fog does not reach and no shadow falls on is multiplied by white, which changes none
  // of its pixels, so it is not drawn.
  mTarget.BeginShadowBatch();
  ForEachVisibleTile(box, visible, [&](std::int32_t x, std::int32_t y) {
    if ((fog && mTarget.FogReaches(x, y)) || mTarget.ShadowMayFall(x, y)) mTarget.DrawTileShadow(x, y);
  });
  mTarget.FlushShadowBatch();
  mTarget.FinishShadows();
  if (fog) mTarget.SwitchFogOn(true, view.fogColour);
  // The tile light pass adds a black texture seen through the fog: only the fog's colour
  // reaches the frame. Without fog, under a black fog, and on tiles nearer than the fog's
  // start it would add nothing, so those are not drawn at all.
  const bool fogAdds = fog && (view.fogColour & 0x00FFFFFFu) != 0;
  mTarget.BeginShadowBatch();
  if (fogAdds) {
    ForEachVisibleTile(box, visible, [&](std::int32_t x, std::int32_t y) {
      if (mTarget.FogReaches(x, y)) mTarget.DrawTileShadow(x, y);
    });
  }
  mTarget.FlushShadowBatch();
}

void CBattleScenePasses::DrawTileDisplay(const CBattleDisplay& battle, const CVisibleTiles& visible) {
  const CBattleMap* map = battle.GetMap();
  if (!map) return;
  const TTileBox box = VisibleBox(visible, PlayableArea(map->GetWidth(), map->GetHeight()));
  const std::uint32_t moveMark = battle.GetUITexture(BATTLE_UI_TEXTURE_UNIT_MOVE);
  mTarget.BeginQuads();
  ForEachVisibleTile(box, visible, [&](std::int32_t x, std::int32_t y) {
    const std::uint8_t mark = map->GetTile(x, y).mark;
    const std::uint32_t value = (mark & TILE_DISPLAY_MASK) >> TILE_DISPLAY_SHIFT;
    // Values past the four display textures name none.
    if (battle.State().mTileDisplayOn && value != 0 && value <= TILE_DISPLAY_TEXTURES) {
      mTarget.AddTileQuad(battle.State().mTileDisplayTextures[value - 1], x, y, 0, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    }
    if (mark & 1) mTarget.AddTileQuad(moveMark, x, y, 0, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
  });
  mTarget.FlushQuads();
}

void CBattleScenePasses::DrawMapBorder(const CBattleDisplay& battle, const TBattlePassView& view) {
  const CBattleMap* map = battle.GetMap();
  if (view.hideOverlays || !map) return;
  const std::int32_t w = map->GetWidth(), h = map->GetHeight();
  const std::uint32_t border = battle.GetUITexture(BATTLE_UI_TEXTURE_BORDER);
  const std::uint32_t corner = battle.GetUITexture(BATTLE_UI_TEXTURE_BORDER_CORNER);
  const auto quad = [&](std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation) {
    mTarget.AddTileQuad(texture, x, y, rotation, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
  };
  const std::int32_t low = MAP_BORDER - 1;
  mTarget.BeginQuads();
  for (std::int32_t y = MAP_BORDER; y < h - MAP_BORDER; ++y) {
    quad(border, low, y, 0);
    quad(border, w - MAP_BORDER, y, 2);
  }
  for (std::int32_t x = MAP_BORDER; x < w - MAP_BORDER; ++x) {
    quad(border, x, low, 1);
    quad(border, x, h - MAP_BORDER, 3);
  }
  quad(corner, low, h - MAP_BORDER, 3);
  quad(corner, low, low, 0);
  quad(corner, w - MAP_BORDER, h - MAP_BORDER, 2);
  quad(corner, w - MAP_BORDER, low, 1);
  mTarget.FlushQuads();
}

bool CBattleScenePasses::AddTracerLine(CTracerQueue& queue, const float (&start)[3], const float (&end)[3],
                                       std::uint8_t row) {
  CTracerLine line{};
  std::copy(std::begin(start), std::end(start), line.start);
  std::copy(std::begin(end), std::end(end), line.end);
  line.type = static_cast<std::uint8_t>(row & 15u);
  return queue.Add(line);
}
