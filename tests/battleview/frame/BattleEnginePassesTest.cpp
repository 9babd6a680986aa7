// The scene and unit-tile steps of a frame as the game draws them: the map's scene, the
// border of the playable area, then the unit icons queued afresh, farthest first, fading in
// over the frames the presenter draws.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/frame/BattleScenePasses.h"
#include "battleview/hud/BattleUnitIcons.h"
#include "battleview/BattleViewPresenter.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "engine/effects/DamageDecal.h"
#include "support/FrameGlobals.h"
#include "world/combat/Combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace battleviewtest {
namespace {

class BattleEnginePassesTest : public BattleViewFixture {
 protected:
  BattleEnginePassesTest() {
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mSideToMove = 1;
    presenter.Attach(battle);
    presenter.Passes()->SetSceneTarget(&target);
    CMCamera& camera = presenter.Passes()->Camera();
    camera.mEye = CMVector3(32.0f * 10.0f, 400.0f, -32.0f * 10.0f);
    camera.mForward = CMVector3(0.0f, 0.0f, 1.0f);
    camera.mUp = CMVector3(0.0f, 1.0f, 0.0f);
  }
  ~BattleEnginePassesTest() override { presenter.Attach(nullptr); }

  // A seen scout of side 1 with its flags.
  void Scout(std::int32_t x, std::int32_t y, std::uint32_t flags) {
    CUnit& unit = Made(1, "SCOUT", x, y);
    unit.mMen[0].x = x * 64 + 32;
    unit.mMen[0].y = y * 64 + 32;
    ScreenState(battle).mTargetMarks[1][unit.mIndex] = static_cast<std::uint8_t>(flags);
    See(x, y);
  }
  std::vector<float> MarkDistances() {
    const CDamageDecal& marks = presenter.Passes()->IconMarks();
    const CMVector3 eye = presenter.Passes()->Camera().mEye;
    std::vector<float> out;
    for (std::uint32_t i = 0; i < marks.GetCount(); ++i) {
      const CDamageMark& m = marks.GetMark(i);
      const CMVector3 d(m.position[0] - eye.x, m.position[1] - eye.y, m.position[2] - eye.z);
      out.push_back(d.Length());
    }
    return out;
  }

  CBattleViewPresenter presenter;
};

TEST_F(BattleEnginePassesTest, AFrameDrawsTheSceneThenTheBorderThenTheUnitsIconsFarthestFirst) {
  ASSERT_NE(battle->GetCombat(), nullptr);
  presenter.Render(0.0f);
  const std::uint32_t before = presenter.Passes()->IconMarks().GetCount();  // the fixture's own units
  target.Clear();
  Scout(20, 20, 0x3);  // two icons, near the eye
  Scout(40, 40, 0x7);  // three icons, farther off
  presenter.Render(0.0f);

  // The scene comes first, then the tile display's batch, then the border's.
  const std::vector<std::string>& calls = target.calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "scene");
  const auto border = std::find(calls.begin(), calls.end(), "begin quads");
  ASSERT_NE(border, calls.end());
  EXPECT_LT(std::count(calls.begin(), border, std::string("scene")), 2);
  const std::uint32_t edge = battle->GetUITexture(BATTLE_UI_TEXTURE_BORDER);
  const std::uint32_t corner = battle->GetUITexture(BATTLE_UI_TEXTURE_BORDER_CORNER);
  const std::int32_t low = MAP_BORDER - 1, high = map->GetWidth() - MAP_BORDER;
  const std::string firstEdge = "quad " + std::to_string(edge) + " " + std::to_string(low) + "," +
                                std::to_string(MAP_BORDER) + " r 0";
  const std::string lastCorner = "quad " + std::to_string(corner) + " " + std::to_string(high) + "," +
                                 std::to_string(low) + " r 1";
  const auto first = std::find(calls.begin(), calls.end(), firstEdge);
  const auto last = std::find(calls.begin(), calls.end(), lastCorner);
  ASSERT_NE(first, calls.end());
  ASSERT_NE(last, calls.end());
  EXPECT_LT(first, last);
  EXPECT_EQ(calls.back(), "flush quads");  // the border is the last batch of the frame's marks
  const std::int32_t playable = map->GetWidth() - 2 * MAP_BORDER;
  EXPECT_EQ(std::count_if(target.quads.begin(), target.quads.end(),
                          [&](const std::string& q) { return q.rfind("quad " + std::to_string(edge) + " ", 0) == 0; }),
            4 * playable);

