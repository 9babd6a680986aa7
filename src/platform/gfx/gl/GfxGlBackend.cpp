/*
 * Turns an OpenGL context into a backend that can make devices. Create makes the context first,
 * because ConfigFor asks the current context and SDL for limits, sizes and modes; the resulting
 * configuration goes to the recording base class and the context stays with the backend.
 * MakeDevice then builds devices on that context. The still-frame calls are passed on to the
 * current device, and the hold setting is also kept here for devices made later.
 */
#include "platform/gfx/gl/GfxGlBackend.h"

#include "platform/gfx/gl/GfxGlContext.h"
#include "platform/gfx/gl/GfxGlDevice.h"
#include "platform/gfx/gl/GfxGlFormats.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace {

// What the context offers, in the terms the device checks against.
GfxRecordingConfig ConfigFor(GfxGlContext& context) {
  GfxRecordingConfig config;
  config.keepLog = false;
  config.adapterFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  config.depthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
  // Emptied first so that the lists hold the entries of the GL format table and nothing the
  // configuration started with.
  config.textureFormats.clear();
  config.renderTargetFormats.clear();
  std::uint32_t count = 0;
  const GfxGlFormat* formats = GfxGlFormats(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    config.textureFormats.push_back(formats[i].format);
    if (formats[i].renderTarget) config.renderTargetFormats.push_back(formats[i].format);
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // No shaders and no bump mapping: the engine takes its fixed-function paths.
  config.caps = {0, static_cast<std::uint32_t>(maxSize), static_cast<std::uint32_t>(maxSize), 0, 0, 0};
  int width = 0, height = 0;
  context.DrawableSize(width, height);
  config.windowWidth = static_cast<std::uint32_t>(width);
  config.windowHeight = static_cast<std::uint32_t>(height);
  SDL_DisplayMode mode{};
  // A desktop mode without a usable size counts as a failure too; the window's size at 60 Hz then
  // stands in.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    config.displayMode = {static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                          static_cast<std::uint32_t>(mode.refresh_rate), D3DFMT_X8R8G8B8};
  } else {
    config.displayMode = {config.windowWidth, config.windowHeight, 60, D3DFMT_X8R8G8B8};
  }
  // The modes of the first display, the 32-bit ones as the window can show them.
  config.adapterModes.clear();
  // Negative when SDL fails, in which case the loop does not run and the fallback below fills the
  // list.
  const int modes = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < modes; ++i) {
    SDL_DisplayMode offered{};
    // The limit is 24, not 32, because SDL counts the used bits: a 32-bit pixel without alpha
    // reports 24. This drops the 16-bit modes.
    if (SDL_GetDisplayMode(0, i, &offered) != 0 || SDL_BITSPERPIXEL(offered.format) < 24) continue;
    config.adapterModes.push_back({static_cast<std::uint32_t>(offered.w), static_cast<std::uint32_t>(offered.h),
                                   static_cast<std::uint32_t>(offered.refresh_rate), D3DFMT_X8R8G8B8});
  }
  // Guarantees at least one mode to choose from.
  if (config.adapterModes.empty()) config.adapterModes.push_back(config.displayMode);
  return config;
}

}  // namespace

std::unique_ptr<GfxGlBackend> GfxGlBackend::Create(SDL_Window* window, int width, int height, std::string& error) {
  std::unique_ptr<GfxGlContext> context = GfxGlContext::Create(window, width, height, error);
  if (!context) return nullptr;
  GfxRecordingConfig config = ConfigFor(*context);
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<GfxGlBackend>(new GfxGlBackend(std::move(context), std::move(config)));
}

GfxGlBackend::GfxGlBackend(std::unique_ptr<GfxGlContext> context, GfxRecordingConfig config)
    : GfxRecordingBackend(std::move(config)), mContext(std::move(context)) {}

// Defined here, where GfxGlContext is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
GfxGlBackend::~GfxGlBackend() = default;

GfxRecordingDevice* GfxGlBackend::MakeDevice(const D3DPRESENT_PARAMETERS& params, std::uint32_t behaviourFlags) {
  // GL calls act on the thread's current context, so ours must be current before the device is
  // constructed.
  mContext->MakeCurrent();
  auto* device = new GfxGlDevice(*this, params, behaviourFlags);
  // A half-made device is given up through Release, and the caller sees null.
  if (!device->Ready()) {
    device->Release();
    return nullptr;
  }
  device->HoldStillFrames(mStillFrames);
  return device;
}

void GfxGlBackend::HoldStillFrames(bool on) {
  // Stored even when there is no device yet, so that MakeDevice can apply it.
  mStillFrames = on;
  if (GfxGlDevice* device = GlDevice()) device->HoldStillFrames(on);
}

void GfxGlBackend::WakeStillFrames() {
  if (GfxGlDevice* device = GlDevice()) device->WakeStillFrames();
}

bool GfxGlBackend::FrameHeld() const {
  const GfxGlDevice* device = GlDevice();
  return device && device->FrameHeld();
}

void GfxGlBackend::SeeFrames(bool seen) {
  if (GfxGlDevice* device = GlDevice()) device->SetUnseen(!seen);
}

// The cast is unchecked and relies on MakeDevice creating nothing but GfxGlDevice. A null device
// stays null, which the callers test for.
GfxGlDevice* GfxGlBackend::GlDevice() const { return static_cast<GfxGlDevice*>(Device()); }
