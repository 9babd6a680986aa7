// The battle frame with and without the ground's shadows, the water's surface and the effects'
// particles: the program on data/, offscreen on llvmpipe at 1024 x 768, the Crossing of
// ASTERVALLEY with the computer on both sides and the camera held over the stream, the village
// and the men deploying below it. Each iteration is one game frame (the battle's update and its
// drawing, presented); each run sets the surfaces up again as a battle's set-up does
// (ShadowType 0 or 2, NoWater 1 or 0) and gives the window its particles or none. The figure is
// the real time a frame; their ratios to the plain frame are printed, with the load average.
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "data/Tweak.h"
#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "engine/ground/GroundShadows.h"
#include "engine/ground/Water.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "shell/MainLoop.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

#include "BenchMain.h"
#include "BenchProgram.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr int kWarmUpFrames = 60;
constexpr std::uint64_t kTriangleLimit = 100000;

const GfxRecordingDevice* DrawingDevice() {
  if (!gDevice || !gDevice->GetDevice()) return nullptr;
  return dynamic_cast<const GfxRecordingDevice*>(gDevice->GetDevice()->GetD3DDevice());
}

CBattleEnginePasses* Passes() {
  CBattleDisplay* battle = GetBattleDisplay();
  auto* presenter = battle ? dynamic_cast<CBattleViewPresenter*>(&battle->Presenter()) : nullptr;
  return presenter ? presenter->Passes() : nullptr;
}

bool StartProgram() {
  static int result = -1;
  if (result != -1) return result == STARTUP_RUN_GAME;
  std::string documents;
  BenchFreshUserFolder("salient-bench-surfaces", documents);
  TProgramOptions options;
  options.battle.battle = "ASTERVALLEY/CROSSING";
  options.battle.aiSides = 3;
  options.battle.seeded = true;
  options.battle.seed = 7;
  options.battle.cameraPlaced = true;
  options.battle.cameraTile[0] = 28;
  options.battle.cameraTile[1] = 36;
  options.battle.cameraZoom = 500;
  result = BenchStartProgram(documents, options);
  if (result != STARTUP_RUN_GAME) return false;
  gTweak.Set(TWEAK_FPS_LIMIT, 0);
  // The view settles with the clock as well as with the frames: sixty quick frames end before it
  // does, and the tiles counted in view are then not the ones the shadow pass lays.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int i = 0; i < kWarmUpFrames || std::chrono::steady_clock::now() < until; ++i)
    if (!RunFrame()) return false;
  return true;
}

// Water tiles of the frame's view whose ground cell is water.
std::uint32_t WaterTilesInView() {
  const CBattleDisplay* battle = GetBattleDisplay();
  const CBattleMap* map = battle ? battle->GetMap() : nullptr;
  if (!map || !gTileSets) return 0;
  std::uint32_t count = 0;
  for (std::int32_t y = 0; y < map->GetHeight(); ++y)
    for (std::int32_t x = 0; x < map->GetWidth(); ++x) {
      if (!battle->GetVisibleTiles().IsVisible(x, y)) continue;
      const TTileCell* cell = gTileSets->GetTileVariant(map->GetTile(x, y).layers[0]);
      count += cell && (cell->flags & TILE_CELL_WATER) ? 1 : 0;
    }
  return count;
}

std::uint32_t TilesInView() {
  const CBattleDisplay* battle = GetBattleDisplay();
  const CBattleMap* map = battle ? battle->GetMap() : nullptr;
  std::uint32_t count = 0;
  for (std::int32_t y = 0; map && y < map->GetHeight(); ++y)
    for (std::int32_t x = 0; x < map->GetWidth(); ++x) count += battle->GetVisibleTiles().IsVisible(x, y) ? 1 : 0;
  return count;
}

// The surfaces as a battle's set-up makes them, and the window's particles (the battle's
// effects run on either way).
void SetUpSurfaces(std::int32_t shadowType, bool water, bool particles = false) {
  gTweak.Set(TWEAK_NO_WATER, water ? 0 : 1);
  Passes()->PrepareSurfaces(shadowType);
  Passes()->Particles().Prepare(particles ? ScreenState(GetBattleDisplay()).mEffectsFile.c_str() : "");
}

// Triangles of one frame.
std::uint64_t FrameTriangles(const GfxRecordingDevice& device) {
  const std::uint64_t before = device.PrimitivesDrawn();
  return RunFrame() ? device.PrimitivesDrawn() - before : 0;
}

