// A battle frame as a player has it on screen: the program on data/, offscreen on llvmpipe at
// 1024 x 768, the Duel with the player on side 0, a unit chosen and a tile targeted so that
// the order bar stands open, and the advanced panel shown over the map. Each iteration is one
// game frame (input, the battle's update, the drawing, presented); the figure is the process's
// CPU time a frame, llvmpipe's drawing threads included.
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/frame/BattleParticles.h"
#include "engine/effects/FxParticles.h"
#include "battleview/input/BattleViewInput.h"
#include "data/Tweak.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "game/battle/BattleInputDriver.h"
#include "game/Game.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/win/WinMessageQueue.h"
#include "platform/os/WinMessages.h"
#include "shell/MainLoop.h"
#include "ui/manager/UIManager.h"
#include "world/units/Unit.h"

#include "BenchMain.h"
#include "BenchProgram.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kPanel = "BattleAdvancedPanel";

const GfxRecordingDevice* DrawingDevice() {
  if (!gDevice || !gDevice->GetDevice()) return nullptr;
  return dynamic_cast<const GfxRecordingDevice*>(gDevice->GetDevice()->GetD3DDevice());
}

bool Frames(int count) {
  for (int i = 0; i < count; ++i)
    if (!RunFrame()) return false;
  return true;
}

// A step of the main loop takes one waiting message or runs one frame, and a busy machine
// leaves messages waiting: a frame whose drawing is counted is stepped to until it is presented.
bool PresentedFrame(const GfxRecordingDevice& device) {
  const std::uint32_t presents = device.PresentCount();
  for (int step = 0; step < 1000; ++step) {
    if (!RunFrame()) return false;
    if (device.PresentCount() != presents) return true;
  }
  return false;
}

void Click(std::int32_t x, std::int32_t y, bool right) {
  WinMessageQueue().Post(TWinMessage{WM_MOUSEMOVE, 0, WinPackPoint(x, y)});
  WinMessageQueue().Post(
      TWinMessage{right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, WinPackPoint(x, y)});
  WinMessageQueue().Post(TWinMessage{right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, WinPackPoint(x, y)});
}

// Starts the program in this process once and brings the battle to the picture measured;
// false when that could not be done.
bool StartProgram() {
  static int result = -1;
  if (result != -1) return result == STARTUP_RUN_GAME;
  // A player who has seen the tutorial's popups: none stands over the map.
  result = BenchStartBattle("salient-bench-window", "SAMPLES/DUEL", 2, 1, true);
  if (result != STARTUP_RUN_GAME) return false;
  CUIManager* ui = GetUIManager();
  CBattleDisplay* battle = GetBattleDisplay();
  if (!ui || !battle) return false;
  // The force screen comes with the briefing; its OK and the force's Done, as their buttons do.
  for (int i = 0; i < 600 && ScreenState(battle).mPhase != BATTLE_PHASE_NO_MAP_INPUT; ++i)
    if (!RunFrame()) return false;
  ui->HideScreen("Briefing");
  CUIObject* done = ui->FindObject("ForceDone");
  if (!done || ScreenState(battle).mPhase != BATTLE_PHASE_NO_MAP_INPUT) return false;
  CUIEvent event;
  event.ID = done->GetId().value;
  battle->OnUICommand(event, done);
  if (!Frames(60)) return false;
  // Nothing chosen, then the first unit, then a tile beside it as the target. A step of the
  // main loop takes one waiting message or runs one frame: each click gets frames of its own.
  auto* presenter = dynamic_cast<CBattleViewPresenter*>(&battle->Presenter());
  CBattleMouse* mouse = presenter && presenter->Input() ? &presenter->Input()->Mouse() : nullptr;
  const CUnit* unit = battle->GetUnit(0);
  if (!mouse || !unit) return false;
  // The camera over the unit, as the player's turn begins.
  ScreenState(battle).mCameraTarget[0] = static_cast<float>(unit->mTileX) + 0.5f;
  ScreenState(battle).mCameraTarget[1] = static_cast<float>(unit->mTileY) + 0.5f;
  if (!Frames(60)) return false;
  std::int32_t unitX = 0, unitY = 0, targetX = 0, targetY = 0;
  if (!CBattleInputDriver::TilePoint(*battle, *mouse, unit->mTileX, unit->mTileY, unitX, unitY) ||
      !CBattleInputDriver::TilePoint(*battle, *mouse, unit->mTileX + 1, unit->mTileY + 1, targetX, targetY)) {
    return false;
  }
  for (const bool right : {true, true, false}) {
    Click(unitX, unitY, right);
    if (!Frames(8)) return false;
  }
  WinMessageQueue().Post(TWinMessage{WM_MOUSEMOVE, 0, WinPackPoint(targetX, targetY)});
  if (!Frames(8)) return false;
  Click(targetX, targetY, false);
  ui->ShowScreen(kPanel);
  return Frames(10);
}

