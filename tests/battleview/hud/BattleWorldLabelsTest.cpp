// Texts at the screen point of a place in the world: centred there, never for a point behind
// the camera even when its projection lands on the screen; the editor's unit labels only in
// the editor, for units still on the map with a text.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/hud/BattleWorldLabels.h"
#include "engine/scene/Camera.h"

#include <gtest/gtest.h>

#include <string>

namespace battleviewtest {
namespace {

// A camera at the origin looking along +z on a 1000 x 500 screen.
CMCamera LookingAlongZ() {
  CMCamera camera;
  camera.mEye = CMVector3(0.0f, 0.0f, 0.0f);
  camera.mForward = CMVector3(0.0f, 0.0f, 1.0f);
  camera.mUp = CMVector3(0.0f, 1.0f, 0.0f);
  camera.mFieldOfView = 90.0f;
  camera.mNear = 1.0f;
  camera.mFar = 1000.0f;
  camera.BuildView();
  CMMatrix projection;
  CMCamera::SetProjection(1000.0f, 500.0f, camera, projection, nullptr);
  return camera;
}

class BattleWorldLabelsTest : public BattleViewFixture {};

TEST_F(BattleWorldLabelsTest, ALabelIsCentredOnItsPointAndNeverDrawnBehindTheCamera) {
  const CMCamera camera = LookingAlongZ();
  struct {
    const char* what;
    float position[3];
    bool drawn;
  } cases[] = {
      {"ahead, on the axis", {0.0f, 0.0f, 100.0f}, true},
      {"ahead, off the axis", {20.0f, -10.0f, 100.0f}, true},
      {"behind, on the axis: projects to the centre", {0.0f, 0.0f, -100.0f}, false},
      {"behind, off the axis", {-20.0f, 10.0f, -100.0f}, false},
      {"on the eye's plane", {10.0f, 0.0f, 0.0f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seams.ui.texts.clear();
    CBattleWorldLabels::DrawWorldLabel(seams.ui, camera, 1000, 500, c.position, u"Ford", 3);
    ASSERT_EQ(seams.ui.texts.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const auto& text = seams.ui.texts[0];
    EXPECT_EQ(text.text, u"Ford");
    EXPECT_EQ(text.font, 3);
    EXPECT_EQ(text.flags, 1u);
    EXPECT_EQ(text.colour, 0xFFFFFFFFu);
    EXPECT_EQ(text.rect.right - text.rect.left, 300);
    EXPECT_EQ(text.rect.bottom - text.rect.top, 120);
  }
  // Right of and below the axis lands right of and below the screen's centre.
  seams.ui.texts.clear();
  CBattleWorldLabels::DrawWorldLabel(seams.ui, camera, 1000, 500, {0.0f, 0.0f, 100.0f}, u"A", 0);
  CBattleWorldLabels::DrawWorldLabel(seams.ui, camera, 1000, 500, {20.0f, -10.0f, 100.0f}, u"B", 0);
  ASSERT_EQ(seams.ui.texts.size(), 2u);
  EXPECT_EQ(seams.ui.texts[0].rect, (KernelRect{500 - 150, 250 - 60, 500 + 150, 250 + 60}));
  EXPECT_GT(seams.ui.texts[1].rect.left, seams.ui.texts[0].rect.left);
  EXPECT_GT(seams.ui.texts[1].rect.top, seams.ui.texts[0].rect.top);
  // A label of another colour (the AI points' and teams' labels).
  CBattleWorldLabels::DrawWorldLabel(seams.ui, camera, 1000, 500, {0.0f, 0.0f, 100.0f}, u"C", 0, 0xFF00FF00u);
  ASSERT_EQ(seams.ui.texts.size(), 3u);
  EXPECT_EQ(seams.ui.texts[2].colour, 0xFF00FF00u);
}

TEST_F(BattleWorldLabelsTest, TheEditorLabelsUnitsOnTheMapThatHaveAText) {
  CBattleViewPresenter presenter;
  presenter.Attach(battle);
  battle->CollectVisibleTiles();
  ASSERT_TRUE(battle->GetVisibleTiles().IsVisible(20, 20));
  CBattleEnginePasses& passes = *presenter.Passes();
  CMCamera& camera = passes.Camera();
  camera.mEye = CMVector3(32.0f * 20.0f, 400.0f, -32.0f * 10.0f);
  camera.mForward = CMVector3(0.0f, -0.7071068f, 0.7071068f);
  camera.mUp = CMVector3(0.0f, 0.7071068f, 0.7071068f);
  passes.SetViewTransforms();

  Made(0, "SCOUT", 20, 20);
  Made(0, "SCOUT", 21, 20).mRemoved = 1;
  Made(1, "SCOUT", 22, 21);
  Made(1, "SCOUT", 23, 21);
  const float ahead[3] = {32.0f * 20.0f, 0.0f, -32.0f * 20.0f};
  passes.Labels().SetLabel(0, 0, u"first", ahead);
  passes.Labels().SetLabel(0, 1, u"removed", ahead);
  passes.Labels().SetLabel(1, 0, u"second", ahead);
  passes.Labels().SetLabel(1, 1, u"", ahead);  // no text
  passes.Labels().SetLabel(2, 0, u"no such side", ahead);
  passes.Labels().SetLabel(0, MAX_UNITS_PER_SIDE, u"no such unit", ahead);

  const auto drawn = [&] {
    seams.ui.texts.clear();
    passes.DrawEditorUnitLabels();
    std::vector<std::u16string> out;
    for (const auto& text : seams.ui.texts) out.push_back(text.text);
    return out;
  };
  ScreenState(battle).mEditorMode = false;
  EXPECT_TRUE(drawn().empty());
  ScreenState(battle).mEditorMode = true;
  EXPECT_EQ(drawn(), (std::vector<std::u16string>{u"first", u"second"}));
  EXPECT_EQ(seams.ui.texts[0].font, 0);
  presenter.Attach(nullptr);
}

}  // namespace
}  // namespace battleviewtest
