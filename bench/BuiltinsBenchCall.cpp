// The cost of one built-in call from a script: 10 million Min(a, b) calls in a .BSF loop
// against the same loop with a plain assignment in place of the call. The difference divided
// by the count is the price of a call through the dispatcher (the ratio line prints the two
// loops side by side). Every heap allocation of this program is counted; a call must make none.
//   build/bench/bench_builtins --benchmark_min_time=1
#include "BenchMain.h"

#include "builtins/BattleScriptHandler.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "support/CountingNew.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int32_t kCalls = 10000000;

const char* const kScript = R"(
FUNCTION WithCall(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i++)
  {
    total = Min(i, N)
  }
  RETURN total
}

FUNCTION WithoutCall(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i++)
  {
    total = i
  }
  RETURN total
}
)";

struct TBench {
  TBench() {
    std::string table = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/" + BATTLE_SCRIPT_TABLE_FILE;
    handler = std::make_unique<CBattleScriptHandler>(table.c_str());
    script = std::make_unique<CCScript>("BENCH.BSF", kScript, handler.get(), nullptr);
    instance = std::make_unique<CScriptInstance>(script.get(), 1);
  }
  std::unique_ptr<CBattleScriptHandler> handler;
  std::unique_ptr<CCScript> script;
  std::unique_ptr<CScriptInstance> instance;
};

TBench& Bench() {
  static TBench bench;
  return bench;
}

void RunLoop(benchmark::State& state, const char* function) {
  CScriptInstance& instance = *Bench().instance;
  int32_t paramCount;
  int32_t index = instance.FindFunction(function, paramCount);
  int32_t n = kCalls;
  // Both loops end with N - 1 in total, and a whole loop takes nothing from the heap; checked
  // once, outside the timing.
  unsigned long before = testsupport::HeapAllocations();
  int32_t total = instance.CallFunction(index, &n, 1);
  unsigned long allocations = testsupport::HeapAllocations() - before;
  if (!BenchCheck(state, total == kCalls - 1, "the loop's total")) return;
  if (!BenchCheck(state, allocations == 0, "no heap allocation in the loop")) return;
  for (auto _ : state) benchmark::DoNotOptimize(instance.CallFunction(index, &n, 1));
  state.counters["ns_per_step"] =
      benchmark::Counter(double(kCalls) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_loop"] = double(allocations);
}

void BM_LoopWithMinCall(benchmark::State& state) { RunLoop(state, "WithCall"); }
void BM_LoopWithoutCall(benchmark::State& state) { RunLoop(state, "WithoutCall"); }

}  // namespace

BENCHMARK(BM_LoopWithMinCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopWithoutCall)->Unit(benchmark::kMillisecond);
BENCH_RATIO("10M steps with Min / without the call", "BM_LoopWithMinCall", "BM_LoopWithoutCall");
