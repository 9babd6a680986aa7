// The terrain pass of the largest map of data/ (found among its scenarios by tile count): the
// scene pass over every tile of the map (all in view) with each terrain cell's fan built and
// batched, into a batch that only counts (no device). Before timing, the cells queued must be
// the textured cells of the map's layers counted on their own, in batches of at most 128 that
// add up to them.
#include "BenchMain.h"
#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDisplay.h"
#include "battle/view/VisibleTiles.h"
#include "battleview/frame/BattleScenePasses.h"
#include "battleview/ground/BattleTerrainCells.h"
#include "world/content/TileSets.h"
#include "world/content/WorldAssets.h"
#include "world/map/BattleMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kUsedLayer = 0x80000000u;

// Textures as numbers, and every model with one texture, so that the tile sets' cells are
// textured without an engine.
class CBenchWorldAssets : public CWorldAssets {
 public:
  CBenchWorldAssets() { SetWorldAssets(this); }
  ~CBenchWorldAssets() override { SetWorldAssets(nullptr); }
  std::uint32_t FindTexture(const char* path, bool) override {
    const auto found = mHandles.find(path);
    if (found != mHandles.end()) return found->second;
    return mHandles[path] = static_cast<std::uint32_t>(mHandles.size() + 1);
  }
  std::uint32_t LoadModel(const char*) override { return 1; }
  std::vector<std::string> GetModelTextures(std::uint32_t) override { return {"MODEL.TGA"}; }
  void FreeModel(std::uint32_t) override {}

 private:
  std::map<std::string, std::uint32_t> mHandles;
};

// Counts what reaches it.
class CCountingBatch : public CBattleTerrainBatch {
 public:
  void Begin() override {}
  void Draw(const TTerrainBatchState& state) override {
    if (state.count == 0) return;
    ++draws;
    drawn += state.count;
    if (state.count > CBattleTerrainCells::BATCH_CELLS) oversized = true;
  }
  void AddCell(const CTileVertex (&vertices)[CTileOverlay::TILE_VERTICES]) override {
    ++cells;
    benchmark::DoNotOptimize(vertices[0].u0);
  }
  void AddFan(const TProjectedFanVertex (&)[CTileOverlay::TILE_VERTICES]) override {}
  void TextureSize(std::uint32_t, std::uint32_t& width, std::uint32_t& height) const override {
    width = height = 256;
  }
  void Reset() { *this = CCountingBatch{}; }

  std::uint64_t draws = 0, drawn = 0, cells = 0;
  bool oversized = false;
};

// The scene pass's terrain cells into the terrain cells; the rest of the scene draws nothing.
class CTerrainOnlyTarget : public CBattleSceneTarget {
 public:
  explicit CTerrainOnlyTarget(CBattleTerrainCells& cells) : mCells(cells) {}
  void BeginScene() override {}
  void SwitchFogOff() override {}
  void SwitchFogOn(bool, std::uint32_t) override {}
  void ClearFogFlag() override {}
  void BeginTerrainBatch() override { mCells.BeginLayer(); }
  void DrawTerrainCell(const TTerrainCellDraw& c) override {
    mCells.DrawTerrainPass(c.cell, c.x, c.y, c.rotation, c.layer, c.colours, 0);
  }
  void FlushTerrainBatch() override { mCells.DrawBatch(); }
  void BeginShadows() override {}
  void BeginShadowBatch() override {}
  void DrawTileShadow(std::int32_t, std::int32_t) override {}
  void FlushShadowBatch() override {}
  void FinishShadows() override {}
  void BeginQuads() override {}
  void AddTileQuad(std::uint32_t, std::int32_t, std::int32_t, std::int32_t, float, float, float, float,
                   std::uint32_t) override {}
  void FlushQuads() override {}

 private:
  CBattleTerrainCells& mCells;
};

struct TLoadedMap {
  std::unique_ptr<CBenchWorldAssets> assets;
  std::unique_ptr<CHeadlessBattle> session;
  std::string scenario;
  std::int32_t tiles = 0;
};

// Loads a scenario of data/ with its textures as numbers; false when it does not load.
bool LoadScenario(TLoadedMap& loaded, const fs::path& data, const std::string& campaign, const std::string& scenario) {
  loaded.session.reset();
  loaded.assets = std::make_unique<CBenchWorldAssets>();
  THeadlessOptions options;
  options.dataFolder = data.string();
  options.campaign = campaign;
  options.scenario = scenario;
  options.aiSides = 3;
  loaded.session = std::make_unique<CHeadlessBattle>();
  std::string error;
  if (!loaded.session->Set(options, error)) {
    loaded.session.reset();
    return false;
  }
  loaded.session->Begin();
  const CBattleMap* map = loaded.session->Battle().GetMap();
  loaded.tiles = map ? map->GetWidth() * map->GetHeight() : 0;
  loaded.scenario = campaign + "/" + scenario;
  return map != nullptr;
}

