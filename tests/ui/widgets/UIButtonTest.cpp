#include "ui/widgets/UIButton.h"

#include "data/ParserTokens.h"
#include "kernel/GamepadState.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "ui/files/UICommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::WriteFileBytes;

// The texture coordinates of a recorded quad, with the half texel of a 64 x 64 texture
// taken back out.
struct TUV {
  float u0, v0, u1, v1;
};
TUV UVOf(const TUIQuad& quad) {
  const float h = 0.5f / 64.0f;
  return TUV{quad.u[0] - h, quad.v[0] - h, quad.u[2] + h, quad.v[2] + h};
}
void ExpectUV(const TUV& got, const TUV& want, const std::string& what) {
  EXPECT_NEAR(got.u0, want.u0, 1e-4) << what;
  EXPECT_NEAR(got.v0, want.v0, 1e-4) << what;
  EXPECT_NEAR(got.u1, want.u1, 1e-4) << what;
  EXPECT_NEAR(got.v1, want.v1, 1e-4) << what;
}

class UIButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu = ui.Screen("Menu", 0);
    button = ui.Widget<CUIButton>("Ok", menu, KernelRect{100, 100, 200, 140}, "OK.TGA");
    ui.Show("Menu");
    ui.RecordEvents(button);
  }
  // One drawing of the button alone.
  std::vector<TUIQuad> Draw() {
    ui.renderer.quads.clear();
    button->Render(0.0f);
    return ui.renderer.quads;
  }

  CUIDriver ui;
  CUIObject* menu = nullptr;
  CUIButton* button = nullptr;
};

TEST_F(UIButtonTest, MouseClicksHotKeysAndPressesThatLeave) {
  button->mClickSound = 7;
  button->mHotKey = 'K';

  // A right click: EVENT 1 with the click sound; the press held the mouse and the focus.
  EXPECT_TRUE(ui.MouseDown(150, 120, true));
  EXPECT_TRUE(button->mPressed);
  EXPECT_NE(button->mPressTime, 0u);
  EXPECT_EQ(ui.Manager().mFocus, button);
  EXPECT_EQ(ui.window.captures, 1);
  EXPECT_TRUE(ui.MouseUp(150, 120, true));
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].EVENT, 1);
  EXPECT_EQ(ui.events[0].ID, button->GetId().value);
  EXPECT_EQ(ui.sound.played, (std::vector<std::pair<int32_t, int32_t>>{{7, 0}}));
  EXPECT_EQ(ui.Manager().mFocus, nullptr);
  EXPECT_GE(ui.window.captureReleases, 1);

  // The hot key: EVENT 0 without the sound.
  EXPECT_TRUE(ui.KeyDown('K'));
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[1].EVENT, 0);
  EXPECT_EQ(ui.sound.played.size(), 1u);

  // Pressed, moved off, released off: no click, and the button lets go.
  EXPECT_TRUE(ui.MouseDown(150, 120));
  ui.MouseMove(400, 400);
  EXPECT_TRUE(ui.MouseUp(400, 400));
  EXPECT_EQ(ui.events.size(), 2u);
  EXPECT_FALSE(button->mPressed);
  EXPECT_EQ(ui.Manager().mFocus, nullptr);
  ui.Tick();
  EXPECT_EQ(button->mPressTime, 0u);

  // A button that may not be pressed takes the press but never clicks.
  button->mNotPressable = true;
  EXPECT_TRUE(ui.MouseDown(150, 120));
  ui.MouseUp(150, 120);
  EXPECT_EQ(ui.events.size(), 2u);
  // Nor does a disabled one.
  button->mNotPressable = false;
  button->SetEnabled(false, false);
  ui.Click(150, 120);
  EXPECT_EQ(ui.events.size(), 2u);
}

// What a click does, in its order: the radio choice, the tutorial, the commands, the sound,
// then the event.
struct TTrail {
  std::vector<std::string> steps;
  CUIButton* button = nullptr;
  CRecordingUISound* sound = nullptr;
  bool sawRadio = false;
  bool sawSound = false;
  void Note(const char* step) {
    if (!sawRadio && button->mSelected) steps.push_back("radio"), sawRadio = true;
    if (!sawSound && !sound->played.empty()) steps.push_back("sound"), sawSound = true;
    steps.push_back(step);
  }
};
TTrail* gTrail = nullptr;

