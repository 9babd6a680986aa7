#pragma once
// The recording backend: a Direct3D 9 device that keeps all its state and a log of the
// calls made to it, and draws nothing. Engine tests run on it headless.
//
// A test sets what the "hardware" offers (display mode, adapter, depth, texture and
// render-target formats, capabilities, whether each vertex-processing mode can be created)
// and can make the device lost the way a driver does: Present then fails with
// D3DERR_DEVICELOST, TestCooperativeLevel answers D3DERR_DEVICENOTRESET, and Reset
// destroys every default-pool resource still alive for real, so that later use of it fails
// and is counted. Code that forgets to release and rebuild fails its test.
//
// Log lines read like the call: "SetRenderState(9, 2)", "Clear(0, 3, 4278190080, 1, 0)".
// Integers are decimal, floats %g, objects "#n" by creation number (or "null"); a successful
// Create call ends in " -> #n". Plain getters are not logged.

#include "platform/gfx/GfxBackend.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GfxRecordingDevice;

struct GfxRecordingConfig {
  bool direct3DAvailable = true;  // false: Direct3DCreate9 gives null
  D3DDISPLAYMODE displayMode{1024, 768, 60, D3DFMT_X8R8G8B8};
  // The full-screen modes offered, each with its format.
  std::vector<D3DDISPLAYMODE> adapterModes{{1024, 768, 60, D3DFMT_X8R8G8B8}};
  // Formats the adapter can show: full-screen back buffers, and the adapter format of
  // every format check.
  std::vector<D3DFORMAT> adapterFormats{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
  // (adapter format, depth format) pairs that fail CheckDepthStencilMatch.
  std::vector<std::pair<D3DFORMAT, D3DFORMAT>> depthMismatches;
  std::vector<D3DFORMAT> textureFormats{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1,     D3DFMT_DXT3,
                                        D3DFMT_DXT5};
  std::vector<D3DFORMAT> renderTargetFormats{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  bool hardwareVertexProcessing = true;  // false: creation asking for it fails
  bool softwareVertexProcessing = true;
  // Full-screen back-buffer formats with which device creation fails.
  std::vector<D3DFORMAT> failingBackBufferFormats;
  // No shaders and no bump mapping, so the engine takes its simple paths.
  D3DCAPS9 caps{0, 4096, 4096, 0, 0, 0};
  // The client area a windowed back buffer of size 0 takes.
  std::uint32_t windowWidth = 1024;
  std::uint32_t windowHeight = 768;
  // false: calls are checked but not written to the log (a drawing backend in the game).
  bool keepLog = true;
};

class GfxRecordingBackend : public GfxBackend {
 public:
  explicit GfxRecordingBackend(GfxRecordingConfig config = {});
  ~GfxRecordingBackend() override;
  GfxRecordingBackend(const GfxRecordingBackend&) = delete;
  GfxRecordingBackend& operator=(const GfxRecordingBackend&) = delete;

  IDirect3D9* CreateDirect3D9() override;
  // The device CreateDevice hands out once the parameters passed the checks; null when the
  // backend cannot make one. A drawing backend makes its own kind.
  virtual GfxRecordingDevice* MakeDevice(const D3DPRESENT_PARAMETERS& params, std::uint32_t behaviourFlags);

  // Read at each call, so a test may change it between calls.
  GfxRecordingConfig& Config() { return mConfig; }
  const GfxRecordingConfig& Config() const { return mConfig; }

  std::vector<std::string> Log() const;
  // The lines of the calls with this name ("SetRenderState"), in order.
  std::vector<std::string> Calls(std::string_view name) const;
  std::size_t CallCount(std::string_view name) const;
  void ClearLog();
  void Record(std::string line);
  // Whether lines are kept: a line is only worth formatting then, and a frame of the program
  // makes thousands of calls.
  bool Logging() const { return mConfig.keepLog; }

  // The newest device that is still alive, or null.
  GfxRecordingDevice* Device() const { return mDevice; }

  // Device loss on the newest device: Present fails with D3DERR_DEVICELOST from now on;
  // TestCooperativeLevel answers D3DERR_DEVICELOST `testsBeforeReset` times, then
  // D3DERR_DEVICENOTRESET until a Reset succeeds.
  void SimulateDeviceLoss(std::uint32_t testsBeforeReset = 0);
  // The next `count` resets fail with D3DERR_DEVICELOST and leave the device lost.
  void FailNextResets(std::uint32_t count);

  // Objects alive across all devices of this backend.
  std::uint32_t LiveResourceCount() const { return mLiveResources; }
  // Default-pool resources a reset had to destroy, and calls made on destroyed resources.
  std::uint32_t KilledResourceCount() const { return mKilledResources; }
  std::uint32_t DeadResourceUses() const { return mDeadUses; }

  // Bookkeeping for the backend's own objects.
  std::uint32_t NextObjectId() { return ++mLastId; }
  void ResourceCreated() { ++mLiveResources; }
  void ResourceDestroyed() { --mLiveResources; }
  void ResourceKilled() { ++mKilledResources; }
  void DeadResourceUsed(std::uint32_t id);
  void DeviceCreated(GfxRecordingDevice* device) { mDevice = device; }
  void DeviceDestroyed(GfxRecordingDevice* device);

 private:
  GfxRecordingConfig mConfig;
  mutable std::mutex mLogLock;
  std::vector<std::string> mLog;
  GfxRecordingDevice* mDevice = nullptr;
  std::uint32_t mLastId = 0;
  std::uint32_t mLiveResources = 0;
  std::uint32_t mKilledResources = 0;
  std::uint32_t mDeadUses = 0;
};

// printf into a std::string; the log lines are built with it.
std::string GfxFormatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
