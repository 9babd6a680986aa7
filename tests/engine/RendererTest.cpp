#include "DeviceFixture.h"

#include "engine/scene/Camera.h"
#include "engine/models/Frame.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/device/VertexBuffer.h"
#include "support/Fatal.h"
#include "support/FrameGlobals.h"

#include <gmock/gmock.h>

#include <bit>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Everything the frame draws, in the order it is asked to draw, in one shared log.
std::vector<std::string>* gOrder = nullptr;

// Has no faces or buffers to offer; being asked to draw is all that it records.
class OrderMesh : public CMFrameMesh {
 public:
  void GetVertexData(const CMTransform&, float, std::uint8_t**, std::uint32_t) override {}
  void Draw(const CMTransform&, CMTexture*) override { gOrder->push_back("mesh"); }
  void DrawBatches(bool) override {}
  void BuildBuffers() override {}
  std::uint32_t GetFaceCount() const override { return 0; }
  CMTexture* GetFaceTexture(std::uint32_t) const override { return nullptr; }
};
class OrderDecal : public CMDecal {
 public:
  void Render(CMDevice*, const CMMatrix&) override { gOrder->push_back("decal"); }
};
class OrderSquads : public CMSquadBatch {
 public:
  // Checks which buffer arrives in which place: the large one carries the vertices, the small one
  // the positions.
  void Draw(CMDevice* device, CMVertexBuffer* vertices, CMVertexBuffer* positions) override {
    EXPECT_EQ(vertices, device->GetLargeSquadBuffer());
    EXPECT_EQ(positions, device->GetSmallSquadBuffer());
    gOrder->push_back("squads");
  }
};
class OrderScene : public CMSceneRenderable {
 public:
  void Render(CMDevice*, const CMMatrix& view) override {
    gOrder->push_back("scene");
    // The translation's z in the view matrix: an eye at z = -50 looking along +z gives +50.
    viewEye = view.m[3][2];
  }
  float viewEye = 0.0f;
};

// Direct3D takes float render states as their raw bits in an integer, so 1.0f appears in the log
// as 1065353216.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

class Renderer : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    gOrder = &order;
  }
  void TearDown() override {
    if (device) {
      // The callbacks write through gOrder, so they are removed before it becomes null.
      for (std::uint32_t i = 0; i < CMDevice::SCENE_CALLBACKS; ++i) {
        device->SceneStartCallback(i) = nullptr;
        device->SceneEndCallback(i) = nullptr;
      }
    }
    gOrder = nullptr;
    testsupport::ResetFrameGlobals();
    // Destroy is fatal without a root, and some tests never create one or have already destroyed
    // it.
    if (scene.mRoot) scene.Destroy();
    DeviceFixture::TearDown();
  }
  std::vector<std::string> order;
  CZorvikScene scene;
  CMCamera camera;
};

