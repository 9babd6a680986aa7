#include "battle/BattleFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "battle/view/ViewCameras.h"
#include "data/Tweak.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using battletest::BattleFixture;

// The camera's values as a battle sets them up, on a w x h map; the view seam's camera looks
// along world -z (the screen's right is world +x: R = (1, 0, 0)).
class BattleCameraTargetTest : public BattleFixture {
 protected:
  void Build(std::int32_t w, std::int32_t h) {
    BuildBattle(w, h);
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mCameraZoom = ScreenState(battle).mCameraZoomStart = 150.0f;
    ScreenState(battle).mCameraZoomLimit = 900.0f;
    ScreenState(battle).mCameraZoomInLimit = 150.0f;
    ScreenState(battle).mCloseViewDistance = 95.0f;
    ScreenState(battle).mMapViewHeight = 500.0f;
    Look({0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  }
  void Look(const std::array<float, 3>& forward, const std::array<float, 3>& up) {
    for (int i = 0; i < 3; ++i) {
      seams.view.camera.forward[i] = forward[i];
      seams.view.camera.up[i] = up[i];
    }
  }
  void TearDown() override { gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 0); }
};

TEST_F(BattleCameraTargetTest, TheTargetKeepsOffTheEdgesByPhaseEditorAndZoom) {
  struct Case {
    const char* name;
    std::int32_t phase;
    bool editor;
    float zoom;  // the start zoom is 150, the limit 900
    float x, y, dx, dy;
    float expectedX, expectedY;
    float expectedZoom;
  } cases[] = {
      // Phase 2 shows the whole map: 16 tiles from every edge, no margin.
      {"whole map", BATTLE_PHASE_NO_MAP_INPUT, false, 150.0f, 5.0f, 300.0f, 0, 0, 16.0f, 64.0f, 150.0f},
      {"whole map, zoomed out", BATTLE_PHASE_NO_MAP_INPUT, false, 2000.0f, 5.0f, 300.0f, 0, 0, 16.0f, 64.0f, 2000.0f},
      {"play, low edges", BATTLE_PHASE_TURNS, false, 150.0f, -5.0f, -5.0f, 0, 0, 16.0f, 16.0f, 150.0f},
      {"editor, low edges", BATTLE_PHASE_TURNS, true, 150.0f, -5.0f, -5.0f, 0, 0, 0.00001f, 0.00001f, 150.0f},
      {"editor, high edges", BATTLE_PHASE_TURNS, true, 150.0f, 500.0f, 500.0f, 0, 0, 100.0f - 0.00001f,
       80.0f - 0.00001f, 150.0f},
      // At the zoom limit the view faces the high y edge (R.x > 0): 8 tiles more there, none
      // on x (R.z = 0); a zoom past the limit comes back to it first.
      {"zoom limit, high edges", BATTLE_PHASE_TURNS, false, 900.0f, 500.0f, 500.0f, 0, 0, 84.0f, 56.0f, 900.0f},
      {"past the zoom limit", BATTLE_PHASE_TURNS, false, 5000.0f, 500.0f, 500.0f, 0, 0, 84.0f, 56.0f, 900.0f},
      {"zoom limit, low edges", BATTLE_PHASE_TURNS, false, 900.0f, -5.0f, -5.0f, 0, 0, 16.0f, 16.0f, 900.0f},
      // Half-way between start and limit: 8 x 0.5^2 = 2 tiles.
      {"half-way zoom", BATTLE_PHASE_TURNS, false, 525.0f, 500.0f, 500.0f, 0, 0, 84.0f, 62.0f, 525.0f},
      // R = (1, 0, 0) and F = (0, 0, 1): dx lowers tile x, dy lowers tile y.
      {"moves", BATTLE_PHASE_TURNS, false, 150.0f, 50.0f, 40.0f, 3.0f, 2.0f, 47.0f, 38.0f, 150.0f},
  };
  for (const Case& c : cases) {
    Build(100, 80);
    ScreenState(battle).mPhase = c.phase;
    ScreenState(battle).mEditorMode = c.editor ? 1 : 0;
    ScreenState(battle).mCameraZoom = c.zoom;
    ScreenState(battle).mCameraTarget[0] = c.x;
    ScreenState(battle).mCameraTarget[1] = c.y;
    battle->CameraMoves().MoveCameraTarget(c.dx, c.dy, false);
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], c.expectedX) << c.name;
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], c.expectedY) << c.name;
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraZoom, c.expectedZoom) << c.name;
  }
}