class CTrailHooks : public CUIHooks {
 public:
  void OnScreenShown(int32_t) override { gTrail->Note("tutorial"); }
};

TEST_F(UIButtonTest, AClickGoesRadioTutorialCommandsSoundThenEvent) {
  TTrail trail;
  trail.button = button;
  trail.sound = &ui.sound;
  gTrail = &trail;

  button->mRadioGroup = 1;
  button->mRadioValue = 4;
  button->mClickSound = 2;
  button->AddCommand(UI_COMMAND_CUSTOM, std::make_unique<CParserTokens>("CUSTOM 9"));
  ui.Manager().SetCustomCommandHandler([](CUIObject*, int32_t) { gTrail->Note("commands"); });
  button->AddEventHandler([](const CUIEvent*) {
    gTrail->Note("event");
    return false;
  });

  // A tutorial popup for the button's first press.
  CUIObject* tip = ui.Screen("Tip", 20);
  ui.Widget<CUIButton>("TipQuit", tip, KernelRect{0, 0, 10, 10}, nullptr);
  CTrailHooks hooks;
  ui.Manager().SetScreenHooks("Tip", &hooks);
  const std::string table = MakeTempDir("buttontutorial") + "/TUT.TXT";
  WriteFileBytes(table, "[Ok]\nPOPUP Tip\n");
  ui.Manager().LoadTutorialInfo(table.c_str());

  ui.ClickObject("Ok");
  EXPECT_EQ(trail.steps, (std::vector<std::string>{"radio", "tutorial", "commands", "sound", "event"}));
  ui.Manager().SetScreenHooks("Tip", nullptr);
  gTrail = nullptr;
}

TEST_F(UIButtonTest, RadioGroupsHoldOneValueAScreen) {
  CUIButton* group[3];
  for (int i = 0; i < 3; ++i) {
    group[i] = ui.Widget<CUIButton>(("Choice" + std::to_string(i)).c_str(), menu, KernelRect{0, 40 * i, 80, 40 * i + 30},
                                    "RADIO.TGA");
    group[i]->mRadioGroup = 1;
    group[i]->mRadioValue = static_cast<int16_t>(i * 10);
  }
  auto* other = ui.Widget<CUIButton>("OtherGroup", menu, KernelRect{0, 200, 80, 230}, nullptr);
  other->mRadioGroup = 2;
  other->mRadioValue = 10;
  other->mSelected = true;
  // The same group on another screen is another choice.
  auto* elsewhere = ui.Widget<CUIButton>("Elsewhere", ui.Screen("Options", 3), KernelRect{0, 0, 80, 30}, nullptr);
  elsewhere->mRadioGroup = 1;
  elsewhere->mRadioValue = 10;

  CUIManager& m = ui.Manager();
  EXPECT_EQ(m.GetRadioValue(menu, 1), 0);
  group[1]->Click(0, 0);
  EXPECT_EQ(std::vector<bool>({group[0]->mSelected, group[1]->mSelected, group[2]->mSelected}),
            std::vector<bool>({false, true, false}));
  EXPECT_EQ(m.GetRadioValue(group[2], 1), 10);
  EXPECT_TRUE(other->mSelected);
  EXPECT_FALSE(elsewhere->mSelected);

  m.SetRadioValue(other, 1, 20);
  EXPECT_EQ(m.GetRadioValue(menu, 1), 20);
  EXPECT_TRUE(group[2]->mSelected);
  EXPECT_FALSE(group[1]->mSelected);
  // A value no button has leaves the group without a choice.
  m.SetRadioValue(menu, 1, 5);
  EXPECT_EQ(m.GetRadioValue(menu, 1), 0);
  // A selected button draws pressed.
  m.SetRadioValue(menu, 1, 0);
  ui.renderer.quads.clear();
  group[0]->Render(0.0f);
  ExpectUV(UVOf(ui.renderer.quads.back()), {0.0f, 0.5f, 0.5f, 1.0f}, "selected");
}

