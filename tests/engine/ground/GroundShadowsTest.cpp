// Ground shadows on the recording device: what is made and tried, the planar projection, the
// caster passes and what they put back, and the squad and object casters.
#include "engine/EngineDrawFixture.h"
#include "engine/ModelFixture.h"

#include "engine/scene/Camera.h"
#include "engine/models/Frame.h"
#include "engine/device/IndexBuffer.h"
#include "engine/device/VertexBuffer.h"
#include "engine/models/Squad.h"
#include "engine/textures/Texture.h"
#include "engine/maths/Vector4.h"
#include "engine/ground/GroundShadows.h"
#include "engine/ground/TileOverlay.h"
#include "support/CasterSquare.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// How many lines of the log begin with `prefix`.
std::size_t LinesStarting(const GfxRecordingBackend& backend, const std::string& prefix) {
  const auto log = backend.Log();
  return static_cast<std::size_t>(
      std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// A point times a matrix, divided by w.
CMVector3 Project(float x, float y, float z, const CMMatrix& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
  return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

class Shadows : public EngineDrawFixture {
 protected:
  void SetUp() override {
    EngineDrawFixture::SetUp();
    camera.mEye = CMVector3(0.0f, 200.0f, 0.0f);
    camera.mForward = CMVector3(0.0f, -1.0f, 0.0f);
    camera.mUp = CMVector3(0.0f, 0.0f, 1.0f);
    camera.BuildView();
    CMMatrix projection;
    CMCamera::SetProjection(640.0f, 480.0f, camera, projection, nullptr);
  }
  void TearDown() override {
    gSquadShadowReceiver = nullptr;
    EngineDrawFixture::TearDown();
  }
  static void Quad(COverlayVertex (&quad)[6]) {
    const COverlayVertex a{-10, 10, -10, 0xFFFFFFFFu, 0, 0}, b{10, 10, -10, 0xFFFFFFFFu, 1, 0},
        c{10, 10, 10, 0xFFFFFFFFu, 1, 1}, d{-10, 10, 10, 0xFFFFFFFFu, 0, 1};
    const COverlayVertex q[6] = {a, b, c, a, c, d};
    std::copy(q, q + 6, quad);
  }

  CMCamera camera;
};

TEST_F(Shadows, ShadowType0MakesNothingAndRunsNoPass) {
  CMGroundShadows shadows(*device, 0);
  backend.ClearLog();
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(0x00404040u);
  shadows.SetupShadowProjection(camera);
  COverlayVertex quad[6];
  Quad(quad);
  shadows.RenderToTexturePass(quad);
  shadows.SetShadowReceiverStates();
  shadows.SetTileLightStates(nullptr);
  EXPECT_TRUE(backend.Log().empty());
  EXPECT_EQ(shadows.GetShadowTexture(), nullptr);
  EXPECT_EQ(gSquadShadowReceiver, nullptr);
}

TEST_F(Shadows, ATextureThatCannotBeMadeIsHalvedDownTo1024ThenWhite) {
  auto& formats = backend.Config().renderTargetFormats;
  formats.erase(std::remove(formats.begin(), formats.end(), D3DFMT_R5G6B5), formats.end());
  struct Case {
    std::int32_t type;
    std::vector<std::string> tried;
  };
  const std::string rt = ", 1, 1, 23, 0)";
  const Case cases[] = {
      {3, {"CreateTexture(4096, 4096" + rt, "CreateTexture(2048, 2048" + rt, "CreateTexture(1024, 1024" + rt,
           "CreateTexture(32, 32, 1, 0, 23, 1) -> #"}},
      {2, {"CreateTexture(2048, 2048" + rt, "CreateTexture(1024, 1024" + rt, "CreateTexture(32, 32, 1, 0, 23, 1) -> #"}},
      {7, {"CreateTexture(1024, 1024" + rt, "CreateTexture(32, 32, 1, 0, 23, 1) -> #"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CMGroundShadows shadows(*device, c.type);
    backend.ClearLog();
    shadows.CreateShadowTexture();
    auto made = backend.Calls("CreateTexture");
    ASSERT_EQ(made.size(), c.tried.size());
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i].substr(0, c.tried[i].size()), c.tried[i]);
    CMTexture* white = shadows.GetShadowTexture();
    ASSERT_TRUE(white && white->mD3DTexture);
    EXPECT_EQ(white->mWidth, 32u);
    EXPECT_FALSE(shadows.CanCast());
    // Every caster pass is skipped.
    shadows.CreateSolidTexture(0x00404040u);
    shadows.SetupShadowProjection(camera);
    CMIndexBuffer* faces = device->CreateIndexBuffer(6, CMIndexBuffer::FLAG_16BIT);
    backend.ClearLog();
    COverlayVertex quad[6];
    Quad(quad);
    shadows.RenderToTexturePass(quad);
    shadows.RenderSquadShadow({device->GetSmallSquadBuffer(), faces, 1, 3, 2});
    EXPECT_TRUE(backend.Log().empty());
    device->DeleteIndexBuffer(faces);
  }
}

TEST_F(Shadows, TheLightFlattensPointsOntoTheGround) {
  CMGroundShadows shadows(*device, 1);
  shadows.SetupShadowProjection(camera);  // the light straight down
  for (const CMVector3& p : {CMVector3(3, 7, -2), CMVector3(-40, 0, 12), CMVector3(0, -5, 0)}) {
    const CMVector3 q = Project(p.x, p.y, p.z, shadows.GetPlanarMatrix());
    EXPECT_FLOAT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_FLOAT_EQ(q.z, p.z);
  }
  shadows.mLightDirection = CMVector3(1.0f, -1.0f, 0.0f);  // falling at 45 degrees towards +x
  shadows.SetupShadowProjection(camera);
  const CMVector3 q = Project(5, 10, 3, shadows.GetPlanarMatrix());
  EXPECT_FLOAT_EQ(q.x, 15.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_FLOAT_EQ(q.z, 3.0f);
  // What the camera looks at lands in the middle of the shadow texture.
  const CMVector3 t = Project(0, 0, 0, shadows.GetTextureMatrix());
  EXPECT_NEAR(t.x, 0.5f, 1e-6f);
  EXPECT_NEAR(t.y, 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(shadows.GetShadowProjection().m[0][0], camera.mProjection.m[0][0] * 0.9f);
}

TEST_F(Shadows, ACasterPassDrawsIntoTheTextureAndPutsTargetAndTransformsBack) {
  CMGroundShadows shadows(*device, 1);
  shadows.mShadowColour = 0x00303030u;
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(shadows.mShadowColour);
  ASSERT_TRUE(shadows.CanCast());
  device->SetViewport({10, 20, 300, 200, 0.0f, 1.0f});
  const D3DRECT scissor{0, 0, 640, 400};
  device->SetScissor(&scissor);
  backend.ClearLog();
  shadows.SetupShadowProjection(camera);
  COverlayVertex quad[6];
  Quad(quad);
  // The quads are gathered as they come, and drawn together when the casters are flushed.
  shadows.RenderToTexturePass(quad);
  shadows.RenderToTexturePass(quad);
  EXPECT_TRUE(backend.Calls("SetRenderTarget").empty());
  shadows.FlushCasters();
  const auto log = backend.Log();
  const auto at = [&](const std::string& prefix) {
    return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }) - log.begin();
  };
  // One pass: the target's clear to white, then both quads in one draw.
  EXPECT_EQ(LinesStarting(backend, "SetRenderTarget(0, #"), 1u);
  EXPECT_TRUE(backend.Calls("ColorFill").empty());
  EXPECT_LT(at("SetRenderTarget(0, #"), at("Clear(0, 1, 4294967295"));
  EXPECT_LT(at("Clear(0, 1, 4294967295"), at("DrawPrimitiveUP"));
  EXPECT_THAT(backend.Calls("DrawPrimitiveUP"), ElementsAre(::testing::StartsWith("DrawPrimitiveUP(4, 4, ")));
  EXPECT_LT(at("SetRenderTarget(0, #"), at("DrawPrimitiveUP"));
  EXPECT_LT(at("SetDepthStencilSurface(null)"), at("DrawPrimitiveUP"));
  EXPECT_GT(at("SetRenderTarget(0, backbuffer)"), at("DrawPrimitiveUP"));
  EXPECT_EQ(StateAtDraw("SetRenderState(7, ", 0, "DrawPrimitiveUP"), "0");       // no z test
  EXPECT_EQ(StateAtDraw("SetRenderState(60, ", 0, "DrawPrimitiveUP"), "3158064");  // the shadow colour
  EXPECT_EQ(StateAtDraw("SetTextureStageState(0, 2, ", 0, "DrawPrimitiveUP"), std::to_string(D3DTA_TFACTOR));
  EXPECT_EQ(Recording().RenderTarget(), nullptr);
  EXPECT_TRUE(Recording().AutoDepthStencil());
  EXPECT_EQ(Recording().RenderState(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(Recording().Viewport().X, 10u);
  EXPECT_EQ(Recording().Viewport().Width, 300u);
  // The frame's scissor held for the frame's target, not for the texture's.
  EXPECT_EQ(Recording().RenderState(D3DRS_SCISSORTESTENABLE), 1u);
  EXPECT_EQ(Recording().ScissorRect().y2, 400);
  EXPECT_GT(at("SetScissorRect(0, 0, 640, 400)"), at("SetRenderTarget(0, backbuffer)"));
  device->SetScissor(nullptr);
  EXPECT_EQ(Recording().RenderState(D3DRS_SCISSORTESTENABLE), 0u);
  const D3DMATRIX view = Recording().Transform(D3DTS_VIEW);
  const D3DMATRIX projection = Recording().Transform(D3DTS_PROJECTION);
  const D3DMATRIX world = Recording().Transform(D3DTS_WORLD);
  EXPECT_EQ(std::memcmp(view.m, camera.mView.m, sizeof view.m), 0);
  EXPECT_EQ(std::memcmp(projection.m, camera.mProjection.m, sizeof projection.m), 0);
  EXPECT_EQ(world.m[1][1], 1.0f);
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);

  // The next frame casts nothing: the shadows of the last are cleared away, in a pass of
  // their own, and only where they lay (one rectangle; a new texture was cleared whole). The
  // one after needs no pass at all: the texture is still white.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    backend.ClearLog();
    shadows.SetupShadowProjection(camera);
    shadows.FlushCasters();
    shadows.FlushCasters();
    EXPECT_EQ(LinesStarting(backend, "Clear("), frame == 0 ? 1u : 0u);
    EXPECT_EQ(LinesStarting(backend, "Clear(1, 1, 4294967295"), frame == 0 ? 1u : 0u);
    EXPECT_EQ(LinesStarting(backend, "SetRenderTarget(0, #"), frame == 0 ? 1u : 0u);
  }
}

// A frame whose casters and view are those the texture holds leaves it as it is; any change
// (a caster moved, one more, the camera, the light's colour) draws it again, cleared.
TEST_F(Shadows, TheTextureIsKeptWhileItsCastersAndViewStayTheSame) {
  CMGroundShadows shadows(*device, 1);
  shadows.mShadowColour = 0x00303030u;
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(shadows.mShadowColour);
  COverlayVertex quad[6];
  Quad(quad);
  COverlayVertex moved[6];
  Quad(moved);
  moved[2].x += 1.0f;
  CMCamera turned = camera;
  turned.mEye.x += 5.0f;
  turned.BuildView();
  struct Frame {
    const char* what;
    const CMCamera* view;
    std::vector<const COverlayVertex*> casters;
    D3DCOLOR colour;
    bool drawn;
  } frames[] = {
      {"the first", &camera, {quad}, 0x00303030u, true},
      {"the same", &camera, {quad}, 0x00303030u, false},
      {"the same again", &camera, {quad}, 0x00303030u, false},
      {"a caster moved", &camera, {moved}, 0x00303030u, true},
      {"one more", &camera, {moved, quad}, 0x00303030u, true},
      {"the camera turned", &turned, {moved, quad}, 0x00303030u, true},
      {"the light's colour", &turned, {moved, quad}, 0x00404040u, true},
      {"still", &turned, {moved, quad}, 0x00404040u, false},
      {"none", &turned, {}, 0x00404040u, true},
      {"none again: white already", &turned, {}, 0x00404040u, false},
  };
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.what);
    backend.ClearLog();
    shadows.mShadowColour = frame.colour;
    shadows.SetupShadowProjection(*frame.view);
    // The quads' shape is the texture set when they come (the receiver's set the last).
    device->SetTexture(nullptr, true);
    for (const COverlayVertex* caster : frame.casters)
      shadows.RenderToTexturePass(*reinterpret_cast<const COverlayVertex(*)[6]>(caster));
    shadows.FlushCasters();
    shadows.SetShadowReceiverStates();
    EXPECT_EQ(LinesStarting(backend, "SetRenderTarget(0, #"), frame.drawn ? 1u : 0u);
    EXPECT_EQ(LinesStarting(backend, "DrawPrimitiveUP"), frame.drawn && !frame.casters.empty() ? 1u : 0u);
    EXPECT_EQ(LinesStarting(backend, "Clear("), frame.drawn ? 1u : 0u);
    // A kept texture still holds the casters: the tiles under them are not left out.
    const float under[12] = {-10, 0, -10, 10, 0, -10, -10, 0, 10, 10, 0, 10};
    EXPECT_EQ(shadows.ShadowMayFall(under, 3 * sizeof(float), 4), !frame.casters.empty());
  }
}

// When some casters of a kept texture change, only the cells each left and reaches now are
// cleared and drawn again, under a scissor, from every caster that reaches them; a change of
// count, or one over much of what the casters cover, draws the whole texture again.
TEST_F(Shadows, AFewChangedCastersRedrawOnlyTheirCells) {
  CMGroundShadows shadows(*device, 1);
  shadows.mShadowColour = 0x00303030u;
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(shadows.mShadowColour);
  const auto square = testsupport::CasterSquare;
  COverlayVertex big[6], small[6], aside[6], onBig[6], large[6];
  square(-60.0f, 0.0f, 30.0f, big);
  square(60.0f, 0.0f, 2.0f, small);
  square(62.0f, 0.0f, 2.0f, aside);
  square(-60.0f, 0.0f, 2.0f, onBig);
  square(60.0f, 0.0f, 40.0f, large);
  struct Frame {
    const char* what;
    std::vector<const COverlayVertex*> casters;
    bool partial;
    std::uint32_t primitives;  // in every draw of the frame
  } frames[] = {
      {"the first", {big, small}, false, 4},
      {"the small one moved aside", {big, aside}, true, 2},
      {"and onto the big one", {big, onBig}, true, 4},
      {"one more", {big, onBig, small}, false, 6},
      {"one grown over much of the rest", {big, onBig, large}, false, 6},
  };
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.what);
    backend.ClearLog();
    shadows.SetupShadowProjection(camera);
    device->SetTexture(nullptr, true);
    for (const COverlayVertex* caster : frame.casters)
      shadows.RenderToTexturePass(*reinterpret_cast<const COverlayVertex(*)[6]>(caster));
    shadows.FlushCasters();
    EXPECT_EQ(LinesStarting(backend, "SetRenderTarget(0, #"), 1u);
    EXPECT_EQ(LinesStarting(backend, "Clear("), 1u);
    EXPECT_EQ(LinesStarting(backend, "SetRenderState(174, 1)") > 0, frame.partial);
    EXPECT_EQ(LinesStarting(backend, "SetScissorRect(") > 0, frame.partial);
    const auto draws = backend.Calls("DrawPrimitiveUP");
    ASSERT_FALSE(draws.empty());
    for (const std::string& draw : draws)
      EXPECT_EQ(draw.rfind("DrawPrimitiveUP(4, " + std::to_string(frame.primitives) + ", ", 0), 0u) << draw;
    // Whatever was drawn, the frame's own scissor is back.
    EXPECT_EQ(Recording().RenderState(D3DRS_SCISSORTESTENABLE), 0u);
  }
}

