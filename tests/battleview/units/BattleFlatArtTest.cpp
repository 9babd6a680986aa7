// Flat pictures of units and objects on the recording device: where the squares lie, which
// pictures a man wears, the half-transparent object, the shadow texture, and the states left.
#include "battleview/units/BattleFlatArt.h"

#include "engine/scene/Camera.h"
#include "engine/EngineDrawFixture.h"
#include "engine/textures/Texture.h"
#include "engine/maths/Transform.h"
#include "engine/ground/GroundShadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class FlatArt : public EngineDrawFixture {
 protected:
  // The corner of a square with texture coordinates (u, v).
  static const COverlayVertex& Corner(const COverlayVertex (&square)[6], float u, float v) {
    for (const COverlayVertex& vertex : square)
      if (vertex.u == u && vertex.v == v) return vertex;
    ADD_FAILURE() << "no corner " << u << "," << v;
    return square[0];
  }
  static void ExpectAt(const COverlayVertex& vertex, float x, float y, float z, const std::string& what) {
    // The sine table is good to a few hundredths over a square of this size.
    EXPECT_NEAR(vertex.x, x, 0.05f) << what;
    EXPECT_NEAR(vertex.y, y, 0.05f) << what;
    EXPECT_NEAR(vertex.z, z, 0.05f) << what;
  }
  // Art of side 10, body pivot at its top-left corner, no turret.
  TFlatUnitArt Art() {
    TFlatUnitArt art;
    art.scale = 10.0f;
    art.bodyPivot[0] = art.bodyPivot[1] = 0.0f;
    art.bodyHeight = 2.0f;
    art.bodyTextures[0] = &body;
    art.bodyTextures[1] = &bodyAlt;
    return art;
  }

  CMTexture body, bodyAlt, turret, turretAlt, object;
};

TEST_F(FlatArt, TheBodySquareTurnsAboutItsPivotWithTheHeading) {
  CBattleFlatArt flat(*device, nullptr);
  const float at[3] = {100.0f, 3.0f, -50.0f};
  struct Case {
    float heading;
    float u1x, u1z;  // the world offset of corner (1, 0) from the man
    float v1x, v1z;  // and of corner (0, 1)
  };
  // Heading 90 (angle 0): u runs along -z, v along -x; each quarter turn turns both.
  const Case cases[] = {{90.0f, 0.0f, -10.0f, -10.0f, 0.0f},
                        {180.0f, 10.0f, 0.0f, 0.0f, -10.0f},
                        {0.0f, -10.0f, 0.0f, 0.0f, 10.0f}};
  for (const Case& c : cases) {
    flat.DrawUnitModel(Art(), at, c.heading, 0.0f, false);
    ASSERT_EQ(flat.GetSquareCount(), 1u) << "no turret picture: the body alone";
    const auto& square = flat.GetSquare(0);
    const std::string what = "heading " + std::to_string(c.heading);
    ExpectAt(Corner(square, 0, 0), 100.0f, 5.0f, -50.0f, what);
    ExpectAt(Corner(square, 1, 0), 100.0f + c.u1x, 5.0f, -50.0f + c.u1z, what);
    ExpectAt(Corner(square, 0, 1), 100.0f + c.v1x, 5.0f, -50.0f + c.v1z, what);
    ExpectAt(Corner(square, 1, 1), 100.0f + c.u1x + c.v1x, 5.0f, -50.0f + c.u1z + c.v1z, what);
    for (const COverlayVertex& vertex : square) EXPECT_EQ(vertex.colour, FLAT_ART_WHITE);
  }
}

TEST_F(FlatArt, TheTurretTurnsOnItsPointOfTheBodyWithoutMirroringIt) {
  CBattleFlatArt flat(*device, nullptr);
  TFlatUnitArt art = Art();
  art.turretTextures[0] = &turret;
  art.turretTextures[1] = &turretAlt;
  art.turretPivotOnBody[0] = 0.5f;
  art.turretPivotOnBody[1] = 0.25f;
  art.turretPivot[0] = art.turretPivot[1] = 0.5f;
  art.turretHeight = 1.0f;
  const float at[3] = {0.0f, 0.0f, 0.0f};
  // Body at heading 90 (angle 0): the turning point's offset (5, 2.5) turns to x = 2.5, z = -5;
  // a negated second component would have put it at x = -2.5.
  flat.DrawUnitModel(art, at, 90.0f, 90.0f, false);
  ASSERT_EQ(flat.GetSquareCount(), 2u);
  const auto& top = flat.GetSquare(1);
  for (const COverlayVertex& vertex : top) EXPECT_NEAR(vertex.y, 3.0f, 1e-4f) << "body height 2, turret 1 above it";
  // The turret is centred on its pivot: its diagonal's middle is the turning point.
  const COverlayVertex a = Corner(top, 0, 0);
  const COverlayVertex d = Corner(top, 1, 1);
  EXPECT_NEAR((a.x + d.x) / 2.0f, 2.5f, 0.05f);
  EXPECT_NEAR((a.z + d.z) / 2.0f, -5.0f, 0.05f);
  // Turned a quarter further, the turret's own corners turn about that same point.
  flat.DrawUnitModel(art, at, 90.0f, 180.0f, false);
  const COverlayVertex& b = Corner(flat.GetSquare(1), 0, 0);
  EXPECT_NEAR(b.x - 2.5f, -(a.z + 5.0f), 0.05f);
  EXPECT_NEAR(b.z + 5.0f, a.x - 2.5f, 0.05f);
}

