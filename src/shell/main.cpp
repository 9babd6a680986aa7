// The program. Start-up, the window and the main loop are still to come; until then it
// starts the way the game will (user folders, log, crash handler, settings, options,
// strings), loads the game's data the way a battle will, and says what it found.
#include "data/Options.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/KernelCrashHandler.h"
#include "kernel/KernelFileSystem.h"
#include "kernel/KernelPath.h"
#include "kernel/KernelReport.h"
#include "kernel/KernelUserFolder.h"
#include "kernel/KernelWideText.h"
#include "world/content/ObjectManager.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kProductFolder = "My Games/Salient";

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
  return out;
}

bool PrepareUserFolder() {
  if (!KernelCreateUserFolder("My Games") || !KernelCreateUserFolder("Salient", "My Games") ||
      !KernelCreateUserFolder("AUTODOCS", kProductFolder)) {
    return false;
  }
  char logPath[KERNEL_MAX_PATH];
  if (!KernelUserPath("error.log", logPath, kProductFolder)) return false;
  KernelSetLogPath(logPath);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandWord;
  for (int i = 1; i < argc; ++i) {
    if (!commandWord.empty()) commandWord += ' ';
    commandWord += argv[i];
  }
  if (!FileExists("CONFIG/SYSTEM.TXT")) {
    std::fprintf(stderr, "salient: run me from the game's data folder (no CONFIG/SYSTEM.TXT here)\n");
    return 1;
  }
  if (!PrepareUserFolder()) {
    std::fprintf(stderr, "salient: cannot create the user folder\n");
    return 1;
  }
  InstallCrashHandler();

  char userFolder[KERNEL_MAX_PATH] = {};
  KernelUserPath("", userFolder, kProductFolder);
  std::printf("Salient\n");
  std::printf("  user folder:  %s\n", userFolder);
  std::printf("  command line: %s\n", commandWord.empty() ? "(none)" : commandWord.c_str());

  gTweak.Init();
  gOptions = new COptions();
  gStringStore = new CStringStore("DATA/TEXT");
  std::printf("  settings:     %u read from CONFIG/SYSTEM.TXT and USER.TXT\n", static_cast<unsigned>(TWEAK_COUNT));
  std::printf("  strings:      \"%s\"\n", Narrow(gStringStore->GetString("IDS_GAME_TITLE")).c_str());

  LoadTerrainTypes(nullptr);
  std::printf("  terrain:      %u terrain types, %u squad types\n", gTerrain.rowCount, gTerrain.squadTypeCount);

  auto arena = std::make_unique<CSideArena>(nullptr);
  std::printf("  forces:       %u sides, %u squad templates\n", arena->GetSideCount(), arena->mNumSquadTemplates);

  auto tiles = std::make_unique<CTileSets>();
  tiles->LoadAll(nullptr);
  std::printf("  tile sets:    %u sets, %u tile definitions\n", tiles->GetSetCount(), tiles->GetDefCount());

  auto objects = std::make_unique<CObjectManager>();
  objects->Load(nullptr, tiles.get(), nullptr, nullptr);
  std::printf("  objects:      %u object sets, %u object definitions\n", objects->mSetCount, objects->mDefCount);

  std::printf("The game cannot be played yet: the battle, the screens and the window come later.\n");

  objects.reset();
  tiles.reset();
  arena.reset();
  gOptions->Write();
  delete gStringStore;
  gStringStore = nullptr;
  delete gOptions;
  gOptions = nullptr;
  return 0;
}
