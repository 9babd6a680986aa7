// The effect sprites and battle marks: their per-update step, the quads they draw through the
// shared quad buffer, and how the mark list fills.
#include "engine/EngineDrawFixture.h"

#include "engine/device/Device.h"
#include "engine/maths/Matrix.h"
#include "engine/effects/DamageDecal.h"
#include "engine/effects/DecalQuads.h"
#include "engine/effects/FXDecal.h"
#include "kernel/maths/KernelRandom.h"

#include <gmock/gmock.h>

#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;

CFXDecalEntry Sprite(std::uint8_t life) {
  CFXDecalEntry e{};
  e.position[0] = 64.0f;
  e.size = 256;  // two world units
  e.sizeFactor = 256;
  e.colour = 0xFF808080u;
  e.life = life;
  return e;
}

class Decals : public EngineDrawFixture {};

TEST_F(Decals, FiveThousandSpritesDrawInThreeCallsOf2048_2048And904Quads) {
  CFXDecal decal(8192, "PAGE.TGA");
  for (int i = 0; i < 5000; ++i) decal.Add(Sprite(10));
  backend.ClearLog();
  decal.Render(device.get(), CMMatrix());
  EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 8192, 0, 4096)",
                                   "DrawIndexedPrimitive(4, 0, 0, 8192, 0, 4096)",
                                   "DrawIndexedPrimitive(4, 0, 0, 3616, 0, 1808)"));
}

TEST_F(Decals, ASpriteWithNoLifeLeftIsDrawnUntilTheNextUpdateTakesItAway) {
  CFXDecal decal(16, "PAGE.TGA");
  CFXDecalEntry last = Sprite(5);
  last.position[0] = 99.0f;
  decal.Add(Sprite(1));
  decal.Add(last);
  decal.Update();  // the first reaches life 0 and stays
  ASSERT_EQ(decal.GetCount(), 2u);
  EXPECT_EQ(decal.GetEntries()[0].life, 0);
  backend.ClearLog();
  decal.Render(device.get(), CMMatrix());
  EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)"));
  decal.Update();  // gone: the last sprite moved into its slot and took its own step
  ASSERT_EQ(decal.GetCount(), 1u);
  EXPECT_EQ(decal.GetEntries()[0].position[0], 99.0f);
  EXPECT_EQ(decal.GetEntries()[0].life, 3);
}

TEST_F(Decals, AnUpdateStepsColourFrameSizePositionAndVelocity) {
  CFXDecal decal(4, "PAGE.TGA");
  CFXDecalEntry e = Sprite(200);
  e.colour = 0x10F00005u;  // a 0x10, r 0xF0, g 0x00, b 0x05
  e.colourChange[0] = 20;   // red clamps at 255
  e.colourChange[1] = -3;   // green clamps at 0
  e.colourChange[2] = 7;
  e.colourChange[3] = -1;
  e.velocity[0] = 1024;     // two units an update
  e.velocity[1] = 0;
  e.gravity = -5;
  e.sizeFactor = 384;       // x 1.5
  e.frameStep = 8;          // one cell an update
  decal.Add(e);
  decal.Update();
  const CFXDecalEntry& s = decal.GetEntries()[0];
  EXPECT_EQ(s.colour, 0x0FFF000Cu);
  EXPECT_EQ(s.size, 384);
  EXPECT_EQ(s.position[0], 66.0f);
  EXPECT_EQ(s.velocity[1], -5);
  EXPECT_EQ(s.frame, 8);
  EXPECT_EQ(s.life, 199);
  // With 4 cells a side the frame wraps at 128: 16 cells of 8 updates... here of 1.
  for (int i = 0; i < 15; ++i) decal.Update();
  EXPECT_EQ(decal.GetEntries()[0].frame, 0);
  // A step back from frame 0 wraps to the last frame of the page.
  decal.GetEntries()[0].frameStep = -1;
  decal.Update();
  EXPECT_EQ(decal.GetEntries()[0].frame, 127);
}

