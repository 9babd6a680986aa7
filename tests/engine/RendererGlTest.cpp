// One frame of the scene drawn by the frame renderer on the OpenGL backend, offscreen: a
// textured quad seen through linear fog comes out as its texture blended half way to the fog.
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/models/Frame.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/BackBufferPixel.h"
#include "support/ColourNear.h"
#include "support/FrameGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct Vertex {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};

// A square 200 units wide at depth 50 (in front of a camera at the origin looking along +z),
// drawn with its texture and lighting off.
class QuadMesh : public CMFrameMesh {
 public:
  explicit QuadMesh(CMTexture* texture) : mTexture(texture) {}
  void GetVertexData(const CMTransform&, float, std::uint8_t**, std::uint32_t) override {}
  void Draw(const CMTransform& world, CMTexture*) override {
    CMDevice* d = CMDevice::GetSystemDevice();
    CMMatrix matrix;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) matrix.m[r][c] = world.m[r][c];
    d->SetTransform(D3DTS_WORLD, matrix);
    d->SetTexture(mTexture);
    d->SetCullMode(0);
    const Vertex quad[6] = {{-100, -100, 50, 0xFFFFFFFF, 0, 1}, {-100, 100, 50, 0xFFFFFFFF, 0, 0},
                            {100, 100, 50, 0xFFFFFFFF, 1, 0},   {-100, -100, 50, 0xFFFFFFFF, 0, 1},
                            {100, 100, 50, 0xFFFFFFFF, 1, 0},   {100, -100, 50, 0xFFFFFFFF, 1, 1}};
    d->DrawPrimitiveUP(quad, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 2, sizeof(Vertex));
  }
  void DrawBatches(bool) override {}
  void BuildBuffers() override {}
  std::uint32_t GetFaceCount() const override { return 0; }
  CMTexture* GetFaceTexture(std::uint32_t) const override { return nullptr; }

 private:
  CMTexture* mTexture;
};

TEST(RendererGl, ATexturedFrameFadesIntoTheFog) {
  std::string error;
  std::unique_ptr<GfxGlBackend> backend = GfxGlBackend::Create(nullptr, 64, 64, error);
  ASSERT_TRUE(backend) << error;
  GfxBackendScope scope(backend.get());
  CMDeviceParams params;
  params.mWindowed = 1;
  params.mDepth = 32;
  CMDevice::SetSleepFunction([](std::uint32_t) {});
  {
    CMDevice device(params);
    ASSERT_TRUE(device.HasDevice());
    CMTexture texture(2, 2, 0x8888);
    const std::uint8_t red[4] = {0x00, 0x00, 0xFF, 0xFF};  // B, G, R, A
    for (int i = 0; i < 4; ++i) std::memcpy(texture.GetImage() + i * 4, red, 4);
    texture.mFlags = CMTexture::FLAG_UNLIT;
    device.CreateTexture(&texture, true);

    CZorvikScene scene;
    scene.Create();
    CMFrame* model = new CMFrame(scene.mRoot);
    model->mMesh = new QuadMesh(&texture);
    CMCamera camera;
    std::unique_ptr<CMRenderer> renderer(device.CreateRenderer({0, 0, 64, 64, 0xFF00FF00u}));
    renderer->mFog = 1;
    renderer->mFogColour = 0xFF0000FFu;  // blue
    renderer->mFogStart = 0.0f;
    renderer->mFogEnd = 100.0f;  // the quad at 50 is half fogged
    renderer->Prepare(&camera, &scene.mRoot);
    renderer->Render(&camera, &scene.mRoot);
    EXPECT_TRUE(testsupport::ColourNear(testsupport::ReadBackBufferPixel(device.GetD3DDevice(), 32, 32), 0xFF800080u, 8));

    // Without fog the texture shows as it is (each frame is prepared anew: drawing empties the queue).
    renderer->mFog = 0;
    renderer->Prepare(&camera, &scene.mRoot);
    renderer->Render(&camera, &scene.mRoot);
    EXPECT_TRUE(testsupport::ColourNear(testsupport::ReadBackBufferPixel(device.GetD3DDevice(), 32, 32), 0xFFFF0000u, 2));
    scene.Destroy();
    texture.Release();
  }
  CMDevice::SetSleepFunction(nullptr);
  testsupport::ResetFrameGlobals();
}

}  // namespace
