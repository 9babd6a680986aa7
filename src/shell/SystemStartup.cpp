#include "shell/SystemStartup.h"

#include "data/Options.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "engine/textures/TextureCache.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/diagnostics/KernelCrashHandler.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelLanguage.h"
#include "kernel/diagnostics/KernelMemory.h"
#include "kernel/diagnostics/KernelMessageBox.h"
#include "kernel/diagnostics/KernelMetrics.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelString.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/KernelUserFolder.h"
#include "kernel/KernelVersion.h"
#include "platform/gfx/gl/GfxGlContext.h"
#include "platform/os/OsAtomicFile.h"
#include "platform/os/OsDialogs.h"
#include "platform/os/OsHeap.h"
#include "platform/os/OsInstanceLock.h"
#include "platform/store/StoreClient.h"
#include "platform/win/WinWindow.h"
#include "script/ScriptManager.h"
#include "shell/MainLoop.h"
#include "shell/MainWindow.h"
#include "shell/Platform.h"
#include "shell/ProgramOptionsGame.h"
#include "shell/ShellDisplay.h"
#include "shell/ShellMetrics.h"
#include "shell/ShellUISeams.h"
#include "shell/SoundSystem.h"
#include "shell/StartupLog.h"
#include "shell/UserFolders.h"
#include "shell/core/KeyStateTable.h"
#include "shell/core/ProductConfig.h"
#include "shell/core/ShellServices.h"
#include "shell/core/TextureLookup.h"

#include <algorithm>
#include <cstdio>
#include <memory>

EDevMode gDevMode = DEV_MODE_NONE;
bool gWindowed = true;
bool gDebugMode = false;

namespace {

// Held for the life of the process once taken.
COsInstanceLock gInstanceLock;
CShellMetrics gMetrics;

// What the UI reaches the window, the input and the clock through; they outlive the game
// object that uses them.
struct TShellSeams {
  CShellUIWindow window;
  CShellUIInput input;
  CShellUIClock clock;
  std::unique_ptr<CShellUITextures> textures;
};

CShellDisplay* gDisplay = nullptr;
TShellSeams* gSeams = nullptr;
CScriptManager* gScripts = nullptr;
CProgramOptionsGame* gRunningGame = nullptr;
// Every window message reaches the UI manager first, once the game has made one.
CShellUIInputHook gInputHook;
bool gWindowMade = false;

template <typename T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

// The version file says which release the data belongs to: the program and its data go
// together or not at all.
void CheckVersionFile() {
  FILE* file = OpenFile("CORE/V.TXT", "r");
  if (!file) KernelFatalErrorF("Missing version info file.");
  unsigned version = 0;
  if (std::fscanf(file, " %x ", &version) != 1) version = 0;
  std::fclose(file);
  if (version != GetGameVersion()) KernelFatalErrorF("Version mismatch.");
}

// The first start on this machine: one word to the player, and the desktop's size becomes
// the resolution.
void FirstRun() {
  const char16_t* text = gStringStore->GetString("IDS_FIRST_RUN");
  CKString caption(ProductConfig().mSystemName);
  KernelMessageBoxW(text, caption.GetText(), 0);
  gOptions->SetOption("FirstRun", 1);
  int width = 0, height = 0;
  std::string error;
  if (WinStartVideo(error) && WinGetDesktopSize(width, height)) {
    gOptions->SetOption("RezX", width);
    gOptions->SetOption("RezY", height);
  } else {
    KernelDebugPrint("The desktop's size is unknown; the resolution stays %dx%d", gOptions->GetOption("RezX"),
                     gOptions->GetOption("RezY"));
  }
}

void SettingsToGlobals() {
  // A frame held longer than a second would never let the first one end in practice.
  constexpr int32_t kLongestFrameMs = 1000;
  if (gTweak[TWEAK_FPS_LIMIT] > kLongestFrameMs) {
    KernelDebugPrint("FPSLimit %d is longer than a frame can wait; %d is used", gTweak[TWEAK_FPS_LIMIT], kLongestFrameMs);
    gTweak.Set(TWEAK_FPS_LIMIT, kLongestFrameMs);
  }
  gWindowed = gTweak[TWEAK_WINDOWED] != 0;
  gDebugMode = gTweak[TWEAK_DEBUG_MODE] != 0;
  gScreenWidth = static_cast<uint32_t>(gTweak[TWEAK_REZ_X]);
  gScreenHeight = static_cast<uint32_t>(gTweak[TWEAK_REZ_Y]);
  const int32_t depth = gTweak[TWEAK_DEPTH];
  gScreenDepth = (depth == 16 || depth == 32) ? static_cast<uint32_t>(depth) : 16;
}

void ScreenModeFromOptions() {
  if (gDevMode == DEV_MODE_NONE) {
    gScreenWidth = static_cast<uint32_t>(gOptions->GetOption("RezX"));
    gScreenHeight = static_cast<uint32_t>(gOptions->GetOption("RezY"));
    gScreenDepth = gOptions->GetOption("Use16Bit") != 0 ? 16 : 32;
    gWindowed = gOptions->GetOption("Fullscreen") == 0;
    gTweak.Set(TWEAK_SHADOWS, 1);
    gTweak.Set(TWEAK_NO_SOUND, gOptions->GetOption("Sound") == 0 ? 1 : 0);
  } else {
    gWindowed = true;
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gScreenDepth = 32;
    gTweak.Set(TWEAK_NO_SOUND, 1);
  }
}

// The window is made ready for the graphics device that will draw into it. A window that
// cannot be made is logged; the device then fails and says so.
void OpenMainWindow() {
  std::string error;
  if (!GfxGlPrepareWindow(error)) KernelDebugPrint("%s", error.c_str());
  const uint32_t flags = gTweak[TWEAK_UNICODE] != 0 ? 1u : 0u;
  gWindowMade = CreateMainWindow(gWindowed, flags, GfxGlWindowFlags()) != nullptr;
  // A window larger than the display (a hand-edited RezX or RezY) would fail every start
  // until the file is edited again: it is made at the display's size instead.
  int width = 0, height = 0;
  if (!gWindowMade && gWindowed && WinGetDesktopSize(width, height) &&
      (gScreenWidth > static_cast<uint32_t>(width) || gScreenHeight > static_cast<uint32_t>(height))) {
    KernelDebugPrint("A window of %ux%u does not fit the %dx%d display; it is made at the display's size", gScreenWidth,
                     gScreenHeight, width, height);
    gScreenWidth = std::min(gScreenWidth, static_cast<uint32_t>(width));
    gScreenHeight = std::min(gScreenHeight, static_cast<uint32_t>(height));
    gWindowMade = CreateMainWindow(gWindowed, flags, GfxGlWindowFlags()) != nullptr;
  }
}

}  // namespace