TEST_F(UIButtonTest, EachStateDrawsItsCellOrTint) {
  struct {
    const char* what;
    bool hovered, pressed, enabled;
    TUV cell;
    uint32_t tint;
  } cases[] = {
      {"normal", false, false, true, {0.0f, 0.0f, 0.5f, 0.5f}, 0xFFEEEEEEu},
      {"hovered", true, false, true, {0.5f, 0.0f, 1.0f, 0.5f}, 0xFFF0F0F0u},
      {"pressed", true, true, true, {0.0f, 0.5f, 0.5f, 1.0f}, 0xFFFFFFFFu},
      {"disabled", true, true, false, {0.5f, 0.5f, 1.0f, 1.0f}, 0xAA808080u},
  };
  button->mHighlightColour = 0xFF00FF00u;
  for (const auto& c : cases) {
    button->mHovered = c.hovered;
    button->mPressed = c.pressed;
    button->SetEnabled(c.enabled, false);
    button->mSingleImage = false;
    std::vector<TUIQuad> quads = Draw();
    // A disabled button shows no highlight; the others glow behind the image.
    ASSERT_EQ(quads.size(), c.enabled && (c.hovered || c.pressed) ? 2u : 1u) << c.what;
    ExpectUV(UVOf(quads.back()), c.cell, c.what);
    EXPECT_EQ(quads.back().colour, c.enabled ? 0xFFFFFFFFu : c.tint) << c.what;
    EXPECT_EQ(quads.back().texture, ui.textures.handles["DATA/UI/TEXTURES/OK.TGA"]) << c.what;
    // A single image shows the state as a tint of the whole texture.
    button->mSingleImage = true;
    quads = Draw();
    ExpectUV(UVOf(quads.back()), {0.0f, 0.0f, 1.0f, 1.0f}, c.what);
    EXPECT_EQ(quads.back().colour, c.tint) << c.what;
  }
}

TEST(UIButtonHighlightTest, FramesComeFromTheSmallestSquareGrid) {
  CUIDriver ui;
  auto* button = ui.Widget<CUIButton>("B", ui.Screen("Menu", 0), KernelRect{0, 0, 64, 64}, nullptr);
  struct {
    int32_t frames, counter;
    TUV cell;
  } cases[] = {
      {0, 3, {0.0f, 0.0f, 1.0f, 1.0f}},         // one picture
      {1, 3, {0.0f, 0.0f, 1.0f, 1.0f}},
      {4, 3, {0.5f, 0.5f, 1.0f, 1.0f}},         // 2 x 2
      {5, 4, {0.0f, 0.25f, 0.25f, 0.5f}},       // 4 x 4: 2 x 2 holds only four
      {5, 7, {0.5f, 0.0f, 0.75f, 0.25f}},       // loops: frame 2
      {-8, 7, {0.75f, 0.25f, 1.0f, 0.5f}},      // plays once ...
      {-8, 30, {0.75f, 0.25f, 1.0f, 0.5f}},     // ... and holds frame 7
      {17, 16, {0.0f, 0.25f, 0.125f, 0.375f}},  // 8 x 8
  };
  for (const auto& c : cases) {
    button->mHighlightFrames = c.frames;
    button->mHighlightCounter = c.counter;
    TUV got{};
    button->GetHighlightCell(got.u0, got.v0, got.u1, got.v1);
    ExpectUV(got, c.cell, std::to_string(c.frames) + " frames at " + std::to_string(c.counter));
  }
}

TEST_F(UIButtonTest, AHoveredGlowCountsItsFramesOnAnimatedUpdates) {
  button->mHighlightColour = 0x80FFFFFFu;
  button->mHighlightFrames = -8;
  button->mHighlightAdditive = true;
  button->mHovered = true;
  std::vector<TUIQuad> quads = Draw();
  ASSERT_EQ(quads.size(), 2u);
  // A square about the middle: half the larger side, times HISIZE 2.
  EXPECT_FLOAT_EQ(quads[0].x[0], 150.0f - 100.0f - 0.5f);
  EXPECT_FLOAT_EQ(quads[0].x[2], 150.0f + 100.0f - 0.5f);
  EXPECT_EQ(quads[0].colour, 0x80FFFFFFu);
  EXPECT_TRUE(quads[0].additive);
  EXPECT_EQ(button->mHighlightCounter, 0);
  ui.Tick(12);
  EXPECT_EQ(button->mHighlightCounter, 12);
  TUV held{};
  button->GetHighlightCell(held.u0, held.v0, held.u1, held.v1);
  ExpectUV(held, {0.75f, 0.25f, 1.0f, 0.5f}, "held on frame 7");
  // Off the button the glow stops and starts again from its first frame.
  button->mHovered = false;
  EXPECT_EQ(Draw().size(), 1u);
  EXPECT_EQ(button->mHighlightCounter, -1);
  ui.Tick();
  EXPECT_EQ(button->mHighlightCounter, -1);
}

