// The battle's two hottest small steps: calling a script FUNCTION by name with named values
// (every hook of every chain goes through it), beside the same call by index with the
// arguments already bound; and playing a visualisation queue of 64 steps that each end at
// once (64 drain steps, and the 64 adds that queued them). Neither may touch the heap once
// warmed up: every operator new of the program is counted.
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/BattleDisplay.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "support/CountingNew.h"
#include "tools/support/NullBattleSeams.h"
#include "ui/manager/UIManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* kScript =
    "FUNCTION FILLER_A(X)\n{\nRETURN X\n}\n"
    "FUNCTION FILLER_B(X)\n{\nRETURN X\n}\n"
    "FUNCTION REACT_CHECK(TILEX, TILEY, UNIT, ME, SIDE, MODE)\n{\n"
    "RETURN TILEX + (TILEY + (UNIT + (ME + (SIDE + MODE))))\n}\n";

// A battle screen over null seams, with one compiled script.
class CFixture {
 public:
  CFixture() : mManager(CUIContext{}) {
    SetUIManager(&mManager);
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, mNulls.Seams(), mScripts,
                                std::make_unique<CNoBuiltins>());
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    mCompiled = std::make_unique<CCScript>("BENCH.BSF", kScript, battle->GetBuiltinHandler(), nullptr);
    script = std::make_unique<CScriptInstance>(mCompiled.get(), 1);
    battle->Viz().CreateVizQueues();
  }
  ~CFixture() { SetUIManager(nullptr); }

  CBattleDisplay* battle = nullptr;
  std::unique_ptr<CScriptInstance> script;

 private:
  CNullBattleSeams mNulls;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
  std::unique_ptr<CCScript> mCompiled;
};

const TScriptNamedValue kValues[] = {{"ME", 1003}, {"UNIT", 7}, {"SIDE", 1},  {"MODE", 2},
                                     {"TILEY", 40}, {"TILEX", 30}, {"", 0}};
constexpr std::int32_t kExpected = 30 + 40 + 7 + 1003 + 1 + 2;

void BM_CallScriptFunction6(benchmark::State& state) {
  CFixture f;
  if (!BenchCheck(state, f.battle->CallScriptFunction("react_check", f.script.get(), kValues) == kExpected, "result by name")) return;
  unsigned long before = testsupport::HeapAllocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.battle->CallScriptFunction("REACT_CHECK", f.script.get(), kValues));
  }
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(testsupport::HeapAllocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CallScriptFunction6);

// The same FUNCTION with its six arguments already in place: what the lookup and binding add.
void BM_CallFunctionByIndex6(benchmark::State& state) {
  CFixture f;
  std::int32_t params = 0;
  std::int32_t index = f.script->FindFunction("REACT_CHECK", params);
  const std::int32_t args[6] = {30, 40, 7, 1003, 1, 2};
  if (!BenchCheck(state, f.script->CallFunction(index, args, params) == kExpected, "result by index")) return;
  unsigned long before = testsupport::HeapAllocations();
  for (auto _ : state) benchmark::DoNotOptimize(f.script->CallFunction(index, args, params));
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(testsupport::HeapAllocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CallFunctionByIndex6);
BENCH_RATIO("call by name with 6 named values / by index", "BM_CallScriptFunction6", "BM_CallFunctionByIndex6");

void BM_VizQueue64(benchmark::State& state) {
  CFixture f;
  CVizQueue& queue = *f.battle->Viz().GetVizQueue(0);
  for (int i = 0; i < 64; ++i) queue.AddDelay(0);
  f.battle->Viz().PlayVizQueue(0);
  if (!BenchCheck(state, queue.GetCount() == 0 && queue.GetPoolSize() == 64, "a queue of 64 played out in one tick")) return;
  unsigned long before = testsupport::HeapAllocations();
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) queue.AddDelay(0);
    f.battle->Viz().PlayVizQueue(0);
  }
  state.SetItemsProcessed(state.iterations() * 64);
  state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(testsupport::HeapAllocations() - before) /
                                                         static_cast<double>(state.iterations() * 64));
}
BENCHMARK(BM_VizQueue64);

}  // namespace