void CreateGlobals() {
  gOptions = new COptions();
  ClearKeyStateTable();
  TexCacheSetKeepAlive(&UpdateSound);
  KernelSetLanguageCodeProvider(&ShellLanguageCode);
  gStringStore = new CStringStore("DATA/TEXT");
  SetEchoMainThread();
  KernelSetLogHook(&EchoLogLine);
  gTextureLookup = new CTextureLookupTable();
  // The product tag the game flow reads is the configuration's own copy, made when it was read.
}

bool CreateDeviceAndGame(ShellGameFactory factory, const TProgramOptions& options) {
  gDisplay = new CShellDisplay();
  std::string error;
  if (!gDisplay->Start(GetMainWindow(), gWindowed, error)) {
    KernelDebugPrint("No graphics device: %s", error.c_str());
    KernelMessageBoxA(("The game could not create the 3D device: " + error).c_str(), ProductConfig().mSystemName,
                      KERNEL_MB_STOP);
    DeleteAndClear(gDisplay);
    return false;
  }
  gDisplay->SetUnwatched(options.unwatched);
  if (gTweak[TWEAK_DEBUG_SLIM] != 0 && gDevice && gDevice->GetDevice()) {
    gDevice->GetDevice()->SetMaxTextureSize(256, 256);
  }
  gScripts = new CScriptManager();

  TShellGameStart start;
  start.ui.screenWidth = static_cast<int32_t>(gScreenWidth);
  start.ui.screenHeight = static_cast<int32_t>(gScreenHeight);
  gSeams = new TShellSeams();
  start.ui.window = &gSeams->window;
  start.ui.input = &gSeams->input;
  start.ui.clock = &gSeams->clock;
  gDisplay->FillContext(start.ui);
  if (start.ui.textures) {
    gSeams->textures = std::make_unique<CShellUITextures>(*start.ui.textures);
    start.ui.textures = gSeams->textures.get();
    if (!gSeams->textures->HasCursorArt()) {
      OsShowCursor(true);
      KernelDebugPrint("No cursor art (DATA/UI/MOUSE/MOUSE.TGA): the system's cursor stands in");
    }
  }
  start.display = gDisplay;
  start.scripts = gScripts;
  start.links = ShellLinks();
  start.battle = options.battle;
  gRunningGame = new CProgramOptionsGame(options, factory(start));
  SetShellGame(gRunningGame);
  SetWindowInputHook(&gInputHook);
  return true;
}

TShellLinks ShellLinks() {
  TShellLinks links;
  links.takeMessage = &PumpOneMessage;
  links.sleep = &ShellSleep;
  links.postQuit = &PostQuitMessage;
  links.postMessage = [](const TWinMessage& message) { WinMessageQueue().Post(message); };
  links.makeSound = []() -> std::unique_ptr<IGameSound> { return std::make_unique<CSoundSystem>(); };
  return links;
}