// Squads alike: of two squads, only the one whose figures moved is drawn again.
TEST_F(Shadows, OnlyTheSquadWhoseFiguresMovedIsDrawnAgain) {
  CMGroundShadows shadows(*device, 1);
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(0x00303030u);
  // One figure a squad: a triangle 10 units up around (x, z); the left one large, so that the
  // right one is a small part of what the casters cover.
  CMIndexBuffer* indices = device->CreateIndexBuffer(3, CMIndexBuffer::FLAG_16BIT);
  ASSERT_EQ(indices->Lock(), D3D_OK);
  for (std::uint32_t i = 0; i < 3; ++i) indices->SetIndex(i, i);
  indices->Unlock();
  CMVertexBuffer* left = device->CreateVertexBuffer(36, CMVertexBuffer::FLAG_DYNAMIC);
  CMVertexBuffer* right = device->CreateVertexBuffer(36, CMVertexBuffer::FLAG_DYNAMIC);
  const auto place = [](CMVertexBuffer* buffer, float x, float z, float size) {
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(&data, 0), D3D_OK);
    const float figure[9] = {x - size, 10, z - size, x + size, 10, z - size, x, 10, z + size};
    std::memcpy(data, figure, sizeof figure);
    buffer->Unlock();
  };
  const auto frame = [&] {
    backend.ClearLog();
    shadows.SetupShadowProjection(camera);
    for (CMVertexBuffer* positions : {left, right}) {
      CMSquadShadowBatch batch;
      batch.positions = positions;
      batch.indices = indices;
      batch.figures = 1;
      batch.verticesPerFigure = 3;
      batch.facesPerFigure = 1;
      shadows.RenderSquadShadow(batch);
    }
    shadows.FlushCasters();
  };
  place(left, -60.0f, 0.0f, 30.0f);
  place(right, 60.0f, 0.0f, 2.0f);
  frame();
  EXPECT_THAT(backend.Calls("DrawIndexedPrimitive"),
              ElementsAre("DrawIndexedPrimitive(4, 0, 0, 3, 0, 1)", "DrawIndexedPrimitive(4, 3, 0, 3, 0, 1)"));
  place(right, 64.0f, 0.0f, 2.0f);
  frame();
  EXPECT_GT(LinesStarting(backend, "SetScissorRect("), 0u);
  const auto draws = backend.Calls("DrawIndexedPrimitive");
  ASSERT_FALSE(draws.empty());
  for (const std::string& draw : draws) EXPECT_EQ(draw, "DrawIndexedPrimitive(4, 3, 0, 3, 0, 1)") << "the right one";
  device->DeleteVertexBuffer(left);
  device->DeleteVertexBuffer(right);
  device->DeleteIndexBuffer(indices);
}

