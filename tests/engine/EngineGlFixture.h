#pragma once
// An engine device on the OpenGL backend, offscreen, with a square back buffer of `Size`
// pixels as its viewport, for tests that check the pixels the engine draws.
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// The device itself, for fixtures that have a test base of their own.
template <std::uint32_t Size>
class EngineGlDevice {
 protected:
  void OpenDevice() {
    std::string error;
    backend = GfxGlBackend::Create(nullptr, Size, Size, error);
    ASSERT_TRUE(backend) << error;
    scope = std::make_unique<GfxBackendScope>(backend.get());
    CMDevice::SetSleepFunction([](std::uint32_t) {});
    CMDeviceParams params;
    params.mWindowed = 1;
    params.mDepth = 32;
    device = std::make_unique<CMDevice>(params);
    ASSERT_TRUE(device->HasDevice());
    device->SetViewport({0, 0, Size, Size, 0.0f, 1.0f});
  }
  void CloseDevice() {
    device.reset();
    CMDevice::SetSleepFunction(nullptr);
  }
  std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) {
    return testsupport::ReadBackBufferPixel(device->GetD3DDevice(), x, y);
  }

  std::unique_ptr<GfxGlBackend> backend;
  std::unique_ptr<GfxBackendScope> scope;
  std::unique_ptr<CMDevice> device;
};

template <std::uint32_t Size>
class EngineGlFixture : public ::testing::Test, public EngineGlDevice<Size> {
 protected:
  void SetUp() override { this->OpenDevice(); }
  void TearDown() override { this->CloseDevice(); }
};
