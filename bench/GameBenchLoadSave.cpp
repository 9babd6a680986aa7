// The front end's lists in the program itself, offscreen: the saved-games list of the load/save
// screen filled from 500 saves of the user folder (each save's header read from its file).
#include "data/Tweak.h"
#include "game/Game.h"
#include "game/SaveHeader.h"
#include "shell/MainLoop.h"
#include "shell/ProgramOptions.h"
#include "shell/StaticObjects.h"
#include "shell/SystemStartup.h"
#include "ui/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include "BenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSaves = 500;

// Starts the program in this process once, its user folder holding the saves; false when it
// could not start.
bool StartProgram() {
  static int result = -1;
  if (result != -1) return result == STARTUP_RUN_GAME;
  const std::string documents = std::filesystem::temp_directory_path() / "salient-bench-game";
  std::filesystem::remove_all(documents);
  const std::string user = documents + "/My Games/Salient";
  std::filesystem::create_directories(user + "/SAVES");
  std::ofstream(user + "/OPTIONS.TXT") << "RezX 1024\nRezY 768\nFullscreen 0\nFirstRun 1\n";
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
  setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  if (chdir(SALIENT_BENCH_SOURCE_DIR "/data") != 0) return false;
  BuildStaticObjects();
  TProgramOptions options;
  result = SystemStartup("", &CreateGame, options);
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
