// The art of data/ drawn on the OpenGL backend, offscreen: a squad of the infantry model with
// its texture, the farmhouse and the explosion part way through. Each frame must show the
// model: a good share of the picture differs from the clear colour, in more than a few shades
// (a textured, lit model, not a flat hole or nothing at all).
#include "engine/models/3DTxtLoader.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/models/Frame.h"
#include "engine/scene/RenderSettings.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/models/Squad.h"
#include "engine/textures/TextureCache.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/BackBufferPixel.h"
#include "support/FrameGlobals.h"
#include "support/WorkingFolder.h"
#include "tools/ArtDataFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr std::uint32_t kSize = 64;
constexpr std::uint32_t kClearColour = 0xFF203040u;

struct TPicture {
  std::uint32_t covered = 0;  // pixels away from the clear colour
  std::set<std::uint32_t> colours;
};

TPicture ReadPicture(IDirect3DDevice9* device) {
  TPicture picture;
  for (std::uint32_t y = 0; y < kSize; ++y)
    for (std::uint32_t x = 0; x < kSize; ++x) {
      const std::uint32_t pixel = testsupport::ReadBackBufferPixel(device, x, y);
      if (pixel == kClearColour) continue;
      ++picture.covered;
      picture.colours.insert(pixel & 0xF0F0F0u);  // shades, not rounding
    }
  return picture;
}

class ArtGl : public ::testing::Test {
 protected:
  // Draws one frame: `queue` puts what is drawn on the renderer between its preparation and
  // its drawing; the scene's root is where frames hang.
  TPicture Draw(const std::function<void(CMDevice&, CZorvikScene&)>& setUp,
                const std::function<void(CMDevice&)>& queue = nullptr) {
    std::string error;
    std::unique_ptr<GfxGlBackend> backend = GfxGlBackend::Create(nullptr, kSize, kSize, error);
    EXPECT_TRUE(backend) << error;
    if (!backend) return {};
    GfxBackendScope scope(backend.get());
    CMDeviceParams params;
    params.mWindowed = 1;
    params.mDepth = 32;
    CMDevice::SetSleepFunction([](std::uint32_t) {});
    TexCacheInit();
    TPicture picture;
    {
      testsupport::ScopedWorkingFolder inData(artdata::DataRoot().string());
      CMDevice device(params);
      EXPECT_TRUE(device.HasDevice());
      // A white light from behind the camera, and some ambient.
      CMRenderSettings lights;
      CLightingSettings set;
      SetDefaultLighting(set);
      set.squad.direction[0] = 0.3f;
      set.squad.direction[1] = -0.5f;
      set.squad.direction[2] = 1.0f;
      lights.Set(set);
      device.SetLight(0, lights.mSquadLight);
      device.LightEnable(0, true);
      device.SetAmbientColour(lights.mSettings.squadAmbient);
      device.SetAmbientState(lights.mSettings.squadAmbient);

      CZorvikScene scene;
      scene.Create();
      setUp(device, scene);
      CMCamera camera;
      std::unique_ptr<CMRenderer> renderer(device.CreateRenderer({0, 0, kSize, kSize, kClearColour}));
      renderer->Prepare(&camera, &scene.mRoot);
      if (queue) queue(device);
      renderer->Render(&camera, &scene.mRoot);
      picture = ReadPicture(device.GetD3DDevice());
      // The models belong to their loaders.
      for (auto& [holder, model] : mPlaced) model->mRoot->Unlink();
      scene.Destroy();
      mPlaced.clear();
      mSquad.reset();
      mLoader.reset();
      TexCacheFlush(-1);
    }
    TexCacheShutdown();
    CMDevice::SetSleepFunction(nullptr);
    testsupport::ResetFrameGlobals();
    return picture;
  }

  // A model of data/ (its textures beside it) hung under the scene's root, turned from the
  // file's z-up to the camera's view and moved to (x, y, z) in front of the camera.
  void Place(CZorvikScene& scene, const std::string& path, float x, float y, float z, float frame) {
    TexCachePushPath(path.substr(0, path.find_last_of('/')).c_str());
    auto model = C3DTxtLoader::LoadModel(path.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false);
    TexCachePopPath();
    ASSERT_TRUE(model && model->mRoot) << path;
    auto* holder = new CMFrame(scene.mRoot);
    holder->mLocal.m[3][0] = x;
    holder->mLocal.m[3][1] = y;
    holder->mLocal.m[3][2] = z;
    holder->AddChild(model->mRoot);
    model->mRoot->BuildMeshes();
    model->mRoot->SetAnimFrame(frame, true);
    mPlaced.emplace_back(holder, std::move(model));
  }

  std::vector<std::pair<CMFrame*, std::unique_ptr<C3DTxtLoader>>> mPlaced;
  std::unique_ptr<CMSquad> mSquad;
  std::unique_ptr<C3DTxtLoader> mLoader;
};

void ExpectShown(const TPicture& picture, const char* what) {
  EXPECT_GE(picture.covered, kSize * kSize / 20) << what << " covers too little of the frame";
  EXPECT_GE(picture.colours.size(), 4u) << what << " shows no texture or light";
}

TEST_F(ArtGl, ASquadOfRiflemenStandsInTheFrame) {
  const TPicture picture = Draw(
      [&](CMDevice&, CZorvikScene&) {
        TexCachePushPath("DATA/BATTLE/UNITTEXTURES");
        auto model = C3DTxtLoader::LoadModel("DATA/BATTLE/UNITS/INF_VALDORA_0.S3F", C3DTxtLoader::FLAG_NO_CACHE, false);
        TexCachePopPath();
        ASSERT_TRUE(model && model->mRoot);
        mSquad = std::make_unique<CMSquad>(3);
        CMTexture* texture = model->mRoot->FindFirstTexture(true);
        mSquad->SetModel(std::move(model));
        mSquad->mTexture = texture;
        for (std::uint32_t f = 0; f < 3; ++f) {
          mSquad->mAnims[f] = 1;
          mSquad->mPositions[f * 3] = -4.0f + 4.0f * static_cast<float>(f);
          mSquad->mPositions[f * 3 + 1] = -3.0f;
          mSquad->mPositions[f * 3 + 2] = 14.0f;
          mSquad->mHeadings[f] = 180.0f;
        }
      },
      [&](CMDevice& device) { device.QueueSquadBatch(mSquad.get()); });
  ExpectShown(picture, "the squad");
}

TEST_F(ArtGl, TheFarmhouseStandsInTheFrame) {
  const TPicture picture =
      Draw([&](CMDevice&, CZorvikScene& scene) { Place(scene, "DATA/OBJECTS/STRUCTURES/HOUSE_FARM.S3F", 0, -10, 50, 0); });
  ExpectShown(picture, "the farmhouse");
}

TEST_F(ArtGl, TheExplosionBurstsInTheFrame) {
  // Frame 8: the fireball at its largest.
  const TPicture picture = Draw([&](CMDevice&, CZorvikScene& scene) { Place(scene, "CORE/ANIM/EXPLOSION.S3F", 0, -5, 40, 8); });
  ExpectShown(picture, "the explosion");
}

}  // namespace
