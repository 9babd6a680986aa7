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
#include "shell/SoundSystem.h"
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

  // The sound as the game object will start it: banks, the music list and the front-end track.
  gSoundSystem = new CSoundSystem();
  gSoundSystem->LoadSfxFiles(nullptr, nullptr);
  gSoundSystem->LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  gSoundSystem->RestartMusic(0);
  uint32_t tracks = 0;
  for (int32_t t = 0; t < SFX_MAX_MUSIC; ++t) tracks += gSoundSystem->GetTrackName(t)[0] ? 1 : 0;
  std::printf("  sound:        %s, %d samples in bank 0, %d in bank 1, %u music tracks\n",
              gSoundSystem->IsEffectsAvailable() ? "on" : "off", gSoundSystem->GetSampleCount(0),
              gSoundSystem->GetSampleCount(1), tracks);

  std::printf("The game cannot be played yet: the battle, the screens and the window come later.\n");

  delete gSoundSystem;
  gSoundSystem = nullptr;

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
