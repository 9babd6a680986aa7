// The scenario editor's heavy steps: the main panel refreshed on the tile tool with a tile set
// as large as the store takes (every tile listed, advanced on), and a new 224 x 224 scenario
// filled with the data's ground, then converted to the other terrain style.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/BattleDisplay.h"
#include "editor/ScenarioEditor.h"
#include "script/ScriptManager.h"
#include "support/NullBattleSeams.h"
#include "support/NullUISeams.h"
#include "ui/UIManager.h"
#include "ui/files/UIScript.h"
#include "ui/widgets/UIListBox.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t kNewSide = 224;

// The game's options as the editor reads them: advanced on.
class CEditorOptions final : public CNullGameContext {
 public:
  std::int32_t GetOption(const char* name) override { return std::string(name) == "EditorAdvancedMode" ? 1 : 0; }
};

// A battle screen in editor mode with the editor's screens of data/ and its panels.
class CEditorField {
 public:
  CEditorField() : mManager(Context()) {
    benchfield::Arena();
    SetUIManager(&mManager);
    TBattleSeams seams = mNulls.Seams();
    seams.game = &mOptions;
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, seams, mScripts,
                                std::make_unique<CNoBuiltins>());
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    CUIScript loader(mManager);
    for (const char* file : {"SCENED.TXT", "SCENEDMORE.TXT"})
      loader.LoadFile((std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/CORE/UI/" + file).c_str());
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(64, 64, 0, 0, "TEMPERATE", false, 0);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    battle->mEditorAllowed = battle->mEditorMode = 1;
    editor = std::make_unique<CScenarioEditor>(*battle, mManager);
    battle->SetEditorPanels(editor.get());
  }
  ~CEditorField() {
    editor.reset();
    SetUIManager(nullptr);
  }
  CEditorField(const CEditorField&) = delete;
  CEditorField& operator=(const CEditorField&) = delete;

  CBattleDisplay* battle = nullptr;
  std::unique_ptr<CScenarioEditor> editor;

 private:
  CUIContext Context() {
    CUIContext context = mUISeams.Context();
    context.scripts = &mScripts;
    return context;
  }
  CNullUISetup mUISeams;
  CNullBattleSeams mNulls;
  CEditorOptions mOptions;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
};

// One tile set of as many one-cell tiles as the store holds.
CTileSets& LargestTileSet() {
  static std::unique_ptr<CTileSets> tiles = [] {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "salient_bench_editor_tiles";
    std::filesystem::create_directories(root / "DATA/TILES/BIG");
    std::ofstream file(root / "DATA/TILES/BIG/TILES.TXT");
    file << "STYLE TEMPERATE\n";
    for (std::uint32_t i = 0; i < MAX_TILE_DEFS; ++i)
      file << "[T" << i << "]\nTERRAIN_0_0 OPEN\nTEXX_0_0 0\nTEXY_0_0 0\nTEXTURE_0_0 0\n";
    file.close();
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(root);
    auto made = std::make_unique<CTileSets>();
    made->LoadAll(nullptr);
    std::filesystem::current_path(old);
    return made;
  }();
  return *tiles;
}

void BM_EditorMainPanelRefreshLargestTileSet(benchmark::State& state) {
  CEditorField f;
  CTileSets& tiles = LargestTileSet();
  gTileSets = &tiles;
  f.battle->mEditorTool = 0;
  f.battle->mEditorSet = 0;
  f.battle->RefreshScenEdUI();
  const std::int32_t rows = CEditorMainPanel::TileList().GetItemCount();
  if (!BenchCheck(state, rows == static_cast<std::int32_t>(tiles.GetSet(0).defCount) && rows > 1000,
                  "every tile of the largest set listed")) {
    return;
  }
  for (auto _ : state) {
    f.battle->RefreshScenEdUI();
    benchmark::DoNotOptimize(CEditorMainPanel::TileList().GetItemCount());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  gTileSets = nullptr;
}
BENCHMARK(BM_EditorMainPanelRefreshLargestTileSet)->Unit(benchmark::kMillisecond);

void BM_EditorNewScenarioFilledThenConverted(benchmark::State& state) {
  CEditorField f;
  CTileSets& tiles = benchfield::DataTileSets();
  const std::uint32_t winter = tiles.FindStyle("WINTER", false);
  const std::uint32_t temperate = tiles.FindStyle("TEMPERATE", false);
  CUIObject* convert = GetUIManager()->FindObject("ScenEdMoreConvertButton");
  const auto run = [&] {
    f.battle->mNewScenario = {0, 0, kNewSide, kNewSide, temperate};
    f.battle->mEditorSet = -1;
    f.battle->NewScenario(false);
    f.editor->State().chosenStyle = winter;
    f.editor->SidePanels().OnMoreCommand(*convert);
  };
  run();
  const CBattleMap& map = *f.battle->GetMap();
  const bool ok = convert && map.GetWidth() == kNewSide + 32 && map.GetHeight() == kNewSide + 32 &&
                  map.GetStyleIndex() == winter && map.GetTile(100, 100).layers[0] != 0;
  if (!BenchCheck(state, ok, "a 256 x 256 map of ground in the winter style")) return;
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(f.battle->GetMap()->GetTile(100, 100).layers[0]);
  }
  state.SetItemsProcessed(state.iterations() * (kNewSide + 32) * (kNewSide + 32));
  gTileSets = nullptr;
}
BENCHMARK(BM_EditorNewScenarioFilledThenConverted)->Unit(benchmark::kMillisecond);

}  // namespace
