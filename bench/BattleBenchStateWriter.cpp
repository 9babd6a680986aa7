// Writing the whole battle state into the byte store, compression included: the battle does it
// at every turn start. A 256 x 256 map with 64 units a side, headless; the time of one write
// and the bytes it makes.
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "battle/state/BattleStateLayout.h"
#include "script/ScriptManager.h"
#include "tools/support/NullBattleSeams.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/units/SideArena.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The installed terrain and squads, found through the source tree wherever the program runs.
CSideArena& Arena() {
  static std::unique_ptr<CSideArena> arena;
  if (!arena) {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
    LoadTerrainTypes(nullptr);
    arena = std::make_unique<CSideArena>(nullptr);
    std::filesystem::current_path(old);
  }
  return *arena;
}

class CFixture {
 public:
  explicit CFixture(std::int32_t side) : mManager(CUIContext{}) {
    CSideArena& arena = Arena();
    SetUIManager(&mManager);
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, mNulls.Seams(), mScripts,
                                std::make_unique<CNoBuiltins>());
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(side, side, 0, 0, nullptr, false, 0);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    battle->CreateTextManager();
    battle->Viz().CreateVizQueues();
    battle->Effects().CreateParticleManager();
    ScreenState(battle).mLogStateSizes = false;
    // 64 units a side in rows inside the border, each a template of the installed squads.
    for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
      CSide& units = battle->GetSide(s);
      for (std::uint32_t i = 0; i < MAX_UNITS_PER_SIDE; ++i) {
        CUnit& unit = units.mUnits[i];
        unit = CUnit();
        unit.mSide = static_cast<std::int32_t>(s);
        unit.mIndex = static_cast<std::int32_t>(i);
        unit.mSquadTemplate = i % arena.mNumSquadTemplates;
        std::memcpy(unit.mAttribs, arena.GetSquadTemplate(unit.mSquadTemplate).mAttribs, sizeof unit.mAttribs);
        unit.mManCount = 4;
        unit.mScriptId = FIRST_UNIT_SCRIPT_ID + s * MAX_UNITS_PER_SIDE + i;
        unit.mTileX = 20 + static_cast<std::int32_t>(i % 16) * 2;
        unit.mTileY = 20 + static_cast<std::int32_t>(i / 16) * 2 + static_cast<std::int32_t>(s) * 40;
        unit.ResetManPositions();
      }
      units.mUnitCount = MAX_UNITS_PER_SIDE;
    }
    battle->RebuildTileOccupancy();
  }
  ~CFixture() { SetUIManager(nullptr); }

  CBattleDisplay* battle = nullptr;

 private:
  CNullBattleSeams mNulls;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
};

// Writes one state and flushes its last block; the bytes the store holds.
std::uint32_t WriteOnce(CBattleDisplay& battle, BattleState& flushed) {
  BattleState store;
  battle.StateStore().WriteBattleState(&store);
  store.CopyTo(flushed);
  return flushed.GetDataSize();
}

void BM_WriteBattleState(benchmark::State& state) {
  CFixture f(static_cast<std::int32_t>(state.range(0)));
  BattleState check;
  std::uint32_t bytes = WriteOnce(*f.battle, check);
  if (!BenchCheck(state, check.GetVersion() == BATTLE_STATE_VERSION && bytes > 0, "a state was written")) return;
  for (auto _ : state) {
    BattleState flushed;
    benchmark::DoNotOptimize(WriteOnce(*f.battle, flushed));
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteBattleState)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