// The scenario of data/'s campaigns with the most tiles, loaded (one battle at a time: the
// battle's tables are the program's own).
TLoadedMap& LargestMap() {
  static TLoadedMap largest;
  if (largest.session) return largest;
  const fs::path data = fs::path(SALIENT_BENCH_SOURCE_DIR) / "data";
  std::vector<std::pair<std::string, std::string>> scenarios;
  for (const auto& campaign : fs::directory_iterator(data / "CAMPAIGNS")) {
    if (!fs::is_directory(campaign.path() / "SCENARIOS")) continue;
    for (const auto& file : fs::directory_iterator(campaign.path() / "SCENARIOS")) {
      if (file.path().extension() == ".RKM")
        scenarios.emplace_back("CAMPAIGNS/" + campaign.path().filename().string(), file.path().stem().string());
    }
  }
  std::sort(scenarios.begin(), scenarios.end());
  std::int32_t most = 0;
  std::size_t chosen = scenarios.size();
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    TLoadedMap probe;
    if (LoadScenario(probe, data, scenarios[i].first, scenarios[i].second) && probe.tiles > most) {
      most = probe.tiles;
      chosen = i;
    }
    probe.session.reset();
  }
  if (chosen < scenarios.size()) LoadScenario(largest, data, scenarios[chosen].first, scenarios[chosen].second);
  return largest;
}

// The cells the scene pass must queue: each textured layer cell of every tile.
std::uint64_t CountTexturedCells(const CBattleMap& map) {
  std::uint64_t count = 0;
  for (std::int32_t y = 0; y < map.GetHeight(); ++y) {
    for (std::int32_t x = 0; x < map.GetWidth(); ++x) {
      const MapTile& tile = map.GetTile(x, y);
      for (std::uint32_t layer = 0; layer < 3; ++layer) {
        if (layer > 0 && !(tile.layers[layer] & kUsedLayer)) continue;
        const TTileCell* cell = gTileSets->GetTileVariant(tile.layers[layer]);
        if (cell && cell->texture != 0) ++count;
      }
      if (tile.damage != 0) ++count;   // a crater, unless hidden or on water: none at the start
    }
  }
  return count;
}

void BM_TerrainPassLargestMap(benchmark::State& state) {
  TLoadedMap& loaded = LargestMap();
  if (!BenchCheck(state, loaded.session != nullptr, "a scenario of data/ loads")) return;
  CBattleDisplay& battle = loaded.session->Battle();
  const CBattleMap& map = *battle.GetMap();
  CVisibleTiles all;
  all.Allocate(map.GetWidth(), map.GetHeight());
  TFrustum everywhere;
  for (auto& plane : everywhere.planes) plane[3] = 1.0f;
  all.Collect(everywhere, static_cast<float>(map.GetWidth() / 2), static_cast<float>(map.GetHeight() / 2));

  CCountingBatch batch;
  CBattleTerrainCells cells(batch);
  cells.SetMap(&map);
  CTerrainOnlyTarget target(cells);
  CBattleScenePasses passes(target);
  const TBattlePassView view;
  passes.RenderScene(battle, all, view);
  const std::uint64_t expected = CountTexturedCells(map);
  if (!BenchCheck(state,
                  all.CountVisible() == static_cast<std::uint32_t>(loaded.tiles) && expected > 0 &&
                      batch.cells == expected && batch.drawn == expected && !batch.oversized,
                  "every textured cell of the map queued once, in batches of at most 128")) {
    return;
  }
  const std::uint64_t draws = batch.draws;
  for (auto _ : state) {
    batch.Reset();
    passes.RenderScene(battle, all, view);
    benchmark::DoNotOptimize(batch.cells);
  }
  state.SetLabel(loaded.scenario + " " + std::to_string(map.GetWidth()) + "x" + std::to_string(map.GetHeight()));
  state.counters["cells"] = static_cast<double>(expected);
  state.counters["batches"] = static_cast<double>(draws);
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(expected), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TerrainPassLargestMap)->Unit(benchmark::kMillisecond);

}  // namespace
