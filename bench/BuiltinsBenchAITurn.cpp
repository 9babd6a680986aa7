// One computer turn of a stress AI script on the largest battle: 64 units a side on a 256 x 256
// map. Every team builds its closest-enemy list, every unit builds its own, measures its team's
// distance, and walks as far as 8 action points take it towards its destination (along its
// row, at the fast pace of a computer turn out of sight), and every team checks its members' destinations; the turn runs
// tick by tick (sight passes, reactions checked, the driver) until the computer ends it.
//
// Before timing, two turns from the same start must end in the same state, every unit asked once.
#include "BenchMain.h"

#include "battle/BattleDisplay.h"
#include "builtins/BattleScriptHandler.h"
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

const char* const kStressAI = R"(
FUNCTION AI_REBUILD(SIDE, TEAM)
{
  SetAIPoint(0, 128, 112)
  RETURN 0
}
FUNCTION AI_TEAM(SIDE, TEAM)
{
  INT n
  n = MakeClosestUnitsToTeamList(SIDE, TEAM, 1)
  IF (n > 0)
  {
    SetTeamTarget(SIDE, TEAM, GetClosestUnit(0))
  }
  SetTeamDestination(SIDE, TEAM, GetAIPointX(0), GetAIPointY(0))
  CheckTeamDestination(SIDE, TEAM, GetAIPointX(0), GetAIPointY(0))
  RETURN 0
}
FUNCTION AI_BUILD_LIST(SIDE, TEAM)
{
  RETURN 0
}
FUNCTION AI_UNIT(ME)
{
  INT n
  SetGlobal("asked", GetGlobal("asked") + 1)
  n = MakeClosestUnitsToUnitList(ME, 1)
  IF (n > 0)
  {
    SetUnitTarget(ME, GetClosestUnit(n - 1))
  }
  FindDistanceFromTeam(1, GetUnitTeam(ME), GetAIPointX(0), GetAIPointY(0))
  SetRouteWithCost(ME, GetUnitDestinationX(ME), GetUnitDestinationY(ME), 8)
  RETURN -1
}
)";

constexpr std::int32_t kMapSide = 256;
constexpr std::int32_t kUnitsPerSide = 64;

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

class CTurnField {
 public:
  CTurnField() : mManager(CUIContext{}) {
    Arena();
    SetUIManager(&mManager);
    std::string table = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/" + BATTLE_SCRIPT_TABLE_FILE;
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, mNulls.Seams(), mScripts,
                                std::make_unique<CBattleScriptHandler>(table.c_str()));
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(kMapSide, kMapSide, 0, 0, nullptr, false, 0);
    for (std::int32_t row = 20; row < kMapSide - 16; row += 12)
      for (std::int32_t x = 16; x < kMapSide - 16; ++x)
        if ((x * 7 + row) % 5 != 0) map->HorizontalEdge(x, row) = 1 | (8 << 3);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    battle->CreateVizQueues();
    mCompiled = std::make_unique<CCScript>("STRESSAI.BSF", kStressAI, battle->GetBuiltinHandler(), nullptr);
    mAI = std::make_unique<CScriptInstance>(mCompiled.get(), SCRIPT_ID_AI);
    battle->mAIScript = mAI.get();
    for (std::uint32_t s = 0; s < 2; ++s) {
      CSide& side = battle->GetSide(s);
      side.mUnitCount = kUnitsPerSide;
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        CUnit& unit = side.mUnits[i];
        unit.mSide = static_cast<std::int32_t>(s);
        unit.mIndex = i;
        unit.mTeam = i % 8;
        std::memcpy(unit.mAttribs, Arena().GetSquadTemplate(0).mAttribs, sizeof unit.mAttribs);
        unit.SetSquadDef(esaLOS, 300);
        unit.SetSquadDef(esaAP, 20);
        unit.mManCount = 4;
      }
    }
  }
  ~CTurnField() { SetUIManager(nullptr); }

  // Both sides back on their start tiles, the computer's turn about to begin.
  void Reset() {
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) battle->GetMap()->ClearUnitFromTile(&battle->GetSide(s).mUnits[i]);
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        CUnit& unit = battle->GetSide(s).mUnits[i];
        unit.CancelRoute(false);
        unit.SetSquadDef(esaAP, 20);
        const std::int32_t y = kMapSide / 2 + (s == 0 ? 22 + (i / 16) * 4 : -38 - (i / 16) * 4);
        unit.SetTile(24 + (i % 16) * 13, y);
        unit.mDestX = unit.mTileX + 6;
        unit.mDestY = y;
      }
    battle->GetMap()->SetAllTilesVisibility(0);
    mAI->GetGlobals().SetGlobal("asked", 0);
    battle->mSideToMove = 1;
    battle->mAIRebuildRequested = 1;
    battle->mAIEndDelay = 0;
    battle->GetCombat()->mLosRequest = 1;
    battle->GetCombat()->mFastMove = 1;
  }
  // Ticks until the computer hands the turn over; the ticks taken (-1 past the limit).
  std::int32_t Turn() {
    for (std::int32_t t = 1; t <= 20000; ++t) {
      battle->Tick();
      if (battle->mSideToMove != 1) return t;
    }
    return -1;
  }
  std::vector<std::uint32_t> State() const {
    std::vector<std::uint32_t> state;
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        const CUnit& unit = battle->GetSide(s).mUnits[i];
        state.push_back(static_cast<std::uint32_t>(unit.mTileX) << 16 | static_cast<std::uint32_t>(unit.mTileY));
        state.push_back(static_cast<std::uint32_t>(unit.mTarget));
      }
    return state;
  }

  CBattleDisplay* battle = nullptr;
  std::unique_ptr<CScriptInstance> mAI;

 private:
  CNullBattleSeams mNulls;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
  std::unique_ptr<CCScript> mCompiled;
};

bool TurnsRepeat() {
  static const bool same = [] {
    CTurnField field;
    field.Reset();
    std::int32_t ticks = field.Turn();
    std::vector<std::uint32_t> first = field.State();
    bool everyUnit = field.mAI->GetGlobals().GetGlobal("asked") == kUnitsPerSide;
    field.Reset();
    std::int32_t again = field.Turn();
    return ticks > 0 && again == ticks && everyUnit && field.State() == first;
  }();
  return same;
}

void BM_ComputerTurnStressAI(benchmark::State& state) {
  if (!BenchCheck(state, TurnsRepeat(), "the same turn twice, every unit asked")) return;
  CTurnField field;
  std::int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field.Reset();
    state.ResumeTiming();
    ticks += field.Turn();
  }
  state.counters["ticks_per_turn"] =
      benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ComputerTurnStressAI)->Unit(benchmark::kMillisecond);

}  // namespace
