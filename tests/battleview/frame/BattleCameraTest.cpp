#include "battle/state/BattleStateAccess.h"
#include "battleview/frame/BattleCamera.h"

#include "battle/BattleFixture.h"
#include "battleview/sound/SFXCombat.h"
#include "data/Tweak.h"
#include "engine/models/Frame.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/maths/KernelRandom.h"
#include "support/SfxFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A battle screen on a 100 x 80 map of open ground whose view is the battle camera, with the
// camera values of a battle in play: the target at (10, 20), pitch 45, heading 0, zoom 150
// (the start) up to 900, close view 95, map view 500.
class BattleCameraTest : public ::testing::Test {
 protected:
  BattleCameraTest() {
    TBattleSeams battleSeams = seams.Seams();
    battleSeams.view = &camera;
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, UI_VIRTUAL_WIDTH, UI_VIRTUAL_HEIGHT}, context, battleSeams,
                                ui.scripts, std::make_unique<battletest::CTestBuiltins>());
    ui.Manager().AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    camera.Attach(battle);
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    auto map = std::make_unique<CBattleMap>();
    EXPECT_TRUE(map->ResizeMap(100, 80, 0, 0, nullptr, false, 0));
    battle->SetMap(std::move(map));
    seams.clock.now = 4321;
    battle->CreateCombat();
    Reset();
  }
  void TearDown() override { gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 0); }

  void Reset() {
    CBattleDisplay& b = *battle;
    ScreenState(b).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(b).mEditorMode = 0;
    ScreenState(b).mCloseView = ScreenState(b).mMapView = 0;
    ScreenState(b).mBriefingStage = 0;
    ScreenState(b).mOverviewStage = 0;
    ScreenState(b).mCameraTarget[0] = 10.0f;
    ScreenState(b).mCameraTarget[1] = 20.0f;
    ScreenState(b).mCameraPitch = 45.0f;
    ScreenState(b).mCameraHeading = 0.0f;
    ScreenState(b).mCameraZoom = ScreenState(b).mCameraZoomStart = 150.0f;
    ScreenState(b).mCameraZoomLimit = 900.0f;
    ScreenState(b).mCameraZoomInLimit = 150.0f;
    ScreenState(b).mCloseViewDistance = 95.0f;
    ScreenState(b).mMapViewHeight = 500.0f;
    ScreenState(b).mShakeTicks = 0;
    ScreenState(b).mShakeScale = 0.0f;
    ScreenState(b).mUnitCamera = false;
    ScreenState(b).mSlowCamera = 0;
  }

  CRecordingBattleSeams seams;
  BattleContext context;
  CBattleCamera camera;
  CUIDriver ui;
  CBattleDisplay* battle = nullptr;
};

constexpr float kRoot2 = 0.70710678f;

void ExpectVector(const CMVector3& v, float x, float y, float z, float tolerance, const char* what, const char* name) {
  EXPECT_NEAR(v.x, x, tolerance) << name << " " << what;
  EXPECT_NEAR(v.y, y, tolerance) << name << " " << what;
  EXPECT_NEAR(v.z, z, tolerance) << name << " " << what;
}

