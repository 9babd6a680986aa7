// The program: start-up, the main loop while start-up says the game runs, shutdown. Until the
// game object exists, a stand-in takes its place: it loads the game's data the way a battle
// will, says what it found, shows the main menu and draws each frame.
//
//   salient [--quit-after-frames N] [--close-after-frames N] [--screenshot-after-frames N FILE]
//           [--] [command word ...]
//
// Our own options come first; the rest is joined into the one command word the game reads.
// --quit-after-frames ends the loop after N game frames; --close-after-frames presses the
// window's close button (through the window system's own event) after N frames;
// --screenshot-after-frames writes frame N to FILE (in the ScreenShotOutput setting's format).
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/KernelFileSystem.h"
#include "kernel/KernelReport.h"
#include "shell/MainLoop.h"
#include "shell/ProgramOptions.h"
#include "shell/ShellGame.h"
#include "shell/ShellUISeams.h"
#include "shell/SoundSystem.h"
#include "shell/StaticObjects.h"
#include "shell/SystemStartup.h"
#include "ui/UIManager.h"
#include "ui/files/UIScript.h"
#include "world/content/ObjectManager.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
  return out;
}

// The command word, for the stand-in's report.
std::string gCommandWord;

void LoadAndReport() {
  std::printf("Salient\n");
  std::printf("  command line: %s\n", gCommandWord.empty() ? "(none)" : gCommandWord.c_str());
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
  // It plays while the loop runs.
  gSoundSystem = new CSoundSystem();
  gSoundSystem->LoadSfxFiles(nullptr, nullptr);
  gSoundSystem->LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  gSoundSystem->RestartMusic(0);
  uint32_t tracks = 0;
  for (int32_t t = 0; t < SFX_MAX_MUSIC; ++t) tracks += gSoundSystem->GetTrackName(t)[0] ? 1 : 0;
  std::printf("  sound:        %s, %d samples in bank 0, %d in bank 1, %u music tracks\n",
              gSoundSystem->IsEffectsAvailable() ? "on" : "off", gSoundSystem->GetSampleCount(0),
              gSoundSystem->GetSampleCount(1), tracks);

  std::printf("The game cannot be played yet: the window shows the main menu, but its buttons and the battle come later.\n");
  std::fflush(stdout);
}

// Stands in for the game object until it exists: it loads the data and starts the sound as
// the game object will, shows the main menu, and each frame updates the UI manager (which
// paces the frame) and draws it.
class CStandInGame final : public IShellGame {
 public:
  explicit CStandInGame(const TShellGameStart& start) : mDisplay(start.display) {
    LoadAndReport();
    mUI = std::make_unique<CUIManager>(start.ui);
    SetUIManager(mUI.get());
    // The core screens load as the game object will load them: their start screen is the main
    // menu, and its overlay goes over it.
    mCoreUI = std::make_unique<CUIScript>(*mUI);
    mCoreUI->LoadAll("CORE/UI");
    mUI->ShowScreen("MAINMENUOVERLAY");
    SetWindowInputHook(&mInputHook);
  }
  ~CStandInGame() override {
    SetWindowInputHook(nullptr);
    SetUIManager(nullptr);
    mCoreUI.reset();
    mUI.reset();
    delete gSoundSystem;
    gSoundSystem = nullptr;
  }

  bool Update() override {
    mUI->Update();
    mUI->BeginFrame();
    if (mDisplay) mDisplay->DrawFrame(*mUI);
    return true;
  }
  bool MayClose() override { return true; }

 private:
  IShellDisplay* mDisplay;
  std::unique_ptr<CUIManager> mUI;
  std::unique_ptr<CUIScript> mCoreUI;
  CShellUIInputHook mInputHook;
};

std::unique_ptr<IShellGame> MakeStandInGame(const TShellGameStart& start) {
  return std::make_unique<CStandInGame>(start);
}

}  // namespace

int main(int argc, char** argv) {
  TProgramOptions options;
  std::string commandWord;
  std::string optionError;
  if (!ParseProgramOptions(argc, argv, options, commandWord, optionError)) {
    std::fprintf(stderr, "salient: %s\n%s", optionError.c_str(), ProgramOptionsUsage());
    return 2;
  }
  BuildStaticObjects();
  if (!FileExists("CONFIG/SYSTEM.TXT")) {
    std::fprintf(stderr, "salient: run me from the game's data folder (no CONFIG/SYSTEM.TXT here)\n");
    return 1;
  }
  gCommandWord = commandWord;
  const int32_t result = SystemStartup(commandWord, &MakeStandInGame, options);
  if (result == STARTUP_RUN_GAME) {
    while (RunFrame()) {
    }
    KernelDebugPrint("Main loop ended after %u frames", StartedGameFrames());
  }
  SystemShutdown(result);
  return ExitCodeForStartup(result);
}
