// The battle screen drawn as a player sees it: the program's start-up on data/, offscreen on
// llvmpipe at 1024 x 768, the Crossing of ASTERVALLEY started with the computer on both sides;
// each iteration is one game frame (the battle's update and its drawing, presented). Reported:
// frames per second, and the primitives (triangles) the device drew per frame, which must stay
// below 100,000.
#include "battle/BattleDisplay.h"
#include "data/Tweak.h"
#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "game/Game.h"
#include "kernel/files/KernelFileSystem.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "shell/MainLoop.h"

#include "BenchMain.h"
#include "BenchProgram.h"

#include <string>

namespace {

constexpr std::uint64_t kTriangleLimit = 100000;
// Frames before the timed ones: the loading, the briefing's skip and the first turn's start.
constexpr int kWarmUpFrames = 60;

const GfxRecordingDevice* DrawingDevice() {
  if (!gDevice || !gDevice->GetDevice()) return nullptr;
  return dynamic_cast<const GfxRecordingDevice*>(gDevice->GetDevice()->GetD3DDevice());
}

// Starts the program in this process once; false when it could not start.
bool StartProgram() {
  static int result = -1;
  if (result != -1) return result == STARTUP_RUN_GAME;
  result = BenchStartBattle("salient-bench-frame", "ASTERVALLEY/CROSSING", 3, 7, false);
  if (result != STARTUP_RUN_GAME) return false;
  for (int i = 0; i < kWarmUpFrames; ++i)
    if (!RunFrame()) return false;
  return true;
}

void BM_BattleFrame(benchmark::State& state) {
  if (!BenchCheck(state, StartProgram(), "the program starts the Crossing")) return;
  const GfxRecordingDevice* device = DrawingDevice();
  const CBattleDisplay* battle = GetBattleDisplay();
  if (!BenchCheck(state, device && battle && battle->GetCombat(), "a battle drawn on the device")) return;
  if (!BenchCheck(state, gScreenWidth == 1024 && gScreenHeight == 768, "a 1024 x 768 screen")) return;
  // The answer: one frame draws something, and less than the limit.
  std::uint64_t before = device->PrimitivesDrawn();
  if (!BenchCheck(state, RunFrame(), "the game runs a frame")) return;
  const std::uint64_t first = device->PrimitivesDrawn() - before;
  if (!BenchCheck(state, first > 0 && first < kTriangleLimit, "a frame's triangles between 0 and 100,000")) return;

  std::uint64_t frames = 0;
  std::uint64_t most = first;
  before = device->PrimitivesDrawn();
  for (auto _ : state) {
    const std::uint64_t start = device->PrimitivesDrawn();
    if (!RunFrame()) {
      state.SkipWithError("the game ended");
      break;
    }
    const std::uint64_t drawn = device->PrimitivesDrawn() - start;
    most = drawn > most ? drawn : most;
    ++frames;
  }
  BenchCheck(state, most < kTriangleLimit, "every frame's triangles below 100,000");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["triangles"] =
      benchmark::Counter(frames ? static_cast<double>(device->PrimitivesDrawn() - before) / static_cast<double>(frames) : 0.0);
  state.counters["most_triangles"] = benchmark::Counter(static_cast<double>(most));
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
