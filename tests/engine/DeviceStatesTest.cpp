/*
 * Compares the Direct3D calls made by CMDevice's state methods with an exact list, in order. The
 * fixture creates the device and empties the call log, so a test starts from the states set at
 * creation. Some methods remember the last value and skip repeats, so a call that is absent from
 * the log matters as much as one that is present. The small helpers build the expected lines in
 * the log's own text form. The scene and fixed-function presets also read global variables, which
 * the fixture puts back after each test.
 */
#include "DeviceFixture.h"

#include "engine/maths/Matrix.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <gmock/gmock.h>

#include <bit>
#include <deque>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Builds a line as the backend logs it, with the values in decimal and separated by a comma and a
// space: RS(D3DRS_LIGHTING, 0) gives "SetRenderState(137, 0)". Enum values must therefore be
// compared as numbers, and colours written in hex turn up in decimal.
std::string Line(const char* name, std::initializer_list<unsigned long long> args) {
  std::string line = std::string(name) + "(";
  bool first = true;
  for (unsigned long long a : args) {
    line += (first ? "" : ", ") + std::to_string(a);
    first = false;
  }
  return line + ")";
}
std::string RS(unsigned state, unsigned long long value) { return Line("SetRenderState", {state, value}); }
std::string TSS(unsigned stage, unsigned type, unsigned long long value) {
  return Line("SetTextureStageState", {stage, type, value});
}
std::string SS(unsigned sampler, unsigned type, unsigned long long value) {
  return Line("SetSamplerState", {sampler, type, value});
}

class DeviceStates : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
    // Creating the device sets many states itself; without this they would come first in each
    // test's log.
    backend.ClearLog();
  }
  void TearDown() override {
    // These globals outlive the device, so a value left by one test would change the presets in
    // the next.
    gSquadLightIndex = -1;
    gSquadAmbientColour = 0;
    gSquadMipBias = 0.0f;
    gEngineWorldMatrix = CMMatrix();
    gFrameFogOn = false;
    gFrameRendererFog = false;
    // The textures are released ahead of the base fixture's teardown, while the device they were
    // created on is still there.
    for (CMTexture& texture : textures) {
      texture.Release();
    }
    DeviceFixture::TearDown();
  }
  // The creation goes through the recording backend too, so a test that checks the log clears it
  // after making its textures.
  CMTexture* MakeTexture(std::uint32_t flags) {
    CMTexture& texture = textures.emplace_back();
    texture.mFlags = flags;
    device->GetD3DDevice()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture.mD3DTexture);
    return &texture;
  }
  // The expected line for binding a texture: "SetTexture(0, null)" for none, otherwise the
  // backend's id after a #. The id is read from the Direct3D texture, so that must already exist.
  std::string Bind(unsigned stage, const CMTexture* texture) {
    if (!texture) return "SetTexture(" + std::to_string(stage) + ", null)";
    auto id = dynamic_cast<GfxRecordingTexture*>(texture->mD3DTexture)->Id();
    return "SetTexture(" + std::to_string(stage) + ", #" + std::to_string(id) + ")";
  }

  // A deque, because MakeTexture hands out pointers to its elements and adding at the end of a
  // deque does not move the ones already there.
  std::deque<CMTexture> textures;
};

TEST_F(DeviceStates, AlphaTestReferenceIsClampedAndScaled) {
  struct Case {
    int function;
    float reference;
    std::uint32_t ref;
    std::uint32_t func;
  };
  // The reference is limited to 0..1, multiplied by 255 and cut off, not rounded: 0.999 gives
  // 254.7 and so 254, 0.25 gives 63.75 and so 63. NaN ends up as 0. The function is an index into
  // the engine's own table, which is ordered differently from the D3DCMP values.
  const Case cases[] = {
      {2, 0.50196081f, 128, D3DCMP_GREATER},
      {0, 1.5f, 255, D3DCMP_NEVER},
      {7, -0.2f, 0, D3DCMP_NOTEQUAL},
      {1, 1.0f, 255, D3DCMP_ALWAYS},
      {3, 0.999f, 254, D3DCMP_LESS},
      {4, std::numeric_limits<float>::quiet_NaN(), 0, D3DCMP_GREATEREQUAL},
      {5, 0.25f, 63, D3DCMP_LESSEQUAL},
      {6, 0.0f, 0, D3DCMP_EQUAL},
  };
  for (const Case& c : cases) {
    backend.ClearLog();
    device->SetAlphaTest(c.function, c.reference);
    EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_ALPHAREF, c.ref), RS(D3DRS_ALPHAFUNC, c.func))) << c.function;
  }
  backend.ClearLog();
  device->SetAlphaTest(8, 0.5f);  // outside the table: the function is left alone
  // The reference is still sent although the function is refused: 0.5 * 255 = 127.5, cut to 127.
  EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_ALPHAREF, 127)));
}

