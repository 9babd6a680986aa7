// The scenario editor's heavy steps: the main panel refreshed on the tile tool with a tile set
// as large as the store takes (every tile listed, advanced on), a new 224 x 224 scenario
// filled with the data's ground, then converted to the other terrain style, and saved; and the
// achievement script of five goals written and checksummed.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "editor/achievements/AchievementScript.h"
#include "editor/achievements/AchievementScriptText.h"
#include "editor/scenario/ScenarioEditor.h"
#include "editor/scenario/ScenarioSave.h"
#include "script/ScriptManager.h"
#include "tools/support/NullBattleSeams.h"
#include "tools/support/NullUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"
#include "ui/widgets/UIListBox.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Builds a headless battle screen in editor mode and times the editor's own entry points on the
// largest inputs: refreshing the panel, making and converting a scenario, writing the achievement
// script and saving. Each benchmark does its work once untimed and checks the result, then repeats
// it in the timed loop. The scenario runs share CEditorField and the goal runs share FiveGoals.
// The tile sets are reached through the global gTileSets, so a benchmark must have its sets in
// place before it touches the editor. A side of 224 becomes 256 on the finished map, which is 32
// tiles longer each way.
constexpr std::int32_t kNewSide = 224;

// The game's options as the editor reads them: advanced on.
class CEditorOptions final : public CNullGameContext {
 public:
  // Every option but this one reads as 0, so the advanced mode is the sole departure from a plain
  // setup.
  std::int32_t GetOption(const char* name) override { return std::string(name) == "EditorAdvancedMode" ? 1 : 0; }
};

// A battle screen in editor mode with the editor's screens of data/ and its panels.
class CEditorField {
 public:
  // Context() runs while the members are still being initialised. It uses mUISeams and mScripts,
  // so both must stay declared above mManager.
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
    // A small map to start on. The new-scenario and save runs put a 256 x 256 one in its place,
    // while the panel refresh works with this one.
    map->ResizeMap(64, 64, 0, 0, "TEMPERATE", false, 0);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    // Sets both flags to 1: the editor is allowed, and it is switched on.
    ScreenState(battle).mEditorAllowed = ScreenState(battle).mEditorMode = 1;
    editor = std::make_unique<CScenarioEditor>(*battle, mManager);
    battle->EditMode().SetEditorPanels(editor.get());
  }
  ~CEditorField() {
    // Members are destroyed in reverse order of declaration, so without this reset the editor
    // would outlive mManager, which it was built on. The global manager pointer is cleared next,
    // before the manager it points to goes.
    editor.reset();
    SetUIManager(nullptr);
  }
  // A copy would have its own mManager while the global pointer still named the first one's.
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
  // The declaration order matters: mManager comes last so that it is built after, and destroyed
  // before, the seams, options, context and scripts that it and the battle screen use.
  CNullUISetup mUISeams;
  CNullBattleSeams mNulls;
  CEditorOptions mOptions;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
};

