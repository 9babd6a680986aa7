// The object passes on the recording backend: a flat object's square and the pictures each form
// takes, a model's placement, animation frame and damaged texture, the states the opaque and
// see-through passes draw with and put back, the see-through list emptied, the iterator's
// object, and the editor's preview (its snapping and its form).
#include "battleview/objects/MapObjectPasses.h"

#include "battle/BattleDisplay.h"
#include "battleview/objects/ObjectsFixture.h"
#include "engine/EngineDrawFixture.h"
#include "engine/scene/Camera.h"
#include "engine/models/Frame.h"
#include "engine/ground/GroundShadows.h"
#include "engine/textures/Texture.h"
#include "support/FrameGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using battleviewtest::CNotingMesh;
using battleviewtest::kHousePicture;
using battleviewtest::ObjectsFixture;

std::map<std::uint32_t, CMTexture*> gTextures;
CMTexture* TextureOf(std::uint32_t handle) {
  const auto found = gTextures.find(handle);
  return found == gTextures.end() ? nullptr : found->second;
}

// A flat object's square is drawn as two triangles, a model's triangle as one.
constexpr const char* kFlatDraw = "DrawPrimitiveUP(4, 2, 24)";
constexpr const char* kModelDraw = "DrawPrimitiveUP(4, 1, 24)";

class MapObjectPassesTest : public ObjectsFixture {
 protected:
  MapObjectPassesTest() {
    for (std::uint32_t handle : {kHousePicture, kHousePicture + 1, kHousePicture + 2, kHousePicture + 3,
                                 kDamagedBarn}) {
      auto texture = std::make_unique<CMTexture>(4, 4, 0x8888);
      device->CreateTexture(texture.get(), true);
      gTextures[handle] = texture.get();
      // The name the call log gives the texture.
      backend.ClearLog();
      device->GetD3DDevice()->SetTexture(0, texture->mD3DTexture);
      const std::string line = backend.Log().back();
      names[handle] = line.substr(14, line.size() - 15);
      owned.push_back(std::move(texture));
    }
    device->GetD3DDevice()->SetTexture(0, nullptr);
    barnFrame.mMesh = &mesh;
    child.mMesh = &mesh;
    child.mTrack = new CMAnimTrack;
    child.mTrack->mMode = CMAnimTrack::MODE_STEP;
    child.mTrack->mLastFrame = 100;
    passes.SetModelResolvers([this](const CObjectDef& def) { return &def == barn ? &barnFrame : nullptr; },
                             [this](const CObjectDef& def) { return &def == barn ? gTextures[kDamagedBarn] : nullptr; });
    backend.ClearLog();
  }
  ~MapObjectPassesTest() override {
    barnFrame.mMesh = nullptr;
    child.mMesh = nullptr;
    gTextures.clear();
    for (auto& texture : owned) texture->Release();
    owned.clear();
    device.reset();
    testsupport::ResetFrameGlobals();
  }

