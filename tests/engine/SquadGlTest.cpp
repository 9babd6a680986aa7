// One frame of squad figures drawn on the OpenGL backend, offscreen: eight figures standing
// in a row, lit from the camera's side by the squad light in orange, with one of them hidden.
#include "engine/models/3DTxtLoader.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/models/Frame.h"
#include "engine/scene/RenderSettings.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/models/Squad.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/BackBufferPixel.h"
#include "support/ColourNear.h"
#include "support/FrameGlobals.h"
#include "support/ModelText.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(SquadGl, EightLitFiguresStandWhereTheyArePlaced) {
  std::string error;
  std::unique_ptr<GfxGlBackend> backend = GfxGlBackend::Create(nullptr, 128, 64, error);
  ASSERT_TRUE(backend) << error;
  GfxBackendScope scope(backend.get());
  CMDeviceParams params;
  params.mWindowed = 1;
  params.mDepth = 32;
  CMDevice::SetSleepFunction([](std::uint32_t) {});
  TexCacheInit();
  const std::string folder = testsupport::MakeTempDir("squadgl");
  {
    CMDevice device(params);
    ASSERT_TRUE(device.HasDevice());
    CMTexture white(2, 2, 0x8888);
    std::memset(white.GetImage(), 0xFF, 16);
    device.CreateTexture(&white, true);

    // A figure 8 units wide and 16 tall, standing on its origin and facing the camera.
    testsupport::GridModel figure;
    figure.rows = 2;
    figure.size = 8.0f;
    const std::string path = folder + "/MAN.S3F";
    testsupport::WriteFileBytes(path, testsupport::GridModelS3F(figure));
    CMSquad squad(8);
    squad.SetModel(C3DTxtLoader::LoadModel(path.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false));
    squad.mTexture = &white;
    for (std::uint32_t f = 0; f < 8; ++f) {
      squad.mAnims[f] = f == 5 ? 0 : 1;  // the sixth is hidden
      squad.mPositions[f * 3] = -63.0f + 18.0f * static_cast<float>(f);
      squad.mPositions[f * 3 + 1] = -8.0f;
      squad.mPositions[f * 3 + 2] = 200.0f;
      squad.mHeadings[f] = f % 2 ? 0.0f : 360.0f;  // a whole turn faces the same way
    }

    // The squad light shines away from the camera: every figure faces it fully.
    CMRenderSettings lights;
    CLightingSettings set;
    SetDefaultLighting(set);
    set.squad.direction[0] = set.squad.direction[1] = 0.0f;
    set.squad.direction[2] = 1.0f;
    set.squad.colour[1] = 0.5f;
    set.squad.colour[2] = 0.0f;
    lights.Set(set);
    device.SetLight(0, lights.mSquadLight);
    device.LightEnable(0, true);
    device.SetAmbientColour(lights.mSettings.squadAmbient);
    device.SetAmbientState(lights.mSettings.squadAmbient);

    CZorvikScene scene;
    scene.Create();
    CMCamera camera;
    std::unique_ptr<CMRenderer> renderer(device.CreateRenderer({0, 0, 128, 64, 0xFF0000FFu}));
    renderer->Prepare(&camera, &scene.mRoot);
    device.QueueSquadBatch(&squad);
    renderer->Render(&camera, &scene.mRoot);

    // At depth 200 a unit across is 0.9 pixels: figure f's middle is at column 64 + 0.9 x.
    auto column = [](int f) { return static_cast<std::uint32_t>(64.5f + 0.9f * (-63.0f + 18.0f * static_cast<float>(f))); };
    for (int f = 0; f < 8; ++f) {
      const std::uint32_t pixel = testsupport::ReadBackBufferPixel(device.GetD3DDevice(), column(f), 32);
      if (f == 5) {
        EXPECT_TRUE(testsupport::ColourNear(pixel, 0xFF0000FFu, 2)) << f << " " << std::hex << pixel;
      } else {
        EXPECT_TRUE(testsupport::ColourNear(pixel, 0xFFFF7F00u, 3)) << f << " " << std::hex << pixel;
      }
    }
    // Between two figures the clear colour shows.
    const std::uint32_t gap = (column(0) + column(1)) / 2;
    EXPECT_TRUE(testsupport::ColourNear(testsupport::ReadBackBufferPixel(device.GetD3DDevice(), gap, 32), 0xFF0000FFu, 2));
    scene.Destroy();
    white.Release();
  }
  TexCacheShutdown();
  CMDevice::SetSleepFunction(nullptr);
  testsupport::ResetFrameGlobals();
}

}  // namespace
