// Line of sight: a full pass (every unit of both sides sweeping its range) runs after every
// move of every unit, so it must stay well under a frame. A map with hedgerows, bocage, walled
// houses, woods and rolling hills, units with a range of 30 tiles. The passes take the map's side
// (64, 128, 256) and the units a side (8, 32, 64) as arguments. Before timing, the sight bytes of
// passes on a small map are checked against a slow sweep that traces every tile on its own.
#include "BenchHash.h"
#include "world/map/BattleMap.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"

#include "data/ParserFile.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

struct Battlefield {
  std::unique_ptr<CObjectManager> objects = std::make_unique<CObjectManager>();
  std::unique_ptr<CBattleMap> map = std::make_unique<CBattleMap>();
  struct Viewer {
    std::uint32_t side;
    std::int32_t x, y;
    std::uint32_t viewFlags;
  };
  std::vector<Viewer> viewers;

  std::int32_t size;

  // `spread`: the armies face each other across the middle (false) or are scattered over the
  // whole map (true).
  Battlefield(bool spread, std::int32_t mapSide = 256, std::int32_t unitsPerSide = 64) : size(mapSide) {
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
    m.ResizeMap(size, size, 0, 0, nullptr, false, 0);
    m.mRebuildSuspended = 1;
    // Rolling hills up to three levels, and woods in patches.
    for (std::int32_t cy = 0; cy <= size; ++cy)
      for (std::int32_t cx = 0; cx <= size; ++cx) {
        std::int32_t h = static_cast<std::int32_t>((BenchHash(cx / 12, cy / 12) & 3) * 256);
        m.SetCorner(cx, cy, static_cast<std::int16_t>(h));
      }
    for (std::int32_t y = 0; y < size; ++y)
      for (std::int32_t x = 0; x < size; ++x) {
        bool woods = (BenchHash(x / 6 + 1000, y / 6) & 7) == 0;
        m.GetTile(x, y).terrain = woods ? 1 : 0;
      }
    // Fields bounded by hedges, some of them bocage, with gaps.
    for (std::int32_t line = 16; line < size - 16; line += 12) {
      for (std::int32_t i = 16; i < size - 16; ++i) {
        if (BenchHash(line, i) % 5 == 0) continue;
        const CObjectDef* def = BenchHash(i / 8, line) % 4 == 0 ? bocage : hedge;
        m.AddObject(i + 0.5f, static_cast<float>(line), def);                       // along a row
        m.AddObject(static_cast<float>(line) + 0.1f, i + 0.5f, def);                // along a column
      }
    }
    // Villages of walled houses and ruins, twelve on the largest map and as many to the tile on
    // the others (every layout here scales the largest one's).
    const std::int32_t villages = std::max(1, 12 * size * size / (256 * 256));
    const std::uint32_t villageSpread = static_cast<std::uint32_t>(190 * size / 256);
    for (std::int32_t v = 0; v < villages; ++v) {
      std::int32_t vx = 30 * size / 256 + static_cast<std::int32_t>(BenchHash(v, 1) % villageSpread);
      std::int32_t vy = 30 * size / 256 + static_cast<std::int32_t>(BenchHash(v, 2) % villageSpread);
      for (std::int32_t i = 0; i < 24 && m.GetObjectCount() < MAX_MAP_OBJECTS; ++i) {
        std::int32_t x = vx + static_cast<std::int32_t>(BenchHash(v, i) % 9), y = vy + static_cast<std::int32_t>(BenchHash(i, v) % 9);
        m.AddObject(x + 0.5f, y + 0.5f, i % 4 == 0 ? ruin : house);
      }
    }
    m.mRebuildSuspended = 0;
    m.RebuildTileFlags();

    // Facing: sixteen to a row, the rows of the two sides about a quarter of the map apart.
    const std::int32_t playable = size - 32;
    for (std::uint32_t side = 0; side < 2; ++side)
      for (std::int32_t i = 0; i < unitsPerSide; ++i) {
        Viewer v{side, 0, 0, i % 8 == 7 ? 2u : 1u};
        if (spread) {
          v.x = 16 + static_cast<std::int32_t>(BenchHash(side * 64 + i, 7) % static_cast<std::uint32_t>(playable));
          v.y = 16 + static_cast<std::int32_t>(BenchHash(side * 64 + i, 9) % static_cast<std::uint32_t>(playable));
        } else {
          v.x = 24 + (i % 16) * 13 * (size - 48) / 208;
          v.y = size / 2 + (side == 0 ? 22 + (i / 16) * 4 : -38 - (i / 16) * 4) * size / 256;
        }
        viewers.push_back(v);
      }
  }
  ~Battlefield() { gObjectManager = nullptr; }

