#pragma once
// A battle on a 64 x 64 map (tiles 16..47 in play) for the drawing passes: tile set "A" with
// ground GRASS (texture 1; the map is filled with it), a water tile POND (2) and an
// upper-layer tile HEDGE (3), with the set's crater textures; a
// recorder of what the passes draw, and visible-tile sets made to order.
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "battle/view/VisibleTiles.h"
#include "battleview/frame/BattleSceneTarget.h"
#include "support/RecordingWorldAssets.h"
#include "world/content/TileSets.h"

#include <cstdio>
#include <string>
#include <vector>

namespace battleviewtest {

// Every call of a pass as one line: "cell L x,y tex (u,v) r R shade S", "quad T x,y r R", ...
class CRecordingSceneTarget : public CBattleSceneTarget {
 public:
  void BeginScene() override { calls.push_back("scene"); }
  void SwitchFogOff() override { calls.push_back("fog off"); }
  void SwitchFogOn(bool setColour, std::uint32_t colour) override {
    calls.push_back(setColour ? "fog on " + Hex(colour) : "fog on");
  }
  void ClearFogFlag() override { calls.push_back("fog flag off"); }
  void BeginTerrainBatch() override { calls.push_back("begin"); }
  void DrawTerrainCell(const TTerrainCellDraw& c) override {
    cells.push_back(c);
    char line[96];
    std::snprintf(line, sizeof line, "cell %d %d,%d tex %u (%u,%u) r %d shade %d", c.layer, c.x, c.y, c.cell.texture,
                  c.cell.texX, c.cell.texY, c.rotation, c.shade ? 1 : 0);
    calls.push_back(line);
  }
  void FlushTerrainBatch() override { calls.push_back("flush"); }
  void BeginShadows() override { calls.push_back("shadows"); }
  void BeginShadowBatch() override { calls.push_back("begin shadow"); }
  void DrawTileShadow(std::int32_t x, std::int32_t y) override {
    calls.push_back("shadow " + std::to_string(x) + "," + std::to_string(y));
  }
  void FlushShadowBatch() override { calls.push_back("flush shadow"); }
  void FinishShadows() override { calls.push_back("finish shadows"); }
  bool FogReaches(std::int32_t x, std::int32_t y) const override { return !(x == fogFreeX && y == fogFreeY); }
  // The one tile the fog does not reach (none by default).
  std::int32_t fogFreeX = -1, fogFreeY = -1;
  bool ShadowMayFall(std::int32_t x, std::int32_t y) const override { return !(x == shadowFreeX && y == shadowFreeY); }
  // The one tile no shadow falls on (none by default).
  std::int32_t shadowFreeX = -1, shadowFreeY = -1;
  void BeginQuads() override { calls.push_back("begin quads"); }
  void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL, float vT,
                   float uR, float vB, std::uint32_t colour) override {
    char line[96];
    std::snprintf(line, sizeof line, "quad %u %d,%d r %d", texture, x, y, rotation);
    quads.push_back(line);
    calls.push_back(line);
    squareAndColourOk = squareAndColourOk && uL == 0.0f && vT == 0.0f && uR == 1.0f && vB == 1.0f &&
                        colour == 0xFFFFFFFFu;
  }
  void FlushQuads() override { calls.push_back("flush quads"); }

  // The calls that draw cells, in order.
  std::vector<std::string> CellLines() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (call.rfind("cell", 0) == 0) out.push_back(call);
    }
    return out;
  }
  void Clear() {
    calls.clear();
    cells.clear();
    quads.clear();
  }

  std::vector<std::string> calls;
  std::vector<TTerrainCellDraw> cells;
  std::vector<std::string> quads;
  bool squareAndColourOk = true;  // every quad the whole texture, in white

  static std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
  }
};

class BattleViewFixture : public battletest::UnitsFixture {
 protected:
  BattleViewFixture() {
    std::string tiles = testsupport::MakeTempDir("view_tiles");
    testsupport::WriteFileBytes(tiles + "/DATA/TILES/A/TILES.TXT",
                                "[GRASS]\nTEXTURE_0_0 1\nTEXX_0_0 1\nTEXY_0_0 2\nTERRAIN_0_0 open\n"
                                "[POND]\nWATER 1\nTEXTURE_0_0 2\nTEXX_0_0 0\nTEXY_0_0 0\nTERRAIN_0_0 open\n"
                                "[HEDGE]\nLAYER 1\nTEXTURE_0_0 3\nTEXX_0_0 3\nTEXY_0_0 0\nTERRAIN_0_0 open\n");
    worldtest::ScopedFolder inTiles(tiles);
    sets.LoadAll(nullptr);
    gTileSets = &sets;
    map = battle->GetMap();
  }
  ~BattleViewFixture() override { gTileSets = nullptr; }

  // Only the tile (x, y): every plane lies far behind any point, and the focus tile is
  // marked all the same.
  CVisibleTiles Only(std::int32_t x, std::int32_t y) {
    TFrustum outside;
    for (auto& plane : outside.planes) plane[3] = -1000.0f;
    CVisibleTiles tiles;
    tiles.Allocate(map->GetWidth(), map->GetHeight());
    tiles.Collect(outside, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    return tiles;
  }
  // Every tile of the map.
  CVisibleTiles All() {
    TFrustum inside;
    for (auto& plane : inside.planes) plane[3] = 1000.0f;
    CVisibleTiles tiles;
    tiles.Allocate(map->GetWidth(), map->GetHeight());
    tiles.Collect(inside, 32.0f, 32.0f);
    return tiles;
  }
  // The viewing side sees the tile.
  void See(std::int32_t x, std::int32_t y) { map->GetTile(x, y).sight |= 1u << (8 * ScreenState(battle).mViewingSide); }
  // The handle of a texture of the set ("TEX1.tga", "CRATERS.TGA").
  std::uint32_t Texture(const char* name) {
    const std::uint32_t handle = worldAssets.handles[std::string("DATA/TILES/A/") + name];
    EXPECT_NE(handle, 0u) << name;
    return handle;
  }

  RecordingWorldAssets worldAssets;
  CTileSets sets;
  CBattleMap* map = nullptr;
  CRecordingSceneTarget target;
};

}  // namespace battleviewtest
