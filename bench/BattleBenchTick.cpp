// The battle tick with a full battle on the largest map: 64 units a side walking to and fro
// across a 256 x 256 map of fields and hedges, every step asking for a sight pass, and every
// step of a unit with a react mode asking the other side's units for reactions (their scripts
// check one reaction and decline it). The goal is 500 ticks a second on one core.
//
// Before timing, two fields run the same 120 ticks and must end in the same state, with units
// moved and sight passes run.
#include "BenchMain.h"
#include "battle/BattleDisplay.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "support/NullBattleSeams.h"
#include "ui/UIManager.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class CNoBuiltins : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t, const std::int32_t*, std::int32_t, CScriptInstance*) override { return 0; }
  std::int32_t FindFunction(const char*, std::int32_t&, std::int32_t&) override { return -1; }
};

const char* kUnitScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION UNIT_FIRE(ME, UNIT)\n{\nRETURN 0\n}\n"
    "FUNCTION CHECK_UNIT_FIRE(ME, UNIT, TILEX, TILEY)\n{\nRETURN TILEX - TILEY\n}\n"
    "FUNCTION REACT_UNIT_FIRE(ME, UNIT)\n{\nRETURN -1\n}\n";

// The installed terrain and squads, read once.
CSideArena& Arena() {
  static std::unique_ptr<CSideArena> arena = [] {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
    LoadTerrainTypes(nullptr);
    auto made = std::make_unique<CSideArena>(nullptr);
    std::filesystem::current_path(old);
    return made;
  }();
  return *arena;
}

constexpr std::int32_t kMapSide = 256;
constexpr std::int32_t kUnitsPerSide = 64;
constexpr std::int32_t kWalk = 6;  // tiles a unit walks before it turns back

class CTickField {
 public:
  CTickField() : mManager(CUIContext{}) {
    CSideArena& arena = Arena();
    SetUIManager(&mManager);
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, mNulls.Seams(), mScripts,
                                std::make_unique<CNoBuiltins>());
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(kMapSide, kMapSide, 0, 0, nullptr, false, 0);
    // Fields bounded by sight-blocking hedges every 12 rows, with gaps.
    for (std::int32_t row = 20; row < kMapSide - 16; row += 12)
      for (std::int32_t x = 16; x < kMapSide - 16; ++x)
        if ((x * 7 + row) % 5 != 0) map->HorizontalEdge(x, row) = 1 | (8 << 3);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    battle->CreateVizQueues();
    mCompiled = std::make_unique<CCScript>("BENCHUNIT.BSF", kUnitScript, battle->GetBuiltinHandler(), nullptr);

    for (std::uint32_t s = 0; s < 2; ++s) {
      CSide& side = battle->GetSide(s);
      side.mUnitCount = kUnitsPerSide;
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        CUnit& unit = side.mUnits[i];
        unit.mSide = static_cast<std::int32_t>(s);
        unit.mIndex = i;
        unit.mSquadTemplate = 0;
        std::memcpy(unit.mAttribs, arena.GetSquadTemplate(0).mAttribs, sizeof unit.mAttribs);
        unit.SetSquadDef(esaLOS, 300);
        unit.SetSquadDef(esaCoverLOS, 50);
        unit.mManCount = 4;
        mScriptsOfUnits.push_back(std::make_unique<CScriptInstance>(mCompiled.get(), 0x5000 + s * 1000 + i));
        unit.mScript = mScriptsOfUnits.back().get();
        // Sixteen to a row, the two sides facing each other across the middle.
        std::int32_t x = 24 + (i % 16) * 13;
        std::int32_t y = kMapSide / 2 + (s == 0 ? 22 + (i / 16) * 4 : -38 - (i / 16) * 4);
        unit.SetTile(x, y);
      }
    }
  }
  ~CTickField() { SetUIManager(nullptr); }

  // One tick; a unit that has stopped walks back the other way. With 128 units walking, some
  // unit steps onto a new tile in nearly every tick: the tick is measured with a pass each time.
  void Tick() {
    battle->mRedraw = 0;
    battle->GetCombat()->mLosRequest = 1;
    battle->Tick();
    passes += battle->mRedraw;
    for (std::uint32_t s = 0; s < 2; ++s) {
      CSide& side = battle->GetSide(s);
      for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
        CUnit& unit = side.mUnits[i];
        if (unit.HasRoute()) continue;
        std::int32_t home = 24 + static_cast<std::int32_t>(i % 16) * 13;
        std::int32_t step = unit.mTileX > home ? -1 : 1;
        TRouteStep route[kWalk];
        for (std::int32_t k = 0; k < kWalk; ++k)
          route[k] = TRouteStep{unit.mTileX + step * (k + 1), unit.mTileY, 4, static_cast<std::uint32_t>(4 * (k + 1))};
        unit.SetRoute(route, kWalk);
        unit.mReactMode = 1;
      }
    }
  }

  // The units' tiles and both sides' sight of the map.
  std::vector<std::uint32_t> State() const {
    std::vector<std::uint32_t> state;
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::uint32_t i = 0; i < kUnitsPerSide; ++i) {
        const CUnit& unit = battle->GetSide(s).mUnits[i];
        state.push_back(static_cast<std::uint32_t>(unit.mTileX) << 16 | static_cast<std::uint32_t>(unit.mTileY));
      }
    for (std::int32_t y = 0; y < kMapSide; ++y)
      for (std::int32_t x = 0; x < kMapSide; ++x) state.push_back(battle->GetMap()->GetTile(x, y).sight);
    return state;
  }

  CBattleDisplay* battle = nullptr;
  std::int64_t passes = 0;

 private:
  CNullBattleSeams mNulls;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
  std::unique_ptr<CCScript> mCompiled;
  std::vector<std::unique_ptr<CScriptInstance>> mScriptsOfUnits;
};

bool TicksRepeat() {
  static const bool same = [] {
    std::vector<std::uint32_t> first, start;
    std::int64_t passes = 0;
    {
      CTickField field;
      start = field.State();
      for (int t = 0; t < 120; ++t) field.Tick();
      first = field.State();
      passes = field.passes;
    }
    CTickField again;
    for (int t = 0; t < 120; ++t) again.Tick();
    bool moved = false;
    for (std::size_t i = 0; i < 2 * kUnitsPerSide; ++i) moved = moved || first[i] != start[i];
    return first == again.State() && moved && passes == 120;
  }();
  return same;
}

void BM_BattleTick128Units(benchmark::State& state) {
  if (!BenchCheck(state, TicksRepeat(), "the same ticks give the same battle")) return;
  CTickField field;
  for (int t = 0; t < 30; ++t) field.Tick();
  field.passes = 0;
  for (auto _ : state) field.Tick();
  state.SetItemsProcessed(state.iterations());
  state.counters["passes_per_tick"] =
      benchmark::Counter(static_cast<double>(field.passes) / static_cast<double>(state.iterations()));
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BattleTick128Units)->Unit(benchmark::kMillisecond);

}  // namespace
