// Building the route cost map: done before every route search, its cells worked out as they are
// read; read whole, it must stay one cheap pass over the tiles. Arguments: the map's side (64,
// 128, 256) and the units a side (8, 32, 64), so that the growth of the cost can be read from
// one run.
#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "world/units/Side.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The installed terrain and squad data, found through the source tree wherever the program runs.
void LoadData() {
  static bool loaded = false;
  static std::unique_ptr<CSideArena> arena;
  if (loaded) return;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
  LoadTerrainTypes(nullptr);
  arena = std::make_unique<CSideArena>(nullptr);
  std::filesystem::current_path(old);
  loaded = true;
}

struct TField {
  bool loaded = (LoadData(), true);  // before the combat, which looks up the terrain
  std::int32_t side;
  std::int32_t units;
  std::unique_ptr<CBattleMap> map = std::make_unique<CBattleMap>();
  std::unique_ptr<CSide[]> sides = std::make_unique<CSide[]>(2);
  std::unique_ptr<CCombat> combat = std::make_unique<CCombat>(1);

  TField(std::int32_t mapSide, std::int32_t unitsPerSide) : side(mapSide), units(unitsPerSide) {
    map->ResizeMap(side, side, 0, 0, nullptr, false, 0);
    for (std::int32_t y = 0; y < side; ++y)
      for (std::int32_t x = 0; x < side; ++x) {
        MapTile& tile = map->GetTile(x, y);
        tile.terrain = static_cast<std::uint8_t>((x * 7 + y * 3) % gTerrain.rowCount);
        tile.sight = (x + y) & 1 ? 0x0101 : 0x0201;
        tile.threat[0] = static_cast<std::uint8_t>(x ^ y);
        tile.mark = static_cast<std::uint8_t>(((x * 5 + y) % 16) << 4);
      }
    // Each side in rows of sixteen at its end of the play area (the largest map's layout, scaled).
    for (std::int32_t s = 0; s < 2; ++s) {
      sides[s].mUnitCount = units;
      for (std::int32_t i = 0; i < units; ++i) {
        CUnit& unit = sides[s].mUnits[i];
        unit.mSide = s;
        unit.mTeam = i % 3;
        unit.mIndex = i;
        unit.mForceVisible = i % 5 == 0;
        unit.mSquadTemplate = static_cast<std::uint32_t>(s * 7 + i % 6);
        unit.mTileX = 20 + (i % 16) * 13 * (side - 40) / 216;
        unit.mTileY = (s == 0 ? MAP_BORDER + 14 * (side - 32) / 224 : side - MAP_BORDER - 40 * (side - 32) / 224) + i / 16 * 3;
        unit.SetSquadDef(esaSeasonalMultiplier, 150);
        map->PlaceUnit(&unit);
      }
    }
    combat->InitRouteGrid(map.get());
  }

  void Build(std::int32_t mode) {
    const CUnit& mover = sides[0].mUnits[mode % units];
    combat->BuildCostMap(mover, nullptr, (mode & 1) ? 0 : -1, mode & 3, false);
  }

  // The cell of each tile worked out one at a time from the rules, for a mover in play.
  std::uint32_t ReferenceCell(const CUnit& mover, std::int32_t x, std::int32_t y, std::int32_t threat,
                              std::int32_t occupancy) const {
    if (x < MAP_BORDER || y < MAP_BORDER || x >= side - MAP_BORDER || y >= side - MAP_BORDER) return COST_BLOCKED;
    const MapTile& tile = map->GetTile(x, y);
    std::uint32_t flags = (tile.mark >> 4) & COST_EDGE_BITS;
    const CUnit* other = tile.unit;
    if (other && other != &mover) {
      bool seen = ((tile.sight >> (8 * mover.mSide)) & 0xFF) == 1;
      if (occupancy == OCCUPANCY_BLOCK && (other->mForceVisible || seen)) flags |= COST_BLOCKED;
      if (occupancy == OCCUPANCY_AVOID) flags |= COST_COSTLIER;
      if (occupancy == OCCUPANCY_OWN_TEAM) {
        flags |= other->mSide == mover.mSide && other->mTeam == mover.mTeam ? COST_COSTLIER : COST_BLOCKED;
      }
    }
    const TTerrainType& row = gTerrain.rows[tile.terrain];
    const std::uint32_t squadType = std::min<std::uint32_t>(mover.GetSquadTemplate().mSquadType, MAX_TERRAIN_SQUAD_TYPES - 1);
    std::uint64_t cost = row.moveCost[squadType];
    if (row.seasonal) cost = cost * 150 / 100;
    if (threat >= 0) cost = (cost * tile.threat[threat]) >> 4;
    return flags | static_cast<std::uint32_t>(std::min<std::uint64_t>(cost, 0xFFFF) << 16);
  }

  // Every mode the benchmark cycles through, each cell against the reference.
  bool Correct() {
    for (std::int32_t mode = 0; mode < 8; ++mode) {
      Build(mode);
      const CUnit& mover = sides[0].mUnits[mode % units];
      for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
          if (combat->GetCostCell(x, y) != ReferenceCell(mover, x, y, (mode & 1) ? 0 : -1, mode & 3)) return false;
        }
    }
    return true;
  }
};

void BM_BuildCostMap(benchmark::State& state) {
  TField field(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  if (!BenchCheck(state, field.Correct(), "cost map cells")) return;
  std::int32_t mode = 0;
  // A search fills only the cells it reads; this is the dearest case, a build whose every cell
  // is read.
  for (auto _ : state) {
    field.Build(mode);
    std::uint32_t sum = 0;
    for (std::int32_t y = 0; y < field.side; ++y)
      for (std::int32_t x = 0; x < field.side; ++x) sum += field.combat->GetCostCell(x, y);
    benchmark::DoNotOptimize(sum);
    ++mode;
  }
  state.SetItemsProcessed(state.iterations() * field.side * field.side);
}
BENCHMARK(BM_BuildCostMap)->ArgsProduct({{64, 128, 256}, {8, 32, 64}})->ArgNames({"map", "units"})->Unit(benchmark::kMicrosecond);

}  // namespace