TEST_F(BattleCameraTest, EachViewPlacesTheEyeAndTurnsTheCamera) {
  // The target (10, 20) is world (320, 0, -640); the ground height is never added.
  const float c20 = 0.93969262f, s20 = 0.34202014f;
  struct Case {
    const char* name;
    std::function<void(CBattleDisplay&)> state;
    CMVector3 eye, forward, up;
  } cases[] = {
      {"normal", [](CBattleDisplay&) {},
       {320.0f - 150.0f * kRoot2, 150.0f * kRoot2, -640.0f}, {kRoot2, -kRoot2, 0.0f}, {kRoot2, kRoot2, 0.0f}},
      // Heading 90 looks along the map's +y: world -z.
      {"normal, heading 90", [](CBattleDisplay& b) { ScreenState(b).mCameraHeading = 90.0f; },
       {320.0f, 150.0f * kRoot2, -640.0f + 150.0f * kRoot2}, {0.0f, -kRoot2, -kRoot2}, {0.0f, kRoot2, -kRoot2}},
      // Force selection, the briefing and the overview look along heading 45, whatever the
      // camera's heading.
      {"force selection", [](CBattleDisplay& b) { ScreenState(b).mPhase = BATTLE_PHASE_NO_MAP_INPUT; ScreenState(b).mCameraHeading = 200.0f; },
       {320.0f - 75.0f, 150.0f * kRoot2, -640.0f + 75.0f}, {0.5f, -kRoot2, -0.5f}, {0.5f, kRoot2, -0.5f}},
      {"briefing", [](CBattleDisplay& b) { ScreenState(b).mBriefingStage = 2; ScreenState(b).mCameraHeading = 90.0f; },
       {320.0f - 75.0f, 150.0f * kRoot2, -640.0f + 75.0f}, {0.5f, -kRoot2, -0.5f}, {0.5f, kRoot2, -0.5f}},
      {"overview", [](CBattleDisplay& b) { ScreenState(b).mOverviewStage = 1; },
       {320.0f - 75.0f, 150.0f * kRoot2, -640.0f + 75.0f}, {0.5f, -kRoot2, -0.5f}, {0.5f, kRoot2, -0.5f}},
      // After the opening flight the pre-battle view comes no farther than where it ended.
      {"opening flight", [](CBattleDisplay& b) { ScreenState(b).mPhase = BATTLE_PHASE_NO_MAP_INPUT; ScreenState(b).mOpeningStage = 3;
                                                  ScreenState(b).mOpeningFlightDistance = 100.0f; ScreenState(b).mCameraZoom = 400.0f; },
       {320.0f - 50.0f, 100.0f * kRoot2, -640.0f + 50.0f}, {0.5f, -kRoot2, -0.5f}, {0.5f, kRoot2, -0.5f}},
      // The close view looks 20 degrees down from its own distance along the heading.
      {"close view", [](CBattleDisplay& b) { ScreenState(b).mCloseView = 1; ScreenState(b).mCloseViewDistance = 200.0f; },
       {320.0f - 200.0f * c20, 200.0f * s20, -640.0f}, {c20, -s20, 0.0f}, {s20, c20, 0.0f}},
      // The map view: straight down from its height above height 0, the map's x axis up.
      {"map view", [](CBattleDisplay& b) { ScreenState(b).mMapView = 1; ScreenState(b).mCameraHeading = 30.0f; },
       {320.0f, 500.0f, -640.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    Reset();
    ScreenState(battle).mOpeningStage = 0;
    c.state(*battle);
    camera.UpdateCamera();
    const CMCamera& cam = camera.GetCamera();
    ExpectVector(cam.mEye, c.eye.x, c.eye.y, c.eye.z, 0.3f, "eye", c.name);
    ExpectVector(cam.mForward, c.forward.x, c.forward.y, c.forward.z, 2e-3f, "forward", c.name);
    ExpectVector(cam.mUp, c.up.x, c.up.y, c.up.z, 2e-3f, "up", c.name);
  }
  // The map view's eye is exactly its height above height 0.
  Reset();
  ScreenState(battle).mMapView = 1;
  ScreenState(battle).mMapViewHeight = 640.0f;
  camera.UpdateCamera();
  EXPECT_EQ(camera.GetCamera().mEye.y, 640.0f);
}

TEST_F(BattleCameraTest, TheUnitCameraLooksAlongAFollowableUnitOfTheViewingSide) {
  // Side 0: unit 0 at (40, 30) facing 90 (the map's +x), unit 1 at (50, 10) facing 0 (+y),
  // unit 2 carried at (60, 60). Eye 6 above the ground plus the squad's height (attribute
  // 17), 20 behind, looking 10 degrees down.
  const float c10 = 0.98480775f, s10 = 0.17364818f;
  const CMVector3 behindUnit0(40.5f * 32.0f - 20.0f * c10, 10.0f + 6.0f + 20.0f * s10, -30.5f * 32.0f);
  const CMVector3 behindUnit1(50.5f * 32.0f, 6.0f + 20.0f * s10, -10.5f * 32.0f + 20.0f * c10);
  struct Case {
    const char* name;
    std::function<void(CBattleDisplay&)> state;
    bool follows;
    CMVector3 eye;
    float targetX, targetY;
    std::int32_t remembered;
  } cases[] = {
      {"the remembered unit", [](CBattleDisplay& b) { ScreenState(b).mUnitCameraUnit[0] = 1; }, true, behindUnit1, 50.5f, 10.5f, 1},
      {"the selected unit is remembered", [](CBattleDisplay& b) { ScreenState(b).mSelectedUnit = 0; }, true, behindUnit0, 40.5f,
       30.5f, 0},
      {"the selection of the other side's turn is not",
       [](CBattleDisplay& b) { ScreenState(b).mSideToMove = 1; ScreenState(b).mSelectedUnit = 1; ScreenState(b).mUnitCameraUnit[0] = 0; }, true, behindUnit0,
       40.5f, 30.5f, 0},
      {"a dead one gives way to the first that can be followed",
       [](CBattleDisplay& b) { ScreenState(b).mUnitCameraUnit[0] = 0; b.GetSide(0).mUnits[0].mDead = 1; }, true, behindUnit1, 50.5f,
       10.5f, 0},
      {"a carried one too", [](CBattleDisplay& b) { ScreenState(b).mUnitCameraUnit[0] = 2; }, true, behindUnit0, 40.5f, 30.5f, 2},
      {"none to follow",
       [](CBattleDisplay& b) { b.GetSide(0).mUnits[0].mDead = 1; b.GetSide(0).mUnits[1].mRemoved = 1; }, false, {},
       10.0f, 20.0f, -1},
      {"force selection", [](CBattleDisplay& b) { ScreenState(b).mPhase = BATTLE_PHASE_NO_MAP_INPUT; }, false, {}, 10.0f, 20.0f, -1},
  };
  for (const Case& c : cases) {
    Reset();
    CBattleDisplay& b = *battle;
    CSide& side = b.GetSide(0);
    side.mUnitCount = 3;
    const std::int32_t tiles[3][3] = {{40, 30, 90}, {50, 10, 0}, {60, 60, 0}};
    for (std::int32_t i = 0; i < 3; ++i) {
      CUnit& unit = side.mUnits[i];
      unit = CUnit();
      unit.mTileX = tiles[i][0];
      unit.mTileY = tiles[i][1];
      unit.mMen[0].heading = tiles[i][2];
      unit.mAttribs[17] = i == 0 ? 10 : 0;
    }
    side.mUnits[2].mCarrier = 0;
    ScreenState(b).mUnitCamera = true;
    ScreenState(b).mUnitCameraAngle = 10.0f;
    ScreenState(b).mUnitCameraOffset = 6.0f;
    ScreenState(b).mUnitCameraDistance = 20.0f;
    ScreenState(b).mUnitCameraUnit[0] = ScreenState(b).mUnitCameraUnit[1] = -1;
    ScreenState(b).mViewingSide = 0;
    ScreenState(b).mSideToMove = 0;
    ScreenState(b).mSelectedUnit = -1;
    c.state(b);
    camera.UpdateCamera();
    const CMCamera& cam = camera.GetCamera();
    if (c.follows) {
      ExpectVector(cam.mEye, c.eye.x, c.eye.y, c.eye.z, 0.1f, "eye", c.name);
      EXPECT_NEAR(cam.mForward.y, 0.0f, 1e-6f) << c.name;  // level along the unit's heading
    } else {
      EXPECT_LT(cam.mForward.y, -0.5f) << c.name;  // the battle's own view, looking down
    }
    EXPECT_FLOAT_EQ(ScreenState(b).mCameraTarget[0], c.targetX) << c.name;
    EXPECT_FLOAT_EQ(ScreenState(b).mCameraTarget[1], c.targetY) << c.name;
    EXPECT_EQ(ScreenState(b).mUnitCameraUnit[0], c.remembered) << c.name;
  }
}

TEST_F(BattleCameraTest, TheZoomInLimitHoldsEverywhereTheOtherLimitsOnlyInPlay) {
  struct Case {
    const char* name;
    std::function<void(CBattleDisplay&)> state;
    float zoom, close, map;  // given
    float expectedZoom, expectedClose, expectedMap;
  } cases[] = {
      {"play, too near", [](CBattleDisplay&) {}, 50.0f, 95.0f, 500.0f, 150.0f, 95.0f, 500.0f},
      {"play, too far", [](CBattleDisplay&) {}, 2000.0f, 300.0f, 1000.0f, 900.0f, 215.0f, 800.0f},
      {"play, close and map too near", [](CBattleDisplay&) {}, 150.0f, 10.0f, 100.0f, 150.0f, 95.0f, 200.0f},
      {"editor, too near", [](CBattleDisplay& b) { ScreenState(b).mEditorMode = 1; }, 50.0f, 10.0f, 100.0f, 150.0f, 10.0f, 100.0f},
      {"editor, too far", [](CBattleDisplay& b) { ScreenState(b).mEditorMode = 1; }, 2000.0f, 300.0f, 1000.0f, 2000.0f, 300.0f,
       1000.0f},
      {"NoZoomLimit", [](CBattleDisplay&) { gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 1); }, 2000.0f, 300.0f, 1000.0f, 2000.0f,
       300.0f, 1000.0f},
      {"NoZoomLimit, too near", [](CBattleDisplay&) { gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 1); }, 50.0f, 95.0f, 500.0f,
       150.0f, 95.0f, 500.0f},
      {"force selection", [](CBattleDisplay& b) { ScreenState(b).mPhase = BATTLE_PHASE_NO_MAP_INPUT; }, 2000.0f, 300.0f, 1000.0f,
       2000.0f, 300.0f, 1000.0f},
      {"briefing", [](CBattleDisplay& b) { ScreenState(b).mBriefingStage = 2; }, 2000.0f, 300.0f, 1000.0f, 2000.0f, 300.0f, 1000.0f},
      {"briefing stage 1", [](CBattleDisplay& b) { ScreenState(b).mBriefingStage = 1; }, 2000.0f, 300.0f, 1000.0f, 900.0f, 215.0f,
       800.0f},
      {"overview", [](CBattleDisplay& b) { ScreenState(b).mOverviewStage = 1; }, 2000.0f, 300.0f, 1000.0f, 2000.0f, 300.0f, 1000.0f},
  };
  for (const Case& c : cases) {
    Reset();
    c.state(*battle);
    ScreenState(battle).mCameraZoom = c.zoom;
    ScreenState(battle).mCloseViewDistance = c.close;
    ScreenState(battle).mMapViewHeight = c.map;
    camera.UpdateCamera();
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraZoom, c.expectedZoom) << c.name;
    EXPECT_FLOAT_EQ(ScreenState(battle).mCloseViewDistance, c.expectedClose) << c.name;
    EXPECT_FLOAT_EQ(ScreenState(battle).mMapViewHeight, c.expectedMap) << c.name;
    gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 0);
  }
}