  // A pass from nothing seen (clear) or over what earlier passes found: the sweeps share one
  // read of the map, as the battle's pass does, unless `shared` is off.
  void Pass(bool clear = true, bool shared = true) {
    if (clear) map->SetAllTilesVisibility(0);
    if (shared) map->BeginSightPass();
    for (const Viewer& v : viewers) map->UpdateSightFrom(v.side, v.x, v.y, 300, 50, v.viewFlags);
    if (shared) map->EndSightPass();
  }

  // The same pass the slow way: every tile in range traced on its own with the map's public
  // line-of-sight test, by the rules of a sweep.
  void ReferencePass(bool clear = true) {
    if (clear) map->SetAllTilesVisibility(0);
    CBattleMap& m = *map;
    for (const Viewer& v : viewers) {
      const std::uint32_t shift = v.side * 8;
      const bool sourceWalled = m.IsOnMap(v.x, v.y) && (m.GetTile(v.x, v.y).objectFlags & 2);
      for (std::int32_t ty = v.y - 30; ty <= v.y + 30; ++ty)
        for (std::int32_t tx = v.x - 30; tx <= v.x + 30; ++tx) {
          std::int64_t d2 = 100 * (std::int64_t{tx - v.x} * (tx - v.x) + std::int64_t{ty - v.y} * (ty - v.y));
          if (d2 > 300 * 300 || !m.IsOnMap(tx, ty)) continue;
          MapTile& tile = m.GetTile(tx, ty);
          if (!m.IsPlayable(tx, ty)) {
            tile.sight &= ~(0xFFu << shift);
            continue;
          }
          std::uint32_t current = (tile.sight >> shift) & 0xFF;
          if (current == 1) continue;
          const bool beyondCover = d2 > 50 * 50;
          const bool walled = (tile.objectFlags & 2) != 0;
          const bool hidden = beyondCover && ((gTerrain.rows[tile.terrain].coverFlags & 1) || (walled && !sourceWalled));
          if (hidden && current == 2) continue;
          if (!m.HasLineOfSight(v.x, v.y, tx, ty, v.viewFlags, 1)) continue;
          std::uint32_t value = 1;
          if (hidden) {
            value = 2;
          } else if (beyondCover && walled) {
            m.ClearLastBlockingEdge();
            if (!m.HasLineOfSight(v.x, v.y, tx, ty, v.viewFlags, 0) && (m.GetLastBlockingEdge() & 3)) value = 2;
          }
          tile.sight = (tile.sight & ~(0xFFu << shift)) | (value << shift);
        }
    }
  }

  std::vector<std::uint32_t> SightBytes() const {
    std::vector<std::uint32_t> bytes;
    for (std::int32_t y = 0; y < size; ++y)
      for (std::int32_t x = 0; x < size; ++x) bytes.push_back(map->GetTile(x, y).sight);
    return bytes;
  }

  void SetSightBytes(const std::vector<std::uint32_t>& bytes) {
    for (std::int32_t y = 0; y < size; ++y)
      for (std::int32_t x = 0; x < size; ++x) map->GetTile(x, y).sight = bytes[static_cast<std::size_t>(y * size + x)];
  }
};