TEST_F(Renderer, AFrameDrawsInItsFixedOrder) {
  CMDevice& d = Create();
  d.SetAmbientColour(0xFF202020u);
  // Start slot 0 and end slots 0 to 2 are not set here, so the frame also has to step over unused
  // slots.
  d.SceneStartCallback(1) = [](CMDevice*) { gOrder->push_back("start"); };
  d.SceneEndCallback(3) = [](CMDevice*) { gOrder->push_back("end"); };
  scene.Create();
  CMFrame* model = new CMFrame(scene.mRoot);
  model->mMesh = new OrderMesh;
  OrderDecal decal;
  OrderSquads squads;
  OrderScene sceneObject;
  d.AddSceneObject(&sceneObject);
  d.QueueSquadBatch(&squads);
  // Room for four vertices of 20 bytes, the ends of the two lines in `batch`.
  CMVertexBuffer* lines = d.CreateVertexBuffer(20 * 4, 0);
  CMLineBatch batch{nullptr, lines, 2};
  CMLineBatch empty{nullptr, lines, 0};
  // The empty batch is queued first, to show that it does not stop the one behind it.
  d.QueueLineBatch(&empty);
  d.QueueLineBatch(&batch);

  std::unique_ptr<CMRenderer> renderer(d.CreateRenderer({10, 20, 400, 300, 0xFF336699u}));
  // The decal is declared before the renderer that refers to it and so outlives it.
  renderer->AddRenderObject(&decal);
  camera.mEye = CMVector3(0, 0, -50);
  // Preparing sets the frame's globals and queues the one mesh, but draws nothing yet.
  renderer->Prepare(&camera, &scene.mRoot);
  EXPECT_EQ(gCurrentRenderer, renderer.get());
  EXPECT_EQ(gCurrentCamera, &camera);
  EXPECT_EQ(gCurrentFrameTree, scene.mRoot);
  EXPECT_EQ(renderer->QueuedCount(), 1u);

  backend.ClearLog();
  renderer->Render(&camera, &scene.mRoot);
  EXPECT_THAT(order, ElementsAre("start", "mesh", "squads", "decal", "scene", "end"));
  EXPECT_FLOAT_EQ(sceneObject.viewEye, 50.0f);
  EXPECT_EQ(d.QueuedLineBatches(), 0u);
  EXPECT_EQ(d.QueuedSquadBatches(), 0u);
  EXPECT_EQ(renderer->QueuedCount(), 0u);

  // The device calls of the frame up to the scene, and the scene's frame.
  const std::vector<std::string> log = backend.Log();
  std::vector<std::string> head(log.begin(), log.begin() + 8);
  // The colour 4281558681 is 0xFF336699, the one given to CreateRenderer. The clear comes after
  // the viewport is set, so it applies to that rectangle only.
  EXPECT_THAT(head, ElementsAre("SetViewport(10, 20, 400, 300, 0, 1)", "SetRenderState(7, 1)", "SetRenderState(14, 1)",
                                "Clear(0, 3, 4281558681, 1, 0)", "SetTransform(3)", "SetTransform(2)",
                                "SetSamplerState(0, 5, 2)", "SetSamplerState(0, 6, 2)"));
  // Finds the first occurrence; a missing line gives the log's size, which fails as the left side
  // of a comparison.
  auto position = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) - log.begin();
  };
  EXPECT_LT(position("SetRenderState(23, 4)"), position("BeginScene()"));   // ZFUNC LESSEQUAL
  EXPECT_LT(position("SetRenderState(24, 128)"), position("BeginScene()"));  // alpha reference 128
  EXPECT_LT(position("SetRenderState(25, 5)"), position("BeginScene()"));   // GREATER
  EXPECT_LT(position("SetRenderState(28, 0)"), position("BeginScene()"));   // no fog
  // 4280295456 is the ambient colour 0xFF202020 set above. It is replaced by white before the
  // lines are drawn.
  EXPECT_LT(position("BeginScene()"), position("SetRenderState(139, 4280295456)"));
  EXPECT_LT(position("SetRenderState(139, 4294967295)"), position("DrawPrimitive(2, 0, 2)"));  // lines, white
  EXPECT_LT(position("DrawPrimitive(2, 0, 2)"), position("EndScene()"));
  EXPECT_EQ(backend.CallCount("DrawPrimitive"), 1u);  // the empty batch draws nothing
  EXPECT_EQ(log.back(), "EndScene()");

  // The scene object lives on the stack and would be gone while the device still pointed to it.
  d.RemoveSceneObject(&sceneObject);
  d.DeleteVertexBuffer(lines);
}

TEST_F(Renderer, ClearsFollowTheFlagAndTheDepthFormat) {
  CMDeviceParams params = Windowed();
  params.mStencil = 1;
  CMDevice& d = Create(params);
  std::unique_ptr<CMRenderer> renderer(d.CreateRenderer({0, 0, 64, 64, 0}));
  // A null root is allowed: the frame is cleared, begun and ended without any meshes.
  renderer->Render(&camera, nullptr);
  // 7 is the 3 of a plain clear plus 4 for the stencil. The stencil needs both the request and a
  // depth format that has one, so the same parameters give 3 further down.
  EXPECT_THAT(backend.Calls("Clear"), ElementsAre("Clear(0, 7, 0, 1, 0)"));  // D24S8: with stencil

  // The reference `d` ends with this device, so the code below goes through `device`.
  device.reset();
  backend.Config().depthFormats = {D3DFMT_D32, D3DFMT_D16};  // no stencil format
  Create(params);
  renderer.reset(device->CreateRenderer({0, 0, 64, 64, 0}));
  backend.ClearLog();
  renderer->Render(&camera, nullptr);
  EXPECT_THAT(backend.Calls("Clear"), ElementsAre("Clear(0, 3, 0, 1, 0)"));

  backend.ClearLog();
  // Turns off only the clear; the scene is still begun and ended.
  renderer->mClear = 0;
  renderer->Render(&camera, nullptr);
  EXPECT_EQ(backend.CallCount("Clear"), 0u);
  EXPECT_EQ(backend.CallCount("EndScene"), 1u);
}

TEST_F(Renderer, ALostDeviceDrawsNothing) {
  CMDevice& d = Create();
  std::unique_ptr<CMRenderer> renderer(d.CreateRenderer({0, 0, 64, 64, 0}));
  backend.SimulateDeviceLoss(5);
  d.Present();
  ASSERT_FALSE(d.IsReady());
  // Drops what Present itself logged, so an empty log means that Render sent nothing, not even a
  // viewport.
  backend.ClearLog();
  renderer->Render(&camera, nullptr);
  EXPECT_TRUE(backend.Log().empty());
}