TEST_F(BattleCameraTest, AShakeOfNFramesLastsNFramesOnTheSharedGeneratorOnly) {
  camera.UpdateCamera();
  const CMVector3 steady = camera.GetCamera().mEye;
  const std::uint32_t battleSeed = battle->GetCombat()->mSeed;
  for (std::int32_t frames : {0, 1, 3, 10, -2}) {
    SetRandomSeed(99);
    ScreenState(battle).mShakeTicks = frames;
    ScreenState(battle).mShakeScale = 5.0f;
    std::int32_t shaken = 0;
    for (int frame = 0; frame < 14; ++frame) {
      camera.UpdateCamera();
      const CMVector3& eye = camera.GetCamera().mEye;
      const bool moved = eye.x != steady.x || eye.y != steady.y || eye.z != steady.z;
      // Every shaken frame comes before every steady one.
      EXPECT_EQ(moved, frame < frames) << frames << " frame " << frame;
      shaken += moved ? 1 : 0;
      // Within the amplitude (32 / 31 of it at most) on each of the two screen axes.
      EXPECT_LE(FastSqrt((eye.x - steady.x) * (eye.x - steady.x) + (eye.y - steady.y) * (eye.y - steady.y) +
                         (eye.z - steady.z) * (eye.z - steady.z)),
                5.0f * 1.5f);
    }
    EXPECT_EQ(shaken, frames > 0 ? frames : 0);
    EXPECT_EQ(ScreenState(battle).mShakeTicks, frames > 0 ? 0 : frames);
    // Two draws of the shared generator a shaken frame; the battle's generator never moves.
    std::uint32_t expected = 99;
    for (std::int32_t i = 0; i < 2 * std::max(frames, 0); ++i) RandomStep(expected);
    EXPECT_EQ(RandomSeed(), expected) << frames;
    EXPECT_EQ(battle->GetCombat()->mSeed, battleSeed);
  }
}

