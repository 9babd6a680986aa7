// Loading the core UI folder as the game does at start-up: 60 UI files of 20 to 30 objects
// each, with commands, tooltips and an animation a screen, built headless over the do-nothing
// seams. Set beside the same files parsed as plain data files, so that the ratio is the
// loader's own work (objects, names, ids, screens, command checks) over reading and parsing.
#include "BenchMain.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "tools/support/NullUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 60;

// Screen s: a root, a panel, and rows of a label, a button that opens the next screen and an
// image, then a list, a progress bar, an edit box and a "#START" animation.
std::string ScreenFile(int s, int rows) {
  std::string n = std::to_string(s), next = std::to_string((s + 1) % (kFiles - 3));
  std::string out = "// Screen " + n + "\n[Screen" + n + "]\nTYPE OBJECT\nLEVEL " + std::to_string(s % 20) +
                    "\nWIDTH 1024\nHEIGHT 768\n" + (s == 0 ? "STARTSCREEN\n" : "") + "DRAGGABLE 20\n";
  out += "[S" + n + "Panel]\nTYPE DISPLAY\nX 100\nY 100\nWIDTH 824\nHEIGHT 568\nFILE panel.tga\n";
  for (int r = 0; r < rows; ++r) {
    std::string row = "S" + n + "R" + std::to_string(r), y = std::to_string(120 + r * 40);
    out += "[" + row + "Label]\nTYPE TEXT\nPARENT S" + n + "Panel\nX 120\nY " + y +
           "\nWIDTH 300\nHEIGHT 30\nCOLOUR FFEEDDCC\nTOOLTIP IDS_TIP\n";
    out += "[" + row + "Go]\nTYPE BUTTON\nPARENT S" + n + "Panel\nX 440\nY " + y +
           "\nWIDTH 120\nHEIGHT 30\nFILE button.tga\nCOMMAND ENABLE Screen" + next + "\nCOMMAND KEY RETURN\nSFX 2\n";
    out += "[" + row + "Icon]\nTYPE IMAGE\nX 580\nY " + y + "\nWIDTH 30\nHEIGHT 30\nFILE icon.tga\n";
  }
  out += "[S" + n + "List]\nTYPE LISTBOX\nX 640\nY 120\nWIDTH 260\nHEIGHT 300\nFRAMETEX f.tga\nCONTROLTEX c.tga\n"
         "SELTEX s.tga\nBARSIZE 16\n";
  out += "[S" + n + "Bar]\nTYPE PROGRESSBAR\nX 640\nY 440\nWIDTH 260\nHEIGHT 20\nFILE back.tga\nBARTEXTURE bar.tga\n";
  out += "[S" + n + "Name]\nTYPE EDITBOX\nX 640\nY 480\nWIDTH 260\nHEIGHT 24\nMAXCHARS 20\n";
  out += "[#START]\nANIM MOVE S" + n + "Panel 0 100 100 10\nANIM FADE S" + n + "R0Icon 0 00000000 FFFFFFFF 5\n";
  return out;
}

// 57 screens and the three dialogs the game needs.
const std::string& DataRoot() {
  static const std::string root = [] {
    fs::path dir = BenchTempFolder("ui");
    fs::create_directories(dir / "CORE/UI");
    auto write = [&](const std::string& name, const std::string& text) {
      std::ofstream(dir / "CORE/UI" / name, std::ios::binary) << text;
    };
    for (int s = 0; s < kFiles - 3; ++s) write("SCREEN" + std::to_string(s) + ".TXT", ScreenFile(s, 6 + s % 3));
    write("ERROR.TXT", "[Error]\nTYPE OBJECT\nLEVEL 22\n[ErrorText]\nTYPE TEXT\n");
    write("INFO.TXT", "[ShowInfo]\nTYPE OBJECT\nLEVEL 21\n[ShowInfoString]\nTYPE TEXT\n");
    write("GETSTRING.TXT",
          "[GetString]\nTYPE TEXT\nLEVEL 20\n[GetStringEditBox]\nTYPE EDITBOX\n[GetStringOK]\nTYPE BUTTON\n"
          "HANDLER COMMONUI\n[GetStringCancel]\nTYPE BUTTON\nHANDLER COMMONUI\n[GetStringPaste]\nTYPE BUTTON\n"
          "HANDLER COMMONUI\n");
    return dir.string();
  }();
  return root;
}

