#pragma once
// The device on the main window and the UI's drawing over it: the graphics backend, the
// device owner (gDevice), the texture cache and the fonts. Made last in start-up, before the
// game object, and deleted after it; OpenGL draws through the window, so all of it goes
// before the window does.
#include "shell/core/ShellGame.h"

#include <cstdio>
#include <memory>
#include <string>

class CMUIDrawing;
class GfxBackendScope;
class GfxGlBackend;
struct SDL_Window;

class CShellDisplay final : public IShellDisplay {
 public:
  CShellDisplay();
  ~CShellDisplay() override;
  CShellDisplay(const CShellDisplay&) = delete;
  CShellDisplay& operator=(const CShellDisplay&) = delete;

  // Makes the device on `window` (gScreenWidth x gScreenHeight); false, with the reason in
  // `error`, when there is no window or the device cannot be made.
  bool Start(SDL_Window* window, bool windowed, std::string& error);
  // Fills the UI's renderer, text and texture seams from the drawing.
  void FillContext(CUIContext& context);
  // Clears the back buffer, draws the UI manager's frame and presents it.
  void DrawFrame(CUIManager& ui) override;
  // Nobody looks at the window (a test's run for a digest): every frame still goes through
  // the whole drawing, which moves the camera and reads the pointer, and the device checks
  // and keeps every call, but only a frame a screenshot takes is drawn into the back buffer
  // and presented (GfxGlDevice::SetUnseen). Software GL spends most of a frame on that.
  void SetUnwatched(bool unwatched) { mUnwatched = unwatched; }

  // A frame that would draw what the window already shows is not drawn (see
  // platform/gfx/gl/GfxGlStillScreen.h). Input, the window's own events and screenshots wake
  // the display: the next frame is drawn whatever it holds.
  void Wake();
  // Whether the frame under way leaves the window as it is; the frame limiter then waits
  // for input rather than sleeping.
  bool FrameHeld() const;
  // The display on the main window, null before start-up made it and after shutdown.
  static CShellDisplay* OnWindow();

 private:
  void CountFrameShown();

  std::unique_ptr<GfxGlBackend> mBackend;
  std::unique_ptr<GfxBackendScope> mScope;
  std::unique_ptr<CMUIDrawing> mDrawing;
  bool mUnwatched = false;
  // SALIENT_FRAMES_FILE names it: a test that drives the window reads there how many frames
  // have been put on the screen, and waits for the frames that show what it did, not a time.
  std::FILE* mFramesFile = nullptr;
  unsigned long long mFramesShown = 0;
};