TEST_F(BattleCameraTest, TheCombatSoundsHearFromTheEye) {
  testsupport::RecordingSfxChannels channels;
  testsupport::FakeSfxWorld world;
  CSFXCombat sounds(channels, world);
  gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 2000);
  camera.SetSounds(&sounds);
  channels.sampleCount = 4;
  // The map view's eye 500 above the target: a sound on the target is a quarter of the way
  // to the hearing limit.
  ScreenState(battle).mMapView = 1;
  camera.UpdateCamera();
  sounds.PlayAt(10.0f, 20.0f, 1, 7, 15, 127, 0);
  EXPECT_NEAR(channels.channels[7].volume, 95, 1);
  gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 0);
}

TEST_F(BattleCameraTest, CameraStepsBringTheTileOnScreenOnTheLogicScreenWhateverTheWindow) {
  // From (10, 20) the tile (80, 60) is far off screen; one walk brings it into view, and a
  // second finds it there.
  camera.SetScreenSize(1920.0f, 1080.0f);
  EXPECT_TRUE(camera.IsTileOnScreen(10, 20));
  EXPECT_FALSE(camera.IsTileOnScreen(80, 60));
  EXPECT_TRUE(camera.UpdateCameraFrame(80.5f, 60.5f, false, false));
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 80.5f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 60.5f);
  EXPECT_TRUE(camera.IsTileOnScreen(80, 60));
  EXPECT_FALSE(camera.UpdateCameraFrame(80.5f, 60.5f, false, false));
  // Centring at the point moves nothing more.
  EXPECT_FALSE(camera.UpdateCameraFrame(80.5f, 60.5f, false, true));

  // The drawn camera's screen, shake and frames change no answer the battle waits on.
  std::vector<bool> answers;
  for (std::int32_t x = 0; x < 100; x += 7) answers.push_back(camera.IsTileOnScreen(x, 55));
  camera.SetScreenSize(640.0f, 1000.0f);
  ScreenState(battle).mShakeTicks = 5;
  ScreenState(battle).mShakeScale = 50.0f;
  camera.UpdateCamera();
  std::vector<bool> again;
  for (std::int32_t x = 0; x < 100; x += 7) again.push_back(camera.IsTileOnScreen(x, 55));
  EXPECT_EQ(again, answers);
}