TEST_F(FlatArt, TheAlternatePicturesComeWithTheLoadedFlagOrTheArtsOwn) {
  CBattleFlatArt flat(*device, nullptr);
  const float at[3] = {0.0f, 0.0f, 0.0f};
  struct Case {
    bool alternate, loaded, withTurret;
    CMTexture* last;  // the picture the last square was drawn with
  };
  const Case cases[] = {{false, false, false, &body},  {false, true, false, &bodyAlt},
                        {true, false, false, &bodyAlt}, {false, false, true, &turret},
                        {false, true, true, &turretAlt}, {true, true, true, &turretAlt}};
  for (const Case& c : cases) {
    TFlatUnitArt art = Art();
    art.alternate = c.alternate;
    if (c.withTurret) {
      art.turretTextures[0] = &turret;
      art.turretTextures[1] = &turretAlt;
    }
    backend.ClearLog();
    flat.DrawUnitModel(art, at, 0.0f, 0.0f, c.loaded);
    EXPECT_EQ(device->GetLastTexture(), c.last) << c.alternate << c.loaded << c.withTurret;
    EXPECT_EQ(backend.CallCount("DrawPrimitiveUP"), c.withTurret ? 2u : 1u);
  }
}

// A point of the pictures lies on the drawn square where its texel is: on the body turned with
// the heading, on the turret turned with the turret heading; an art without a turret picture
// keeps a turret point on its body, and a point it lacks is no place at all.
TEST_F(FlatArt, APointOfThePicturesLiesOnItsTexelOfTheDrawnSquare) {
  CBattleFlatArt flat(*device, nullptr);
  TFlatUnitArt art = Art();
  art.bodyPivot[0] = 0.4f;
  art.bodyPivot[1] = 0.7f;
  art.turretPivotOnBody[0] = 0.6f;
  art.turretPivotOnBody[1] = 0.2f;
  art.turretPivot[0] = 0.3f;
  art.turretHeight = 1.5f;
  art.points[3] = {{0.9f, 0.1f}, true, false};
  art.points[7] = {{0.8f, 0.6f}, true, true};
  // The texel (u, v) of a drawn square, from its corners.
  auto texel = [](const COverlayVertex (&square)[6], float u, float v, float (&out)[3]) {
    const COverlayVertex& o = Corner(square, 0, 0);
    const COverlayVertex& a = Corner(square, 1, 0);
    const COverlayVertex& b = Corner(square, 0, 1);
    out[0] = o.x + u * (a.x - o.x) + v * (b.x - o.x);
    out[1] = o.y + u * (a.y - o.y) + v * (b.y - o.y);
    out[2] = o.z + u * (a.z - o.z) + v * (b.z - o.z);
  };
  const float at[3] = {100.0f, 3.0f, -60.0f};
  for (const bool withTurret : {true, false}) {
    art.turretTextures[0] = withTurret ? &turret : nullptr;
    for (const float heading : {0.0f, 90.0f, 217.0f}) {
      const float turretHeading = heading + 45.0f;
      const std::string what = (withTurret ? "turret, heading " : "no turret, heading ") + std::to_string(heading);
      flat.DrawUnitModel(art, at, heading, turretHeading, false);
      float placed[3], expected[3];
      ASSERT_TRUE(PlaceFlatPoint(art, 3, at, heading, turretHeading, placed));
      texel(flat.GetSquare(0), 0.9f, 0.1f, expected);
      ExpectAt({placed[0], placed[1], placed[2], 0, 0.0f, 0.0f}, expected[0], expected[1], expected[2],
               what + ", body point");
      ASSERT_TRUE(PlaceFlatPoint(art, 7, at, heading, turretHeading, placed));
      texel(flat.GetSquare(withTurret ? 1 : 0), 0.8f, 0.6f, expected);
      ExpectAt({placed[0], placed[1], placed[2], 0, 0.0f, 0.0f}, expected[0], expected[1], expected[2],
               what + ", turret point");
    }
  }
  float unused[3];
  EXPECT_FALSE(PlaceFlatPoint(art, 0, at, 0.0f, 0.0f, unused));
  EXPECT_FALSE(PlaceFlatPoint(art, FLAT_ART_POINTS, at, 0.0f, 0.0f, unused));
}

