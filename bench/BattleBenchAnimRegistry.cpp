// The battle animation registry as a battle set-up builds it: 128 ANIM files, 64 in a campaign
// folder and 64 in the core (16 of the core's hidden by the campaign's, so 80 core files are
// listed), the art pipeline's models, an effect file beside every fourth.
// Run by hand: build/bench/bench_battle --benchmark_filter=AnimRegistry
#include "BenchMain.h"
#include "battle/effects/BattleAnimRegistry.h"
#include "support/WorkingFolder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TAnimFolders {
  TAnimFolders() : path(BenchTempFolder("anims").string()) {
    const fs::path art = fs::path(SALIENT_BENCH_SOURCE_DIR) / "data/CORE/ANIM";
    const fs::path models[] = {art / "EXPLOSION.S3F", art / "SMOKE_SCREEN.S3F", art / "OBJFLAG0.S3F"};
    fs::create_directories(path + "/CAMP/ANIM");
    fs::create_directories(path + "/CORE/ANIM");
    auto add = [&](const char* folder, std::uint32_t i) {
      char name[32];
      std::snprintf(name, sizeof name, "ANIM%03u", i);
      const std::string base = path + "/" + folder + "/" + name;
      fs::copy_file(models[i % 3], base + ".S3F", fs::copy_options::overwrite_existing);
      if (i % 4 == 0) fs::copy_file(art / "EXPLOSION.FXF", base + ".FXF", fs::copy_options::overwrite_existing);
    };
    for (std::uint32_t i = 0; i < 64; ++i) add("CAMP/ANIM", i);
    for (std::uint32_t i = 48; i < 128; ++i) add("CORE/ANIM", i);
  }
  ~TAnimFolders() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

void BM_AnimRegistry128(benchmark::State& state) {
  static const TAnimFolders folders;
  testsupport::ScopedWorkingFolder inside(folders.path);
  CBattleAnimRegistry anims;
  anims.Load("CAMP");
  const bool ok = anims.GetCount() == 128 && anims.GetEntry(48).fromCampaign == 1 &&
                  anims.GetEntry(64).fromCampaign == 0 && anims.GetNextEffectSlot() == 2 + 32 &&
                  anims.GetAnimTicks("anim001") == 48 && anims.GetAnimTicks("ANIM126") == 30 &&
                  anims.GetEffectDefs(anims.GetEntry(100).effect).size() == 1;
  if (!BenchCheck(state, ok, "128 animations, 32 effect files, lengths from the models")) return;
  for (auto _ : state) {
    anims.Load("CAMP");
    benchmark::DoNotOptimize(anims.GetCount());
  }
}
BENCHMARK(BM_AnimRegistry128)->Unit(benchmark::kMillisecond);

}  // namespace