TEST_F(BattleCameraTest, CameraStepsTable) {
  struct Case {
    const char* name;
    std::function<void(CBattleDisplay&)> state;
    float x, y;
    bool once, force;
    bool moved;
    float targetX, targetY;
  } cases[] = {
      // In view already: nothing, unless forced.
      {"in view", [](CBattleDisplay&) {}, 31.5f, 30.5f, false, false, false, 30.0f, 30.0f},
      {"forced", [](CBattleDisplay&) {}, 31.5f, 30.5f, false, true, true, 31.5f, 30.5f},
      // The slow camera goes half the way a step; forced, it halves on until it is there.
      {"slow, once", [](CBattleDisplay& b) { ScreenState(b).mSlowCamera = 1; }, 60.0f, 40.0f, true, false, true, 45.0f, 35.0f},
      {"slow, forced", [](CBattleDisplay& b) { ScreenState(b).mSlowCamera = 1; }, 60.0f, 40.0f, false, true, true, 60.0f, 40.0f},
      // Near the map's corner the edges hold the target 16 tiles in: the walk stops there.
      {"corner", [](CBattleDisplay&) {}, 0.5f, 79.5f, false, true, true, 16.0f, 64.0f},
      // A camera that follows a unit is never stepped.
      {"unit camera", [](CBattleDisplay& b) { ScreenState(b).mUnitCamera = true; }, 60.0f, 40.0f, false, true, false, 30.0f, 30.0f},
  };
  for (const Case& c : cases) {
    Reset();
    ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = 30.0f;
    c.state(*battle);
    EXPECT_EQ(camera.UpdateCameraFrame(c.x, c.y, c.once, c.force), c.moved) << c.name;
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[0], c.targetX, 1e-4f) << c.name;
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[1], c.targetY, 1e-4f) << c.name;
    // A second walk to the same point finds nothing left to do.
    if (!c.once) {
      EXPECT_FALSE(camera.UpdateCameraFrame(c.x, c.y, c.once, c.force)) << c.name;
    }
  }
  // With the unit camera every tile counts as on screen: a computer unit's wait would never end.
  Reset();
  ScreenState(battle).mUnitCamera = true;
  EXPECT_TRUE(camera.IsTileOnScreen(90, 70));
}

