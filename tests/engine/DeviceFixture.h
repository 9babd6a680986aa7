#pragma once
// A CMDevice on the recording backend, with the device's information lines, its warnings
// and its waits captured. With SALIENT_GFX_BACKEND=gl in the environment the same tests
// run on the OpenGL backend (drawing offscreen, its call log kept), which checks every call
// as the recording backend does.

#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/TestPaths.h"
#include "support/WindowedDeviceParams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sCurrent = this;
    KernelSetLogHook(&CaptureLine);
    CMDevice::SetSleepFunction(&CaptureSleep);
    mLogAtStart = testsupport::ReadFileBytes(KernelGetLogPath()).size();
  }
  void TearDown() override {
    device.reset();
    KernelSetLogHook(nullptr);
    CMDevice::SetSleepFunction(nullptr);
    sCurrent = nullptr;
    EXPECT_EQ(backend.LiveResourceCount(), 0u) << "the device left objects alive";
  }

  static CMDeviceParams Windowed() {
    CMDeviceParams params = testsupport::WindowedDeviceParams();
    params.mMultithreaded = 1;
    return params;
  }
  static CMDeviceParams FullScreen(std::uint8_t depth) {
    CMDeviceParams params = Windowed();
    params.mWindowed = 0;
    params.mDepth = depth;
    return params;
  }

  CMDevice& Create(const CMDeviceParams& params = Windowed()) {
    device = std::make_unique<CMDevice>(params);
    return *device;
  }
  GfxRecordingDevice& Recording() { return *backend.Device(); }

  // Lines written to the log file since the test began ("WARNING: " lines included).
  std::string LogSinceStart() const {
    std::string all = testsupport::ReadFileBytes(KernelGetLogPath());
    return all.size() >= mLogAtStart ? all.substr(mLogAtStart) : all;
  }
  bool Warned(const std::string& text) const {
    return LogSinceStart().find("WARNING: " + text + "\n") != std::string::npos;
  }

  static std::unique_ptr<GfxRecordingBackend> MakeBackend() {
    const char* choice = std::getenv("SALIENT_GFX_BACKEND");
    if (!choice || std::strcmp(choice, "gl") != 0) return std::make_unique<GfxRecordingBackend>();
    std::string error;
    std::unique_ptr<GfxRecordingBackend> gl = GfxGlBackend::Create(nullptr, 1024, 768, error);
    if (!gl) throw std::runtime_error(error);
    gl->Config().keepLog = true;
    return gl;
  }

  std::unique_ptr<GfxRecordingBackend> mBackend = MakeBackend();
  GfxRecordingBackend& backend = *mBackend;
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device;
  std::vector<std::string> lines;  // information lines, in order
  std::vector<std::uint32_t> sleeps;

 private:
  static void CaptureLine(const char* text) {
    if (sCurrent) sCurrent->lines.emplace_back(text);
  }
  static void CaptureSleep(std::uint32_t ms) {
    if (sCurrent) sCurrent->sleeps.push_back(ms);
  }

  static inline DeviceFixture* sCurrent = nullptr;
  std::size_t mLogAtStart = 0;
};
