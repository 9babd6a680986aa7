// A unit's order as a script stages it: an order FUNCTION in .BSF queues a 12-step visual
// sequence through the AddViz built-ins (camera moves, pauses, floating texts, spot animations
// and deferred calls of a built-in and of the script's own FUNCTION), and the battle then plays
// both queues headless, tick by tick, until they are empty. The figure is the cost of the
// order and of playing it out, per queued step.
//   build/bench/bench_builtins --benchmark_filter=Viz
#include "BenchMain.h"

#include "battle/BattleDisplay.h"
#include "battle/effects/BattleAnimRegistry.h"
#include "battle/state/BattleStateAccess.h"
#include "builtins/BattleScriptHandler.h"
#include "data/ParserFile.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "kernel/diagnostics/KernelReport.h"
#include "support/WorkingFolder.h"
#include "tools/support/NullBattleSeams.h"
#include "ui/manager/UIManager.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int32_t kSteps = 12;
constexpr int32_t kUnit = 1003;

const char* const kOrderScript = R"(
FUNCTION Fire(ME)
{
  AddVizCam(20, 20)
  AddVizDelay(2)
  AddVizText(21, 20, "IDS_HIT", "ffff0000")
  AddVizSpotAnim(2150, 2050, "SMOKE_SCREEN", -1, -1)
  AddVizSpotAnim(2150, 2050, "FLASH", -1, 100, -1, 90)
  AddVizFunctionCall("SetArray", 0, ME)
  AddVizFunctionCall("Hit", ME, 2)
  AddVizText(22, 20, "IDS_MISS", "ff00ff00", 1)
  AddVizDelay(1)
  AddVizCamCenter(22, 21)
  AddVizSpotAnim(2250, 2050, "SMOKE_SCREEN", -1, 200)
  AddVizFunctionCall("Hit", ME, 3)
  RETURN 0
}

FUNCTION Hit(ME, N)
{
  SetArray(N, ME + N)
  RETURN 0
}
)";

// Spot animations last a few ticks, as loaded battle animations do.
class CBenchAssets : public CNullBattleAssets {
 public:
  std::int32_t GetBattleAnimTicks(const char*) override { return 4; }
};

// A battle screen over null seams on a 40 x 40 map of open ground, with the real built-ins, the
// animations of data/ and the order script in its script manager.
class CFixture {
 public:
  CFixture() : mManager(CUIContext{}) {
    const std::string terrain = "TYPE FOOT\n[OPEN]\nFOOT 4\n[WATER]\nFOOT 9998\n[WRECK]\nFOOT 8\n";
    CParserFile terrainFile(terrain.data(), terrain.size(), true, nullptr);
    LoadTerrainTypes(terrainFile);
    SetUIManager(&mManager);
    TBattleSeams seams = mNulls.Seams();
    seams.assets = &mAssets;
    std::string table = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/" + BATTLE_SCRIPT_TABLE_FILE;
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, seams, mScripts,
                                std::make_unique<CBattleScriptHandler>(table.c_str()));
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(40, 40, 0, 0, nullptr, false, 0);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    battle->CreateTextManager();
    battle->Viz().CreateVizQueues();
    {
      testsupport::ScopedWorkingFolder data(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
      mAnims.Load(nullptr);
    }
    battle->Effects().SetBattleAnims(&mAnims);
    mFolder = BenchTempFolder("viz");
    std::filesystem::create_directories(mFolder);
    std::string path = (mFolder / "ORDERS.BSF").string();
    std::ofstream(path) << kOrderScript;
    script = mScripts.AddScript(0x0DE5, path.c_str(), battle->GetBuiltinHandler());
    int32_t params = 0;
    order = script ? script->FindFunction("Fire", params) : -1;
  }
  ~CFixture() {
    SetUIManager(nullptr);
    std::filesystem::remove_all(mFolder);
  }

  int32_t QueuedSteps() const { return static_cast<int32_t>(battle->Viz().GetVizQueue(0)->GetCount() + battle->Viz().GetVizQueue(1)->GetCount()); }

  // Ticks until both queues are empty.
  int32_t PlayToTheEnd() {
    int32_t ticks = 0;
    while (QueuedSteps() != 0 && ticks < 10000) {
      battle->Viz().PlayVizQueues();
      battle->Viz().StepCameraWait();
      battle->Viz().StepTileTimers();
      battle->Effects().UpdateEffectMarkers();
      battle->GetTextManager()->Update();
      ++ticks;
    }
    // A queue found empty starts its pool over on its next drain step.
    battle->Viz().PlayVizQueues();
    return ticks;
  }

  int32_t WorkArray(int32_t index) {
    return static_cast<CBattleScriptHandler*>(battle->GetBuiltinHandler())->mWorkArrays[0][index];
  }

  CBattleDisplay* battle = nullptr;
  CScriptInstance* script = nullptr;
  int32_t order = -1;

 private:
  CNullBattleSeams mNulls;
  CBenchAssets mAssets;
  CBattleAnimRegistry mAnims;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
  std::filesystem::path mFolder;
};

int32_t gLogLines = 0;

void BM_VizOrderPlayedOut(benchmark::State& state) {
  CFixture f;
  int32_t me = kUnit;
  if (!BenchCheck(state, f.order >= 0, "the order script")) return;
  // Once, outside the timing: the order queues its 12 steps, and playing them runs both calls
  // and shows every animation without a word in the log (a warning each step would be timed).
  const KernelLogHook oldHook = KernelGetLogHook();
  gLogLines = 0;
  KernelSetLogHook([](const char*) { ++gLogLines; });
  f.script->CallFunction(f.order, &me, 1);
  int32_t queued = f.QueuedSteps();
  int32_t ticks = f.PlayToTheEnd();
  KernelSetLogHook(oldHook);
  bool played = queued == kSteps && f.QueuedSteps() == 0 && f.WorkArray(0) == kUnit && f.WorkArray(2) == kUnit + 2 &&
                f.WorkArray(3) == kUnit + 3 && gLogLines == 0;
  if (!BenchCheck(state, played, "12 steps queued and played out, nothing logged")) return;
  for (auto _ : state) {
    f.script->CallFunction(f.order, &me, 1);
    benchmark::DoNotOptimize(f.PlayToTheEnd());
  }
  state.counters["ns_per_step"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ticks_per_order"] = double(ticks);
}

// Queuing alone: the order FUNCTION, its steps then dropped unplayed.
void BM_VizOrderQueuedOnly(benchmark::State& state) {
  CFixture f;
  int32_t me = kUnit;
  if (!BenchCheck(state, f.order >= 0, "the order script")) return;
  ScreenState(f.battle).mEditorMode = 1;   // the editor drops every step unseen
  f.script->CallFunction(f.order, &me, 1);
  if (!BenchCheck(state, f.QueuedSteps() == kSteps, "12 steps queued")) return;
  f.battle->Viz().PlayVizQueues();
  for (auto _ : state) {
    f.script->CallFunction(f.order, &me, 1);
    f.battle->Viz().PlayVizQueues();
  }
  state.counters["ns_per_step"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_VizOrderPlayedOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VizOrderQueuedOnly)->Unit(benchmark::kMicrosecond);
BENCH_RATIO("12-step order played out / queued and dropped", "BM_VizOrderPlayedOut", "BM_VizOrderQueuedOnly");
