// The battle frame with and without the ground's shadows and the water's surface: the program
// on data/, offscreen on llvmpipe at 1024 x 768, the Crossing of ASTERVALLEY with the computer
// on both sides and the camera held over the stream, the village and the men deploying below
// it. Each iteration is one game frame (the battle's update and its drawing, presented); the
// four runs set the surfaces up again as a battle's set-up does (ShadowType 0 or 2, NoWater 1
// or 0). The figure is the real time a frame; their ratios to the plain frame are printed.
#include "battle/BattleDisplay.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "data/Tweak.h"
#include "engine/DeviceOwner.h"
#include "engine/ScreenGlobals.h"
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
  for (int i = 0; i < kWarmUpFrames; ++i)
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

// The surfaces as a battle's set-up makes them.
void SetUpSurfaces(std::int32_t shadowType, bool water) {
  gTweak.Set(TWEAK_NO_WATER, water ? 0 : 1);
  Passes()->PrepareSurfaces(shadowType);
}

// Triangles of one frame.
std::uint64_t FrameTriangles(const GfxRecordingDevice& device) {
  const std::uint64_t before = device.PrimitivesDrawn();
  return RunFrame() ? device.PrimitivesDrawn() - before : 0;
}

std::map<std::string, double> gMillisecondsAFrame;

void BM_BattleFrameSurfaces(benchmark::State& state) {
  const auto shadowType = static_cast<std::int32_t>(state.range(0));
  const bool water = state.range(1) != 0;
  if (!BenchCheck(state, StartProgram(), "the program starts the Crossing")) return;
  const GfxRecordingDevice* device = DrawingDevice();
  CBattleEnginePasses* passes = Passes();
  if (!BenchCheck(state, device && passes && gScreenWidth == 1024, "a battle drawn on a 1024 x 768 device")) return;

  // The answer: the plain frame against this one. Shadows lay every tile in view twice more
  // (four triangles a tile each time); the surface is on with the stream in view.
  SetUpSurfaces(0, false);
  const std::uint64_t plain = FrameTriangles(*device);
  SetUpSurfaces(shadowType, water);
  const std::uint64_t drawn = FrameTriangles(*device);
  if (!BenchCheck(state, plain > 0 && drawn < kTriangleLimit, "a frame's triangles between 0 and 100,000")) return;
  const CBattleSurfaces& surfaces = passes->Surfaces();
  if (shadowType != 0) {
    if (!BenchCheck(state, surfaces.Shadows() && surfaces.Shadows()->CanCast(), "shadows into a render target")) return;
    if (!BenchCheck(state, drawn >= plain + 8 * TilesInView() / 2, "the tiles in view laid twice more")) return;
  } else if (!BenchCheck(state, !surfaces.Shadows(), "no shadows")) {
    return;
  }
  if (!BenchCheck(state, surfaces.Water() && surfaces.Water()->IsSurfaceOn() == water, "the water's surface as set"))
    return;
  if (water && !BenchCheck(state, WaterTilesInView() > 0, "the stream in view")) return;

  std::uint64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!RunFrame()) {
      state.SkipWithError("the game ended");
      break;
    }
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string name = "shadows " + std::to_string(shadowType) + ", water " + (water ? "on" : "off");
  if (frames) gMillisecondsAFrame[name] = seconds * 1000.0 / static_cast<double>(frames);
  state.counters["triangles"] = benchmark::Counter(static_cast<double>(drawn));
}
BENCHMARK(BM_BattleFrameSurfaces)
    ->ArgNames({"shadows", "water"})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The ratios to the plain frame, once every run is done.
struct TRatios {
  ~TRatios() {
    const auto plain = gMillisecondsAFrame.find("shadows 0, water off");
    if (plain == gMillisecondsAFrame.end() || plain->second <= 0.0) return;
    for (const auto& [name, ms] : gMillisecondsAFrame)
      std::printf("%-22s %7.2f ms a frame, %.2f x the plain frame\n", name.c_str(), ms, ms / plain->second);
  }
} gRatios;

}  // namespace
