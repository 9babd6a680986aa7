// Loads a data folder's core UI files headless, as the game does at start-up, then its
// DATA/UI as a battle loads it, and prints every object: id, name, type, parent, screen level
// and rectangle (see UIDump.h). A DATA/UI file that the game would skip fails the run.
//   ui_dump <data folder> [width height]        prints the dump
//   ui_dump --check <golden file> <data folder>  compares with a golden dump (exit 1 on a difference)
#include "tools/support/NullUISeams.h"
#include "tools/files/UIDump.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// False when a DATA/UI file was skipped (the reason went to the log and stderr).
bool Dump(const char* dataFolder, int32_t width, int32_t height, std::string& dump) {
  // UI scripts of the dumped files find no built-ins.
  CNullUISetup seams;

  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dataFolder);
  bool ok = true;
  {
    CUIManager manager(seams.Context(width, height));
    SetUIManager(&manager);
    CUIScript loader(manager);
    loader.LoadAll(UI_CORE_FOLDER);
    if (std::filesystem::is_directory("DATA/UI") && !loader.LoadFolder("DATA/UI")) {
      std::fprintf(stderr, "ui_dump: a file of DATA/UI is not loaded: %s\n", loader.GetLastError().c_str());
      ok = false;
    }
    dump = DumpUIObjects(manager);
  }
  SetUIManager(nullptr);
  std::filesystem::current_path(old);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--check") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    std::string dump;
    const bool loaded = Dump(argv[3], 1024, 768, dump);
    if (loaded && dump == golden.str()) return 0;
    std::fprintf(stderr, "ui_dump: the UI of %s differs from %s:\n%s", argv[3], argv[2], dump.c_str());
    return 1;
  }
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: ui_dump <data folder> [width height] | --check <golden file> <data folder>\n");
    return 2;
  }
  int32_t width = argc == 4 ? std::atoi(argv[2]) : 1024;
  int32_t height = argc == 4 ? std::atoi(argv[3]) : 768;
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "ui_dump: the screen size must be positive\n");
    return 2;
  }
  std::string dump;
  const bool loaded = Dump(argv[1], width, height, dump);
  std::fputs(dump.c_str(), stdout);
  return loaded ? 0 : 1;
}
