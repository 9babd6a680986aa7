// The headless runner's wall time for the fixture battle of 20 half-turns (the computer against
// itself, then scripted side 0 against the computer), and for the Crossing (24 half-turns) and
// the Duel (8) of data/ with both sides scripted by the end-to-end tests' controllers; digest
// and final state hash included.
#include "BenchMain.h"
#include "tools/headless/HeadlessBattle.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A campaign folder of the runner's fixture scripts with a copy of the sample map.
struct TCampaign {
  TCampaign() {
    const fs::path source = SALIENT_BENCH_SOURCE_DIR;
    folder = BenchTempFolder("headless");
    fs::remove_all(folder);
    fs::copy(source / "tests/headless/fixtures/campaign", folder, fs::copy_options::recursive);
    fs::copy_file(source / "data/CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM", folder / "SCENARIOS/CROSSING.RKM");
  }
  ~TCampaign() { fs::remove_all(folder); }
  fs::path folder;
};

void RunBattle(benchmark::State& state, bool scripted) {
  static TCampaign campaign;
  const fs::path source = SALIENT_BENCH_SOURCE_DIR;
  THeadlessOptions options;
  options.dataFolder = (source / "data").string();
  options.campaign = campaign.folder.string();
  options.scenario = "CROSSING";
  options.seed = 7;
  options.aiSides = scripted ? 2 : 3;
  if (scripted) options.controllers[0] = (source / "tests/headless/fixtures/side0.txt").string();
  options.maxTurns = 30;
  std::string first, error;
  const int code = RunHeadlessBattle(options, first, error);
  std::string again;
  RunHeadlessBattle(options, again, error);
  if (!BenchCheck(state, (code == HEADLESS_EXIT_OK || code == HEADLESS_EXIT_WATCHDOG) && first == again &&
                             first.find("half-turn 19 ") != std::string::npos,
                  "the battle plays its half-turns with the same digest twice")) {
    return;
  }
  for (auto _ : state) {
    std::string digest;
    benchmark::DoNotOptimize(RunHeadlessBattle(options, digest, error));
  }
}

// A scenario of data/ played by the controllers of tests/headless/controllers.
void RunShipped(benchmark::State& state, const char* campaign, const char* scenario, const char* controllers) {
  const fs::path source = SALIENT_BENCH_SOURCE_DIR;
  THeadlessOptions options;
  options.dataFolder = (source / "data").string();
  options.campaign = campaign;
  options.scenario = scenario;
  options.seed = 7;
  for (int s = 0; s < 2; ++s) {
    options.controllers[s] =
        (source / "tests/headless/controllers" / (std::string(controllers) + "_side" + std::to_string(s) + ".txt")).string();
  }
  std::string first, again, error;
  const int code = RunHeadlessBattle(options, first, error);
  RunHeadlessBattle(options, again, error);
  if (!BenchCheck(state, code == HEADLESS_EXIT_OK && first == again && first.find("\nwinner ") != std::string::npos,
                  "the scenario plays to a winner with the same digest twice")) {
    return;
  }
  for (auto _ : state) {
    std::string digest;
    benchmark::DoNotOptimize(RunHeadlessBattle(options, digest, error));
  }
}

void BM_HeadlessCrossingScripted(benchmark::State& state) {
  RunShipped(state, "CAMPAIGNS/ASTERVALLEY", "CROSSING", "crossing");
}
BENCHMARK(BM_HeadlessCrossingScripted)->Unit(benchmark::kMillisecond);

void BM_HeadlessDuelScripted(benchmark::State& state) { RunShipped(state, "CAMPAIGNS/SAMPLES", "DUEL", "duel"); }
BENCHMARK(BM_HeadlessDuelScripted)->Unit(benchmark::kMillisecond);

void BM_HeadlessBattleAIAgainstAI(benchmark::State& state) { RunBattle(state, false); }
BENCHMARK(BM_HeadlessBattleAIAgainstAI)->Unit(benchmark::kMillisecond);

void BM_HeadlessBattleScripted(benchmark::State& state) { RunBattle(state, true); }
BENCHMARK(BM_HeadlessBattleScripted)->Unit(benchmark::kMillisecond);

}  // namespace
