/*
 * Fills a creation record from the screen globals and tweak settings, makes the engine device from
 * it, and ends each frame by saving a requested screenshot and then presenting. The constructor
 * raises the active flag only when creation worked, and Present does nothing without it. The
 * screenshot surface is made on first use and shared by later screenshots until the destructor
 * releases it.
 */
#include "engine/device/DeviceOwner.h"

#include "data/Tweak.h"
#include "engine/device/DeviceParams.h"
#include "engine/device/ScreenGlobals.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/gfx/GfxD3DX.h"

#include <cstring>
#include <new>
#include <string>

CDevice* gDevice = nullptr;

namespace {

D3DXIMAGE_FILEFORMAT ScreenshotFormat() {
  switch (gTweak[TWEAK_SCREEN_SHOT_OUTPUT]) {
    case 1:
      return D3DXIFF_JPG;
    case 2:
      return D3DXIFF_PNG;
    default:
      return D3DXIFF_TGA;
  }
}

}  // namespace

CDevice::CDevice(void* window, bool windowed) {
  mActive = 0;
  CMDeviceParams params;
  params.mWindow = window;
  params.mWidth = gScreenWidth;
  params.mHeight = gScreenHeight;
  params.mDepth = static_cast<std::uint8_t>(gScreenDepth);
  params.mWindowed = windowed ? 1 : 0;
  params.mReserved = 1;
  params.mStencil = 0;
  params.mLockableBackBuffer = gTweak[TWEAK_SCREEN_CAPTURE] != 0 ? 1 : 0;
  params.mMultithreaded = 1;
  params.mSoftwareVertexProcessing = 0;
  KernelDebugPrint("Creating Device.....");
  // When memory runs out this gives null instead of throwing, and the test below then leaves
  // mActive at 0.
  mDevice = new (std::nothrow) CMDevice(params);
  // A failed creation resets the device's copy of the record, depth included.
  if (mDevice && gDeviceParams.mDepth != 0) mActive = 1;
  std::memset(mScreenshotPath, 0, sizeof mScreenshotPath);
  mScreenshotSurface = nullptr;
}

CDevice::~CDevice() {
  delete mDevice;
  mDevice = nullptr;
  if (mScreenshotSurface) mScreenshotSurface->Release();
  mScreenshotSurface = nullptr;
}

void CDevice::Present() {
  // This also protects the mDevice call below, since the constructor leaves mActive at 0 when the
  // pointer is null.
  if (!mActive) return;
  // Must come before the present, after which a discarding swap chain no longer guarantees the
  // back buffer's contents.
  SaveScreenshot();
  // A request is served once, written or not.
  std::memset(mScreenshotPath, 0, sizeof mScreenshotPath);
  mDevice->Present();
}

void CDevice::SaveScreenshot() {
  if (mScreenshotPath[0] == '\0' || !mDevice || !mDevice->GetD3DDevice()) return;
  IDirect3DDevice9* device = mDevice->GetD3DDevice();
  IDirect3DSurface9* back = nullptr;
  if (GfxFailed(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
  if (!mScreenshotSurface) {
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    // GetRenderTargetData copies only into a system-memory surface of the source's format, hence
    // this pool and the format read from the back buffer.
    if (GfxFailed(device->CreateOffscreenPlainSurface(gScreenWidth, gScreenHeight, desc.Format, D3DPOOL_SYSTEMMEM,
                                                      &mScreenshotSurface))) {
      // Staying null lets the next request try the creation again.
      mScreenshotSurface = nullptr;
    }
  }
  if (mScreenshotSurface && GfxSucceeded(device->GetRenderTargetData(back, mScreenshotSurface))) {
    // The path always holds its terminator: Present clears the whole field.
    mScreenshotPath[SCREENSHOT_PATH_SIZE - 1] = '\0';
    std::string path = KernelResolvePath(mScreenshotPath);
    D3DXSaveSurfaceToFileA(path.c_str(), ScreenshotFormat(), mScreenshotSurface, nullptr, nullptr);
  }
  // GetBackBuffer added a reference; keeping it would make a later device Reset fail.
  back->Release();
}
