// The battle tick with a full battle on the largest map: 64 units a side walking to and fro
// across a 256 x 256 map of fields and hedges, every step asking for a sight pass, and every
// step of a unit with a react mode asking the other side's units for reactions (their scripts
// check one reaction and decline it). The goal is 500 ticks a second on one core.
//
// Before timing, two fields run the same 120 ticks and must end in the same state, with units
// moved and sight passes run.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/state/BattleStateAccess.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace benchfield;

const char* kUnitScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION UNIT_FIRE(ME, UNIT)\n{\nRETURN 0\n}\n"
    "FUNCTION CHECK_UNIT_FIRE(ME, UNIT, TILEX, TILEY)\n{\nRETURN TILEX - TILEY\n}\n"
    "FUNCTION REACT_UNIT_FIRE(ME, UNIT)\n{\nRETURN -1\n}\n";

constexpr std::int32_t kWalk = 6;  // tiles a unit walks before it turns back

// The field, each unit with an instance of the unit script.
class CTickField : public CBattleField {
 public:
  CTickField() : CBattleField(std::make_unique<CNoBuiltins>()) {
    mCompiled = std::make_unique<CCScript>("BENCHUNIT.BSF", kUnitScript, battle->GetBuiltinHandler(), nullptr);
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        mScriptsOfUnits.push_back(std::make_unique<CScriptInstance>(mCompiled.get(), 0x5000 + s * 1000 + i));
        battle->GetSide(s).mUnits[i].mScript = mScriptsOfUnits.back().get();
      }
  }

  // One tick; a unit that has stopped walks back the other way. With 128 units walking, some
  // unit steps onto a new tile in nearly every tick: the tick is measured with a pass each time.
  void Tick() {
    ScreenState(battle).mRedraw = 0;
    battle->GetCombat()->mLosRequest = 1;
    battle->Tick();
    passes += ScreenState(battle).mRedraw;
    for (std::uint32_t s = 0; s < 2; ++s) {
      CSide& side = battle->GetSide(s);
      for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
        CUnit& unit = side.mUnits[i];
        if (unit.HasRoute()) continue;
        std::int32_t home = StartX(static_cast<std::int32_t>(i));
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

  std::int64_t passes = 0;

 private:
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
