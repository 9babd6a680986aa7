// The program. It starts the way the game will (product configuration, user folders, log,
// crash handler, settings, options, strings), loads the game's data the way a battle will,
// says what it found, then opens its window and runs the main loop until the window is
// closed. Until the game object exists, the window shows the main menu, and a frame of the
// loop counts itself, updates the UI manager (which paces the frame) and draws it.
//
//   salient [--quit-after-frames N] [--close-after-frames N] [--screenshot-after-frames N FILE]
//           [--] [command word ...]
//
// Our own options come first; the rest is joined into the one command word the game reads.
// --quit-after-frames ends the loop after N game frames; --close-after-frames presses the
// window's close button (through the window system's own event) after N frames;
// --screenshot-after-frames writes frame N to FILE (in the ScreenShotOutput setting's format).
#include "data/Options.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "engine/DeviceOwner.h"
#include "engine/ScreenGlobals.h"
#include "engine/TextureCache.h"
#include "engine/uidraw/UIDrawing.h"
#include "kernel/KernelCrashHandler.h"
#include "kernel/KernelFileSystem.h"
#include "kernel/KernelLanguage.h"
#include "kernel/KernelMetrics.h"
#include "kernel/KernelPath.h"
#include "kernel/KernelReport.h"
#include "kernel/KernelUserFolder.h"
#include "kernel/KernelWideText.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "platform/gfx/gl/GfxGlContext.h"
#include "platform/os/OsAtomicFile.h"
#include "platform/os/OsDialogs.h"
#include "platform/os/OsInstanceLock.h"
#include "platform/os/OsTime.h"
#include "platform/win/WinWindow.h"
#include "shell/MainLoop.h"
#include "shell/MainWindow.h"
#include "shell/ProductConfig.h"
#include "shell/ProgramOptions.h"
#include "shell/ShellGame.h"
#include "shell/ShellMetrics.h"
#include "shell/ShellServices.h"
#include "shell/ShellUISeams.h"
#include "shell/SoundSystem.h"
#include "shell/StartupLog.h"
#include "shell/StaticObjects.h"
#include "shell/UserFolders.h"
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

// Stands in for the game object until it exists: each frame ticks and updates the UI
// manager's screens (drawing them comes with the UI's drawing) and, until the UI manager
// paces frames, lasts the FPSLimit setting.
// The device on the main window and the UI's drawing over it. OpenGL draws through the
// window, so all of it goes before the window does.
class CProgramDrawing {
 public:
  // Nothing is drawn when the device cannot be made (the reason is logged).
  void Start(SDL_Window* window) {
    std::string error;
    mBackend = GfxGlBackend::Create(window, static_cast<int>(gScreenWidth), static_cast<int>(gScreenHeight), error);
    if (!mBackend) {
      KernelDebugPrint("No graphics device: %s", error.c_str());
      return;
    }
    mBackend->Config().keepLog = false;
    mScope = std::make_unique<GfxBackendScope>(mBackend.get());
    gDevice = new CDevice(window, true);
    TexCacheInit();
    mDrawing = std::make_unique<CMUIDrawing>();
    // The fonts come with the UI's content; until then the screens draw without text.
    if (FileExists("SYSTEM/FONT.TXT")) mDrawing->LoadFonts("SYSTEM/FONT");
  }
  void Release() {
    mDrawing.reset();
    if (gZorvikTexCache) TexCacheShutdown();
    delete gDevice;
    gDevice = nullptr;
    mScope.reset();
    mBackend.reset();
  }
  ~CProgramDrawing() { Release(); }
  CMUIDrawing* Get() const { return mDrawing.get(); }

 private:
  std::unique_ptr<GfxGlBackend> mBackend;
  std::unique_ptr<GfxBackendScope> mScope;
  std::unique_ptr<CMUIDrawing> mDrawing;
};

class CFrameCounter final : public IShellGame {
 public:
  CFrameCounter(const TProgramOptions& options, CUIManager& ui, CProgramDrawing& drawing)
      : mOptions(options), mUI(ui), mDrawing(drawing) {}

  bool Update() override {
    ++mFrames;
    mUI.Update();
    mUI.BeginFrame();
    if (mDrawing.Get() && gDevice && gDevice->IsActive()) {
      gDevice->GetDevice()->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
      mDrawing.Get()->RenderUI(mUI);
      if (mOptions.screenshotAfterFrames != 0 && mFrames == mOptions.screenshotAfterFrames) {
        std::snprintf(gDevice->mScreenshotPath, sizeof gDevice->mScreenshotPath, "%s", mOptions.screenshotPath.c_str());
      }
      gDevice->Present();
    }
    if (mOptions.closeAfterFrames != 0 && mFrames == mOptions.closeAfterFrames) WinPushCloseEvent();
    if (mOptions.quitAfterFrames != 0 && mFrames >= mOptions.quitAfterFrames) return false;
    return true;
  }
  // The window closes at once: the drawing goes first.
  bool MayClose() override {
    mDrawing.Release();
    return true;
  }

