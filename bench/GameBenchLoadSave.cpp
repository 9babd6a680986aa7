// The front end's lists in the program itself, offscreen: the saved-games list of the load/save
// screen filled from 500 saves of the user folder (each save's header read from its file).
#include "game/Game.h"
#include "game/SaveHeader.h"
#include "shell/MainLoop.h"
#include "ui/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include "BenchMain.h"
#include "BenchProgram.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kSaves = 500;

// Starts the program in this process once, its user folder holding the saves; false when it
// could not start.
bool StartProgram() {
  static int result = -1;
  if (result != -1) return result == STARTUP_RUN_GAME;
  std::string documents;
  const std::string user = BenchFreshUserFolder("salient-bench-game", documents);
  std::filesystem::create_directories(user + "/SAVES");
  for (int i = 1; i <= kSaves; ++i) {
    TSaveHeader header;
    const std::u16string name = u"Save " + std::u16string(1, char16_t(u'A' + i % 26));
    header.SetSaveName(name.c_str());
    header.SetCampaign("CAMPAIGNS/SAMPLES");
    header.autoNumber = i % 7;
    std::FILE* out = std::fopen((user + "/SAVES/" + std::to_string(i) + ".LSF").c_str(), "wb");
    if (!out) return false;
    header.Write(out);
    // A save goes on with the game's chunks; the list reads only the header.
    std::fputs("[CAMPAIGN]\nMISSION 0\n", out);
    std::fclose(out);
  }
  result = BenchStartProgram(documents, TProgramOptions{});
  return result == STARTUP_RUN_GAME && RunFrame();
}

void BM_LoadSaveListOf500Saves(benchmark::State& state) {
  if (!BenchCheck(state, StartProgram(), "the program starts with 500 saves")) return;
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