  // The texture bound on a stage at each draw of the log, by the names of the fixture's textures.
  std::vector<std::string> StageAtDraws(std::uint32_t stage) const {
    std::vector<std::string> out;
    std::string bound = "null";
    const std::string prefix = "SetTexture(" + std::to_string(stage) + ", ";
    for (const std::string& line : backend.Log()) {
      if (line.rfind(prefix, 0) == 0) bound = line.substr(prefix.size(), line.size() - prefix.size() - 1);
      if (line.rfind("DrawPrimitiveUP(", 0) == 0) out.push_back(NameOf(bound));
    }
    return out;
  }
  std::string NameOf(const std::string& bound) const {
    for (const auto& entry : names)
      if (entry.second == bound) return std::to_string(entry.first);
    return bound;
  }
  std::string At(const std::string& prefix, std::size_t draw) const {
    return StateBeforeDraw(backend, prefix, draw, "DrawPrimitiveUP");
  }
  // The states every pass leaves behind.
  void ExpectRestored() {
    GfxRecordingDevice& d = *dynamic_cast<GfxRecordingDevice*>(device->GetD3DDevice());
    EXPECT_EQ(d.RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(d.RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(d.RenderState(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(d.RenderState(D3DRS_ALPHAREF), 128u);
    EXPECT_EQ(d.RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(d.RenderState(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(d.RenderState(D3DRS_SHADEMODE), static_cast<std::uint32_t>(D3DSHADE_GOURAUD));
    EXPECT_EQ(d.RenderState(D3DRS_CULLMODE), static_cast<std::uint32_t>(D3DCULL_CW));
    EXPECT_EQ(d.TextureStageState(0, D3DTSS_COLOROP), static_cast<std::uint32_t>(D3DTOP_MODULATE));
    EXPECT_EQ(d.TextureStageState(0, D3DTSS_ALPHAOP), static_cast<std::uint32_t>(D3DTOP_MODULATE));
    EXPECT_EQ(d.TextureStageState(1, D3DTSS_COLOROP), static_cast<std::uint32_t>(D3DTOP_DISABLE));
    EXPECT_EQ(d.TextureStageState(1, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(d.TextureStageState(2, D3DTSS_COLOROP), static_cast<std::uint32_t>(D3DTOP_DISABLE));
    EXPECT_EQ(d.Texture(1), nullptr);
  }

  static constexpr std::uint32_t kDamagedBarn = 99;
  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device = std::make_unique<CMDevice>(testsupport::WindowedDeviceParams());
  std::vector<std::unique_ptr<CMTexture>> owned;
  std::map<std::uint32_t, std::string> names;
  CNotingMesh mesh;
  CMFrame barnFrame;
  CMFrame child{&barnFrame};
  CMapObjectPasses passes{&TextureOf};
};

TEST_F(MapObjectPassesTest, AFlatSquareLiesOneTileWideFiveUnitsUpUnderTheObjectsTransform) {
  const std::uint32_t index = Put(house, 20.5f, 30.5f);
  MapObject& object = Object(index);
  TFlatObjectVertex square[6];
  CMapObjectPasses::BuildFlatSquare(object.transform, 0x80FFFFFFu, square);
  // Unturned: texture u runs along -z, v along -x, centred on the object.
  const float x = object.X(), z = object.Z(), y = object.Height() + FLAT_OBJECT_HEIGHT;
  for (const TFlatObjectVertex& v : square) {
    EXPECT_FLOAT_EQ(v.x, x - (v.v - 0.5f) * 32.0f);
    EXPECT_FLOAT_EQ(v.z, z - (v.u - 0.5f) * 32.0f);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_EQ(v.colour, 0x80FFFFFFu);
  }
  // A quarter turn at twice the size: the corners follow the rows of the transform.
  object.rotation = 3.14159265f / 2.0f;
  object.scale = 2.0f;
  CBattleMap::BuildObjectTransform(object);
  CMapObjectPasses::BuildFlatSquare(object.transform, 0xFFFFFFFFu, square);
  for (const TFlatObjectVertex& v : square) {
    const float lx = -(v.v - 0.5f) * 32.0f, lz = -(v.u - 0.5f) * 32.0f;
    EXPECT_NEAR(v.x, lx * object.transform[0][0] + 5.0f * object.transform[1][0] + lz * object.transform[2][0] + x, 1e-3);
    EXPECT_NEAR(v.y, lx * object.transform[0][1] + 5.0f * object.transform[1][1] + lz * object.transform[2][1] +
                         object.Height(), 1e-3);
    EXPECT_NEAR(v.z, lx * object.transform[0][2] + 5.0f * object.transform[1][2] + lz * object.transform[2][2] + z, 1e-3);
  }
  // Two triangles covering the square's four corners.
  int corners[2][2] = {};
  for (const TFlatObjectVertex& v : square) ++corners[static_cast<int>(v.u)][static_cast<int>(v.v)];
  EXPECT_EQ(corners[0][0] + corners[1][1], 2);
  EXPECT_EQ(corners[1][0], 2);
  EXPECT_EQ(corners[0][1], 2);
}

TEST_F(MapObjectPassesTest, TheOpaquePassDrawsEachFormWithItsPicturesAndPutsTheStatesBack) {
  struct TCase {
    const char* what;
    bool seen;
    std::uint8_t damage;
    std::uint32_t picture, mask;  // of the flat house
    CMTexture* barnTexture;       // handed to the barn's model
  };
  const TCase cases[] = {
      {"seen", true, 0, kHousePicture, kHousePicture + 1, nullptr},
      {"hidden: looks as seen", false, 0, kHousePicture, kHousePicture + 1, nullptr},
      {"seen, damaged", true, 150, kHousePicture + 2, kHousePicture + 3, gTextures[kDamagedBarn]},
      {"hidden, damaged", false, 150, kHousePicture + 2, kHousePicture + 3, gTextures[kDamagedBarn]},
  };
  const std::uint32_t flat = Put(house, 20.5f, 20.5f);
  const std::uint32_t model = Put(barn, 21.5f, 20.5f);
  Object(model).animMode = 3;
  Object(model).animFrame = 42;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::int32_t x : {20, 21}) {
      map->GetTile(x, 20).sight = c.seen ? 1u : 0u;
      map->GetTile(x, 20).damage = c.damage;
    }
    mesh.draws.clear();
    device->ClearStageTexture();  // the picture is bound again, for the log to show it
    backend.ClearLog();
    passes.DrawTileObjects(*device, Input());
    std::vector<std::string> draws = backend.Calls("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 3u);  // the square, the barn's root and its child
    const std::size_t square = draws[0] == kFlatDraw ? 0 : 2;
    ASSERT_EQ(draws[square], kFlatDraw);
    EXPECT_EQ(StageAtDraws(0)[square], std::to_string(c.picture));
    EXPECT_EQ(StageAtDraws(1)[square], std::to_string(c.mask));
    // The mask gives the alpha, the picture the colour; blended, lit by nothing, no depth writes.
    EXPECT_EQ(At("SetTextureStageState(1, 1, ", square), std::to_string(D3DTOP_SELECTARG2));
    EXPECT_EQ(At("SetTextureStageState(1, 4, ", square), std::to_string(D3DTOP_MODULATE));
    EXPECT_EQ(At("SetTextureStageState(1, 11, ", square), "0");
    EXPECT_EQ(At("SetRenderState(27, ", square), "1");  // blending
    EXPECT_EQ(At("SetRenderState(14, ", square), "0");  // depth writes
    EXPECT_EQ(At("SetRenderState(137, ", square), "0");  // lighting
    EXPECT_EQ(At("SetFVF(", square), std::to_string(FLAT_OBJECT_FVF));

    // The barn: its frames placed by the object's transform, the damaged texture on its root only,
    // faces culled as the engine culls models.
    EXPECT_EQ(At("SetRenderState(22, ", square == 0 ? 1 : 0), std::to_string(D3DCULL_CW));
    ASSERT_EQ(mesh.draws.size(), 2u);
    EXPECT_EQ(mesh.draws[0].texture, c.barnTexture);
    EXPECT_EQ(mesh.draws[1].texture, nullptr);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(mesh.draws[0].world.m[r][k], Object(model).transform[r][k]);
    EXPECT_EQ(child.mTrack->mCurrentFrame, 42u);
    EXPECT_EQ(barnFrame.mAttached, nullptr);
    ExpectRestored();
  }
  // Nothing in view: nothing drawn, no state touched.
  view = Only(40, 40);
  backend.ClearLog();
  passes.DrawTileObjects(*device, Input());
  EXPECT_TRUE(backend.Log().empty());
  (void)flat;
}

TEST_F(MapObjectPassesTest, SeeThroughObjectsGoDepthFirstThenHalfTransparentAndTheListEmpties) {
  const std::uint32_t model = Put(barn, 20.5f, 20.5f);
  const std::uint32_t flat = Put(house, 21.5f, 20.5f);
  map->GetTile(20, 20).sight = map->GetTile(21, 20).sight = 1;
  map->GetTile(21, 20).damage = 150;
  TObjectViewInput input = Input();
  input.eyeX = Object(model).X();
  input.eyeZ = Object(model).Z();
  input.nearFade = true;
  input.nearFadeDistance = 100.0f;
  passes.DrawTileObjects(*device, input);
  EXPECT_TRUE(passes.Choice().Opaque().empty());
  ASSERT_EQ(const_cast<CMapObjectChoice&>(passes.Choice()).SeeThrough().size(), 2u);

  backend.ClearLog();
  mesh.draws.clear();
  passes.DrawSeeThroughObjects(*device, *map);
  // The barn's two frames into the depth buffer, then the barn's and the house's colour.
  const std::vector<std::string> draws = backend.Calls("DrawPrimitiveUP");
  ASSERT_EQ(draws, (std::vector<std::string>{kModelDraw, kModelDraw, kModelDraw, kModelDraw, kFlatDraw}));
  // Depth: colour kept (zero, one), depth written, alpha above 128.
  EXPECT_EQ(At("SetRenderState(19, ", 0), "1");
  EXPECT_EQ(At("SetRenderState(20, ", 0), "2");
  EXPECT_EQ(At("SetRenderState(27, ", 0), "1");
  EXPECT_EQ(At("SetRenderState(14, ", 0), "1");
  EXPECT_EQ(At("SetRenderState(15, ", 0), "1");
  EXPECT_EQ(At("SetRenderState(24, ", 0), "128");
  EXPECT_EQ(At("SetRenderState(25, ", 0), std::to_string(D3DCMP_GREATER));
  EXPECT_EQ(At("SetTextureStageState(1, 1, ", 0), std::to_string(D3DTOP_DISABLE));
  // Colour of the model: half its alpha through the texture factor, no depth writes, alpha above 48.
  EXPECT_EQ(At("SetRenderState(60, ", 2), std::to_string(0x80FFFFFFu));
  EXPECT_EQ(At("SetTextureStageState(1, 1, ", 2), std::to_string(D3DTOP_MODULATE));
  EXPECT_EQ(At("SetTextureStageState(1, 2, ", 2), std::to_string(D3DTA_CURRENT));
  EXPECT_EQ(At("SetTextureStageState(1, 3, ", 2), std::to_string(D3DTA_TFACTOR));
  EXPECT_EQ(At("SetTextureStageState(1, 4, ", 2), std::to_string(D3DTOP_MODULATE));
  EXPECT_EQ(At("SetTextureStageState(2, 1, ", 2), std::to_string(D3DTOP_DISABLE));
  EXPECT_EQ(At("SetRenderState(19, ", 2), "5");
  EXPECT_EQ(At("SetRenderState(20, ", 2), "6");
  EXPECT_EQ(At("SetRenderState(14, ", 2), "0");
  EXPECT_EQ(At("SetRenderState(24, ", 2), "48");
  // The flat house: its damaged pictures, at half alpha with the alpha test off.
  EXPECT_EQ(StageAtDraws(0)[4], std::to_string(kHousePicture + 2));
  EXPECT_EQ(StageAtDraws(1)[4], std::to_string(kHousePicture + 3));
  EXPECT_EQ(At("SetRenderState(15, ", 4), "0");
  EXPECT_EQ(At("SetRenderState(14, ", 4), "0");
  ExpectRestored();
  EXPECT_TRUE(const_cast<CMapObjectChoice&>(passes.Choice()).SeeThrough().empty());

  // Nothing kept: nothing drawn, nothing set.
  backend.ClearLog();
  passes.DrawSeeThroughObjects(*device, *map);
  EXPECT_TRUE(backend.Log().empty());
  (void)flat;
}

// Before the scene the flat objects of the view are flattened into the shadows' texture, each
// shaped by its mask (the damaged mask for a damaged form), in the one pass in which the
// barn's model casts. Without shadows that take casters nothing at all is drawn. The opaque pass
// after it draws the objects it chose.
TEST_F(MapObjectPassesTest, FlatObjectsCastIntoTheShadowTextureBeforeTheScene) {
  Put(house, 20.5f, 20.5f);
  Put(barn, 21.5f, 20.5f);
  Put(house, 22.5f, 20.5f);
  map->GetTile(22, 20).damage = 150;
  CMGroundShadows shadows(*device, 1);
  for (CMGroundShadows* none : {static_cast<CMGroundShadows*>(nullptr), &shadows}) {
    backend.ClearLog();
    passes.DrawMapObjects(*device, Input(), none);
    EXPECT_TRUE(backend.Log().empty());
  }

  shadows.mShadowColour = 0x00303030u;
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(shadows.mShadowColour);
  CMCamera camera;
  camera.mEye = CMVector3(640.0f, 200.0f, -640.0f);
  camera.mForward = CMVector3(0.0f, -1.0f, 0.0f);
  camera.mUp = CMVector3(0.0f, 0.0f, 1.0f);
  camera.BuildView();
  shadows.SetupShadowProjection(camera);
  ASSERT_TRUE(shadows.CanCast());
  backend.ClearLog();
  passes.DrawMapObjects(*device, Input(), &shadows);
  ASSERT_EQ(backend.Calls("DrawPrimitiveUP"), (std::vector<std::string>{kFlatDraw, kFlatDraw}));
  std::vector<std::string> shapes = StageAtDraws(0);
  std::sort(shapes.begin(), shapes.end());
  EXPECT_EQ(shapes, (std::vector<std::string>{std::to_string(kHousePicture + 1), std::to_string(kHousePicture + 3)}));
  std::size_t intoShadows = 0;
  for (const std::string& line : backend.Calls("SetRenderTarget")) intoShadows += line.find("backbuffer") == std::string::npos;
  EXPECT_EQ(intoShadows, 1u) << "one pass for the flat objects and the models";
  EXPECT_TRUE(mesh.draws.empty());
  EXPECT_EQ(mesh.batchDraws, 2u) << "the barn's two frames flattened";
  EXPECT_EQ(shadows.GetDrawnCasters(), 1u);
  GfxRecordingDevice& d = *dynamic_cast<GfxRecordingDevice*>(device->GetD3DDevice());
  EXPECT_EQ(d.RenderTarget(), nullptr);
  ExpectRestored();

  backend.ClearLog();
  passes.DrawTileObjects(*device, Input());
  EXPECT_EQ(backend.Calls("DrawPrimitiveUP").size(), 4u) << "both squares, the barn's two frames";
}

// Flat squares with the same pictures go to the device in one call; a flat object of other
// pictures (the damaged form) starts a call of its own.
TEST_F(MapObjectPassesTest, FlatObjectsOfTheSamePicturesAreDrawnInOneCall) {
  for (float x : {20.5f, 21.5f, 22.5f}) Put(house, x, 20.5f);
  for (std::int32_t x : {20, 21, 22}) map->GetTile(x, 20).sight = 1;
  backend.ClearLog();
  passes.DrawTileObjects(*device, Input());
  EXPECT_EQ(backend.Calls("DrawPrimitiveUP"), std::vector<std::string>{"DrawPrimitiveUP(4, 6, 24)"});
  ExpectRestored();

  map->GetTile(21, 20).damage = 150;
  device->ClearStageTexture();  // the picture is bound again, for the log to show it
  backend.ClearLog();
  passes.DrawTileObjects(*device, Input());
  EXPECT_EQ(backend.Calls("DrawPrimitiveUP"), (std::vector<std::string>{"DrawPrimitiveUP(4, 4, 24)", kFlatDraw}));
  EXPECT_EQ(StageAtDraws(0), (std::vector<std::string>{std::to_string(kHousePicture), std::to_string(kHousePicture + 2)}));
  EXPECT_EQ(StageAtDraws(1), (std::vector<std::string>{std::to_string(kHousePicture + 1), std::to_string(kHousePicture + 3)}));
  ExpectRestored();
}

TEST_F(MapObjectPassesTest, TheIteratorsObjectIsDrawnInItsFormAndABadIndexDrawsNothing) {
  const std::uint32_t flat = Put(house, 20.5f, 20.5f);
  map->GetTile(20, 20).damage = 200;
  backend.ClearLog();
  passes.DrawIteratorObject(*device, Input(), flat);
  ASSERT_EQ(backend.Calls("DrawPrimitiveUP"), std::vector<std::string>{kFlatDraw});
  EXPECT_EQ(StageAtDraws(0)[0], std::to_string(kHousePicture + 2));
  ExpectRestored();
  for (std::uint32_t bad : {map->GetObjectCount(), 8191u, 0xFFFFFFFFu}) {
    backend.ClearLog();
    passes.DrawIteratorObject(*device, Input(), bad);
    EXPECT_TRUE(backend.Calls("DrawPrimitiveUP").empty()) << bad;
  }
}

TEST(ObjectPreviewTest, TheTurnOfAnObjectWithWallsSnapsToQuarterTurns) {
  struct TCase {
    float given, snapped;
  };
  const TCase cases[] = {{0.0f, 0.0f},     {100.0f, 180.0f}, {150.0f, 90.0f},  {90.0f, 90.0f},
                         {90.5f, 90.0f},   {91.0f, 180.0f},  {134.0f, 180.0f}, {135.0f, 90.0f},
                         {450.0f, 90.0f},  {-80.0f, 360.0f}, {-270.0f, 90.0f}, {359.0f, 270.0f},
                         {720.0f, 0.0f}};
  for (const TCase& c : cases) EXPECT_FLOAT_EQ(SnapPreviewRotation(c.given), c.snapped) << c.given;
  EXPECT_EQ(SnapPreviewRotation(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(SnapPreviewRotation(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_F(MapObjectPassesTest, ThePreviewSnapsToItsTileOrEdgeAndTurnsAlongTheEdge) {
  house->flagsB = static_cast<std::uint8_t>(15 << OBJECT_WALL_SHIFT);
  house->placement = 0;
  struct TCase {
    const char* what;
    CObjectDef* def;
    float point[2];  // world x, z
    bool ctrl, edgeRotation;
    float rotation;
    float x, z, turn;
  };
  // Tile (20, 30) covers x 640..672, z -960..-992.
  const TCase cases[] = {
      {"on the tile: to its centre, walls by quarters", house, {650.0f, -970.0f}, false, false, 100.0f, 656.0f, -976.0f, 180.0f},
      {"Ctrl: placed freely", house, {650.0f, -970.0f}, true, false, 150.0f, 650.0f, -970.0f, 90.0f},
      {"an edge object near the top, turning", wall, {650.0f, -962.0f}, true, true, 33.0f, 656.0f, -960.0f, 90.0f},
      {"near the right side", wall, {670.0f, -975.0f}, false, true, 33.0f, 672.0f, -976.0f, 0.0f},
      {"near the bottom", wall, {650.0f, -990.0f}, false, true, 33.0f, 656.0f, -992.0f, 180.0f},
      {"near the left side", wall, {641.0f, -975.0f}, false, true, 33.0f, 640.0f, -976.0f, 270.0f},
      {"near the left side, not turning", wall, {641.0f, -975.0f}, false, false, 33.0f, 640.0f, -976.0f, 33.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TObjectPreviewInput input;
    input.point[0] = c.point[0];
    input.point[2] = c.point[1];
    input.ctrlHeld = c.ctrl;
    input.edgeRotation = c.edgeRotation;
    input.rotation = c.rotation;
    float point[3];
    float turn = 0.0f;
    PlaceObjectPreview(*map, *c.def, input, point, turn);
    EXPECT_FLOAT_EQ(point[0], c.x);
    EXPECT_FLOAT_EQ(point[2], c.z);
    EXPECT_FLOAT_EQ(turn, c.turn);
  }
}

TEST_F(MapObjectPassesTest, ThePreviewDrawsTheChosenDefinitionInItsFormOrNothing) {
  TObjectPreviewInput input;
  input.point[0] = 650.0f;
  input.point[2] = -970.0f;
  input.scale = 2.0f;
  struct TCase {
    const char* what;
    std::int32_t definition;
    bool damage;
    std::vector<std::string> stage0;
  };
  const auto index = [this](const CObjectDef* def) { return static_cast<std::int32_t>(def - objects->mDefs); };
  const TCase cases[] = {
      {"the house", index(house), false, {std::to_string(kHousePicture)}},
      {"the house, damaged", index(house), true, {std::to_string(kHousePicture + 2)}},
      {"no definition", -1, false, {}},
      {"past the store", static_cast<std::int32_t>(objects->mDefCount), false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    input.definition = c.definition;
    input.showDamage = c.damage;
    backend.ClearLog();
    passes.DrawObjectPreview(*device, *map, input);
    EXPECT_EQ(StageAtDraws(0), c.stage0);
  }
  // The barn's model (placed anywhere on its tile), scaled, with its damaged texture.
  input.definition = index(barn);
  input.showDamage = true;
  mesh.draws.clear();
  passes.DrawObjectPreview(*device, *map, input);
  ASSERT_EQ(mesh.draws.size(), 2u);
  EXPECT_EQ(mesh.draws[0].texture, gTextures[kDamagedBarn]);
  EXPECT_FLOAT_EQ(mesh.draws[0].world.m[3][0], 650.0f);
  EXPECT_FLOAT_EQ(mesh.draws[0].world.m[3][2], -970.0f);
  EXPECT_FLOAT_EQ(mesh.draws[0].world.m[1][1], 2.0f);
  ExpectRestored();
}

}  // namespace