TEST_F(BattleCameraTest, TheFrameTheBattleSeesIsTheDrawnCameraWithItsTarget) {
  camera.UpdateCamera();
  TBattleCameraFrame frame;
  camera.GetCameraFrame(frame);
  const CMCamera& cam = camera.GetCamera();
  EXPECT_EQ(frame.focusX, 10.0f);
  EXPECT_EQ(frame.focusY, 20.0f);
  EXPECT_EQ(frame.eye[1], cam.mEye.y);
  EXPECT_EQ(frame.forward[0], cam.mForward.x);
  EXPECT_EQ(frame.view[3][2], cam.mView.m[3][2]);
  EXPECT_EQ(frame.projection[0][0], cam.mProjection.m[0][0]);
  // Through it the battle's visible tiles hold the target's tile.
  battle->CollectVisibleTiles();
  EXPECT_TRUE(battle->GetVisibleTiles().IsVisible(10, 20));
  EXPECT_FALSE(battle->GetVisibleTiles().IsVisible(90, 70));
}

}  // namespace

// The map view's framing looks at the middle of the map and zooms, in or out, until the
// playable map's corners fill the 850 x 630 box of the screen without passing it (100 and 20
// pixels of slack); the zoom limit does not hold it back.
TEST_F(BattleCameraTest, TheWholeMapFitsItsBoxFromNearAndFar) {
  for (const float start : {150.0f, 5000.0f}) {
    Reset();
    ScreenState(battle).mMapViewState = 1;
    ScreenState(battle).mCameraHeading = 30.0f;
    ScreenState(battle).mCameraZoom = start;
    camera.FitWholeMap();
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 50.0f);
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 40.0f);
    camera.UpdateCamera();
    TBattleCameraFrame frame;
    CBattleCamera::FrameOf(camera.GetCamera(), frame);
    float m[4][4];
    CameraViewProjection(frame, m);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& corner : {std::pair{16.0f, 16.0f}, {84.0f, 16.0f}, {84.0f, 64.0f}, {16.0f, 64.0f}}) {
      const float x = corner.first * 32.0f, z = -corner.second * 32.0f;
      float clip[4];
      for (int c = 0; c < 4; ++c) clip[c] = x * m[0][c] + z * m[2][c] + m[3][c];
      const float sx = (clip[0] / clip[3] + 1.0f) * 512.0f, sy = (1.0f - clip[1] / clip[3]) * 384.0f;
      left = std::min(left, sx);
      right = std::max(right, sx);
      top = std::min(top, sy);
      bottom = std::max(bottom, sy);
    }
    EXPECT_LE(right - left, 850.0f) << start;
    EXPECT_LE(bottom - top, 630.0f) << start;
    EXPECT_TRUE(right - left >= 750.0f || bottom - top >= 610.0f) << start << ": " << right - left << " x " << bottom - top;
    EXPECT_GT(ScreenState(battle).mCameraZoom, ScreenState(battle).mCameraZoomLimit) << "a 68 x 48 map is wider than the zoom limit sees";
  }
  ScreenState(battle).mMapViewState = 0;
}