struct TLoaded {
  int objects;
  int screens;
  bool started;
};

// The whole start-up load: a fresh manager, LoadAll, and the manager's end.
TLoaded LoadOnce(CNullUISetup& seams) {
  CUIManager manager(seams.Context());
  SetUIManager(&manager);
  CUIScript loader(manager);
  loader.LoadAll("CORE/UI");
  TLoaded loaded{manager.NextObjectId().value - 1, manager.GetScreenCount(), manager.IsScreenActive("Screen0")};
  SetUIManager(nullptr);
  return loaded;
}

void BM_LoadAll(benchmark::State& state) {
  fs::path old = fs::current_path();
  fs::current_path(DataRoot());
  CNullUISetup seams;
  TLoaded loaded = LoadOnce(seams);
  if (BenchCheck(state, loaded.screens == kFiles && loaded.started && loaded.objects > 1400,
                 "every file makes its screen, about 1,500 objects, and the start screen is shown")) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadOnce(seams));
    state.counters["objects"] = loaded.objects;
    state.SetItemsProcessed(state.iterations() * loaded.objects);
  }
  fs::current_path(old);
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond);

// The same 60 files read and parsed, nothing made from them.
void BM_ParseSameFiles(benchmark::State& state) {
  fs::path old = fs::current_path();
  fs::current_path(DataRoot());
  std::vector<std::string> paths;
  auto found = FindFilesInDir("CORE/UI/*.TXT", true);
  for (const KernelFindData& entry : *found) paths.push_back(std::string("CORE/UI/") + entry.fileName);
  uint32_t chunks = 0;
  for (const std::string& path : paths) chunks += CParserFile(path.c_str()).GetChunkCount();
  if (BenchCheck(state, paths.size() == static_cast<size_t>(kFiles) && chunks > 1400,
                 "the 60 files are there with about 1,500 chunks")) {
    for (auto _ : state) {
      uint32_t seen = 0;
      for (const std::string& path : paths) seen += CParserFile(path.c_str()).GetChunkCount();
      benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * chunks);
  }
  fs::current_path(old);
}
BENCHMARK(BM_ParseSameFiles)->Unit(benchmark::kMillisecond);

// The game's own screens: CORE/UI as at start-up, then DATA/UI as a battle loads it.
void BM_LoadGameUI(benchmark::State& state) {
  fs::path old = fs::current_path();
  fs::current_path(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
  CNullUISetup seams;
  auto load = [&seams] {
    CUIManager manager(seams.Context());
    SetUIManager(&manager);
    CUIScript loader(manager);
    loader.LoadAll("CORE/UI");
    const bool battle = loader.LoadFolder("DATA/UI");
    TLoaded loaded{battle ? manager.NextObjectId().value - 1 : -1, manager.GetScreenCount(),
                   manager.IsScreenActive("MAINMENU")};
    SetUIManager(nullptr);
    return loaded;
  };
  const TLoaded loaded = load();
  if (BenchCheck(state, loaded.objects > 150 && loaded.screens > 30 && loaded.started,
                 "both folders load whole and the main menu is shown")) {
    for (auto _ : state) benchmark::DoNotOptimize(load());
    state.counters["objects"] = loaded.objects;
    state.counters["screens"] = loaded.screens;
    state.SetItemsProcessed(state.iterations() * loaded.objects);
  }
  fs::current_path(old);
}
BENCHMARK(BM_LoadGameUI)->Unit(benchmark::kMillisecond);

// Not the same work: what loading adds to reading and parsing.
BENCH_RATIO("LoadAll / parsing the same 60 files", "BM_LoadAll", "BM_ParseSameFiles");

}  // namespace
