#pragma once
// CDevice: the application's one owner of the engine device. Start-up makes it on the main
// window and shutdown deletes it; in between every drawing caller takes the CMDevice from
// it, and every drawn frame ends in CDevice::Present: a pending screenshot is written
// first, then the frame is presented (with the device's lost-device recovery).
//
// A screenshot is asked for by copying a file name into mScreenshotPath; the game chooses
// the names ("SCREENS/Screen_%08d.tga" and movie frames), never outside input. The next
// Present writes the back buffer to that file in the format of the ScreenShotOutput
// setting (0 TGA, 1 JPEG, 2 PNG, anything else TGA) and clears the request, whether the
// file could be written or not.

#include "engine/device/Device.h"
#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class CDevice {
 public:
  static constexpr std::uint32_t SCREENSHOT_PATH_SIZE = 292;

  CDevice(void* window, bool windowed);
  ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  void Present();
  // Writes the back buffer to mScreenshotPath when it is not empty; failures are silent.
  void SaveScreenshot();

  CMDevice* GetDevice() const { return mDevice; }
  bool IsActive() const { return mActive != 0; }

  std::uint8_t mActive = 0;
  CMDevice* mDevice = nullptr;
  char mScreenshotPath[SCREENSHOT_PATH_SIZE] = {};
  // Made by the first screenshot in system memory, kept for later ones and across resets.
  IDirect3DSurface9* mScreenshotSurface = nullptr;
};

extern CDevice* gDevice;
