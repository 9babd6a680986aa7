// The skirmish set-up's hot paths: reading a 1,000-army list (the core file of a data root made
// for the run, over data/'s sides), choosing side 1's army across that list, and starting a
// skirmish whose builder (the fixture of tests/headless/fixtures/skirmish) fills a 64 x 64 map.
#include "BenchMain.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/SkirmishSettings.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/diagnostics/KernelReport.h"
#include "tools/headless/HeadlessBattle.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kArmies = 1000;
const std::string kSource = SALIENT_BENCH_SOURCE_DIR;

std::string ScratchRoot() {
  static const std::string root = BenchTempFolder("skirmish").string();
  return root;
}

// Armies alternate between the two sides; army i fights in the years 100 + i .. 101 + i, so
// that an army overlaps only its neighbours.
std::string ArmyList() {
  std::string text = "YEARS 61 64\nTURNLIMIT 12\n";
  for (int i = 0; i < kArmies; ++i) {
    text += "[ARMY_" + std::to_string(i) + "]\nNAME IDS_ARMY_" + std::to_string(i) + "\nSIDE " +
            (i % 2 ? "KESSIA" : "VALDORA") + "\nYEARS " + std::to_string(100 + i) + " " + std::to_string(101 + i) + "\n";
  }
  return text;
}

// The data root of the army lists: data/'s terrain, sides and squads, and the list.
class CArmyRoot {
 public:
  CArmyRoot() : mOld(fs::current_path()) {
    const std::string root = ScratchRoot() + "/armies";
    fs::create_directories(root + "/DATA");
    fs::create_directories(root + "/CORE");
    for (const char* file : {"TERRAIN.TXT", "SIDES.TXT", "SQUADS.CSV"})
      fs::copy_file(kSource + "/data/DATA/" + file, root + "/DATA/" + file, fs::copy_options::overwrite_existing);
    std::ofstream(root + "/" + SKIRMISH_CORE_ARMY_LIST) << ArmyList();
    fs::current_path(root);
    LoadTerrainTypes(nullptr);
    mArena = std::make_unique<CSideArena>(nullptr);
  }
  ~CArmyRoot() { fs::current_path(mOld); }

 private:
  fs::path mOld;
  std::unique_ptr<CSideArena> mArena;
};

void BM_LoadArmyListOf1000Armies(benchmark::State& state) {
  KernelSetDebuggerOutputEnabled(false);
  CArmyRoot root;
  CSkirmishInfo info;
  const bool loaded = info.LoadArmyList(nullptr, false) == kArmies && info.mCoreArmyCount == kArmies &&
                      info.GetArmy(kArmies - 1).side == 1 && info.GetArmy(kArmies - 1).lastYear == 100 + kArmies;
  if (!BenchCheck(state, loaded, "1000 armies, the last of side 1 in its years")) return;
  for (auto _ : state) benchmark::DoNotOptimize(info.LoadArmyList(nullptr, false));
  state.counters["armies"] = kArmies;
}
BENCHMARK(BM_LoadArmyListOf1000Armies)->Unit(benchmark::kMillisecond);

// Side 0's army is army 0 (side 0, years 100-101): of side 1, only army 1 overlaps it, so a
// search upwards from army 3 goes round the whole list to it.
void BM_ValidateArmyOneOver1000Armies(benchmark::State& state) {
  KernelSetDebuggerOutputEnabled(false);
  CArmyRoot root;
  CSkirmishInfo info;
  info.LoadArmyList(nullptr, false);
  info.mArmy[0] = 0;
  const bool found = info.ValidateArmyOne(3, 1) == 1 && info.ValidateArmyOne(3, -1) == 1;
  if (!BenchCheck(state, found, "army 1 found upwards and downwards")) return;
  for (auto _ : state) benchmark::DoNotOptimize(info.ValidateArmyOne(3, 1));
  state.counters["armies"] = kArmies;
}
BENCHMARK(BM_ValidateArmyOneOver1000Armies);

// A campaign folder holding the fixture's SKIRMISH scenario (the Crossing's map underneath).
std::string SkirmishCampaign() {
  const std::string folder = ScratchRoot() + "/campaign";
  fs::create_directories(folder + "/SCENARIOS");
  fs::copy_file(kSource + "/tests/headless/fixtures/skirmish/CORE/SCENARIOS/SKIRMISH.BSF", folder + "/SCENARIOS/SKIRMISH.BSF",
                fs::copy_options::overwrite_existing);
  fs::copy_file(kSource + "/data/CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM", folder + "/SCENARIOS/SKIRMISH.RKM",
                fs::copy_options::overwrite_existing);
  return folder;
}

void BM_StartSkirmishOn64x64(benchmark::State& state) {
  KernelSetDebuggerOutputEnabled(false);
  const fs::path old = fs::current_path();
  THeadlessOptions options;
  options.dataFolder = kSource + "/data";
  options.campaign = SkirmishCampaign();
  options.scenario = "SKIRMISH";
  options.aiSides = 2;
  std::string error;
  CHeadlessBattle session;
  if (!BenchCheck(state, session.Set(options, error), "the SKIRMISH scenario set up")) return;
  TSkirmishSettings settings;
  settings.width = 64;
  settings.height = 64;
  settings.skSt = "TEMPERATE";
  settings.skDate = 62 * 12;
  settings.skTLim = 10;
  settings.skPoints[0][1] = settings.skPoints[1][1] = 300;
  const bool started = session.StartSkirmish(settings);
  const CBattleMap* map = session.Battle().GetMap();
  if (!BenchCheck(state,
                  started && map && map->GetWidth() == 64 && map->GetHeight() == 64 && map->mPlacementCount[0] == 4 &&
                      map->mPlacementCount[1] == 4,
                  "a 64 x 64 map with four squads a side")) {
    fs::current_path(old);
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(session.StartSkirmish(settings));
  fs::current_path(old);
}
BENCHMARK(BM_StartSkirmishOn64x64)->Unit(benchmark::kMillisecond);

}  // namespace
