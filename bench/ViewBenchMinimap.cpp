// The minimap's picture made again, as after every sight pass: a 256 x 256 map (224 x 224
// playable tiles) whose sight is a mix of never seen, in sight and seen before, 64 units a
// side scattered over it and 64 effect markers. Before timing, every texel is checked against
// what the tile, marker or unit standing there must show.
// Run by hand: build/bench/bench_view --benchmark_filter=Minimap --benchmark_min_time=1
#include "BenchHash.h"
#include "BenchMain.h"

#include "battleview/ground/MinimapTexels.h"
#include "world/map/BattleMap.h"
#include "world/units/Side.h"

#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kMapSide = 256;
constexpr std::uint32_t kSightColours[3] = {0x80000000u, 0x80333333u, 0x80332200u};
constexpr std::uint32_t kMarkerColour = 0xFF00FFFFu;
constexpr std::uint32_t kMarkers = 64;

struct Field {
  Field() {
    map->Allocate(kMapSide, kMapSide, false, 0, 0, 0);
    for (std::int32_t y = 0; y < kMapSide; ++y)
      for (std::int32_t x = 0; x < kMapSide; ++x) map->GetTile(x, y).sight = BenchHash(x, y) % 3;
    for (std::uint32_t side = 0; side < 2; ++side) {
      sides[side].mUnitCount = MAX_UNITS_PER_SIDE;
      for (std::uint32_t i = 0; i < MAX_UNITS_PER_SIDE; ++i) {
        CUnit& unit = sides[side].mUnits[i];
        unit.mSide = static_cast<std::int32_t>(side);
        unit.mIndex = static_cast<std::int32_t>(i);
        unit.mTileX = MAP_BORDER + static_cast<std::int32_t>(BenchHash(i, side * 2 + 1) % 224);
        unit.mTileY = MAP_BORDER + static_cast<std::int32_t>(BenchHash(i, side * 2 + 2) % 224);
      }
    }
    for (std::uint32_t i = 0; i < kMarkers; ++i) {
      TBattleAnimSlot& slot = markers[i * 4];
      slot.id = -2;
      slot.minimapColour = kMarkerColour;
      slot.position[0] = (static_cast<float>(MAP_BORDER + static_cast<std::int32_t>(BenchHash(i, 9) % 224)) + 0.5f) * 32.0f;
      slot.position[2] = (static_cast<float>(MAP_BORDER + static_cast<std::int32_t>(BenchHash(i, 10) % 224)) + 0.5f) * -32.0f;
    }
    scene.map = map.get();
    scene.sides = sides.get();
    scene.markers = markers.data();
    scene.turnTick = 1;
  }

  // Every playable texel: the last unit in sight on its tile, else a marker there, else the
  // tile's sight.
  bool Check(const CMinimapTexels& texels) const {
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(224) * 224);
    for (std::int32_t y = 0; y < 224; ++y)
      for (std::int32_t x = 0; x < 224; ++x)
        expected[static_cast<std::size_t>(y) * 224 + x] = kSightColours[BenchHash(x + MAP_BORDER, y + MAP_BORDER) % 3];
    for (const TBattleAnimSlot& slot : markers)
      if (slot.IsUsed())
        expected[static_cast<std::size_t>(slot.position[2] / -32.0f - MAP_BORDER) * 224 +
                 static_cast<std::size_t>(slot.position[0] / 32.0f - MAP_BORDER)] = kMarkerColour;
    for (std::uint32_t side = 0; side < 2; ++side)
      for (std::uint32_t i = 0; i < MAX_UNITS_PER_SIDE; ++i) {
        const CUnit& unit = sides[side].mUnits[i];
        if (map->GetTile(unit.mTileX, unit.mTileY).sight != 1) continue;
        expected[static_cast<std::size_t>(unit.mTileY - MAP_BORDER) * 224 + (unit.mTileX - MAP_BORDER)] =
            0xE0000000u | MINIMAP_SIDE_COLOURS[side];
      }
    for (std::int32_t y = 0; y < 224; ++y)
      for (std::int32_t x = 0; x < 224; ++x)
        if (texels.At(x, y) != expected[static_cast<std::size_t>(y) * 224 + x]) return false;
    return true;
  }

  std::unique_ptr<CBattleMap> map = std::make_unique<CBattleMap>();
  std::unique_ptr<CSide[]> sides = std::make_unique<CSide[]>(2);
  std::vector<TBattleAnimSlot> markers = std::vector<TBattleAnimSlot>(BATTLE_ANIM_SLOTS);
  TMinimapScene scene;
};

void BM_MinimapRebuild224(benchmark::State& state) {
  Field field;
  CMinimapTexels texels;
  texels.Rebuild(field.scene);
  if (!BenchCheck(state, field.Check(texels), "the minimap's texels")) return;
  for (auto _ : state) {
    texels.Rebuild(field.scene);
    benchmark::DoNotOptimize(texels.Data());
  }
  state.SetItemsProcessed(state.iterations() * 224 * 224);
}
BENCHMARK(BM_MinimapRebuild224)->Unit(benchmark::kMicrosecond);

}  // namespace