// With particles the window keeps a few of the game's effects going where the camera looks
// (the men only deploy there: no shot is fired), as a barrage would: a shell burst every half
// second on tiles round the stream, and a smoke screen laid every three seconds.
constexpr int kEffectFrames = 15;
constexpr int kSmokeFrames = 90;
constexpr float kEffectTiles[4][2] = {{27.5f, 34.5f}, {29.5f, 35.5f}, {28.5f, 37.5f}, {26.5f, 36.5f}};

void KeepEffectsGoing(int frame) {
  if (frame % kEffectFrames != 0) return;
  CBattleDisplay* battle = GetBattleDisplay();
  const int step = frame / kEffectFrames;
  const float (&burst)[2] = kEffectTiles[step % 4];
  const float (&smoke)[2] = kEffectTiles[(step + 2) % 4];
  Passes()->Particles().PlayAt(*battle, burst[0], burst[1], "SHELLBURST", -1);
  if (frame % kSmokeFrames == 0) Passes()->Particles().PlayAt(*battle, smoke[0], smoke[1], "SMOKESCREEN", -1);
}

std::map<std::string, double> gMillisecondsAFrame;

void BM_BattleFrameSurfaces(benchmark::State& state) {
  const auto shadowType = static_cast<std::int32_t>(state.range(0));
  const bool water = state.range(1) != 0;
  const bool particles = state.range(2) != 0;
  if (!BenchCheck(state, StartProgram(), "the program starts the Crossing")) return;
  const GfxRecordingDevice* device = DrawingDevice();
  CBattleEnginePasses* passes = Passes();
  if (!BenchCheck(state, device && passes && gScreenWidth == 1024, "a battle drawn on a 1024 x 768 device")) return;

  // The answer: the plain frame against this one. Shadows add their casters, drawn into the
  // shadow texture, and lay the ground again where a shadow or the fog falls (four triangles a
  // tile). Over the Crossing that is some three triangles for each tile in view, more or less
  // as the men and the camera have moved, so the bound asks for one. The surface is on with
  // the stream in view.
  SetUpSurfaces(0, false);
  const std::uint64_t plain = FrameTriangles(*device);
  SetUpSurfaces(shadowType, water, particles);
  const std::uint64_t drawn = FrameTriangles(*device);
  if (!BenchCheck(state, plain > 0 && drawn < kTriangleLimit, "a frame's triangles between 0 and 100,000")) return;
  const CBattleSurfaces& surfaces = passes->Surfaces();
  if (shadowType != 0) {
    if (!BenchCheck(state, surfaces.Shadows() && surfaces.Shadows()->CanCast(), "shadows into a render target")) return;
    if (!BenchCheck(state, drawn >= plain + TilesInView(), "shadows adding a triangle for each tile in view")) return;
  } else if (!BenchCheck(state, !surfaces.Shadows(), "no shadows")) {
    return;
  }
  if (!BenchCheck(state, surfaces.Water() && surfaces.Water()->IsSurfaceOn() == water, "the water's surface as set"))
    return;
  if (water && !BenchCheck(state, WaterTilesInView() > 0, "the stream in view")) return;

  // The effects under way before the clock starts.
  for (int i = 0; particles && i < 3 * kEffectFrames; ++i) {
    KeepEffectsGoing(i);
    if (!RunFrame()) break;
  }
  const std::uint32_t particlesInView = passes->Particles().GetParticleCount();
  if (particles && !BenchCheck(state, particlesInView > 0, "particles in view")) return;

  std::uint64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (particles) KeepEffectsGoing(static_cast<int>(frames));
    if (!RunFrame()) {
      state.SkipWithError("the game ended");
      break;
    }
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string name = "shadows " + std::to_string(shadowType) + ", water " + (water ? "on" : "off") +
                           ", particles " + (particles ? "on" : "off");
  if (frames) gMillisecondsAFrame[name] = seconds * 1000.0 / static_cast<double>(frames);
  state.counters["triangles"] = benchmark::Counter(static_cast<double>(drawn));
  state.counters["particles"] = benchmark::Counter(static_cast<double>(particlesInView));
}
BENCHMARK(BM_BattleFrameSurfaces)
    ->ArgNames({"shadows", "water", "particles"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({2, 0, 0})
    ->Args({0, 1, 0})
    ->Args({2, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The ratios to the plain frame, once every run is done.
struct TRatios {
  ~TRatios() {
    const auto plain = gMillisecondsAFrame.find("shadows 0, water off, particles off");
    if (plain == gMillisecondsAFrame.end() || plain->second <= 0.0) return;
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    for (const auto& [name, ms] : gMillisecondsAFrame)
      std::printf("%-36s %7.2f ms a frame, %.2f x the plain frame\n", name.c_str(), ms, ms / plain->second);
  }
} gRatios;

}  // namespace
