/*
 * Plays the part of the graphics adapter: it answers mode and format questions from a
 * configuration that is read anew at each call, refuses device creation by the same rules, and
 * keeps the call log. CreateDirect3D9 hands out the adapter object, whose CreateDevice checks its
 * arguments and then calls MakeDevice on the backend. The new device registers itself as the
 * newest one, which is the one that simulated loss and failing resets act on. A mutex guards the
 * log lines, but not the configuration or the counters.
 */
#include "platform/gfx/GfxRecordingBackend.h"

#include "platform/gfx/GfxFormats.h"
#include "platform/gfx/GfxRecordingDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

// Formats twice: the first pass only measures, the second writes into a string of that size. The
// measuring pass uses up its argument list, hence the copy. An empty or failed result gives an
// empty string.
std::string GfxFormatLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra byte is for the terminating zero, which lands on the string's own terminator.
  if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  return line;
}

namespace {

bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT format) {
  return std::find(list.begin(), list.end(), format) != list.end();
}

// The adapter: answers format checks from the backend's configuration and makes devices.
class GfxRecordingDirect3D final : public GfxRefCounted<IDirect3D9> {
 public:
  explicit GfxRecordingDirect3D(GfxRecordingBackend& backend) : mBackend(backend) {}

  HRESULT GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* mode) override {
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    *mode = mBackend.Config().displayMode;
    return D3D_OK;
  }

  std::uint32_t GetAdapterModeCount(std::uint32_t adapter, D3DFORMAT format) override {
    if (adapter != D3DADAPTER_DEFAULT) return 0;
    std::uint32_t count = 0;
    for (const D3DDISPLAYMODE& mode : mBackend.Config().adapterModes) count += mode.Format == format ? 1 : 0;
    return count;
  }

  HRESULT EnumAdapterModes(std::uint32_t adapter, D3DFORMAT format, std::uint32_t index,
                           D3DDISPLAYMODE* mode) override {
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    for (const D3DDISPLAYMODE& offered : mBackend.Config().adapterModes) {
      if (offered.Format != format) continue;
      // The index counts down over modes of the wanted format only: with X8R8G8B8, R5G6B5,
      // X8R8G8B8 offered and index 1 asked for X8R8G8B8, the third entry is returned.
      if (index-- == 0) {
        *mode = offered;
        return D3D_OK;
      }
    }
    return D3DERR_INVALIDCALL;
  }

  HRESULT CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, std::uint32_t usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
    // Logged before the checks, so that a refused question shows in the log as well.
    mBackend.Record(GfxFormatLine("CheckDeviceFormat(%u, %u, %u, %u, %u, %u)", adapter, type, adapterFormat, usage,
                                  resourceType, checkFormat));
    const GfxRecordingConfig& config = mBackend.Config();
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!Contains(config.adapterFormats, adapterFormat)) return D3DERR_NOTAVAILABLE;
    // Depth usage is looked at first, so a usage with both bits set is judged by the depth list
    // alone.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
      return Contains(config.depthFormats, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (usage & D3DUSAGE_RENDERTARGET) {
      return Contains(config.renderTargetFormats, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    return Contains(config.textureFormats, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                 D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override {
    mBackend.Record(GfxFormatLine("CheckDepthStencilMatch(%u, %u, %u, %u, %u)", adapter, type, adapterFormat,
                                  renderTargetFormat, depthStencilFormat));
    const GfxRecordingConfig& config = mBackend.Config();
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!GfxIsDepthFormat(depthStencilFormat)) return D3DERR_INVALIDCALL;
    for (const auto& [adapterFmt, depthFmt] : config.depthMismatches) {
      if (adapterFmt == renderTargetFormat && depthFmt == depthStencilFormat) return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
  }

  HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, void* focusWindow, std::uint32_t behaviourFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override {
    mBackend.Record(GfxFormatLine("CreateDevice(%u, %u, %u, %u)", adapter, type, focusWindow ? 1u : 0u,
                                  behaviourFlags));
    // Cleared before the checks, so the caller holds null after any refusal.
    if (device) *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !params || !device) return D3DERR_INVALIDCALL;
    const GfxRecordingConfig& config = mBackend.Config();
    bool hardware = (behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) != 0;
    bool software = (behaviourFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    // Exactly one of the two processing modes must be asked for: both bits set or both clear make
    // the values equal and are refused.
    if (hardware == software) return D3DERR_INVALIDCALL;
    if ((hardware && !config.hardwareVertexProcessing) || (software && !config.softwareVertexProcessing)) {
      return D3DERR_NOTAVAILABLE;
    }
    // A windowed device skips this list, so the same format can fail full-screen and still work in
    // a window.
    if (!params->Windowed && Contains(config.failingBackBufferFormats, params->BackBufferFormat)) {
      return D3DERR_NOTAVAILABLE;
    }
    if (HRESULT hr = CheckPresentParameters(config, *params); GfxFailed(hr)) return hr;
    *device = mBackend.MakeDevice(*params, behaviourFlags);
    return *device ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  // The same checks as the device's Reset makes.
  static HRESULT CheckPresentParameters(const GfxRecordingConfig& config, const D3DPRESENT_PARAMETERS& params) {
    if (params.EnableAutoDepthStencil && !GfxIsDepthFormat(params.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    if (!params.Windowed) {
      if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) return D3DERR_INVALIDCALL;
      if (!Contains(config.adapterFormats, params.BackBufferFormat)) return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
  }

 private:
  GfxRecordingBackend& mBackend;
};

}  // namespace

// The adapter class is local to this source file, so the device's Reset reaches the shared
// parameter checks through this function.
HRESULT GfxRecordingDevice::CheckParameters(const GfxRecordingConfig& config, const D3DPRESENT_PARAMETERS& params) {
  return GfxRecordingDirect3D::CheckPresentParameters(config, params);
}

GfxRecordingBackend::GfxRecordingBackend(GfxRecordingConfig config) : mConfig(std::move(config)) {}

GfxRecordingBackend::~GfxRecordingBackend() = default;

// The adapter starts with one reference, which the caller must release. It refers back to this
// backend without owning it, so the backend has to outlive it.
IDirect3D9* GfxRecordingBackend::CreateDirect3D9() {
  Record("Direct3DCreate9()");
  if (!mConfig.direct3DAvailable) return nullptr;
  return new GfxRecordingDirect3D(*this);
}

// Gives a copy taken under the lock, so the caller can walk through it while further calls are
// being recorded.
std::vector<std::string> GfxRecordingBackend::Log() const {
  std::lock_guard<std::mutex> guard(mLogLock);
  return mLog;
}

std::vector<std::string> GfxRecordingBackend::Calls(std::string_view name) const {
  std::lock_guard<std::mutex> guard(mLogLock);
  std::vector<std::string> calls;
  for (const std::string& line : mLog) {
    // The name must be followed directly by the bracket; otherwise "SetTexture" would also collect
    // the "SetTextureStageState(...)" lines.
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '(') {
      calls.push_back(line);
    }
  }
  return calls;
}

std::size_t GfxRecordingBackend::CallCount(std::string_view name) const { return Calls(name).size(); }

void GfxRecordingBackend::ClearLog() {
  std::lock_guard<std::mutex> guard(mLogLock);
  mLog.clear();
}

GfxRecordingDevice* GfxRecordingBackend::MakeDevice(const D3DPRESENT_PARAMETERS& params, std::uint32_t behaviourFlags) {
  return new GfxRecordingDevice(*this, params, behaviourFlags);
}

void GfxRecordingBackend::Record(std::string line) {
  // Tested before the lock is taken, so with logging off a call costs no locking.
  if (!mConfig.keepLog) return;
  std::lock_guard<std::mutex> guard(mLogLock);
  mLog.push_back(std::move(line));
}

void GfxRecordingBackend::SimulateDeviceLoss(std::uint32_t testsBeforeReset) {
  if (mDevice) mDevice->SimulateLoss(testsBeforeReset);
}

void GfxRecordingBackend::FailNextResets(std::uint32_t count) {
  if (mDevice) mDevice->FailNextResets(count);
}

// The count goes up even when the log is switched off; only the line depends on keepLog.
void GfxRecordingBackend::DeadResourceUsed(std::uint32_t id) {
  ++mDeadUses;
  Record(GfxFormatLine("DeadUse(#%u)", id));
}

void GfxRecordingBackend::DeviceDestroyed(GfxRecordingDevice* device) {
  // An older device that goes away must not clear the pointer to a newer one. When the newest
  // goes, the pointer becomes null even if an older device still lives.
  if (mDevice == device) mDevice = nullptr;
}