  uint32_t Frames() const { return mFrames; }

 private:
  TProgramOptions mOptions;
  CUIManager& mUI;
  CProgramDrawing& mDrawing;
  uint32_t mFrames = 0;
};

void LoadAndReport(const char* userFolder, const std::string& commandWord) {
  std::printf("Salient\n");
  std::printf("  user folder:  %s\n", userFolder);
  std::printf("  command line: %s\n", commandWord.empty() ? "(none)" : commandWord.c_str());

  gTweak.Init();
  gOptions = new COptions();
  KernelSetLanguageCodeProvider(&ShellLanguageCode);
  gStringStore = new CStringStore("DATA/TEXT");
  SetEchoMainThread();
  KernelSetLogHook(&EchoLogLine);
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

// The window and the loop; false when the window could not be opened.
bool RunWindow(const TProgramOptions& options) {
  std::string error;
  // The window is made ready for the graphics device that will draw into it.
  SDL_Window* window = nullptr;
  if (!GfxGlPrepareWindow(error) || !(window = CreateMainWindow(true, 0, GfxGlWindowFlags()))) {
    std::fprintf(stderr, "salient: the window could not be opened%s%s\n", error.empty() ? "" : ": ", error.c_str());
    return false;
  }
  CProgramDrawing drawing;
  drawing.Start(window);
  CShellUIWindow uiWindow;
  CShellUIInput uiInput;
  CShellUIClock uiClock;
  CUIContext context;
  context.screenWidth = static_cast<int32_t>(gScreenWidth);
  context.screenHeight = static_cast<int32_t>(gScreenHeight);
  context.window = &uiWindow;
  context.input = &uiInput;
  context.clock = &uiClock;
  if (drawing.Get()) drawing.Get()->FillContext(context);
  std::unique_ptr<CShellUITextures> textures;
  if (context.textures) {
    textures = std::make_unique<CShellUITextures>(*context.textures);
    context.textures = textures.get();
    if (!textures->HasCursorArt()) {
      OsShowCursor(true);
      KernelDebugPrint("No cursor art (DATA/UI/MOUSE/MOUSE.TGA): the system's cursor stands in");
    }
  }
  auto ui = std::make_unique<CUIManager>(context);
  SetUIManager(ui.get());
  // The core screens load as the game object will load them: their start screen is the main
  // menu, and its overlay goes over it.
  auto coreUI = std::make_unique<CUIScript>(*ui);
  coreUI->LoadAll("CORE/UI");
  ui->ShowScreen("MAINMENUOVERLAY");
  CShellUIInputHook inputHook;
  SetWindowInputHook(&inputHook);
  CFrameCounter counter(options, *ui, drawing);
  SetShellGame(&counter);
  while (RunFrame()) {
  }
  SetShellGame(nullptr);
  SetWindowInputHook(nullptr);
  SetUIManager(nullptr);
  coreUI.reset();
  ui.reset();
  drawing.Release();
  KernelDebugPrint("Main loop ended after %u frames", counter.Frames());
  WinStopVideo();
  return true;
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
  CProductConfig& config = ProductConfig();
  if (!config.Read()) KernelFatalErrorF("Missing critical files. Try reinstalling the game to fix this error.");

  if (!PrepareUserFolders(config.mSystemName, config.mUserFolder)) {
    std::fprintf(stderr, "salient: cannot create the user folder\n");
    return 1;
  }
  char userFolder[KERNEL_MAX_PATH] = {};
  KernelUserPath("", userFolder, config.mUserFolder);
  // Another copy's log is left alone: the lock comes before this copy writes any line.
  COsInstanceLock instance;
  if (!instance.TryAcquire(std::string(userFolder) + "instance.lock")) {
    std::fprintf(stderr, "salient: another copy is already running for %s\n", userFolder);
    return 0;
  }
  SetUserLogPath(config.mUserFolder);
  InstallCrashHandler();
  // Metrics go out only with the player's consent and to servers the configuration names.
  static CShellMetrics metrics;
  SetMetricsSink(&metrics);
  LogVersionAndPlatform();
  // A copy killed while it saved left its unfinished temporary files behind; nothing else
  // writes here while this copy holds the lock.
  if (unsigned leftovers = OsRemoveAtomicLeftovers(userFolder))
    KernelDebugPrint("Removed %u unfinished files from the user folder", leftovers);

  LoadAndReport(userFolder, commandWord);
  const bool ran = RunWindow(options);
  delete gSoundSystem;
  gSoundSystem = nullptr;

  gOptions->Write();
  delete gStringStore;
  gStringStore = nullptr;
  delete gOptions;
  gOptions = nullptr;
  SetMetricsSink(nullptr);
  KernelSetLogHook(nullptr);
  KernelSetLanguageCodeProvider(nullptr);
  config.Free();
  return ran ? 0 : 1;
}