void BM_BattleFrameWithBarAndPanel(benchmark::State& state) {
  if (!BenchCheck(state, StartProgram(), "the program starts the Duel")) return;
  const GfxRecordingDevice* device = DrawingDevice();
  const CBattleDisplay* battle = GetBattleDisplay();
  CUIManager* ui = GetUIManager();
  if (!BenchCheck(state, device && battle && ui && battle->HasBattle(), "a battle drawn on the device")) return;
  if (!BenchCheck(state, gScreenWidth == 1024 && gScreenHeight == 768, "a 1024 x 768 screen")) return;
  // The answer: the picture measured is the one meant, and a frame draws it.
  if (!BenchCheck(state, battle->State().mTargetX >= 0 && !battle->State().mOrderChoices.empty(), "the order bar open on a target"))
    return;
  if (!BenchCheck(state, ui->IsScreenActive(kPanel), "the advanced panel shown")) return;
  const std::uint64_t before = device->PrimitivesDrawn();
  if (!BenchCheck(state, PresentedFrame(*device) && device->PrimitivesDrawn() > before, "a frame draws")) return;

  std::uint64_t frames = 0;
  const std::uint64_t start = device->PrimitivesDrawn();
  for (auto _ : state) {
    if (!RunFrame()) {
      state.SkipWithError("the game ended");
      break;
    }
    ++frames;
  }
  BenchCheck(state, battle->State().mTargetX >= 0 && ui->IsScreenActive(kPanel), "the bar and the panel stay up");
  state.counters["triangles"] =
      benchmark::Counter(frames ? static_cast<double>(device->PrimitivesDrawn() - start) / static_cast<double>(frames) : 0.0);
}
BENCHMARK(BM_BattleFrameWithBarAndPanel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same frame in a battle ablaze: the game's looping fire on every man of both sides (the
// viewer's own men and the enemies it sees emit), its embers and smoke drawn over the map.
// Against the frame above it gives what the particles cost.
void BM_BattleFrameWithParticles(benchmark::State& state) {
  if (!BenchCheck(state, StartProgram(), "the program starts the Duel")) return;
  const GfxRecordingDevice* device = DrawingDevice();
  CBattleDisplay* battle = GetBattleDisplay();
  auto* presenter = battle ? dynamic_cast<CBattleViewPresenter*>(&battle->Presenter()) : nullptr;
  if (!BenchCheck(state, device && presenter && presenter->Passes() && battle->HasBattle(), "a battle drawn on the device"))
    return;
  CBattleParticles& particles = presenter->Passes()->Particles();
  const auto setAblaze = [&] {
    for (std::uint32_t side = 0; side < 2; ++side) {
      const CSide& units = battle->GetSide(side);
      for (std::uint32_t u = 0; u < units.mUnitCount; ++u) {
        for (std::uint32_t man = 0; man < units.mUnits[u].mManCount && man < MAX_UNIT_MEN; ++man)
          particles.PlayOnMan(*battle, units.mUnits[u].GetId(), man, "FIRE");
      }
    }
  };
  // Three seconds of fire: the embers and the smoke reach their steady number. The fire grows
  // with the game's clock, not with the frames (a quick machine runs 180 frames in a fraction
  // of a second), so frames run until both have passed.
  const auto burn = [&] {
    setAblaze();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    if (!Frames(180)) return false;
    while (std::chrono::steady_clock::now() < until)
      if (!RunFrame()) return false;
    return true;
  };
  if (!BenchCheck(state, burn(), "the battle runs")) return;
  // The answer: the fire burns, and its particles are drawn.
  const std::uint32_t burning = particles.GetParticleCount();
  // How many burn varies from run to run with the emitters' own randomness (150 to 500 here).
  if (!BenchCheck(state, burning >= 100, "a hundred and more particles alive")) return;
  // A frame with the fire, then the particle pass drawn once more on its own: two triangles a
  // particle. Not two whole frames side by side: the rest of one frame may differ from the
  // next by thousands of triangles (bars and panels come and go with the clock).
  const bool drew = PresentedFrame(*device);
  const std::uint32_t drawn = particles.GetDrawnCount();
  const std::uint64_t before = device->PrimitivesDrawn();
  particles.Draw(CMDevice::GetSystemDevice(), presenter->Passes()->Camera().mView);
  const std::uint64_t pass = device->PrimitivesDrawn() - before;
  const std::uint32_t again = particles.GetDrawnCount();
  if (!BenchCheck(state, drew && drawn >= 100 && again >= 100 && pass >= 2 * std::uint64_t{again},
                  "the particles are drawn")) {
    std::fprintf(stderr, "%u particles alive, %u drawn in the frame; %u drawn again in %llu primitives\n", burning,
                 drawn, again, static_cast<unsigned long long>(pass));
    return;
  }
  particles.Manager()->ClearEmitters();
  if (!BenchCheck(state, burn(), "the battle runs")) return;

  std::uint64_t frames = 0;
  std::uint64_t alive = 0;
  const std::uint64_t first = device->PrimitivesDrawn();
  for (auto _ : state) {
    if (!RunFrame()) {
      state.SkipWithError("the game ended");
      break;
    }
    alive += particles.GetParticleCount();
    ++frames;
  }
  const double perFrame = frames ? 1.0 / static_cast<double>(frames) : 0.0;
  state.counters["particles"] = benchmark::Counter(static_cast<double>(alive) * perFrame);
  state.counters["triangles"] = benchmark::Counter(static_cast<double>(device->PrimitivesDrawn() - first) * perFrame);
  particles.Manager()->ClearEmitters();
}
BENCHMARK(BM_BattleFrameWithParticles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