  // Five icons more, all of them farthest first.
  const std::vector<float> distances = MarkDistances();
  ASSERT_EQ(distances.size(), before + 5u);
  for (std::size_t i = 1; i < distances.size(); ++i)
    EXPECT_GE(std::floor(distances[i - 1]), std::floor(distances[i])) << i;

  // The next frame queues them afresh: the store does not grow.
  target.Clear();
  presenter.Render(0.0f);
  EXPECT_EQ(presenter.Passes()->IconMarks().GetCount(), before + 5u);
}

TEST_F(BattleEnginePassesTest, HiddenIconsFadeInOverTheFramesThePresenterDraws) {
  Scout(20, 20, 0x1);
  ScreenState(battle).mUnitCamera = true;  // hides the icons
  presenter.Render(0.0f);
  EXPECT_EQ(presenter.Passes()->IconMarks().GetCount(), 0u);
  // Set to its start when hidden, one frame counted off by the presenter after the frame.
  EXPECT_EQ(presenter.Passes()->Icons().mFadeCounter, UNIT_ICON_FADE_FRAMES - 1);

  // The twentieth frame after draws with 25 frames of fade left: faint.
  ScreenState(battle).mUnitCamera = false;
  for (int frame = 0; frame < 20; ++frame) presenter.Render(0.0f);
  const CDamageDecal& marks = presenter.Passes()->IconMarks();
  ASSERT_GT(marks.GetCount(), 0u);
  for (std::uint32_t i = 0; i < marks.GetCount(); ++i) EXPECT_EQ(marks.GetMark(i).colour >> 24, 5u * 9u) << i;
  for (int frame = 0; frame < 40; ++frame) presenter.Render(0.0f);
  for (std::uint32_t i = 0; i < marks.GetCount(); ++i) EXPECT_EQ(marks.GetMark(i).colour >> 24, 255u) << i;
  EXPECT_EQ(presenter.Passes()->Icons().mFadeCounter, 0u);
}

TEST_F(BattleEnginePassesTest, DrawnFramesLeaveTheBattleSeedAlone) {
  Scout(20, 20, 0x3);
  const std::uint32_t seed = battle->GetCombat()->mSeed;
  for (int frame = 0; frame < 10; ++frame) presenter.Render(0.0f);
  EXPECT_EQ(battle->GetCombat()->mSeed, seed);
}

TEST_F(BattleEnginePassesTest, TheSelectionFlashFollowsBattleTicksAndTheInputHookHasTheLastWord) {
  seams.game.aiSides = 0;
  CUnit& unit = Made(1, "SCOUT", 20, 20);
  battle->SetCurrentSelectedUnit(unit.mIndex);
  CBattleUnitTiles& tiles = presenter.Passes()->UnitTiles();
  presenter.Render(0.0f);
  presenter.Render(0.0f);
  EXPECT_EQ(tiles.GetSelectionFlash(), 0);  // frames do not move it
  presenter.OnBattleTick();
  presenter.OnBattleTick();
  EXPECT_EQ(tiles.GetSelectionFlash(), 2);

  // The pointer's tile is the battle's; the hook may say the pointer is over the interface.
  const std::string select =
      "quad " + std::to_string(battle->GetUITexture(BATTLE_UI_TEXTURE_SELECT_TILE)) + " 30,31 r 0";
  ScreenState(battle).mPointerTile[0] = 30;
  ScreenState(battle).mPointerTile[1] = 31;
  target.Clear();
  presenter.Render(0.0f);
  EXPECT_EQ(std::count(target.quads.begin(), target.quads.end(), select), 1);
  presenter.Passes()->SetUnitTilesInput([](TUnitTilesInput& input) { input.pointerOverUI = true; });
  target.Clear();
  presenter.Render(0.0f);
  EXPECT_EQ(std::count(target.quads.begin(), target.quads.end(), select), 0);
}