TEST_F(FlatArt, AnObjectIsATileSquareAboveItsTransformHalfTransparentWhenAsked) {
  CBattleFlatArt flat(*device, nullptr);
  CMTransform transform;
  const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {64.0f, 7.0f, -96.0f}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) transform.m[r][k] = rows[r][k];
  object.mFlags |= CMTexture::FLAG_ALPHATEST;
  for (bool translucent : {false, true}) {
    backend.ClearLog();
    flat.DrawModel(transform, &object, false, translucent);
    ASSERT_EQ(flat.GetSquareCount(), 1u);
    const auto& square = flat.GetSquare(0);
    ExpectAt(Corner(square, 0, 0), 64.0f + 16.0f, 12.0f, -96.0f + 16.0f, "corner (0, 0)");
    ExpectAt(Corner(square, 1, 1), 64.0f - 16.0f, 12.0f, -96.0f - 16.0f, "corner (1, 1)");
    for (const COverlayVertex& vertex : square)
      EXPECT_EQ(vertex.colour, translucent ? 0x80FFFFFFu : 0xFFFFFFFFu) << translucent;
    EXPECT_EQ(StateAtDraw("SetRenderState(15, ", 0, "DrawPrimitiveUP"), translucent ? "0" : "1")
        << "alpha testing at the draw";
    EXPECT_EQ(StateAtDraw("SetRenderState(14, ", 0, "DrawPrimitiveUP"), "0") << "no depth writes";
    EXPECT_EQ(StateAtDraw("SetRenderState(27, ", 0, "DrawPrimitiveUP"), "1") << "blended";
    EXPECT_EQ(Recording().RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(Recording().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(Recording().RenderState(D3DRS_LIGHTING), 1u);
  }
}

TEST_F(FlatArt, EveryUnitSquareIsAlsoDrawnIntoTheShadowTexture) {
  CMGroundShadows shadows(*device, 1);
  shadows.mShadowColour = 0x00303030u;
  shadows.CreateShadowTexture();
  shadows.CreateSolidTexture(shadows.mShadowColour);
  ASSERT_TRUE(shadows.CanCast());
  CMCamera camera;
  camera.mEye = CMVector3(0.0f, 200.0f, 0.0f);
  camera.mForward = CMVector3(0.0f, -1.0f, 0.0f);
  camera.mUp = CMVector3(0.0f, 0.0f, 1.0f);
  camera.BuildView();
  shadows.SetupShadowProjection(camera);
  CBattleFlatArt flat(*device, &shadows);
  TFlatUnitArt art = Art();
  art.turretTextures[0] = &turret;
  const float at[3] = {0.0f, 0.0f, 0.0f};
  backend.ClearLog();
  flat.DrawUnitModel(art, at, 30.0f, 60.0f, false);
  // Each square: once on the screen now, and into the shadows' render target with the other
  // casters, in one pass.
  EXPECT_EQ(backend.CallCount("DrawPrimitiveUP"), 2u);
  EXPECT_EQ(backend.CallCount("SetRenderTarget"), 0u);
  shadows.FlushCasters();
  EXPECT_EQ(backend.CallCount("DrawPrimitiveUP"), 4u);
  std::size_t intoShadows = 0;
  for (const std::string& line : backend.Calls("SetRenderTarget")) intoShadows += line.find("backbuffer") == std::string::npos;
  EXPECT_EQ(intoShadows, 1u);
  EXPECT_EQ(Recording().RenderTarget(), nullptr);
  EXPECT_EQ(Recording().RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu) << "the caster colour is not left behind";
  EXPECT_EQ(Recording().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(Recording().RenderState(D3DRS_LIGHTING), 1u);
  const D3DMATRIX world = Recording().Transform(D3DTS_WORLD);
  EXPECT_EQ(world.m[3][1], 0.0f);

  // An object asked into the shadows goes there instead of the screen, shaped by its own
  // picture whatever was bound before it.
  device->SetTexture(&body, true);
  backend.ClearLog();
  flat.DrawModel(CMTransform{}, &object, true, false);
  EXPECT_EQ(backend.CallCount("DrawPrimitiveUP"), 0u);
  device->SetTexture(&body, true);
  shadows.FlushCasters();
  EXPECT_EQ(backend.CallCount("DrawPrimitiveUP"), 1u);
  EXPECT_EQ(backend.CallCount("SetRenderTarget"), 2u);
  EXPECT_EQ(Recording().Texture(0), object.mD3DTexture);
}

}  // namespace