TEST_F(DeviceStates, BlendAndCullIndicesOutsideTheirTablesChangeNothing) {
  // The two indices are checked separately: source 6 is valid and is sent, destination 9 is
  // dropped and the old factor stays.
  device->SetBlendFunc(6, 9);
  EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)));
  EXPECT_EQ(Recording().RenderState(D3DRS_DESTBLEND), D3DBLEND_ZERO);
  const std::uint32_t factors[8] = {D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
                                    D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  for (int i = 0; i < 8; ++i) {
    // i and 7 - i are never equal for whole numbers, so swapped source and destination would be
    // noticed at every step.
    device->SetBlendFunc(i, 7 - i);
    EXPECT_EQ(Recording().RenderState(D3DRS_SRCBLEND), factors[i]);
    EXPECT_EQ(Recording().RenderState(D3DRS_DESTBLEND), factors[7 - i]);
  }
  backend.ClearLog();
  // The nearest values outside the tables: -1 and 8 for the eight blend factors, and 3 for the
  // three cull modes below.
  device->SetBlendFunc(-1, 8);
  device->SetCullMode(3);
  EXPECT_THAT(backend.Log(), IsEmpty());
  const std::uint32_t culls[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
  for (int i = 0; i < 3; ++i) {
    device->SetCullMode(i);
    EXPECT_EQ(Recording().RenderState(D3DRS_CULLMODE), culls[i]);
  }
}

TEST_F(DeviceStates, LightingAndAlphaTestAreCached) {
  device->LightingOn();  // on since creation: nothing to do
  EXPECT_THAT(backend.Log(), IsEmpty());
  device->LightingOff();
  device->LightingOff();
  // The extra true sends the state even when the remembered value is already the same.
  device->LightingOff(true);
  device->LightingOn();
  device->EnableAlphaTest(false);
  device->EnableAlphaTest(true);
  device->EnableAlphaTest(true);
  device->EnableAlphaTest(true, true);
  // Eight calls leave five lines. The second LightingOff, the first EnableAlphaTest(false) and the
  // second EnableAlphaTest(true) change nothing and are skipped, while the two forced calls get
  // through.
  EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_LIGHTING, 0), RS(D3DRS_LIGHTING, 0), RS(D3DRS_LIGHTING, 1),
                                         RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHATESTENABLE, 1)));
}

TEST_F(DeviceStates, TheStageZeroTextureIsBoundOnlyWhenItChanges) {
  CMTexture* plain = MakeTexture(0);
  CMTexture* tested = MakeTexture(CMTexture::FLAG_ALPHATEST | CMTexture::FLAG_UNLIT);
  backend.ClearLog();
  device->SetTexture(plain);
  device->SetTexture(plain);
  EXPECT_THAT(backend.Log(), ElementsAre(Bind(0, plain)));

  backend.ClearLog();
  device->SetTexture(tested);
  device->SetTexture(plain);
  // The states that follow from the texture's flags are sent before the texture itself. A texture
  // without the flags puts both states back, so nothing leaks from one texture to the next.
  EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_LIGHTING, 0), Bind(0, tested),
                                         RS(D3DRS_ALPHATESTENABLE, 0), RS(D3DRS_LIGHTING, 1), Bind(0, plain)));

  backend.ClearLog();
  device->SetTexture(tested, true);  // keep lighting as it is
  device->SetTexture(nullptr, true);
  device->SetTexture(nullptr);
  // Lighting was on before these calls and stays on, because the second argument keeps the unlit
  // flag from being applied. Binding no texture turns the alpha test off again. The last call
  // finds nothing to change and adds no line.
  EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_ALPHATESTENABLE, 1), Bind(0, tested), RS(D3DRS_ALPHATESTENABLE, 0),
                                         Bind(0, nullptr)));
  EXPECT_EQ(device->GetLastTexture(), nullptr);

  backend.ClearLog();
  device->SetStageTexture(0, plain);  // uncached, on any stage
  device->SetStageTexture(2, plain);
  device->SetStageTexture(2, nullptr);
  EXPECT_THAT(backend.Log(), ElementsAre(Bind(0, plain), Bind(2, plain), Bind(2, nullptr)));
}

