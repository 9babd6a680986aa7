// Line of sight: a full pass (every unit of both sides sweeping its range) runs after every
// move of every unit, so it must stay well under a frame. A 256 x 256 map with hedgerows,
// bocage, walled houses, woods and rolling hills; 64 units a side with a range of 30 tiles.
#include "world/map/BattleMap.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"

#include "data/ParserFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kTerrain =
    "TYPE FOOT\n"
    "[OPEN]\nFOOT 4\n"
    "[WOODS]\nFOOT 6\nCOVERFLAGS 1\n"
    "[BUILDING]\nFOOT 6\nCOVERFLAGS 1\n"
    "[WATER]\nFOOT 9998\n"
    "[WRECK]\nFOOT 8\n";

std::uint32_t Hash(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

struct Battlefield {
  std::unique_ptr<CObjectManager> objects = std::make_unique<CObjectManager>();
  std::unique_ptr<CBattleMap> map = std::make_unique<CBattleMap>();
  struct Viewer {
    std::uint32_t side;
    std::int32_t x, y;
    std::uint32_t viewFlags;
  };
  std::vector<Viewer> viewers;

  // `spread`: the armies face each other across the middle (false) or are scattered over the
  // whole map (true).
  explicit Battlefield(bool spread) {
    CParserFile terrain(kTerrain, std::char_traits<char>::length(kTerrain), false, nullptr);
    LoadTerrainTypes(terrain);
    gObjectManager = objects.get();
    objects->AddSet("BENCH");
    CObjectDef* hedge = objects->AddDefinition("HEDGE");
    hedge->flagsB = OBJECT_EDGE;
    hedge->cover = 70;
    CObjectDef* bocage = objects->AddDefinition("BOCAGE");
    bocage->flagsB = OBJECT_EDGE | OBJECT_BLOCKING;
    bocage->cover = 40;
    CObjectDef* house = objects->AddDefinition("HOUSE");
    house->flagsB = OBJECT_BLOCKING | (15 << OBJECT_WALL_SHIFT);
    house->cover = 40;
    house->terrain = 2;
    CObjectDef* ruin = objects->AddDefinition("RUIN");
    ruin->flagsB = 3 << OBJECT_WALL_SHIFT;
    ruin->cover = 50;

    CBattleMap& m = *map;
    m.ResizeMap(256, 256, 0, 0, nullptr, false, 0);
    m.mRebuildSuspended = 1;
    // Rolling hills up to three levels, and woods in patches.
    for (std::int32_t cy = 0; cy <= 256; ++cy)
      for (std::int32_t cx = 0; cx <= 256; ++cx) {
        std::int32_t h = static_cast<std::int32_t>((Hash(cx / 12, cy / 12) & 3) * 256);
        m.SetCorner(cx, cy, static_cast<std::int16_t>(h));
      }
    for (std::int32_t y = 0; y < 256; ++y)
      for (std::int32_t x = 0; x < 256; ++x) {
        bool woods = (Hash(x / 6 + 1000, y / 6) & 7) == 0;
        m.GetTile(x, y).terrain = woods ? 1 : 0;
      }
    // Fields bounded by hedges, some of them bocage, with gaps.
    for (std::int32_t line = 16; line < 240; line += 12) {
      for (std::int32_t i = 16; i < 240; ++i) {
        if (Hash(line, i) % 5 == 0) continue;
        const CObjectDef* def = Hash(i / 8, line) % 4 == 0 ? bocage : hedge;
        m.AddObject(i + 0.5f, static_cast<float>(line), def);                       // along a row
        m.AddObject(static_cast<float>(line) + 0.1f, i + 0.5f, def);                // along a column
      }
    }
    // Villages of walled houses and ruins.
    for (std::int32_t v = 0; v < 12; ++v) {
      std::int32_t vx = 30 + static_cast<std::int32_t>(Hash(v, 1) % 190), vy = 30 + static_cast<std::int32_t>(Hash(v, 2) % 190);
      for (std::int32_t i = 0; i < 24 && m.GetObjectCount() < MAX_MAP_OBJECTS; ++i) {
        std::int32_t x = vx + static_cast<std::int32_t>(Hash(v, i) % 9), y = vy + static_cast<std::int32_t>(Hash(i, v) % 9);
        m.AddObject(x + 0.5f, y + 0.5f, i % 4 == 0 ? ruin : house);
      }
    }
    m.mRebuildSuspended = 0;
    m.RebuildTileFlags();

    for (std::uint32_t side = 0; side < 2; ++side)
      for (std::int32_t i = 0; i < 64; ++i) {
        Viewer v{side, 0, 0, i % 8 == 7 ? 2u : 1u};
        if (spread) {
          v.x = 16 + static_cast<std::int32_t>(Hash(side * 64 + i, 7) % 224);
          v.y = 16 + static_cast<std::int32_t>(Hash(side * 64 + i, 9) % 224);
        } else {
          v.x = 24 + (i % 16) * 13;
          v.y = (side == 0 ? 150 : 90) + (i / 16) * 4 * (side == 0 ? 1 : -1);
        }
        viewers.push_back(v);
      }
  }
  ~Battlefield() { gObjectManager = nullptr; }

  // A pass from nothing seen (clear) or over what earlier passes found.
  void Pass(bool clear = true) {
    if (clear) map->SetAllTilesVisibility(0);
    for (const Viewer& v : viewers) map->UpdateSightFrom(v.side, v.x, v.y, 300, 50, v.viewFlags);
  }
};

void BM_SightPassFacing(benchmark::State& state) {
  Battlefield field(false);
  for (auto _ : state) {
    field.Pass();
    benchmark::DoNotOptimize(field.map->GetTile(128, 128).sight);
  }
  state.counters["objects"] = field.map->GetObjectCount();
}
BENCHMARK(BM_SightPassFacing)->Unit(benchmark::kMillisecond);

void BM_SightPassScattered(benchmark::State& state) {
  Battlefield field(true);
  for (auto _ : state) {
    field.Pass();
    benchmark::DoNotOptimize(field.map->GetTile(128, 128).sight);
  }
}
BENCHMARK(BM_SightPassScattered)->Unit(benchmark::kMillisecond);

// The pass after one unit's step: the bytes stay from the passes before, as in a battle,
// so only what no one sees yet is traced again.
void BM_SightPassAfterAStep(benchmark::State& state) {
  Battlefield field(false);
  field.Pass();
  std::int32_t step = 1;
  for (auto _ : state) {
    field.viewers[5].x += step;
    step = -step;
    field.Pass(false);
    benchmark::DoNotOptimize(field.map->GetTile(128, 128).sight);
  }
}
BENCHMARK(BM_SightPassAfterAStep)->Unit(benchmark::kMillisecond);

// One unit's sweep on its own (nothing seen yet, so every tile in range is traced).
void BM_SightSweepOneUnit(benchmark::State& state) {
  Battlefield field(false);
  for (auto _ : state) {
    field.map->SetAllTilesVisibility(0);
    field.map->UpdateSightFrom(0, 128, 150, 300, 50, 1);
  }
}
BENCHMARK(BM_SightSweepOneUnit)->Unit(benchmark::kMicrosecond);

// Single tile-to-tile traces over 1 to 30 tiles.
void BM_TraceSight(benchmark::State& state) {
  Battlefield field(false);
  std::vector<std::int32_t> pairs;
  for (std::uint32_t i = 0; i < 4096; ++i) {
    std::int32_t sx = 40 + static_cast<std::int32_t>(Hash(i, 1) % 176), sy = 40 + static_cast<std::int32_t>(Hash(i, 2) % 176);
    std::int32_t dx = static_cast<std::int32_t>(Hash(i, 3) % 61) - 30, dy = static_cast<std::int32_t>(Hash(i, 4) % 61) - 30;
    pairs.insert(pairs.end(), {sx, sy, sx + dx, sy + dy});
  }
  std::size_t i = 0;
  std::int64_t blocked = 0;
  for (auto _ : state) {
    blocked += field.map->TraceSight(pairs[i], pairs[i + 1], pairs[i + 2], pairs[i + 3], 1);
    i = (i + 4) % pairs.size();
  }
  state.counters["blocked"] = benchmark::Counter(static_cast<double>(blocked), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TraceSight);

}  // namespace