TEST_F(BattleCameraTargetTest, TheMarginFollowsTheWayTheViewFacesAndNoClampLeavesTheTarget) {
  Build(100, 80);
  ScreenState(battle).mCameraZoom = 900.0f;
  // Looking along world +x (the map's +x): R = (0, 0, 1) gives the margin to the high x edge.
  Look({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = 500.0f;
  battle->CameraMoves().MoveCameraTarget(0.0f, 0.0f, false);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 76.0f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 64.0f);
  // Looking along world -x: the low x edge.
  Look({-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = -500.0f;
  battle->CameraMoves().MoveCameraTarget(0.0f, 0.0f, false);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 24.0f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 16.0f);
  // No clamp: moved, the zoom limited, the target left where it went.
  ScreenState(battle).mCameraZoom = 5000.0f;
  ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = -500.0f;
  battle->CameraMoves().MoveCameraTarget(0.0f, 0.0f, true);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], -500.0f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraZoom, 900.0f);
}

TEST_F(BattleCameraTargetTest, TheZoomLimitHoldsOnlyInPlayWithTheNormalView) {
  struct Case {
    const char* name;
    std::function<void(CBattleDisplay&)> state;
  } cases[] = {
      {"close view", [](CBattleDisplay& b) { ScreenState(b).mCloseView = 1; }},
      {"map view", [](CBattleDisplay& b) { ScreenState(b).mMapView = 1; }},
      {"editor", [](CBattleDisplay& b) { ScreenState(b).mEditorMode = 1; }},
      {"NoZoomLimit", [](CBattleDisplay&) { gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 1); }},
      {"force selection", [](CBattleDisplay& b) { ScreenState(b).mPhase = BATTLE_PHASE_NO_MAP_INPUT; }},
      {"briefing", [](CBattleDisplay& b) { ScreenState(b).mBriefingStage = 2; }},
      {"overview", [](CBattleDisplay& b) { ScreenState(b).mOverviewStage = 1; }},
  };
  for (const Case& c : cases) {
    Build(100, 80);
    c.state(*battle);
    ScreenState(battle).mCameraZoom = 5000.0f;
    battle->CameraMoves().MoveCameraTarget(0.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraZoom, 5000.0f) << c.name;
    gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 0);
  }
}

TEST_F(BattleCameraTargetTest, ZoomCameraChangesTheZoomOfTheViewInForceOnly) {
  struct Case {
    std::uint8_t closeView, mapView;
    float close, map, normal;
  } cases[] = {
      {1, 1, 95.0f + 50.0f, 500.0f, 150.0f},  // the close view first
      {1, 0, 95.0f + 50.0f, 500.0f, 150.0f},
      {0, 1, 95.0f, 500.0f + 300.0f, 150.0f},
      {0, 0, 95.0f, 500.0f, 150.0f + 200.0f},
  };
  for (const Case& c : cases) {
    Build(40, 40);
    ScreenState(battle).mCloseView = c.closeView;
    ScreenState(battle).mMapView = c.mapView;
    EXPECT_EQ(&battle->CameraMoves().ZoomCamera(2.0f), battle);
    EXPECT_FLOAT_EQ(ScreenState(battle).mCloseViewDistance, c.close);
    EXPECT_FLOAT_EQ(ScreenState(battle).mMapViewHeight, c.map);
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraZoom, c.normal);
  }
}

TEST_F(BattleCameraTargetTest, ProjectToScreenScalesByHalfTheScreenInWholePixels) {
  Build(40, 40);
  // World x 0..64 and z 0..64 fill the screen.
  seams.view.camera = viewtest::BoxCamera(0.0f, 64.0f, 0.0f, 64.0f, 1.0f, 1.0f);
  struct Case {
    std::int32_t width, height;
    float x, z;
    float expectedX, expectedY;
  } cases[] = {
      {1024, 768, 32.0f, 32.0f, 512.0f, 384.0f},
      {1024, 768, 0.0f, 64.0f, 0.0f, 0.0f},
      {1024, 768, 64.0f, 0.0f, 1024.0f, 768.0f},
      {1025, 769, 64.0f, 0.0f, 1024.0f, 768.0f},  // an odd size halves down
  };
  for (const Case& c : cases) {
    seams.ui.screenWidth = c.width;
    seams.ui.screenHeight = c.height;
    float screen[2] = {};
    battle->CameraMoves().ProjectToScreen({c.x, 0.0f, c.z}, screen);
    EXPECT_NEAR(screen[0], c.expectedX, 1e-3f) << c.width << " " << c.x;
    EXPECT_NEAR(screen[1], c.expectedY, 1e-3f) << c.height << " " << c.z;
  }
}

}  // namespace