TEST_F(DeviceStates, WrappersSetExactlyTheirStates) {
  struct Case {
    const char* name;
    std::function<void(CMDevice&)> call;
    std::vector<std::string> expected;
  };
  // The bare numbers are Direct3D's own enum values. For a texture stage, types 1 to 3 are the
  // colour operation and its two arguments, 4 to 6 the same for alpha; operation 1 disables, 2
  // selects the first argument and 4 modulates. For a sampler, 1 and 2 are the U and V addressing,
  // 5 and 6 the magnifying and minifying filters. The arguments are set before the operation that
  // uses them, and that order is checked too.
  const Case cases[] = {
      {"EnableZ", [](CMDevice& d) { d.EnableZ(false); }, {RS(D3DRS_ZENABLE, 0)}},
      {"EnableZWrite", [](CMDevice& d) { d.EnableZWrite(true); }, {RS(D3DRS_ZWRITEENABLE, 1)}},
      {"EnableAlphaBlend", [](CMDevice& d) { d.EnableAlphaBlend(true); }, {RS(D3DRS_ALPHABLENDENABLE, 1)}},
      {"EnableFog", [](CMDevice& d) { d.EnableFog(true); }, {RS(D3DRS_FOGENABLE, 1)}},
      {"SetSpecular", [](CMDevice& d) { d.SetSpecular(false); }, {RS(D3DRS_SPECULARENABLE, 0)}},
      {"SetTextureFactor", [](CMDevice& d) { d.SetTextureFactor(0x80FF0000u); }, {RS(D3DRS_TEXTUREFACTOR, 0x80FF0000u)}},
      {"SetFogColour", [](CMDevice& d) { d.SetFogColour(0x00808080u); }, {RS(D3DRS_FOGCOLOR, 0x00808080u)}},
      {"SetLinearFilter", [](CMDevice& d) { d.SetLinearFilter(1); }, {SS(1, 5, 2), SS(1, 6, 2)}},
      {"SetPointFilter", [](CMDevice& d) { d.SetPointFilter(0); }, {SS(0, 5, 1), SS(0, 6, 1)}},
      {"SetWrap", [](CMDevice& d) { d.SetWrap(2); }, {SS(2, 1, 1), SS(2, 2, 1)}},
      {"SetClamp", [](CMDevice& d) { d.SetClamp(3); }, {SS(3, 1, 3), SS(3, 2, 3)}},
      {"SetStageTextureOnly",
       [](CMDevice& d) { d.SetStageTextureOnly(); },
       {TSS(0, 2, 2), TSS(0, 3, 1), TSS(0, 1, 2), TSS(0, 5, 2), TSS(0, 6, 1), TSS(0, 4, 2)}},
      {"SetStageModulateColour",
       [](CMDevice& d) { d.SetStageModulateColour(1); },
       {TSS(1, 2, 2), TSS(1, 3, 1), TSS(1, 1, 4), TSS(1, 5, 2), TSS(1, 6, 1), TSS(1, 4, 2)}},
      {"SetStageModulate",
       [](CMDevice& d) { d.SetStageModulate(2); },
       {TSS(2, 2, 2), TSS(2, 3, 1), TSS(2, 1, 4), TSS(2, 5, 2), TSS(2, 6, 1), TSS(2, 4, 4)}},
      {"DisableStage", [](CMDevice& d) { d.DisableStage(1); }, {TSS(1, 1, 1), TSS(1, 4, 1)}},
      {"Clear",
       [](CMDevice& d) { d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0); },
       {"Clear(0, 3, 4278255360, 1, 0)"}},
      {"LightEnable", [](CMDevice& d) { d.LightEnable(3, true); }, {"LightEnable(3, 1)"}},
      {"SetViewport",
       [](CMDevice& d) { d.SetViewport({10, 20, 300, 200, 0.0f, 1.0f}); },
       {"SetViewport(10, 20, 300, 200, 0, 1)"}},
      {"SetTransform", [](CMDevice& d) { d.SetTransform(D3DTS_VIEW, CMMatrix()); }, {"SetTransform(2)"}},
  };
  // The cases share one device and their states carry over, so an entry must not depend on a state
  // being unset.
  for (const Case& c : cases) {
    backend.ClearLog();
    c.call(*device);
    EXPECT_THAT(backend.Log(), ElementsAreArray(c.expected)) << c.name;
  }
  // Reads back the viewport set by the SetViewport entry of the table; no later entry changes it.
  EXPECT_EQ(device->GetViewport().Width, 300u);
}

