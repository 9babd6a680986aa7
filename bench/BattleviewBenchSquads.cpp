// The squad meshes and textures of every template of data/ as a battle's start loads them
// (each template's mesh, its own texture and its damaged one), on the recording device: from
// the models' S3F text (no cache, as AssetMode loads them), and from their S4F caches. The
// ratio S4F / S3F is printed. Run by hand: build/bench/bench_battleview
#include "BenchMain.h"

#include "battleview/units/SquadManager.h"
#include "data/Tweak.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/textures/TextureCache.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "tools/maps/WorldData.h"
#include "world/units/SideArena.h"
#include "world/units/SquadAppearance.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A copy of data/'s sides, squads, unit models and unit textures in a private folder, which
// is the working folder while the benchmark runs (the S4F caches are written there, never
// into data/).
struct TSquadData {
  TSquadData() : root(BenchTempFolder("squads")) {
    const fs::path data = fs::path(SALIENT_BENCH_SOURCE_DIR) / "data";
    fs::create_directories(root / "DATA/BATTLE");
    for (const char* file : {"DATA/SIDES.TXT", "DATA/SQUADS.CSV"}) fs::copy_file(data / file, root / file);
    for (const char* folder : {"DATA/BATTLE/UNITS", "DATA/BATTLE/UNITTEXTURES"})
      fs::copy(data / folder, root / folder, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(root / "DATA/BATTLE/UNITS"))
      if (entry.path().extension() == ".S4F") fs::remove(entry.path());
  }
  ~TSquadData() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

// The world of one run: the world data of data/, a recording device, the texture
// cache, and the squad manager over a freshly listed appearance table.
class CSquadWorld {
 public:
  CSquadWorld() : mOld(fs::current_path()) {
    static const TSquadData data;
    // The terrain's squad types and the templates come from data/ itself.
    fs::current_path(fs::path(SALIENT_BENCH_SOURCE_DIR) / "data");
    mWorld = std::make_unique<CWorldData>(false);
    fs::current_path(data.root);
    CMDeviceParams params;
    params.mWindowed = 1;
    params.mDepth = 32;
    params.mWidth = 640;
    params.mHeight = 480;
    mDevice = std::make_unique<CMDevice>(params);
  }
  ~CSquadWorld() {
    mDevice.reset();
    mWorld.reset();
    fs::current_path(mOld);
  }
  // Every template's mesh and textures, from a cold texture cache; the templates that have
  // a mesh and both textures.
  std::uint32_t LoadAll() {
    TexCacheInit();
    std::uint32_t complete = 0;
    {
      CSquadAppearance looks;
      looks.Prepare("");
      CSquadManager squads(looks);
      for (std::uint32_t t = 0; t < mWorld->Arena().mNumSquadTemplates; ++t) {
        CMTexture* texture = nullptr;
        CMTexture* damaged = nullptr;
        const bool mesh = squads.GetSquadMesh(t) != nullptr;
        squads.GetUnitTextures(t, 0, texture, damaged);
        complete += mesh && texture && damaged ? 1u : 0u;
      }
    }
    TexCacheShutdown();
    return complete;
  }
  std::uint32_t Templates() const { return mWorld->Arena().mNumSquadTemplates; }

 private:
  fs::path mOld;
  GfxRecordingBackend mBackend;
  GfxBackendScope mScope{&mBackend};
  std::unique_ptr<CWorldData> mWorld;
  std::unique_ptr<CMDevice> mDevice;
};

void Run(benchmark::State& state, bool fromCache) {
  CSquadWorld world;
  gTweak.Set(TWEAK_ASSET_MODE, fromCache ? 0 : 1);
  // The first load writes the caches the S4F run reads.
  if (!BenchCheck(state, world.Templates() == 13 && world.LoadAll() == world.Templates(),
                  "13 templates, each with its mesh, texture and damaged texture"))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(world.LoadAll());
  gTweak.Set(TWEAK_ASSET_MODE, 0);
  state.counters["templates"] = world.Templates();
}

void BM_SquadMeshesFromS3F(benchmark::State& state) { Run(state, false); }
void BM_SquadMeshesFromS4F(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SquadMeshesFromS3F)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquadMeshesFromS4F)->Unit(benchmark::kMillisecond);
BENCH_RATIO("squad meshes S4F / S3F", "BM_SquadMeshesFromS4F", "BM_SquadMeshesFromS3F");

}  // namespace