// On a 64 x 64 map with 8 units a side, facing and scattered: a pass from nothing and a pass
// after a unit's step give the sight bytes of the slow sweep, with the pass's shared read of
// the map and without it.
bool SightMatchesReference() {
  static const bool matches = [] {
    for (bool spread : {false, true})
      for (bool shared : {true, false}) {
        Battlefield field(spread, 64, 8);
        field.Pass(true, shared);
        std::vector<std::uint32_t> fast = field.SightBytes();
        field.ReferencePass();
        std::vector<std::uint32_t> before = field.SightBytes();
        if (fast != before) return false;
        field.viewers[5].x += 1;
        field.Pass(false, shared);
        fast = field.SightBytes();
        field.SetSightBytes(before);
        field.ReferencePass(false);
        if (fast != field.SightBytes()) return false;
      }
    return true;
  }();
  return matches;
}

// Map side and units a side, from the benchmark's arguments.
Battlefield Field(const benchmark::State& state, bool spread) {
  return Battlefield(spread, static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
}

void SightArgs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{64, 128, 256}, {8, 32, 64}})->ArgNames({"map", "units"})->Unit(benchmark::kMillisecond);
}

void BM_SightPassFacing(benchmark::State& state) {
  if (!BenchCheck(state, SightMatchesReference(), "sight bytes")) return;
  Battlefield field = Field(state, false);
  for (auto _ : state) {
    field.Pass();
    benchmark::DoNotOptimize(field.map->GetTile(field.size / 2, field.size / 2).sight);
  }
  state.counters["objects"] = field.map->GetObjectCount();
}
BENCHMARK(BM_SightPassFacing)->Apply(SightArgs);

void BM_SightPassScattered(benchmark::State& state) {
  if (!BenchCheck(state, SightMatchesReference(), "sight bytes")) return;
  Battlefield field = Field(state, true);
  for (auto _ : state) {
    field.Pass();
    benchmark::DoNotOptimize(field.map->GetTile(field.size / 2, field.size / 2).sight);
  }
}
BENCHMARK(BM_SightPassScattered)->Apply(SightArgs);

// The pass after one unit's step: the bytes stay from the passes before, as in a battle,
// so only what no one sees yet is traced again.
void BM_SightPassAfterAStep(benchmark::State& state) {
  if (!BenchCheck(state, SightMatchesReference(), "sight bytes")) return;
  Battlefield field = Field(state, false);
  field.Pass();
  std::int32_t step = 1;
  for (auto _ : state) {
    field.viewers[5].x += step;
    step = -step;
    field.Pass(false);
    benchmark::DoNotOptimize(field.map->GetTile(field.size / 2, field.size / 2).sight);
  }
}
BENCHMARK(BM_SightPassAfterAStep)->Apply(SightArgs);

// One unit's sweep on its own (nothing seen yet, so every tile in range is traced). Only the
// tiles the sweep can reach are cleared before each sweep, so the sweep is what is timed.
void BM_SightSweepOneUnit(benchmark::State& state) {
  if (!BenchCheck(state, SightMatchesReference(), "sight bytes")) return;
  Battlefield field(false);
  field.map->SetAllTilesVisibility(0);
  for (auto _ : state) {
    for (std::int32_t y = 150 - 30; y <= 150 + 30; ++y)
      for (std::int32_t x = 128 - 30; x <= 128 + 30; ++x) field.map->GetTile(x, y).sight = 0;
    field.map->UpdateSightFrom(0, 128, 150, 300, 50, 1);
  }
}
BENCHMARK(BM_SightSweepOneUnit)->Unit(benchmark::kMicrosecond);

// Single tile-to-tile traces over 1 to 30 tiles.
void BM_TraceSight(benchmark::State& state) {
  if (!BenchCheck(state, SightMatchesReference(), "sight bytes")) return;
  Battlefield field(false);
  std::vector<std::int32_t> pairs;
  for (std::uint32_t i = 0; i < 4096; ++i) {
    std::int32_t sx = 40 + static_cast<std::int32_t>(BenchHash(i, 1) % 176), sy = 40 + static_cast<std::int32_t>(BenchHash(i, 2) % 176);
    std::int32_t dx = static_cast<std::int32_t>(BenchHash(i, 3) % 61) - 30, dy = static_cast<std::int32_t>(BenchHash(i, 4) % 61) - 30;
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