TEST_F(DeviceStates, TransformsAndLightsReachTheDevice) {
  CMMatrix world;
  // One value in the translation row and one off the diagonal: a transposed matrix would move both
  // and fail the checks below.
  world.m[3][0] = 5.0f;
  world.m[0][1] = 0.5f;
  device->SetTransform(D3DTS_WORLD, world);
  EXPECT_EQ(Recording().Transform(D3DTS_WORLD).m[3][0], 5.0f);
  EXPECT_EQ(Recording().Transform(D3DTS_WORLD).m[0][1], 0.5f);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0.0f, -1.0f, 0.0f};
  device->SetLight(1, light);
  device->LightEnable(1, true);
  EXPECT_TRUE(Recording().LightEnabled(1));
  EXPECT_EQ(Recording().Light(1).Direction.y, -1.0f);
}

TEST_F(DeviceStates, TextureLocksAreTriedTwice) {
  CMTexture none;
  D3DLOCKED_RECT locked{};
  // A texture object without a Direct3D texture, and no object at all, both make the lock fail
  // instead of crashing.
  EXPECT_FALSE(device->LockTexture(&none, &locked, false));
  EXPECT_FALSE(device->LockTexture(nullptr, &locked, false));

  CMTexture dynamic;
  ASSERT_EQ(device->GetD3DDevice()->CreateTexture(16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                  &dynamic.mD3DTexture),
            D3D_OK);
  backend.ClearLog();
  ASSERT_TRUE(device->LockTexture(&dynamic, &locked, true));
  // 16 pixels of 4 bytes make a row of 64 bytes.
  EXPECT_EQ(locked.Pitch, 64);
  EXPECT_FALSE(device->LockTexture(&dynamic, &locked, false));  // already locked: both tries fail
  device->UnlockTexture(&dynamic);
  auto id = std::to_string(dynamic_cast<GfxRecordingTexture*>(dynamic.mD3DTexture)->Id());
  // The first lock works at once and takes one call, with 8192 being D3DLOCK_DISCARD. The refused
  // lock shows up twice with no flags, which is the retry. One unlock balances the single lock
  // that succeeded.
  EXPECT_THAT(backend.Log(), ElementsAre("LockRect(#" + id + ", 0, 8192)", "LockRect(#" + id + ", 0, 0)",
                                         "LockRect(#" + id + ", 0, 0)", "UnlockRect(#" + id + ", 0)"));
  dynamic.Release();
}

