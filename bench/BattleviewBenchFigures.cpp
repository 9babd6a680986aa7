// The unit figure pass of one frame for 128 units of 8 men (the benchmark field's 64 units a
// side, every man shown as the clean view shows them), each unit with its own squad renderer
// over data/'s rifle squad model: posing alone (no device), and posing and drawing on the
// recording device. CPU milliseconds a frame; the posing pass must allocate nothing, and the
// drawing pass's allocations a frame (the recording device's own) are printed as a counter.
// Run by hand: build/bench/bench_battleview
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"

#include "battle/state/BattleStateAccess.h"
#include "battleview/hud/BattleWorldLabels.h"
#include "battleview/units/BattleUnitFigures.h"
#include "battleview/units/SquadModelSet.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/models/Squad.h"
#include "engine/textures/TextureCache.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "support/CountingNew.h"

#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kMen = 8;
constexpr std::uint32_t kFigures = 2 * benchfield::kUnitsPerSide * kMen;

GfxRecordingConfig Quiet() {
  GfxRecordingConfig config;
  config.keepLog = false;
  return config;
}

// The field with eight men a unit, a device, and a model set a unit.
class CFigureField : public benchfield::CBattleField {
 public:
  // Without a device the figures are posed and nothing is drawn.
  explicit CFigureField(bool withDevice) : CBattleField(std::make_unique<CNoBuiltins>()) {
    if (withDevice) {
      CMDeviceParams params;
      params.mWindowed = 1;
      params.mDepth = 32;
      params.mWidth = 1024;
      params.mHeight = 768;
      mDevice = std::make_unique<CMDevice>(params);
    }
    TexCacheInit();
    const std::string model = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/DATA/BATTLE/UNITS/INF_VALDORA_0.S3F";
    mMesh = std::make_unique<CMSquad>(kMen);
    mMesh->SetModel(C3DTxtLoader::LoadModel(model.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false));
    mMesh->mAnimTables[0][0] = 30;
    for (std::uint32_t s = 0; s < 2; ++s) {
      CSide& side = battle->GetSide(s);
      for (std::int32_t i = 0; i < benchfield::kUnitsPerSide; ++i) {
        CUnit& unit = side.mUnits[i];
        unit.mManCount = kMen;
        unit.SetTile(unit.mTileX, unit.mTileY);
        for (std::uint32_t m = 0; m < kMen; ++m) unit.mMen[m].frame = static_cast<std::int32_t>(m * 3);
        CSquadModelSet& set = mSets[s][i];
        set.mRenderer = std::make_unique<CMSquad>(kMen);
        set.mRenderer->CopyFrom(*mMesh);
      }
    }
    ScreenState(battle).mViewingSide = 0;
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    battle->CollectVisibleTiles();
    figures.SetVisuals([this](std::int32_t id) { return &mSets[id / 1000][id % 1000]; });
    input.interfaceHidden = true;
  }
  ~CFigureField() {
    for (auto& side : mSets)
      for (CSquadModelSet& set : side) set.mRenderer.reset();
    mMesh.reset();
    TexCacheShutdown();
    mDevice.reset();
  }
  void Frame() { figures.DrawUnits(*battle, input, labels); }

  CBattleUnitFigures figures;
  CBattleWorldLabels labels;
  TUnitFiguresInput input;

 private:
  GfxRecordingBackend mBackend{Quiet()};
  GfxBackendScope mScope{&mBackend};
  std::unique_ptr<CMDevice> mDevice;
  std::unique_ptr<CMSquad> mMesh;
  CSquadModelSet mSets[2][benchfield::kUnitsPerSide];
};

void Run(benchmark::State& state, bool draw) {
  CFigureField field(draw);
  field.Frame();
  const bool posed = field.figures.GetPosedCount() == kFigures;
  const bool drawn = field.figures.GetDrawnFigures() == (draw ? kFigures : 0u);
  if (!BenchCheck(state, posed, "every man of the 128 units posed")) return;
  if (draw && !BenchCheck(state, drawn, "every man drawn")) return;
  const unsigned long before = testsupport::HeapAllocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    field.Frame();
    ++frames;
  }
  const unsigned long allocations = testsupport::HeapAllocations() - before;
  if (!draw) BenchCheck(state, allocations == 0, "the posing pass allocates nothing");
  state.counters["figures"] = kFigures;
  state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

void BM_FigurePassPosing(benchmark::State& state) { Run(state, false); }
void BM_FigurePassDrawing(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_FigurePassPosing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FigurePassDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