// A unit whose model has a "#Camera" frame is seen out of that frame, turned with the unit:
// the frame's place (across the map's axes) over the unit's tile and ground, looking along its
// own z. A model without one keeps the view from behind.
TEST_F(BattleCameraTest, TheUnitCameraLooksOutOfTheModelsCameraFrame) {
  CMFrame root;
  CMFrame* eye = new CMFrame(&root);
  eye->SetName("#Camera");
  // The eye 4 up and 3 along the model's z, looking along z.
  eye->mLocal.m[3][0] = 0.0f;
  eye->mLocal.m[3][1] = 4.0f;
  eye->mLocal.m[3][2] = 3.0f;
  CMFrame plain;
  bool hasEye = true;
  camera.SetUnitModels([&](std::int32_t unitId) { return unitId == 0 ? (hasEye ? &root : &plain) : nullptr; });
  CSide& side = battle->GetSide(0);
  side.mUnitCount = 1;
  side.mUnits[0] = CUnit();
  side.mUnits[0].mTileX = 40;
  side.mUnits[0].mTileY = 30;
  ScreenState(battle).mUnitCamera = true;
  ScreenState(battle).mUnitCameraDistance = 20.0f;
  ScreenState(battle).mViewingSide = ScreenState(battle).mSideToMove = 0;
  ScreenState(battle).mSelectedUnit = 0;
  struct Case {
    std::int32_t heading;
    CMVector3 eye, forward;
  } cases[] = {{0, {40.5f * 32.0f + 3.0f, 4.0f, -30.5f * 32.0f}, {0.0f, 0.0f, 1.0f}},
               {90, {40.5f * 32.0f, 4.0f, -30.5f * 32.0f - 3.0f}, {1.0f, 0.0f, 0.0f}}};
  for (const Case& c : cases) {
    side.mUnits[0].mMen[0].heading = c.heading;
    camera.UpdateCamera();
    const CMCamera& cam = camera.GetCamera();
    ExpectVector(cam.mEye, c.eye.x, c.eye.y, c.eye.z, 0.05f, "eye", std::to_string(c.heading).c_str());
    ExpectVector(cam.mForward, c.forward.x, c.forward.y, c.forward.z, 2e-3f, "forward", std::to_string(c.heading).c_str());
    EXPECT_EQ(root.mAttached, nullptr) << "the turn is taken off the shared model";
  }
  hasEye = false;
  side.mUnits[0].mMen[0].heading = 90;
  camera.UpdateCamera();
  EXPECT_LT(camera.GetCamera().mEye.x, 40.5f * 32.0f) << "from behind the unit facing +x";
  camera.SetUnitModels(nullptr);
  ScreenState(battle).mUnitCamera = false;
  side.mUnitCount = 0;
}
