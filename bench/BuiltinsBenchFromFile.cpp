// A script's round trip through a data file: FromFileOpen of a file of 200 chunks, ten
// FromFileGetValue lookups spread over its chunks, FromFileClose, from a .BSF loop. The open
// parses the whole file, so it is the price a campaign script pays each time it reads its
// supply table.
//   build/bench/bench_builtins --benchmark_filter=FromFile --benchmark_min_time=1
#include "BenchMain.h"

#include "builtins/BattleScriptHandler.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int32_t kChunks = 200;
constexpr int32_t kRounds = 100;

// Chunks C000 to C199, each with COST equal to its number among a few other lines.
std::string DataFile() {
  std::string text = "// the global chunk\nVERSION 1\n";
  char line[128];
  for (int32_t i = 0; i < kChunks; ++i) {
    std::snprintf(line, sizeof line, "[C%03d]\nNAME Chunk %d\nMEN 8 7 6 5\nTURN %d\nCOST %d\n", i, i, i % 12, i);
    text += line;
  }
  return text;
}

// The ten chunks' costs add up to 10 + 30 + ... + 190 = 1000.
const char* const kScript = R"(
FUNCTION Rounds(N)
{
  INT i
  INT file
  INT total
  total = 0
  FOR (i = 0; i < N; i++)
  {
    file = FromFileOpen("#BENCHFILE")
    total = total + FromFileGetValue(file, "C010", "COST")
    total = total + FromFileGetValue(file, "C030", "COST")
    total = total + FromFileGetValue(file, "C050", "COST")
    total = total + FromFileGetValue(file, "C070", "COST")
    total = total + FromFileGetValue(file, "C090", "COST")
    total = total + FromFileGetValue(file, "C110", "COST")
    total = total + FromFileGetValue(file, "C130", "COST")
    total = total + FromFileGetValue(file, "C150", "COST")
    total = total + FromFileGetValue(file, "C170", "COST")
    total = total + FromFileGetValue(file, "C190", "COST")
    FromFileClose(file)
  }
  RETURN total
}
)";

struct TFromFileBench {
  TFromFileBench() {
    std::string table = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/" + BATTLE_SCRIPT_TABLE_FILE;
    handler = std::make_unique<CBattleScriptHandler>(table.c_str());
    folder = BenchTempFolder("fromfile");
    std::filesystem::create_directories(folder / "CORE");
    std::ofstream(folder / "CORE" / "BENCHFILE.TXT", std::ios::binary) << DataFile();
    script = std::make_unique<CCScript>("FROMFILE.BSF", kScript, handler.get(), nullptr);
    instance = std::make_unique<CScriptInstance>(script.get(), 1);
  }
  ~TFromFileBench() {
    std::error_code failed;
    std::filesystem::remove_all(folder, failed);
  }
  std::unique_ptr<CBattleScriptHandler> handler;
  std::filesystem::path folder;
  std::unique_ptr<CCScript> script;
  std::unique_ptr<CScriptInstance> instance;
};

void BM_FromFileOpenTenLookupsClose(benchmark::State& state) {
  static TFromFileBench bench;
  // The script names the file from the data folder; the other benchmarks keep theirs.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(bench.folder);
  struct TBack {
    std::filesystem::path folder;
    ~TBack() { std::filesystem::current_path(folder); }
  } back{before};
  CScriptInstance& instance = *bench.instance;
  int32_t paramCount;
  const int32_t index = instance.FindFunction("Rounds", paramCount);
  int32_t n = kRounds;
  if (!BenchCheck(state, instance.CallFunction(index, &n, 1) == 1000 * kRounds, "the lookups' total")) return;
  if (!BenchCheck(state, bench.handler->mFromFiles.mArrayCount == 0, "every file closed")) return;
  for (auto _ : state) benchmark::DoNotOptimize(instance.CallFunction(index, &n, 1));
  state.counters["per_round"] = benchmark::Counter(double(kRounds) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FromFileOpenTenLookupsClose)->Unit(benchmark::kMillisecond);

}  // namespace
