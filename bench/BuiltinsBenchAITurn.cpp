// One computer turn of a stress AI script on the largest battle: 64 units a side on a 256 x 256
// map. Every team builds its closest-enemy list, every unit builds its own, measures its team's
// distance, and walks as far as 8 action points take it towards its destination (along its
// row, at the fast pace of a computer turn out of sight), and every team checks its members' destinations; the turn runs
// tick by tick (sight passes, reactions checked, the driver) until the computer ends it.
//
// Before timing, two turns from the same start must end in the same state, every unit asked once.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "battle/state/BattleStateAccess.h"
#include "builtins/BattleScriptHandler.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchfield;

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

std::unique_ptr<CScriptFunctionHandler> RealBuiltins() {
  std::string table = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/" + BATTLE_SCRIPT_TABLE_FILE;
  return std::make_unique<CBattleScriptHandler>(table.c_str());
}

class CTurnField : public CBattleField {
 public:
  CTurnField() : CBattleField(RealBuiltins()) {
    mCompiled = std::make_unique<CCScript>("STRESSAI.BSF", kStressAI, battle->GetBuiltinHandler(), nullptr);
    mAI = std::make_unique<CScriptInstance>(mCompiled.get(), SCRIPT_ID_AI);
    ScreenState(battle).mAIScript = mAI.get();
  }

  // Both sides back on their start tiles, the computer's turn about to begin.
  void Reset() {
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) battle->GetMap()->ClearUnitFromTile(&battle->GetSide(s).mUnits[i]);
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        CUnit& unit = battle->GetSide(s).mUnits[i];
        unit.CancelRoute(false);
        unit.SetSquadDef(esaAP, 20);
        unit.SetTile(StartX(i), StartY(s, i));
        unit.mDestX = unit.mTileX + 6;
        unit.mDestY = unit.mTileY;
      }
    battle->GetMap()->SetAllTilesVisibility(0);
    mAI->GetGlobals().SetGlobal("asked", 0);
    ScreenState(battle).mSideToMove = 1;
    ScreenState(battle).mAIRebuildRequested = 1;
    ScreenState(battle).mAIEndDelay = 0;
    battle->GetCombat()->mLosRequest = 1;
    battle->GetCombat()->mFastMove = 1;
  }
  // Ticks until the computer hands the turn over; the ticks taken (-1 past the limit).
  std::int32_t Turn() {
    for (std::int32_t t = 1; t <= 20000; ++t) {
      battle->Tick();
      if (ScreenState(battle).mSideToMove != 1) return t;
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

  std::unique_ptr<CScriptInstance> mAI;

 private:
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
