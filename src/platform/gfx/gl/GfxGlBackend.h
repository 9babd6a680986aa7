#pragma once
// The OpenGL backend: the recording backend's device, with its states and checks, drawing
// real pixels through OpenGL's fixed-function pipeline into an SDL window. What the
// "hardware" offers (formats, sizes, the display mode) comes from the GL context; the call
// log is off unless a test switches it on (Config().keepLog).
//
// The program makes it once its main window exists and installs it with GfxSetBackend;
// tests and benchmarks let it make a hidden window of its own (SDL_VIDEODRIVER=offscreen
// runs it without a display).

#include "platform/gfx/GfxRecordingBackend.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
class GfxGlContext;
class GfxGlDevice;

class GfxGlBackend final : public GfxRecordingBackend {
 public:
  // Null, with a message naming what is missing, when the window or context cannot be had.
  static std::unique_ptr<GfxGlBackend> Create(SDL_Window* window, int width, int height, std::string& error);
  ~GfxGlBackend() override;

  GfxRecordingDevice* MakeDevice(const D3DPRESENT_PARAMETERS& params, std::uint32_t behaviourFlags) override;

  GfxGlContext& Context() const { return *mContext; }

  // Still frames on the backend's devices, now and made later (see GfxGlDevice); off unless
  // the program turns them on for its window.
  void HoldStillFrames(bool on);
  // The coming frame is drawn whatever it asks for.
  void WakeStillFrames();
  // Whether the frame being drawn is held: nothing new reaches the window.
  bool FrameHeld() const;
  // Whether the frames from now on are looked at (see GfxGlDevice::SetUnseen).
  void SeeFrames(bool seen);

 private:
  // The newest device: the backend makes only its own kind.
  GfxGlDevice* GlDevice() const;

  GfxGlBackend(std::unique_ptr<GfxGlContext> context, GfxRecordingConfig config);

  std::unique_ptr<GfxGlContext> mContext;
  bool mStillFrames = false;
};
