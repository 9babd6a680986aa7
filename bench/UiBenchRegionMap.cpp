// Composing a 512 x 512 region map: 256 regions in 32 x 32 squares, every pixel shaded and
// weighted, the picture recomposed with a selection and filled into its texture (the
// recording textures keep the texels, as a locked texture would take them).
#include "BenchMain.h"
#include "tools/support/NullUISeams.h"
#include "support/RecordingUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIRegionMap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kSide = 512;

class CRegionFixture {
 public:
  CRegionFixture() : mManager(Context()) {
    SetUIManager(&mManager);
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        // Sixteen squares to a row and sixteen rows give indices 0 to 255, so the mask drops
        // nothing. Pixel (40, 40) is in column 1, row 1: 1 + 16 = region 17.
        const uint32_t region = static_cast<uint32_t>(x / 32 + (y / 32) * 16) & 255u;
        // Shade stays within 128 to 255, so no pixel is black before shading.
        const uint32_t shade = 128u + static_cast<uint32_t>((x * 7 + y * 13) & 127);
        const uint32_t weight = static_cast<uint32_t>((x + y) & 255);
        pixels[static_cast<size_t>(y) * kSide + x] = region << 24 | shade << 16 | weight << 8;
      }
    }
    // The picture must be registered under its full path before Load asks for it by bare file
    // name.
    textures.images["DATA/UI/TEXTURES/BENCH.TGA"] = TUIImagePixels{kSide, kSide, pixels};
    map = new CUIRegionMap(mManager.NextObjectId(), nullptr, KernelRect{0, 0, 512, 512});
    mManager.AddScreen(map, UILevel{0}, UI_SCREEN_PLAIN);
    map->Load("BENCH.TGA");
    map->BuildMask();
  }
  // Runs before the members are destroyed, so the global pointer never refers to a dead manager.
  ~CRegionFixture() { SetUIManager(nullptr); }

  CUIRegionMap* map = nullptr;
  CRecordingUITextures textures;

 private:
  // Called while mManager is being initialised; textures and seams must stay declared above it,
  // since members are built in declaration order.
  CUIContext Context() {
    CUIContext context = seams.Context();
    context.textures = &textures;
    return context;
  }
  CNullUISetup seams;
  CUIManager mManager;
};

// Region 17 selected: its pixels change, every other pixel is what the plain picture has.
bool CheckAnswer(benchmark::State& state, CRegionFixture& f) {
  f.map->UpdateTexture(-1);
  // A copy, because the next UpdateTexture composes the picture again.
  const std::vector<uint32_t> plain = f.map->GetPicture();
  f.map->UpdateTexture(17);
  const std::vector<uint32_t>& selected = f.map->GetPicture();
  bool othersKept = true, selectedChanged = false;
  for (size_t i = 0; i < plain.size(); ++i) {
    const auto x = static_cast<int32_t>(i % kSide), y = static_cast<int32_t>(i / kSide);
    const bool inSelected = ((x / 32 + (y / 32) * 16) & 255) == 17;
    if (!inSelected) othersKept = othersKept && plain[i] == selected[i];
    // One changed pixel is enough here, whereas a single difference outside the square fails the
    // check.
    if (inSelected && plain[i] != selected[i]) selectedChanged = true;
  }
  const std::vector<uint32_t>& texels = f.textures.squares.back().pixels;
  return BenchCheck(state, f.map->GetTextureSide() == kSide, "not one 512 texture") &&
         BenchCheck(state, othersKept, "a pixel outside the selection changed") &&
         BenchCheck(state, selectedChanged, "the selection did not show") &&
         BenchCheck(state, texels[kSide * 40 + 40] == selected[kSide * 40 + 40], "the texture was not filled");
}

void BM_RegionMap_Compose512(benchmark::State& state) {
  CRegionFixture f;
  if (!CheckAnswer(state, f)) return;
  int32_t selected = 0;
  for (auto _ : state) {
    f.map->UpdateTexture(selected);
    // 37 is odd and so shares no factor with 256: the selection goes 0, 37, 74 and on through all
    // 256 regions before repeating.
    selected = (selected + 37) & 255;
    benchmark::DoNotOptimize(f.map->GetPicture().data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_RegionMap_Compose512)->Unit(benchmark::kMillisecond);

}  // namespace