TEST_F(Decals, AQuadFacesTheCameraAndShowsItsCellInsetByHalfATexel) {
  CFXDecal decal(4, "PAGE.TGA");  // a missing page: the 32 x 32 placeholder
  CFXDecalEntry e = Sprite(10);
  e.frame = 5 * 8;  // cell 5 of 4 x 4: column 1, row 1
  decal.Add(e);
  CMMatrix view;  // right along x, up along y
  decal.Render(device.get(), view);
  CMVertexBuffer* quads = nullptr;
  device->GetQuadBatch(&quads, nullptr, nullptr);
  const auto v = Records<CMDecalVertex>(quads, 4);
  const float in = 0.5f / 32.0f;
  EXPECT_FLOAT_EQ(v[0].x, 62.0f);
  EXPECT_FLOAT_EQ(v[0].y, 2.0f);
  EXPECT_FLOAT_EQ(v[2].x, 66.0f);
  EXPECT_FLOAT_EQ(v[2].y, -2.0f);
  EXPECT_FLOAT_EQ(v[0].u, 0.25f + in);
  EXPECT_FLOAT_EQ(v[0].v, 0.25f + in);
  EXPECT_FLOAT_EQ(v[2].u, 0.5f - in);
  EXPECT_FLOAT_EQ(v[2].v, 0.5f - in);
  EXPECT_EQ(v[1].colour, 0xFF808080u);
}