TEST_F(DeviceStates, DefaultPresetSetsExactlyItsStates) {
  device->SetDefaultStates();
  // The alpha test is already off at this point, yet its state is in the list: the preset sends it
  // without regard to the cache, so it also works when the real state is not known. The reference
  // and function are the pair that SetAlphaTest(7, 0) sends.
  std::vector<std::string> expected = {"SetMaterial()",
                                       RS(D3DRS_ALPHAREF, 0),
                                       RS(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL),
                                       RS(D3DRS_ALPHATESTENABLE, 0),
                                       RS(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
                                       RS(D3DRS_SPECULARENABLE, 0),
                                       RS(D3DRS_FOGENABLE, 0),
                                       RS(D3DRS_CULLMODE, D3DCULL_CW)};
  // Stage n reads texture coordinate set n, and all eight stages are switched off first. Seven
  // calls a stage make 56 lines.
  for (unsigned stage = 0; stage < 8; ++stage) {
    expected.push_back(TSS(stage, D3DTSS_TEXCOORDINDEX, stage));
    expected.push_back(TSS(stage, D3DTSS_COLOROP, D3DTOP_DISABLE));
    expected.push_back(TSS(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE));
    expected.push_back(SS(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR));
    expected.push_back(SS(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
    expected.push_back(SS(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR));
    expected.push_back(SS(stage, D3DSAMP_MIPMAPLODBIAS, 0));
  }
  // Stage 0 is then switched on again with the same six calls as SetStageModulate(0), so this must
  // come after the loop.
  for (const std::string& line : {TSS(0, 2, 2), TSS(0, 3, 1), TSS(0, 1, 4), TSS(0, 5, 2), TSS(0, 6, 1), TSS(0, 4, 4)}) {
    expected.push_back(line);
  }
  expected.push_back(RS(D3DRS_NORMALIZENORMALS, 1));
  EXPECT_THAT(backend.Log(), ElementsAreArray(expected));
  // The log line for the material carries no values, so they are read from the device.
  const D3DMATERIAL9& material = Recording().Material();
  EXPECT_EQ(material.Diffuse.a, 1.0f);
  EXPECT_EQ(material.Ambient.g, 1.0f);
  EXPECT_EQ(material.Specular.r, 0.0f);
  EXPECT_EQ(material.Power, 0.0f);
}

TEST_F(DeviceStates, SquadPresetsSwapTheLightsAndBias) {
  // A light index of 0 or more makes the presets swap light 0 for this one; -1, used further down,
  // means there is none.
  gSquadLightIndex = 2;
  gSquadAmbientColour = 0x00404040u;
  gSquadMipBias = -0.5f;
  gEngineWorldMatrix.m[3][1] = 9.0f;
  gFrameRendererFog = true;
  // These are the ordinary ambient colour and mip bias, which the fixed-function preset has to
  // bring back after the scene preset has put the squad values in their place.
  device->SetAmbientColour(0x00202020u);
  device->SetMipBias(0.25f);

  device->SetSceneStates();
  // Direct3D takes the bias as the bits of a float in an integer, hence the bit_cast. Transform
  // 256 is D3DTS_WORLD, loaded from the engine's world matrix.
  EXPECT_THAT(backend.Log(),
              ElementsAre(RS(D3DRS_SPECULARENABLE, 1), RS(D3DRS_FOGENABLE, 1), "LightEnable(0, 0)", "LightEnable(2, 1)",
                          RS(D3DRS_AMBIENT, 0x00404040u), SS(0, 8, std::bit_cast<std::uint32_t>(-0.5f)),
                          "SetTransform(256)"));
  EXPECT_EQ(Recording().Transform(D3DTS_WORLD).m[3][1], 9.0f);

  backend.ClearLog();
  device->SetFixedFunctionStates();
  // Light 0, the ambient colour and the bias return to their ordinary values and the shaders are
  // unbound. Specular and fog are not touched here, so they stay as the scene preset left them.
  EXPECT_THAT(backend.Log(),
              ElementsAre(RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
                          SS(0, 8, std::bit_cast<std::uint32_t>(0.25f)), "LightEnable(0, 1)", "LightEnable(2, 0)",
                          RS(D3DRS_AMBIENT, 0x00202020u), "SetVertexShader(null)", "SetPixelShader(null)"));

  // Fog already on for the frame, lighting off, no squad light.
  gSquadLightIndex = -1;
  gFrameFogOn = true;
  // Done before the log is cleared, so that the only lighting line below is the preset turning it
  // on again.
  device->LightingOff();
  backend.ClearLog();
  device->SetSceneStates();
  // With fog already on for the frame, neither specular nor fog is sent, and without a squad light
  // the light and ambient swap is left out. The bias and the world matrix are sent regardless.
  EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_LIGHTING, 1), SS(0, 8, std::bit_cast<std::uint32_t>(-0.5f)),
                                         "SetTransform(256)"));
  backend.ClearLog();
  device->SetFixedFunctionStates();
  EXPECT_THAT(backend.Log(), ElementsAre(RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
                                         SS(0, 8, std::bit_cast<std::uint32_t>(0.25f)), "SetVertexShader(null)",
                                         "SetPixelShader(null)"));
}

}  // namespace
