// The front end's lists in the program itself, offscreen: the saved-games list of the load/save
// screen filled from 500 saves of the user folder (each save's header read from its file).
#include "game/Game.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include "BenchMain.h"
#include "GameBenchStart.h"

namespace {

constexpr int kSaves = kGameBenchSaves;

void BM_LoadSaveListOf500Saves(benchmark::State& state) {
  if (!BenchCheck(state, GameBenchStartProgram(), "the program starts with 500 saves")) return;
  CGame* game = GetGame();
  auto* list = game ? dynamic_cast<CUIListBox*>(game->UI().FindObject("LSLIST")) : nullptr;
  if (!BenchCheck(state, list != nullptr, "the load/save screen's list")) return;
  game->InitLoadSave(0, 1, nullptr);
  if (!BenchCheck(state, list->GetItemCount() == kSaves && game->GetHighestSaveSlot() == kSaves,
                  "every save listed, 500 the highest number")) {
    return;
  }
  for (auto _ : state) {
    game->InitLoadSave(0, 1, nullptr);
    benchmark::DoNotOptimize(list->GetItemCount());
  }
  state.counters["saves"] = kSaves;
}
BENCHMARK(BM_LoadSaveListOf500Saves)->Unit(benchmark::kMillisecond);

}  // namespace