TEST_F(Decals, SpritesBlendAsTheirPageSays) {
  struct Case {
    std::uint8_t alphaTest, alphaBlend;
    const char* blend;      // ALPHABLENDENABLE at the draw
    const char* source;     // SRCBLEND
    const char* fog;        // FOGENABLE ("" when not touched)
    const char* alphaTestOn;
  };
  const Case cases[] = {
      {0, 0, "1", "2", "0", ""},   // additive, fog off
      {0, 1, "1", "5", "0", ""},   // source alpha; fog as the scene (off here)
      {1, 0, "0", "", "0", "1"},   // alpha-tested, not blended
  };
  for (const Case& c : cases) {
    CFXDecal decal(4, "PAGE.TGA");
    decal.mAlphaTest = c.alphaTest;
    decal.mAlphaBlend = c.alphaBlend;
    decal.Add(Sprite(3));
    backend.ClearLog();
    decal.Render(device.get(), CMMatrix());
    SCOPED_TRACE(testing::Message() << int(c.alphaTest) << int(c.alphaBlend));
    EXPECT_EQ(StateAtDraw("SetRenderState(27, "), c.blend);
    EXPECT_EQ(StateAtDraw("SetRenderState(19, "), c.source);
    EXPECT_EQ(StateAtDraw("SetRenderState(28, "), c.fog);
    EXPECT_EQ(StateAtDraw("SetRenderState(15, "), c.alphaTestOn);
    EXPECT_EQ(StateAtDraw("SetRenderState(14, "), "0");  // no z writes
    // Afterwards: source-alpha blending and z writes as the rest of the scene expects.
    EXPECT_EQ(Recording().RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(Recording().RenderState(D3DRS_ZWRITEENABLE), 1u);
  }
}

TEST_F(Decals, NothingToDrawTouchesNoDeviceState) {
  CFXDecal sprites(4, "PAGE.TGA");
  CDamageDecal marks(nullptr, nullptr, nullptr);
  backend.ClearLog();
  sprites.Render(device.get(), CMMatrix());
  marks.Render(device.get(), CMMatrix());
  EXPECT_TRUE(backend.Log().empty());
}

TEST_F(Decals, The1025thMarkReplacesAPseudoRandomEarlierOne) {
  CDamageDecal marks(nullptr, nullptr, nullptr);
  for (int i = 0; i < 1024; ++i) marks.AddMark({{float(i), 0, 0}, 1.0f, 0xFFFFFFFFu, 0, 0});
  marks.AddMark({{-1.0f, 0, 0}, 1.0f, 0xFFFFFFFFu, 0, 0});
  EXPECT_EQ(marks.GetCount(), 1024u);
  int replaced = -1;
  int changed = 0;
  for (int i = 0; i < 1024; ++i) {
    if (marks.GetMark(i).position[0] != float(i)) {
      replaced = i;
      ++changed;
    }
  }
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(marks.GetMark(replaced).position[0], -1.0f);
  // The marks' generator starts from its constant with every decal: the same slot again.
  CDamageDecal again(nullptr, nullptr, nullptr);
  for (int i = 0; i < 1025; ++i) again.AddMark({{float(i), 0, 0}, 1.0f, 0, 0, 0});
  EXPECT_EQ(again.GetMark(replaced).position[0], 1024.0f);
}

TEST_F(Decals, MarksDrawOneRunPerTextureOfTheirGroup) {
  CMTexture a(4, 4, 0x8888), b(4, 4, 0x8888), c(4, 4, 0x8888);
  for (CMTexture* t : {&a, &b, &c}) device->CreateTexture(t, true);
  CDamageDecal marks(&a, &b, &c);
  for (std::uint8_t group : {2, 2, 0, 3, 1, 4}) marks.AddMark({{0, 0, 0}, 1.0f, 0xFFFFFFFFu, group, 9});
  backend.ClearLog();
  marks.Render(device.get(), CMMatrix());
  // Group 2 first (texture c, though a is bound at the start), then 0 and 3 (a), then 1 and 4 (b).
  EXPECT_THAT(Draws(), ElementsAre("DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)", "DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)",
                                   "DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)"));
  const std::string first = StateAtDraw("SetTexture(0, ", 0);
  const std::string second = StateAtDraw("SetTexture(0, ", 1);
  const std::string third = StateAtDraw("SetTexture(0, ", 2);
  const auto bound = backend.Calls("SetTexture");
  ASSERT_EQ(bound.size(), 5u);  // a at the start, c, a, b, and none at the end
  EXPECT_EQ(bound[0], "SetTexture(0, " + second + ")");
  EXPECT_NE(first, second);
  EXPECT_NE(third, second);
  EXPECT_NE(third, first);
  EXPECT_EQ(bound.back(), "SetTexture(0, null)");
  EXPECT_EQ(StateAtDraw("SetRenderState(20, "), "2");  // additive: ONE, ONE
  for (CMTexture* t : {&a, &b, &c}) t->Release();
}

TEST_F(Decals, MarksSortStablyEmptyForTheNextFrameAndTakeNewSheets) {
  CDamageDecal marks(nullptr, nullptr, nullptr);
  // Sorted by x, largest first; the two at x = 5 keep the order they were added in.
  for (auto [x, cell] : {std::pair{1.0f, 0}, {5.0f, 1}, {3.0f, 2}, {5.0f, 3}, {9.0f, 4}})
    marks.AddMark({{x, 0, 0}, 1.0f, 0xFFFFFFFFu, 0, static_cast<std::uint8_t>(cell)});
  marks.SortMarks([](const CDamageMark& a, const CDamageMark& b) {
    return static_cast<std::int32_t>(b.position[0]) - static_cast<std::int32_t>(a.position[0]);
  });
  std::vector<int> cells;
  for (std::uint32_t i = 0; i < marks.GetCount(); ++i) cells.push_back(marks.GetMark(i).cell);
  EXPECT_THAT(cells, ElementsAre(4, 1, 3, 2, 0));

  marks.Clear();
  EXPECT_EQ(marks.GetCount(), 0u);
  backend.ClearLog();
  marks.Render(device.get(), CMMatrix());
  EXPECT_TRUE(backend.Log().empty());  // an emptied store draws nothing

  CMTexture a(4, 4, 0x8888), b(4, 4, 0x8888), c(4, 4, 0x8888);
  marks.SetTextures(&a, &b, &c);
  EXPECT_EQ(marks.GetTexture(0), &a);
  EXPECT_EQ(marks.GetTexture(2), &c);
  EXPECT_EQ(marks.GetTexture(4), &b);  // groups past 2 wrap
}

}  // namespace