int32_t SystemStartup(const std::string& commandWord, ShellGameFactory factory, const TProgramOptions& options) {
  OsKeepFreedMemory();
  gDevMode = DevModeFromCommandWord(commandWord);
  // Nothing is logged before the user folder is known and this copy holds it: the log of
  // another running copy stays untouched, and nothing is written into the data folder.
  KernelSetLogPath("");
  KernelInitCaseTable();
  if (!SteamAPI_Init()) KernelFatalErrorF("Steam Startup Error");
  gScreenWidth = 1024;
  gScreenHeight = 768;
  gPlatform = new CPlatform();
  gPlatform->StartCom();

  CProductConfig& config = ProductConfig();
  if (!config.Read()) KernelFatalErrorF("Missing critical files. Try reinstalling the game to fix this error.");
  // The lock lives in the user folder, so the folders come first.
  if (std::string why; !PrepareUserFolders(config.mSystemName, config.mUserFolder, &why)) {
    std::fprintf(stderr, "salient: cannot create the user folder: %s\n", why.c_str());
    return STARTUP_NO_GAME;
  }
  char userFolder[KERNEL_MAX_PATH] = {};
  KernelUserPath("", userFolder, config.mUserFolder);
  if (!gInstanceLock.TryAcquire(std::string(userFolder) + "instance.lock")) {
    std::fprintf(stderr, "salient: another copy is already running for %s\n", userFolder);
    return STARTUP_DO_NOT_RUN;
  }
  SetUserLogPath(config.mUserFolder);
  InstallCrashHandler();
  // Metrics go out only with the player's consent and to servers the configuration names.
  SetMetricsSink(&gMetrics);
  LogVersionAndPlatform();
  // A copy killed while it saved left its unfinished temporary files behind; nothing else
  // writes here while this copy holds the lock.
  if (unsigned leftovers = OsRemoveAtomicLeftovers(userFolder))
    KernelDebugPrint("Removed %u unfinished files from the user folder", leftovers);

  gTweak.Init();
  CreateGlobals();
  // The graphics and the system of this platform need no version check.

  const int32_t version = static_cast<int32_t>(GetGameVersion());
  if (gOptions->GetOption("VersionTag") != version && gDevMode == DEV_MODE_NONE) {
    gPlatform->ShowPatchNotes();
    gOptions->SetOption("VersionTag", version);
  }
  SettingsToGlobals();
  if (gOptions->GetOption("FirstRun") == 0) FirstRun();
  if (gDevMode == DEV_MODE_NONE) CheckVersionFile();

  HTTPQueueStart();
  ScreenModeFromOptions();
  OpenMainWindow();
  if (gDevMode == DEV_MODE_NONE) SendMetric("Games_Played", 1, METRIC_SET_ADD);
  if (!CreateDeviceAndGame(factory, options)) return STARTUP_NO_GAME;
  if (gDevMode != DEV_MODE_NONE) {
    RunAssetPass(gDevMode, nullptr);
    return STARTUP_ASSET_PASS;
  }
  return STARTUP_RUN_GAME;
}

void DestroyGlobals() {
  DeleteAndClear(gTextureLookup);
  SetWindowInputHook(nullptr);
  SetShellGame(nullptr);
  DeleteAndClear(gRunningGame);
  DeleteAndClear(gSeams);
  DeleteAndClear(gScripts);
  DeleteAndClear(gDisplay);
  DeleteAndClear(gStringStore);
  if (gOptions) gOptions->Write();
  DeleteAndClear(gOptions);
}

void SystemShutdown(int32_t result) {
  if (result >= 0) {
    gPlatform->ShowCursor(true);
    gPlatform->HideWindow();
    gPlatform->RequestQuit();
  }
  HTTPQueueShutdown(5000);
  DestroyGlobals();
  // The device is gone: the window it drew through goes now.
  if (gWindowMade) DestroyMainWindow();
  gWindowMade = false;
  WinStopVideo();
  SteamAPI_Shutdown();
  ProductConfig().Free();
  if (gPlatform) gPlatform->CleanUpClasses();
  // The window and the video are closed above, before the link opens over the desktop.
  if (GetRunAfterExit()[0] != 0) LaunchRunAfterExit();
  SetMetricsSink(nullptr);
  KernelSetLogHook(nullptr);
  KernelSetLanguageCodeProvider(nullptr);
  DeleteAndClear(gPlatform);
  ReportKernelMemory();
}

uint32_t StartedGameFrames() { return gRunningGame ? gRunningGame->Frames() : 0; }

int ExitCodeForStartup(int32_t result) { return result == STARTUP_NO_GAME ? 1 : 0; }
