#include "shell/ShellDisplay.h"

#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "engine/textures/TextureCache.h"
#include "engine/uidraw/UIDrawing.h"
#include "kernel/files/KernelFileSystem.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "platform/gfx/gl/GfxGlContext.h"
#include "world/content/WorldAssets.h"

#include <cstdlib>

namespace {

CShellDisplay* gOnWindow = nullptr;

}  // namespace

CShellDisplay::CShellDisplay() = default;

CShellDisplay* CShellDisplay::OnWindow() { return gOnWindow; }

void CShellDisplay::Wake() {
  if (mBackend) mBackend->WakeStillFrames();
}

bool CShellDisplay::FrameHeld() const { return mBackend && mBackend->FrameHeld(); }

bool CShellDisplay::Start(SDL_Window* window, bool windowed, std::string& error) {
  if (!window) {
    error = "there is no main window";
    return false;
  }
  mBackend = GfxGlBackend::Create(window, static_cast<int>(gScreenWidth), static_cast<int>(gScreenHeight), error);
  if (!mBackend) return false;
  mBackend->Config().keepLog = false;
  mBackend->HoldStillFrames(true);
  gOnWindow = this;
  mScope = std::make_unique<GfxBackendScope>(mBackend.get());
  gDevice = new CDevice(window, windowed);
  if (!gDevice->IsActive() || !gDevice->GetDevice()) {
    error = "the device could not be created on the window";
    return false;
  }
  gDevice->GetDevice()->MarkCreated();
  TexCacheInit();
  mDrawing = std::make_unique<CMUIDrawing>();
  // The tile sets and objects loaded from now on get textures the battle can draw.
  SetWorldAssets(&mDrawing->WorldAssets());
  // The fonts come with the UI's content; without them the screens draw without text.
  if (FileExists("SYSTEM/FONT.TXT")) mDrawing->LoadFonts("SYSTEM/FONT");
  if (const char* frames = std::getenv("SALIENT_FRAMES_FILE"); frames && frames[0]) {
    mFramesFile = std::fopen(frames, "w");
  }
  return true;
}

CShellDisplay::~CShellDisplay() {
  if (gOnWindow == this) gOnWindow = nullptr;
  if (mFramesFile) std::fclose(mFramesFile);
  if (mDrawing && GetWorldAssets() == &mDrawing->WorldAssets()) SetWorldAssets(nullptr);
  mDrawing.reset();
  if (gZorvikTexCache) TexCacheShutdown();
  delete gDevice;
  gDevice = nullptr;
  mScope.reset();
  mBackend.reset();
}

void CShellDisplay::FillContext(CUIContext& context) {
  if (mDrawing) mDrawing->FillContext(context);
}

void CShellDisplay::DrawFrame(CUIManager& ui) {
  if (!mDrawing || !gDevice || !gDevice->IsActive()) return;
  const bool screenshot = gDevice->mScreenshotPath[0] != '\0';
  // The screenshot reads the back buffer, which a held frame leaves as it was.
  if (screenshot) Wake();
  const bool seen = !mUnwatched || screenshot;
  mBackend->SeeFrames(seen);
  gDevice->GetDevice()->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  mDrawing->RenderUI(ui);
  gDevice->Present();
  if (seen) CountFrameShown();
}

// The count is written over itself at a fixed width, so a reader never finds the file empty
// or shorter than a count.
void CShellDisplay::CountFrameShown() {
  if (!mFramesFile) return;
  ++mFramesShown;
  std::rewind(mFramesFile);
  std::fprintf(mFramesFile, "%20llu\n", mFramesShown);
  std::fflush(mFramesFile);
}