// A mesh that logs the world transform's translation it is drawn with.
class LogMesh : public CMFrameMesh {
 public:
  LogMesh(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
  void GetVertexData(const CMTransform&, float, std::uint8_t**, std::uint32_t) override {}
  void Draw(const CMTransform&, CMTexture*) override { mLog.push_back("draw " + mName); }
  void DrawBatches(bool own) override { mLog.push_back(mName + (own ? " own" : " override")); }
  void BuildBuffers() override {}
  std::uint32_t GetFaceCount() const override { return 1; }
  CMTexture* GetFaceTexture(std::uint32_t) const override { return nullptr; }

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

class Objects : public CMObjectShadowSource {
 public:
  void CollectObjectShadows(CMObjectShadowList& list) override {
    for (const CMObjectShadow& entry : entries) list.Add(entry);
    list.CountDrawn();  // an animated one drawn at once
  }
  std::vector<CMObjectShadow> entries;
};

TEST_F(Shadows, ObjectsAreFlattenedSortedByTextureAndModelSkippingHiddenFrames) {
  std::vector<std::string> log;
  auto model = [&](const std::string& name) {
    auto* root = new CMFrame(nullptr);
    root->mMesh = new LogMesh(log, name);
    auto* hidden = new CMFrame(root);
    hidden->SetName("#hidden");
    hidden->mMesh = new LogMesh(log, name + " hidden");
    auto* marker = new CMFrame(root);
    marker->SetName("?marker");
    marker->mMesh = new LogMesh(log, name + " marker");
    auto* part = new CMFrame(hidden);  // a child of a hidden frame still casts
    part->SetName("part");
    part->mMesh = new LogMesh(log, name + " part");
    return root;
  };
  CMFrame* tree = model("tree");
  CMFrame* hut = model("hut");
  CMTexture burnt;
  CMTransform placeA, placeB;
  placeA.m[3][0] = 32.0f;
  placeB.m[3][0] = 64.0f;
  Objects objects;
  CMFrame* models[2] = {tree, hut};
  std::sort(models, models + 2);  // the list sorts by address after the texture
  objects.entries = {{models[1], nullptr, &placeA}, {models[0], &burnt, &placeB}, {models[0], nullptr, &placeB}};
  CMGroundShadows shadows(*device, 1);
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(0);
  shadows.SetupShadowProjection(camera);
  shadows.RenderObjectShadows(objects);
  EXPECT_EQ(shadows.GetDrawnCasters(), 4u);
  const std::string a = models[0] == tree ? "tree" : "hut", b = models[0] == tree ? "hut" : "tree";
  EXPECT_THAT(log, ElementsAre(a + " own", a + " part own", b + " own", b + " part own", a + " override",
                               a + " part override"));
  EXPECT_EQ(tree->mAttached, nullptr);  // placements are detached again
  EXPECT_EQ(Recording().RenderState(D3DRS_CULLMODE), D3DCULL_CW);
  DeleteFrameTree(&tree);
  DeleteFrameTree(&hut);
}

TEST_F(Shadows, TheReceiverMultipliesTheFrameByTheProjectedTexture) {
  CMGroundShadows shadows(*device, 1);
  shadows.CreateShadowTexture();
  shadows.SetupShadowProjection(camera);
  shadows.SetShadowReceiverStates();
  EXPECT_EQ(Recording().RenderState(D3DRS_SRCBLEND), D3DBLEND_DESTCOLOR);
  EXPECT_EQ(Recording().RenderState(D3DRS_DESTBLEND), D3DBLEND_ZERO);
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  EXPECT_EQ(device->GetDefaultVertexFormat(), D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0));
  EXPECT_EQ(Recording().Texture(0), shadows.GetShadowTexture()->mD3DTexture);
  shadows.SetTileLightStates(nullptr);
  EXPECT_EQ(Recording().TextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
  EXPECT_EQ(Recording().RenderState(D3DRS_SRCBLEND), D3DBLEND_ONE);
  EXPECT_EQ(Recording().SamplerState(0, D3DSAMP_ADDRESSU), D3DTADDRESS_WRAP);
}

// The receiver pass may leave out a tile only where no caster of the frame reached the
// texture: the camera looks straight down from 200 units and the light falls straight down.
TEST_F(Shadows, ATileIsLeftOutOfTheReceiverOnlyWhereNoCasterReachedTheTexture) {
  // The ground points of a square tile of side 20 about (x, z), at height y.
  const auto square = [](float x, float z, float y = 0.0f) {
    std::vector<float> points;
    for (const float dx : {-10.0f, 10.0f})
      for (const float dz : {-10.0f, 10.0f}) points.insert(points.end(), {x + dx, y, z + dz});
    return points;
  };
  const auto mayFall = [](const CMGroundShadows& shadows, const std::vector<float>& points) {
    return shadows.ShadowMayFall(points.data(), 3 * sizeof(float), points.size() / 3);
  };
  CMGroundShadows off(*device, 0);
  EXPECT_TRUE(mayFall(off, square(0, 0))) << "without shadows nothing is known";

  CMGroundShadows shadows(*device, 2);
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(0);
  shadows.SetupShadowProjection(camera);
  EXPECT_FALSE(mayFall(shadows, square(0, 0))) << "no caster yet";
  COverlayVertex quad[6];
  Quad(quad);  // over (-10..10, -10..10), 10 above the ground
  shadows.RenderToTexturePass(quad);
  struct Case {
    const char* what;
    std::vector<float> points;
    bool expected;
  } cases[] = {
      {"under the caster", square(0, 0), true},
      {"beside it, within a texel: the filter reaches it", square(20.05f, 0), true},
      {"beside it, a few units off", square(25, 0), false},
      {"far from it", square(100, 60), false},
      {"far from it the other way", square(-60, -100), false},
      {"behind the eye", square(100, 60, 300.0f), true},
  };
  for (const Case& c : cases) EXPECT_EQ(mayFall(shadows, c.points), c.expected) << c.what;
  shadows.FlushCasters();
  EXPECT_TRUE(mayFall(shadows, square(0, 0))) << "drawn into the texture, the caster is still there";
  // The next frame starts from a white texture.
  shadows.SetupShadowProjection(camera);
  EXPECT_FALSE(mayFall(shadows, square(0, 0)));
}

// The squad renderer's figures through its shadow receiver.
class SquadShadows : public ModelFixture {
 protected:
  void TearDown() override {
    gSquadShadowReceiver = nullptr;
    ModelFixture::TearDown();
  }
};

TEST_F(SquadShadows, EachBatchOfFiguresIsDrawnAgainFlattenedIntoTheShadowTexture) {
  testsupport::GridModel grid;
  grid.columns = 23;
  grid.rows = 24;  // 600 vertices: 27 figures a batch
  CMSquad squad(30);
  squad.SetModel(C3DTxtLoader::LoadModel(WriteModel("MAN.S3F", testsupport::GridModelS3F(grid)).c_str(),
                                         C3DTxtLoader::FLAG_NO_CACHE, false));
  for (std::uint32_t f = 0; f < 28; ++f) squad.mAnims[f] = 1;
  const std::uint32_t faces = squad.GetFaceCount();
  CMCamera camera;
  CMMatrix projection;
  CMCamera::SetProjection(640.0f, 480.0f, camera, projection, nullptr);
  {
    CMGroundShadows shadows(*device, 2);
    shadows.CreateShadowTexture();
    shadows.CreateSolidTexture(0);
    EXPECT_EQ(gSquadShadowReceiver, nullptr);
    shadows.SetupShadowProjection(camera);
    ASSERT_NE(gSquadShadowReceiver, nullptr);
    backend.ClearLog();
    squad.Draw(device.get(), device->GetLargeSquadBuffer(), device->GetSmallSquadBuffer());
    // Each batch's positions are kept as it is drawn, and all of them go into the shadow
    // texture together, in one pass, when the casters are flushed: the second batch after the
    // first one's figures.
    const std::string big = std::to_string(27 * 600) + ", 0, " + std::to_string(27 * faces) + ")";
    const std::string small = "600, 0, " + std::to_string(faces) + ")";
    EXPECT_TRUE(backend.Calls("SetRenderTarget").empty());
    shadows.FlushCasters();
    EXPECT_EQ(LinesStarting(backend, "SetRenderTarget(0, #"), 1u);
    const auto draws = backend.Calls("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive(4, 0, 0, " + big);
    EXPECT_EQ(draws[1], "DrawIndexedPrimitive(4, 0, 0, " + small);
    EXPECT_EQ(draws[2], draws[0]);
    EXPECT_EQ(draws[3], "DrawIndexedPrimitive(4, " + std::to_string(27 * 600) + ", 0, " + small);
    const std::string shadowStream = StateBeforeDraw(backend, "SetStreamSource(0, ", 2);
    EXPECT_EQ(shadowStream.substr(shadowStream.find(',')), ", 0, 12");
    EXPECT_EQ(StateBeforeDraw(backend, "SetFVF(", 2), std::to_string(D3DFVF_XYZ));
    EXPECT_EQ(StateBeforeDraw(backend, "SetRenderState(137, ", 2), "0");  // unlit
    EXPECT_EQ(StateBeforeDraw(backend, "SetRenderTarget(0, ", 2).rfind("#", 0), 0u);
    EXPECT_EQ(Recording().RenderTarget(), nullptr);
    EXPECT_EQ(Recording().RenderState(D3DRS_LIGHTING), 1u);
  }
  EXPECT_EQ(gSquadShadowReceiver, nullptr);  // gone with the shadows that installed it
}

}  // namespace