TEST_F(BattleEnginePassesTest, ThePointerOverTheMinimapMarksNoTile) {
  CMDeviceParams params;
  params.mWindowed = 1;
  params.mDepth = 32;
  params.mWidth = 1024;
  params.mHeight = 768;
  CMDevice::SetSleepFunction([](std::uint32_t) {});
  auto device = std::make_unique<CMDevice>(params);
  seams.ui.screenWidth = 1024;
  seams.ui.screenHeight = 768;
  seams.game.aiSides = 0;
  CUnit& unit = Made(1, "SCOUT", 20, 20);
  battle->SetCurrentSelectedUnit(unit.mIndex);
  ScreenState(battle).mPointerTile[0] = 30;
  ScreenState(battle).mPointerTile[1] = 31;
  const std::string select =
      "quad " + std::to_string(battle->GetUITexture(BATTLE_UI_TEXTURE_SELECT_TILE)) + " 30,31 r 0";
  presenter.Render(0.0f);  // places the minimap
  const TMinimapLayout& layout = presenter.Passes()->Minimap().Layout();
  ASSERT_TRUE(layout.shown);
  // The minimap's centre, then a point well beside it.
  const std::int32_t cx = static_cast<std::int32_t>(layout.centre[0]);
  const std::int32_t cy = static_cast<std::int32_t>(layout.centre[1]);
  for (const auto& [x, shown] : {std::pair{cx, 0}, std::pair{cx + 2 * layout.width + 10, 1}}) {
    ui.input.mouseX = x;
    ui.input.mouseY = cy;
    target.Clear();
    presenter.Render(0.0f);
    EXPECT_EQ(std::count(target.quads.begin(), target.quads.end(), select), shown) << x;
  }
  presenter.Attach(nullptr);
  device.reset();
  CMDevice::SetSleepFunction(nullptr);
  testsupport::ResetFrameGlobals();
}

}  // namespace
}  // namespace battleviewtest

namespace battleviewtest {
namespace {

// The battle's set-up makes the ground shadows by the ShadowType option: the scene then draws
// without its own fog and lays the shadows over the tiles in view; at 0 there are none.
TEST_F(BattleEnginePassesTest, TheSceneLaysShadowsOverTheTilesOnlyWhenTheOptionAsksForThem) {
  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  CMDeviceParams params;
  params.mWindowed = 1;
  params.mDepth = 32;
  params.mWidth = 1024;
  params.mHeight = 768;
  CMDevice::SetSleepFunction([](std::uint32_t) {});
  auto device = std::make_unique<CMDevice>(params);
  for (const std::int32_t shadowType : {2, 0}) {
    SCOPED_TRACE(shadowType);
    presenter.Passes()->PrepareSurfaces(shadowType);
    EXPECT_EQ(presenter.Passes()->Surfaces().ShadowType(), shadowType);
    target.Clear();
    presenter.Render(0.0f);
    const std::vector<std::string>& calls = target.calls;
    ASSERT_GE(calls.size(), 2u);
    const bool shadows = std::find(calls.begin(), calls.end(), "shadows") != calls.end();
    EXPECT_EQ(shadows, shadowType != 0);
    EXPECT_EQ(calls[1] == "fog off", shadowType != 0);
  }
  presenter.Passes()->PrepareSurfaces(0);
  // The drawing's textures go with the device they were made on.
  presenter.Attach(nullptr);
  device.reset();
  CMDevice::SetSleepFunction(nullptr);
  testsupport::ResetFrameGlobals();
}

}  // namespace
}  // namespace battleviewtest