// One tile set of as many one-cell tiles as the store holds.
CTileSets& LargestTileSet() {
  // Made once per process and kept, since writing and loading a set of MAX_TILE_DEFS tiles is
  // setup and not part of the figure.
  static std::unique_ptr<CTileSets> tiles = [] {
    const std::filesystem::path root = BenchTempFolder("editor_tiles");
    std::filesystem::create_directories(root / "DATA/TILES/BIG");
    std::ofstream file(root / "DATA/TILES/BIG/TILES.TXT");
    file << "STYLE TEMPERATE\n";
    for (std::uint32_t i = 0; i < MAX_TILE_DEFS; ++i)
      file << "[T" << i << "]\nTERRAIN_0_0 OPEN\nTEXX_0_0 0\nTEXY_0_0 0\nTEXTURE_0_0 0\n";
    // Closed before loading, so that the buffered text is on disk when LoadAll reads it.
    file.close();
    // LoadAll is given no folder and looks under the working folder, so that is switched to the
    // generated tree for the call and put back straight after.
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
  ScreenState(f.battle).mEditorTool = 0;
  ScreenState(f.battle).mEditorSet = 0;
  f.battle->EditMode().RefreshScenEdUI();
  // The row count must match the set's own tile count and also pass 1,000, so that a set that
  // failed to load, with zero rows on both sides, can't pass as a fast refresh.
  const std::int32_t rows = CEditorMainPanel::TileList().GetItemCount();
  if (!BenchCheck(state, rows == static_cast<std::int32_t>(tiles.GetSet(0).defCount) && rows > 1000,
                  "every tile of the largest set listed")) {
    return;
  }
  for (auto _ : state) {
    f.battle->EditMode().RefreshScenEdUI();
    benchmark::DoNotOptimize(CEditorMainPanel::TileList().GetItemCount());
  }
  // Counted per listed row, so the rate stays comparable if the store's limit changes.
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
  // Each run makes a new temperate scenario before converting it to winter. Without the new
  // scenario, the second run would find the map already in winter style and have nothing to
  // convert.
  const auto run = [&] {
    ScreenState(f.battle).mNewScenario = {0, 0, kNewSide, kNewSide, temperate};
    ScreenState(f.battle).mEditorSet = -1;
    f.battle->EditMode().NewScenario(false);
    f.editor->State().chosenStyle = winter;
    f.editor->SidePanels().OnMoreCommand(*convert);
  };
  run();
  const CBattleMap& map = *f.battle->GetMap();
  // The requested 224 comes out as 224 + 32 = 256 on each side. The style index shows that the
  // conversion took place, and a non-zero bottom layer at (100, 100) shows that the ground was
  // filled.
  const bool ok = convert && map.GetWidth() == kNewSide + 32 && map.GetHeight() == kNewSide + 32 &&
                  map.GetStyleIndex() == winter && map.GetTile(100, 100).layers[0] != 0;
  if (!BenchCheck(state, ok, "a 256 x 256 map of ground in the winter style")) return;
  for (auto _ : state) {
    run();
    // The map is fetched again after each run, because making a new scenario may put another map
    // object in the battle.
    benchmark::DoNotOptimize(f.battle->GetMap()->GetTile(100, 100).layers[0]);
  }
  state.SetItemsProcessed(state.iterations() * (kNewSide + 32) * (kNewSide + 32));
  gTileSets = nullptr;
}
BENCHMARK(BM_EditorNewScenarioFilledThenConverted)->Unit(benchmark::kMillisecond);

// A folder of the run's own for the files a save writes.
std::string SaveFolder(const char* name) {
  // Returns the parent folder; callers add "/SCENARIOS/" and a file name themselves.
  const std::filesystem::path folder = BenchTempFolder(name);
  std::filesystem::create_directories(folder / "SCENARIOS");
  return folder.string();
}

// Five goals of different kinds, with turn limits where a kind has one.
void FiveGoals(TAutoAchievementGoal (&goals)[MAX_MAP_GOALS]) {
  // Needs MAX_MAP_GOALS to be at least five to compile; if it were larger, the extra goals would
  // get type 0.
  const std::uint8_t types[MAX_MAP_GOALS] = {ACH_GOAL_KILL, ACH_GOAL_LOSE_FEWER_UNIT, ACH_GOAL_CAPTURE_VP,
                                             ACH_GOAL_DEFEND_POINT, ACH_GOAL_KILL_SQUAD_TYPE};
  for (std::uint32_t g = 0; g < MAX_MAP_GOALS; ++g) {
    // Clears the goal first, so that the fields not set below are zero and the script text is the
    // same on every run.
    goals[g] = TAutoAchievementGoal{};
    // Tags run from AUTO_0 up. The benchmarks look for the function of AUTO_4, the fifth goal, to
    // prove that the text reaches the last one.
    std::snprintf(goals[g].tag, sizeof goals[g].tag, "AUTO_%u", g);
    std::snprintf(reinterpret_cast<char*>(goals[g].dprop), sizeof goals[g].dprop, "%s", g == 1 ? "TANK" : "WHEELS");
    goals[g].prop[0] = 3;
    goals[g].prop[2] = 10;
    goals[g].type = types[g];
  }
}

void BM_EditorAchievementScriptOfFiveGoals(benchmark::State& state) {
  const std::string map = SaveFolder("salient_bench_editor_autoach") + "/SCENARIOS/FIVE.RKM";
  TAutoAchievementGoal goals[MAX_MAP_GOALS];
  FiveGoals(goals);
  CAchievementScript script;
  // The last argument is the checksum from the write before, 0 when there was none. Write returns
  // the new one.
  std::uint32_t stored = script.Write(map, goals, MAX_MAP_GOALS, 0);
  const std::string text = AchievementScriptText(goals, MAX_MAP_GOALS);
  // The returned checksum is compared with one taken from the file on disk, so the check covers
  // the written file as well as the text in memory.
  const bool ok = stored != 0 && stored == CAchievementScript::FileChecksum(AchievementScriptPath(map)) &&
                  text.find("FUNCTION ACHIEVEMENT_AUTO_4()") != std::string::npos;
  if (!BenchCheck(state, ok, "the five goals' script written with its checksum")) return;
  for (auto _ : state) {
    // Each write is handed the checksum of the one before, as an editor saving repeatedly would
    // do.
    stored = script.Write(map, goals, MAX_MAP_GOALS, stored);
    benchmark::DoNotOptimize(stored);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EditorAchievementScriptOfFiveGoals)->Unit(benchmark::kMicrosecond);

// The same text made and checksummed in memory: what the write costs beyond the disk.
void BM_EditorAchievementScriptTextOfFiveGoals(benchmark::State& state) {
  TAutoAchievementGoal goals[MAX_MAP_GOALS];
  FiveGoals(goals);
  const std::string text = AchievementScriptText(goals, MAX_MAP_GOALS);
  if (!BenchCheck(state, text.find("FUNCTION ACHIEVEMENT_AUTO_4()") != std::string::npos, "the five goals' text")) return;
  for (auto _ : state) benchmark::DoNotOptimize(AchievementScriptChecksum(AchievementScriptText(goals, MAX_MAP_GOALS)));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EditorAchievementScriptTextOfFiveGoals)->Unit(benchmark::kMicrosecond);

void BM_EditorSaveScenario256(benchmark::State& state) {
  CEditorField f;
  CTileSets& tiles = benchfield::DataTileSets();
  ScreenState(f.battle).mNewScenario = {0, 0, kNewSide, kNewSide, tiles.FindStyle("TEMPERATE", false)};
  ScreenState(f.battle).mEditorSet = -1;
  f.battle->EditMode().NewScenario(false);
  CBattleMap& map = *f.battle->GetMap();
  // The goals are attached after NewScenario, since they belong to the map object that the call
  // leaves in the battle.
  map.mGoalBlock = std::make_unique<TAutoAchievementGoal[]>(MAX_MAP_GOALS);
  TAutoAchievementGoal goals[MAX_MAP_GOALS];
  FiveGoals(goals);
  std::copy(goals, goals + MAX_MAP_GOALS, map.mGoalBlock.get());
  map.mGoalCount = MAX_MAP_GOALS;
  const std::string path = SaveFolder("salient_bench_editor_save") + "/SCENARIOS/LARGE.RKM";
  const bool saved = SaveScenario(*f.battle, f.editor->AchievementScript(), path);
  // A non-zero goal checksum shows that the save also wrote the goals' script. The size test asks
  // for more than 65,536 bytes, over one byte for each tile of the map.
  const bool ok = saved && map.GetWidth() == kNewSide + 32 && map.mGoalChecksum != 0 &&
                  std::filesystem::file_size(path) > 256u * 256u;
  if (!BenchCheck(state, ok, "a 256 x 256 scenario saved with its goals")) return;
  // Every save goes to the same path, so the loop times overwriting an existing scenario.
  for (auto _ : state) benchmark::DoNotOptimize(SaveScenario(*f.battle, f.editor->AchievementScript(), path));
  state.SetItemsProcessed(state.iterations() * (kNewSide + 32) * (kNewSide + 32));
  gTileSets = nullptr;
}
BENCHMARK(BM_EditorSaveScenario256)->Unit(benchmark::kMillisecond);

}  // namespace
