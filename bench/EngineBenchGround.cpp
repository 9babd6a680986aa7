// The per-frame drawing of the battle's ground and effects, on the recording device (the
// engine's own work: vertex writing, batching and state setting, without a GPU):
//   the terrain batches of a full 256 x 256 view: 65,536 tiles queued 128 to a draw;
//   the marker quads over the same view, each following its tile's corner heights;
//   the effect-decal pass with 5,000 live sprites: three draws of camera-facing quads, and
//   the update step of those sprites.
// Run by hand: build/bench/bench_engine --benchmark_filter=Ground --benchmark_min_time=1
#include "BenchMain.h"

#include "data/Tweak.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/maths/Matrix.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "engine/effects/FXDecal.h"
#include "engine/ground/TileOverlay.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"

#include <memory>

namespace {

// Draws a 256 x 256 field of tiles, or 5,000 sprites, through the real overlay and decal code onto
// a recording device. Each benchmark builds a Scene first, then the objects that draw on its
// device, and runs one untimed frame or step to check the result. The drawing runs compare the
// device's primitive counter before and after that frame, so a batch left unflushed or a tile
// skipped fails the check instead of looking fast. Only then does the same work repeat under the
// timer.
constexpr std::int32_t kSide = 256;

class RollingMap : public CTileOverlayHost {
 public:
  // Hiding no tile is what lets the checks expect an exact number of triangles.
  bool IsTileDrawn(std::int32_t, std::int32_t) const override { return true; }
  std::int16_t CornerHeight(std::int32_t x, std::int32_t y) const override {
    // Gives 16 height steps that differ between neighbouring corners, so no marker lies flat.
    // Corner (3, 2) gives 27 & 15 = 11, so 11 << 8 = 2816; the highest is 15 << 8 = 3840, well
    // within 16 bits.
    return static_cast<std::int16_t>(((x * 7 + y * 3) & 15) << 8);
  }
  float GroundOffset(std::int32_t, std::int32_t) const override { return 0.0f; }
  float OverlayLift() const override { return 0.5f; }
};

// A recording device without its call log, the texture cache running.
struct Scene {
  // The backend is declared before its scope, so it is in place when the scope takes its address
  // and is still there when the scope ends.
  Scene() : backend(Config()), scope(&backend) {
    // Any wait the device asks for returns at once, so sleeping can't enter the timings.
    CMDevice::SetSleepFunction([](std::uint32_t) {});
    CMDeviceParams params;
    params.mWindowed = 1;
    params.mDepth = 32;
    device = std::make_unique<CMDevice>(params);
    TexCacheInit();
    gTweak.Set(TWEAK_HEIGHT_STEP, 10);
  }
  ~Scene() {
    // Teardown runs in the reverse order of setup: the texture cache goes while the device still
    // exists, then the device, then the sleep function.
    TexCacheShutdown();
    device.reset();
    CMDevice::SetSleepFunction(nullptr);
  }
  // Static because it is called to build the first member, before the rest of the scene exists.
  static GfxRecordingConfig Config() {
    GfxRecordingConfig config;
    // A kept log would grow with every frame of the loop, and its cost would be timed along with
    // the drawing.
    config.keepLog = false;
    return config;
  }
  // A running total, which is why the checks subtract the value taken before the frame.
  std::uint64_t Primitives() const { return backend.Device()->PrimitivesDrawn(); }

  GfxRecordingBackend backend;
  GfxBackendScope scope;
  std::unique_ptr<CMDevice> device;
};

void BM_GroundTerrainBatches256(benchmark::State& state) {
  Scene scene;
  RollingMap map;
  CTileOverlay overlay(*scene.device, map);
  overlay.CreateBuffers();
  CMTexture mask, first, second;
  overlay.mBlendMask = &mask;
  overlay.mTerrainTextures[0] = &first;
  overlay.mTerrainTextures[1] = &second;
  overlay.mTerrainMode = CTileOverlay::MODE_TERRAIN;
  auto frame = [&] {
    overlay.SetTerrainStates();
    overlay.Begin();
    for (std::int32_t y = 0; y < kSide; ++y) {
      for (std::int32_t x = 0; x < kSide; ++x) {
        // A tile is 32 units wide and rows run towards negative z: tile (2, 3) starts at x = 64, z
        // = -96.
        const float wx = 32.0f * static_cast<float>(x), wz = -32.0f * static_cast<float>(y);
        // The texture repeats every 8 tiles, an eighth of it per tile; x = 9 gives u = 0.125.
        const float u = static_cast<float>(x & 7) * 0.125f, v = static_cast<float>(y & 7) * 0.125f;
        const float mu = static_cast<float>(x) / kSide, mv = static_cast<float>(y) / kSide;
        // The middle of the tile comes first, then its four corners. The four triangles meet at
        // that middle, which is where the count of 4 per tile in the check comes from.
        const CTileVertex tile[5] = {{wx + 16, 0, wz - 16, 0xFFFFFFFFu, u + 0.0625f, v + 0.0625f, mu, mv},
                                     {wx, 0, wz, 0xFFFFFFFFu, u, v, mu, mv},
                                     {wx + 32, 0, wz, 0xFFFFFFFFu, u + 0.125f, v, mu, mv},
                                     {wx + 32, 0, wz - 32, 0xFFFFFFFFu, u + 0.125f, v + 0.125f, mu, mv},
                                     {wx, 0, wz - 32, 0xFFFFFFFFu, u, v + 0.125f, mu, mv}};
        overlay.AddTerrainTile(tile);
      }
    }
    // Draws what is still queued; the primitive count is complete only after this.
    overlay.FlushTerrain();
  };
  const std::uint64_t before = scene.Primitives();
  frame();
  if (!BenchCheck(state, scene.Primitives() - before == std::uint64_t{kSide} * kSide * 4,
                  "every tile of the view drawn as four triangles")) {
    return;
  }
  for (auto _ : state) frame();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide);
  overlay.DeleteBuffers();
}
BENCHMARK(BM_GroundTerrainBatches256)->Unit(benchmark::kMillisecond);