TEST_F(Renderer, FogIsLinearInTheRenderersColour) {
  CMDevice& d = Create();
  std::unique_ptr<CMRenderer> renderer(d.CreateRenderer({0, 0, 64, 64, 0}));
  renderer->mFog = 1;
  renderer->mFogColour = 0xFF808080u;
  renderer->mFogStart = 0.0f;
  renderer->mFogEnd = 1.0f;
  backend.ClearLog();
  SetLinearFog(renderer.get());
  EXPECT_TRUE(gFrameFogOn);
  // 4286611584 is 0xFF808080. The start and end are passed as float bits, and those of 0.0f are
  // simply 0.
  EXPECT_THAT(backend.Log(), ElementsAre("SetRenderState(29, 1)", "SetRenderState(28, 1)",
                                         "SetRenderState(34, 4286611584)", "SetRenderState(140, 3)",
                                         "SetRenderState(36, 0)", "SetRenderState(37, " + std::to_string(Bits(1.0f)) + ")"));
  renderer->mFog = 0;
  backend.ClearLog();
  SetLinearFog(renderer.get());
  EXPECT_FALSE(gFrameFogOn);
  // Turning fog off sends just the two switches; colour and range are left as they were.
  EXPECT_THAT(backend.Log(), ElementsAre("SetRenderState(29, 0)", "SetRenderState(28, 0)"));
}

TEST_F(Renderer, TheSceneRootIsMadeAndDestroyed) {
  scene.Create();
  ASSERT_NE(scene.mRoot, nullptr);
  // The constructor hangs the new frame under its parent, so no pointer is kept here.
  new CMFrame(scene.mRoot);
  scene.Destroy();
  EXPECT_EQ(scene.mRoot, nullptr);
  EXPECT_FATAL(scene.Destroy(), "mRoot");
}

TEST(Camera, TheDefaultViewAndProjection) {
  CMCamera camera;
  camera.mEye = CMVector3(1, 2, 3);
  camera.BuildView();
  // Looking along +z with +y up: the view only moves the eye to the origin.
  const float expectedView[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(camera.mView.m[r][c], expectedView[r][c]) << r << c;

  CMMatrix projection;
  CMCamera::SetProjection(640, 480, camera, projection, nullptr);
  // 20 degrees on 4:3 gives a vertical field of view of 30 degrees: y scale 1 / tan 15.
  EXPECT_NEAR(projection.m[1][1], 3.7320508f, 1e-2f);
  // The x scale is the y scale times 480 / 640, about 2.8.
  EXPECT_NEAR(projection.m[0][0], 3.7320508f * 0.75f, 1e-2f);
  // The range runs from 5 to 4096: far / (far - near) = 4096 / 4091, and the term below is -near x
  // far / (far - near), about -5.006.
  EXPECT_FLOAT_EQ(projection.m[2][2], 4096.0f / 4091.0f);
  EXPECT_FLOAT_EQ(projection.m[3][2], 4096.0f * 5.0f / -4091.0f);
  EXPECT_FLOAT_EQ(projection.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(projection.m[3][3], 1.0f);  // clip w is view z + 1
  EXPECT_FLOAT_EQ(projection.m[0][1], 0.0f);
  EXPECT_FLOAT_EQ(camera.mProjection.m[1][1], projection.m[1][1]);

  CMMatrix custom;
  custom.m[0][0] = 9.0f;
  // The override replaces only the matrix stored in the camera; the output parameter still gets
  // the computed one.
  camera.mProjectionOverride = &custom;
  CMCamera::SetProjection(640, 480, camera, projection, nullptr);
  EXPECT_FLOAT_EQ(camera.mProjection.m[0][0], 9.0f);
  EXPECT_NEAR(projection.m[1][1], 3.7320508f, 1e-2f);  // computed all the same
}

TEST(Camera, ViewsAgreeWithLookAtAndKeepDegenerateAxesZero) {
  CMCamera camera;
  camera.mEye = CMVector3(10, 20, -30);
  // Not of length 1 on purpose: BuildView has to normalise it. The target given to LookAtLH is the
  // eye plus this vector, (10, 18, -28).
  camera.mForward = CMVector3(0, -2, 2);
  camera.BuildView();
  CMMatrix lookAt;
  CMMatrix::LookAtLH(lookAt, camera.mEye, CMVector3(10, 18, -28), CMVector3(0, 1, 0));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(camera.mView.m[r][c], lookAt.m[r][c], 2e-3f) << r << c;

  camera.mForward = CMVector3(0, 3, 0);  // parallel to up: no right vector
  camera.BuildView();
  // The cross product of up and forward is zero here, and the right column stays zero instead of
  // being divided by that length.
  EXPECT_FLOAT_EQ(camera.mView.m[0][0], 0.0f);
  EXPECT_FLOAT_EQ(camera.mView.m[1][0], 0.0f);
  EXPECT_FLOAT_EQ(camera.mView.m[2][0], 0.0f);
  // Forward is still normalised, from (0, 3, 0) to (0, 1, 0), and fills the third column.
  EXPECT_NEAR(camera.mView.m[1][2], 1.0f, 2e-3f);
}

}  // namespace
