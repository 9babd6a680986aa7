// The core data's skirmish built from its settings: the battle set up on the SKIRMISH scenario
// and the map made by its RandomMap_Build (ground, woods and fields, road, village, defences,
// damage, zones, objectives and both forces), for the smallest preset (44 x 44) and the largest
// (64 x 64). Each build is checked: the preset's size and forces on both sides.
#include "BenchMain.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/SkirmishSettings.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/diagnostics/KernelReport.h"
#include "tools/headless/HeadlessBattle.h"
#include "world/map/BattleMap.h"

#include <filesystem>
#include <string>

namespace {

void BM_CoreSkirmishBuild(benchmark::State& state) {
  KernelSetDebuggerOutputEnabled(false);
  const std::filesystem::path old = std::filesystem::current_path();
  const std::int32_t preset = static_cast<std::int32_t>(state.range(0));
  THeadlessOptions options;
  options.dataFolder = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data";
  options.campaign = "CORE";
  options.scenario = "SKIRMISH";
  options.aiSides = 2;
  std::string error;
  CHeadlessBattle session;
  if (!BenchCheck(state, session.Set(options, error), "the core SKIRMISH scenario set up")) return;
  CSkirmishInfo& info = ProgramSkirmishInfo();
  info.SetScriptHost(&session.Scripts(), session.Battle().GetBuiltinHandler());
  info.LoadArmyList(nullptr, false);
  const std::string keys = "{\"skType\":1,\"skMSz\":" + std::to_string(preset) + ",\"skSt\":\"TEMPERATE\",\"skFSz\":" +
                           std::to_string(preset) + ",\"skFSel\":0,\"skDate\":746,\"skTLim\":12,\"skCamp\":\"||SKIRMISH\"}";
  info.ReadSettingsText(keys.data(), keys.size());
  const TSkirmishSettings settings = info.MakeBattleSettings();
  info.SetScriptHost(nullptr, nullptr);
  const std::int32_t size = preset == 4 ? 64 : 44 + 4 * preset;
  const bool started = session.StartSkirmish(settings);
  const CBattleMap* map = session.Battle().GetMap();
  const bool built = started && map && map->GetWidth() == size && map->GetHeight() == size &&
                     map->mPlacementCount[0] > 0 && map->mPlacementCount[1] > 0;
  if (!BenchCheck(state, built, "the preset's map with forces on both sides")) {
    std::filesystem::current_path(old);
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(session.StartSkirmish(settings));
  state.counters["tiles"] = size * size;
  std::filesystem::current_path(old);
}
BENCHMARK(BM_CoreSkirmishBuild)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