void BM_GroundMarkerQuads256(benchmark::State& state) {
  Scene scene;
  RollingMap map;
  CTileOverlay overlay(*scene.device, map);
  overlay.CreateBuffers();
  CMTexture markers;
  markers.mWidth = markers.mHeight = 256;
  auto frame = [&] {
    overlay.Begin();
    for (std::int32_t y = 0; y < kSide; ++y) {
      for (std::int32_t x = 0; x < kSide; ++x) {
        // The fourth argument runs through 0 to 3 along the diagonals, so all four values are used
        // equally often.
        overlay.AddTileQuad(&markers, x, y, (x + y) & 3, 0.0f, 0.0f, 0.25f, 0.25f, 0x80FFFFFFu);
      }
    }
    overlay.Flush();
  };
  const std::uint64_t before = scene.Primitives();
  frame();
  if (!BenchCheck(state, scene.Primitives() - before == std::uint64_t{kSide} * kSide * 4,
                  "every marker drawn as four triangles")) {
    return;
  }
  for (auto _ : state) frame();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide);
  overlay.DeleteBuffers();
}
BENCHMARK(BM_GroundMarkerQuads256)->Unit(benchmark::kMillisecond);

void FillSprites(CFXDecal& decal) {
  // Emptied first, so a refill starts again from 5,000 entries instead of adding to the old ones
  // and passing the 8,192 the decals are created with.
  decal.Clear();
  for (int i = 0; i < 5000; ++i) {
    CFXDecalEntry e{};
    // Laid out as 50 rows of 100, 8 units apart: sprite 250 stands at x = 400, z = -16.
    e.position[0] = static_cast<float>(i % 100) * 8.0f;
    e.position[2] = static_cast<float>(i / 100) * -8.0f;
    e.velocity[1] = 64;
    e.size = 512;
    e.sizeFactor = 257;
    e.frameStep = 1;
    e.colour = 0xC0FF8040u;
    e.colourChange[3] = -1;
    e.life = 255;
    decal.Add(e);
  }
}

void BM_GroundDecalPass5000(benchmark::State& state) {
  Scene scene;
  CFXDecal decal(8192, "FXTEXTUREPAGE.DDS");
  FillSprites(decal);
  CMMatrix view;
  const std::uint64_t before = scene.Primitives();
  decal.Render(scene.device.get(), view);
  if (!BenchCheck(state, scene.Primitives() - before == 10000, "5,000 sprites drawn as two triangles each")) return;
  // Nothing steps the sprites in this loop, so each pass draws the same 5,000.
  for (auto _ : state) decal.Render(scene.device.get(), view);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 5000);
}
BENCHMARK(BM_GroundDecalPass5000)->Unit(benchmark::kMicrosecond);

void BM_GroundDecalUpdate5000(benchmark::State& state) {
  Scene scene;
  CFXDecal decal(8192, "FXTEXTUREPAGE.DDS");
  FillSprites(decal);
  decal.Update();
  if (!BenchCheck(state, decal.GetCount() == 5000 && decal.GetEntries()[0].life == 254, "every sprite stepped once")) {
    return;
  }
  // Starts at 1 for the step made by the check above. The first refill comes after 249 steps and
  // later ones after 250, both short of the life of 255, so every timed step works on all 5,000
  // sprites.
  std::uint32_t steps = 1;
  for (auto _ : state) {
    // Refilled before their life runs out, outside the timing.
    if (++steps == 250) {
      state.PauseTiming();
      FillSprites(decal);
      steps = 0;
      state.ResumeTiming();
    }
    decal.Update();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 5000);
}
BENCHMARK(BM_GroundDecalUpdate5000)->Unit(benchmark::kMicrosecond);

}  // namespace
