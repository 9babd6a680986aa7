// Building the route cost map: done before every route search, so it must stay one cheap
// pass over the tiles. A 256 x 256 map with 64 units a side on it.
#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "world/units/Side.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"

#include "data/ParserFile.h"
#include "kernel/KernelFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

static void BM_BuildCostMap256(benchmark::State& state) {
  const char* source = std::getenv("SALIENT_SOURCE_DIR");
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(std::string(source ? source : ".") + "/data");
  LoadTerrainTypes(nullptr);
  auto arena = std::make_unique<CSideArena>(nullptr);
  std::filesystem::current_path(old);

  auto map = std::make_unique<CBattleMap>();
  map->ResizeMap(256, 256, 0, 0, nullptr, false, 0);
  for (std::int32_t y = 0; y < 256; ++y)
    for (std::int32_t x = 0; x < 256; ++x) {
      MapTile& tile = map->GetTile(x, y);
      tile.terrain = static_cast<std::uint8_t>((x * 7 + y * 3) % gTerrain.rowCount);
      tile.sight = (x + y) & 1 ? 0x0101 : 0x0201;
      tile.threat[0] = static_cast<std::uint8_t>(x ^ y);
    }
  auto sides = std::make_unique<CSide[]>(2);
  for (std::int32_t s = 0; s < 2; ++s) {
    sides[s].mUnitCount = 64;
    for (std::int32_t i = 0; i < 64; ++i) {
      CUnit& unit = sides[s].mUnits[i];
      unit.mSide = s;
      unit.mIndex = i;
      unit.mSquadTemplate = static_cast<std::uint32_t>(s * 7 + i % 6);
      unit.mTileX = 20 + (i % 16) * 13;
      unit.mTileY = s == 0 ? 30 + i / 16 * 3 : 200 + i / 16 * 3;
      unit.SetSquadDef(esaSeasonalMultiplier, 150);
      map->PlaceUnit(&unit);
    }
  }
  auto combat = std::make_unique<CCombat>();
  combat->InitRouteGrid(map.get());
  std::int32_t mode = 0;
  for (auto _ : state) {
    const CUnit& mover = sides[0].mUnits[mode % 64];
    combat->BuildCostMap(mover, nullptr, (mode & 1) ? 0 : -1, mode & 3, false);
    benchmark::DoNotOptimize(combat->mCostMap.data());
    ++mode;
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_BuildCostMap256)->Unit(benchmark::kMicrosecond);
