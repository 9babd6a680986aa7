// The player's achievement record asked about one achievement while it holds 1,000 keys, as a
// battle's set-up and the campaign view ask it for each of their scenarios' achievements: a key
// found last (every key compared) and one that is not there, asked in another letter case.
#include "game/achievements/Achievements.h"

#include "BenchMain.h"

#include <string>

namespace {

constexpr int kKeys = 1000;

std::string Scenario(int i) {
  return "CAMPAIGNS/CAMPAIGN" + std::to_string(i % 10) + "/SCENARIOS/SCENARIO" + std::to_string(i) + ".RKM";
}

std::string Function(int i) { return "ACHIEVEMENT_AUTO_" + std::to_string(i % 5); }

// The record as the game holds it after loading: 1,000 keys in file order.
CAchievements Record() {
  CAchievements record;
  for (int i = 0; i < kKeys; ++i) record.Add(Scenario(i).c_str(), Function(i).c_str());
  return record;
}

void BM_AchievementsHasAmong1000Keys(benchmark::State& state) {
  const CAchievements record = Record();
  const bool last = state.range(0) != 0;
  // The last key, asked in lower case; or one whose scenario is not in the record.
  std::string scenario = last ? Scenario(kKeys - 1) : Scenario(kKeys);
  std::string function = Function(kKeys - 1);
  for (char& c : scenario) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (!BenchCheck(state, record.Keys().size() == kKeys && record.Has(scenario.c_str(), function.c_str()) == last,
                  "1,000 keys; the last found whatever its case, the missing one not")) {
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(record.Has(scenario.c_str(), function.c_str()));
}
BENCHMARK(BM_AchievementsHasAmong1000Keys)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