TEST_F(UIButtonTest, OrderBarExtrasColourTheIconAndItsCaption) {
  // A wide button showing a square icon: the short axis shows half as much of the cell.
  button->mIconScaleV = 0.25f;
  button->mDrawColour = 0x80FFFFFFu;
  button->SetText(u"Go");
  button->mBorderColour = 0xFF112233u;
  int callbacks = 0;
  button->mDrawCallback = [&callbacks](CUIButton&) { ++callbacks; };
  std::vector<TUIQuad> quads = Draw();
  ExpectUV(UVOf(quads.back()), {0.0f, 0.125f, 0.5f, 0.375f}, "icon");
  EXPECT_EQ(quads.back().colour, 0x80FFFFFFu);
  EXPECT_EQ(callbacks, 1);
  ASSERT_FALSE(ui.renderer.texts.empty());
  EXPECT_EQ(ui.renderer.texts.back().text, "Go");
  // The caption stands centred on one line in the middle of the button.
  EXPECT_EQ(ui.renderer.texts.back().rect, (KernelRect{100, 112, 200, 128}));
}

TEST_F(UIButtonTest, GamepadButtonsClickOnTheirPressedEdge) {
  button->mGamepadControl[0] = GamepadControlFromName("ButtonA");
  button->mGamepadControl[1] = GamepadControlFromName("ButtonB");
  gGamepadState.SetPadActive(0, true);
  gGamepadState.SetControl(0, button->mGamepadControl[1], true);
  ui.Tick();
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].EVENT, 1);
  // Held, the control has no new edge.
  ui.Tick();
  EXPECT_EQ(ui.events.size(), 1u);
  gGamepadState.SetControl(0, button->mGamepadControl[1], false);
  gGamepadState.SetControl(0, button->mGamepadControl[0], true);
  ui.Tick();
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[1].EVENT, 0);
  // The icon of the first control is drawn over the button's lower part.
  const std::vector<TUIQuad> quads = Draw();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[1].texture, ui.textures.handles["DATA/UI/TEXTURES/360/ButtonA.tga"]);
  EXPECT_FLOAT_EQ(quads[1].y[0], 140.0f - 8.0f - 0.5f);
  gGamepadState.SetPadActive(0, false);
}

TEST_F(UIButtonTest, AnAlwaysShownTooltipStandsOnTheButtonsLowerEdge) {
  button->mAlwaysTooltip = true;
  button->SetTooltipText(u"Play now", 0);
  Draw();
  // The image, then the tooltip's frame with a border of 4 round the measured text, its top
  // 20 percent of the height above the bottom.
  ASSERT_EQ(ui.renderer.quads.size(), 10u);
  EXPECT_FLOAT_EQ(ui.renderer.quads[1].x[0], 150.0f - 32.0f - 4.0f - 0.5f);
  EXPECT_FLOAT_EQ(ui.renderer.quads[1].y[0], 132.0f - 4.0f - 0.5f);
  EXPECT_FLOAT_EQ(ui.renderer.quads[3].x[1], 150.0f + 32.0f + 4.0f - 0.5f);
  ASSERT_EQ(ui.renderer.texts.size(), 1u);
  EXPECT_EQ(ui.renderer.texts[0].rect, (KernelRect{118, 132, 182, 148}));
}

TEST_F(UIButtonTest, FollowingItsParentKeepsTheOffset) {
  auto* panel = ui.Add("Panel", menu, {300, 300, 500, 500});
  auto* child = ui.Widget<CUIButton>("Child", panel, KernelRect{0, 0, 40, 20}, nullptr);
  child->mFollowParent = true;
  child->mOffsetX = 10;
  child->mOffsetY = 5;
  panel->Move(20, 30);
  ui.Tick();
  EXPECT_EQ(child->GetRect(), (KernelRect{330, 335, 370, 355}));
}

}  // namespace
