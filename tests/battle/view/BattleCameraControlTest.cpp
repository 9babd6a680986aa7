#include "battle/flow/FlowFixture.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace battletest {
namespace {

constexpr std::int32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kHome = 0x24, kEnd = 0x23;
constexpr std::int32_t kPageUp = 0x21, kPageDown = 0x22, kPadPlus = 0x6B, kPadMinus = 0x6D;

// A battle in play on the 64 x 64 map, looked at from (32, 32) along the map's -y (the recording
// view's camera looks along world +z: the screen's right is the map's +x), pitch 45 free to
// tilt 10 either way, zoom 150 (the start) up to 600, frames of 100 ms.
class BattleCameraControlTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    seams.game.aiSides = 0;
    seams.clock.frame = 100;
    Reset();
  }
  void Reset() {
    CBattleDisplay& b = *battle;
    ScreenState(b).mCameraTarget[0] = ScreenState(b).mCameraTarget[1] = 32.0f;
    ScreenState(b).mCameraHeading = ScreenState(b).mCameraHeadingTarget = 0.0f;
    ScreenState(b).mCameraPitch = ScreenState(b).mCameraPitchTarget = 45.0f;
    ScreenState(b).mCameraPitchLimit = 10.0f;
    ScreenState(b).mCameraZoom = ScreenState(b).mCameraZoomStart = 150.0f;
    ScreenState(b).mCameraZoomLimit = 600.0f;
    ScreenState(b).mScrollSpeed = 1.0f;
    ScreenState(b).mBriefingStage = 0;
    ScreenState(b).mOverviewStage = 0;
    ScreenState(b).mCameraFollowHeld = 0;
  }
  // Frames without a battle tick with the keys held.
  void Hold(std::set<std::int32_t> keys, int frames = 1) {
    seams.input.held = std::move(keys);
    for (int i = 0; i < frames; ++i) battle->Update(true, false);
    seams.input.held.clear();
  }
  void Press(std::int32_t key) {
    seams.input.pressed = {key};
    battle->Update(true, false);
    seams.input.pressed.clear();
  }
  bool Called(const std::string& call) {
    return std::find(seams.ui.calls.begin(), seams.ui.calls.end(), call) != seams.ui.calls.end();
  }
};

// Each camera key held for a frame: a pan of 12 tiles a second at the start zoom (the scroll
// speed and the zoom out scale it), a turn of 90 degrees a second, a tilt of 30 within the
// pitch limit, a zoom of 1.5 steps; Ctrl's chords and the whole map's views leave the camera be.
TEST_F(BattleCameraControlTest, CameraKeysPanTurnTiltAndZoom) {
  struct Case {
    const char* name;
    std::set<std::int32_t> keys;
    std::function<void(CBattleDisplay&)> state;
    int frames;
    float x, y, heading, pitch, zoom;
  } cases[] = {
      {"nothing held", {}, nullptr, 1, 32.0f, 32.0f, 0.0f, 45.0f, 150.0f},
      {"right", {kRight}, nullptr, 1, 33.2f, 32.0f, 0.0f, 45.0f, 150.0f},
      {"left", {kLeft}, nullptr, 1, 30.8f, 32.0f, 0.0f, 45.0f, 150.0f},
      {"up the screen", {kUp}, nullptr, 1, 32.0f, 30.8f, 0.0f, 45.0f, 150.0f},
      {"left and right", {kLeft, kRight}, nullptr, 1, 32.0f, 32.0f, 0.0f, 45.0f, 150.0f},
      {"right at scroll speed 1.5", {kRight}, [](CBattleDisplay& b) { ScreenState(b).mScrollSpeed = 1.5f; }, 1, 33.8f, 32.0f, 0.0f,
       45.0f, 150.0f},
      {"right zoomed out twice", {kRight}, [](CBattleDisplay& b) { ScreenState(b).mCameraZoom = 300.0f; }, 1, 34.4f, 32.0f, 0.0f,
       45.0f, 300.0f},
      {"home turns left past 0", {kHome}, nullptr, 1, 32.0f, 32.0f, 351.0f, 45.0f, 150.0f},
      {"end turns right", {kEnd}, nullptr, 2, 32.0f, 32.0f, 18.0f, 45.0f, 150.0f},
      {"page up tilts down", {kPageUp}, nullptr, 1, 32.0f, 32.0f, 0.0f, 48.0f, 150.0f},
      {"page up stops at the limit", {kPageUp}, nullptr, 10, 32.0f, 32.0f, 0.0f, 55.0f, 150.0f},
      {"page down stops at the limit", {kPageDown}, nullptr, 10, 32.0f, 32.0f, 0.0f, 35.0f, 150.0f},
      {"no pitch limit, no tilt", {kPageDown}, [](CBattleDisplay& b) { ScreenState(b).mCameraPitchLimit = 0.0f; }, 1, 32.0f, 32.0f,
       0.0f, 45.0f, 150.0f},
      {"pad minus zooms out", {kPadMinus}, nullptr, 1, 32.0f, 32.0f, 0.0f, 45.0f, 165.0f},
      {"pad plus zooms in", {kPadPlus}, nullptr, 1, 32.0f, 32.0f, 0.0f, 45.0f, 135.0f},
      {"ctrl's chords", {kRight, kEnd, BATTLE_KEY_CONTROL}, nullptr, 1, 32.0f, 32.0f, 0.0f, 45.0f, 150.0f},
      {"the overview's map", {kRight, kEnd}, [](CBattleDisplay& b) { ScreenState(b).mOverviewStage = 2; }, 1, 32.0f, 32.0f, 0.0f,
       45.0f, 150.0f},
      {"the unit camera", {kRight}, [](CBattleDisplay& b) { ScreenState(b).mUnitCamera = true; }, 1, 32.0f, 32.0f, 0.0f, 45.0f,
       150.0f},
  };
  for (const Case& c : cases) {
    Reset();
    ScreenState(battle).mUnitCamera = false;
    if (c.state) c.state(*battle);
    Hold(c.keys, c.frames);
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[0], c.x, 1e-4f) << c.name;
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[1], c.y, 1e-4f) << c.name;
    EXPECT_NEAR(ScreenState(battle).mCameraHeading, c.heading, 1e-3f) << c.name;
    EXPECT_NEAR(ScreenState(battle).mCameraPitch, c.pitch, 1e-3f) << c.name;
    EXPECT_NEAR(ScreenState(battle).mCameraZoom, c.zoom, 1e-3f) << c.name;
  }
  ScreenState(battle).mUnitCamera = false;
  // A pan never takes the target into the border band.
  Reset();
  ScreenState(battle).mCameraTarget[0] = 47.5f;
  Hold({kRight}, 5);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 48.0f);
}

// X frames the whole map on the next update and drops the zoom limit while it shows; X again
// puts the camera and its zoom back. Not while a briefing is up.
TEST_F(BattleCameraControlTest, TheMapViewFramesTheWholeMapAndComesBack) {
  ScreenState(battle).mCameraTarget[0] = 20.0f;
  ScreenState(battle).mCameraTarget[1] = 30.0f;
  ScreenState(battle).mCameraZoom = 200.0f;
  Press('X');
  EXPECT_EQ(ScreenState(battle).mMapViewState, 1);
  EXPECT_TRUE(Called("state BattleCommon 1"));
  battle->Update(true, false);
  EXPECT_EQ(seams.view.wholeMapFits, 1);
  EXPECT_EQ(ScreenState(battle).mMapViewState, 2);
  battle->Update(true, false);
  EXPECT_EQ(seams.view.wholeMapFits, 1) << "framed once";

  // The framing goes past the zoom limit and stays there.
  ScreenState(battle).mCameraZoom = 2000.0f;
  ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = 32.0f;
  battle->CameraMoves().ApplyCameraLimits();
  battle->CameraMoves().MoveCameraTarget(0.0f, 0.0f, false);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraZoom, 2000.0f);

  Press('X');
  EXPECT_EQ(ScreenState(battle).mMapViewState, 0);
  EXPECT_TRUE(Called("state BattleCommon 0"));
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 20.0f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 30.0f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraZoom, 200.0f);

  ScreenState(battle).mBriefingStage = 2;
  Press('X');
  EXPECT_EQ(ScreenState(battle).mMapViewState, 0);
}

// The camera goes after the selected unit while it walks, and after the computer's unit while
// the player sees it; the player who moves the camera keeps it until the walk ends; at the
// start of the player's turn it comes back to the selection. Never during a replay or while a
// visual step plays.
TEST_F(BattleCameraControlTest, TheCameraFollowsAWalkingOrComputerUnit) {
  struct Case {
    const char* name;
    bool walking, took, turnBegins, replay, coop, computer, seen, followedFifty, stepPlays;
    bool moves;
  } cases[] = {
      // name                                walk  took  turn  replay coop  comp  seen  fifty step  moves
      {"own unit walking",                   true, false, false, false, false, false, true, false, false, true},
      {"own unit standing",                  false, false, false, false, false, false, true, false, false, false},
      {"walking, the player took the camera", true, true, false, false, false, false, true, false, false, false},
      {"the player's turn begins",           false, false, true, false, false, false, true, false, false, true},
      {"a replay runs",                      true, false, false, true, false, false, true, false, false, false},
      {"a replay of a co-op game",           true, false, false, true, true, false, true, false, false, true},
      {"the computer's unit seen",           false, false, false, false, false, true, true, false, false, true},
      {"the computer's unit unseen",         false, false, false, false, false, true, false, false, false, false},
      {"the computer's unit, fifty moves",   false, false, false, false, false, true, true, true, false, false},
      // Last: the step stays in the queue.
      {"a visual step plays",                true, false, false, false, false, false, true, false, true, false},
  };
  CUnit& own = Place(0, 0, 20, 22);
  CUnit& enemy = Place(1, 0, 40, 41);
  SetSight(0, own.mTileX, own.mTileY, 1);
  const std::int32_t mode = seams.game.mode;
  for (const Case& c : cases) {
    seams.game.mode = c.coop ? GAME_MODE_COOP : mode;
    seams.game.aiSides = c.computer ? 2 : 0;
    SetSight(0, enemy.mTileX, enemy.mTileY, c.seen ? 1 : 0);
    ScreenState(battle).mReplayPosition = -1;
    ScreenState(battle).mCameraFollow = 0;
    ScreenState(battle).mCameraFollowHeld = 0;
    ScreenState(battle).mSideToMove = ScreenState(battle).mViewingSide = 0;
    ScreenState(battle).mSelectedUnit = 0;
    own.mRouteCount = 0;
    battle->CameraMoves().FollowWithCamera();  // the selection is taken up, nothing walks
    seams.view.moves.clear();

    own.mRouteCount = c.walking ? 3 : 0;
    if (c.took) battle->CameraMoves().TakeCamera();
    if (c.turnBegins) ScreenState(battle).mCameraFollow = 1;
    if (c.replay) ScreenState(battle).mReplayPosition = 0;
    if (c.computer) ScreenState(battle).mSideToMove = 1;
    if (c.followedFifty) {
      ScreenState(battle).mCameraFollowUnit = enemy.GetId();
      ScreenState(battle).mCameraFollowMoves = 50;
    }
    if (c.stepPlays) HoldQueue0();
    battle->CameraMoves().FollowWithCamera();

    const CUnit& followed = c.computer ? enemy : own;
    ASSERT_EQ(seams.view.moves.size(), c.moves ? 1u : 0u) << c.name;
    if (c.moves) {
      EXPECT_EQ(seams.view.moves[0].x, static_cast<float>(followed.mTileX) + 0.5f) << c.name;
      EXPECT_EQ(seams.view.moves[0].y, static_cast<float>(followed.mTileY) + 0.5f) << c.name;
      EXPECT_EQ(seams.view.moves[0].once, c.computer) << c.name << ": the computer's unit a step a tick";
    }
    EXPECT_EQ(ScreenState(battle).mCameraFollow, 0) << c.name;
  }
  own.mRouteCount = 0;
  seams.game.mode = mode;
}

// The player who took the camera from a walking unit gets the follow back with the next walk:
// once the walk ends, or with another selection.
TEST_F(BattleCameraControlTest, AWalkThatEndsGivesTheCameraBackToTheFollow) {
  CUnit& own = Place(0, 0, 20, 22);
  Place(0, 1, 24, 22);
  SetSight(0, 20, 22, 1);
  SetSight(0, 24, 22, 1);
  ScreenState(battle).mSelectedUnit = 0;
  own.mRouteCount = 3;
  battle->CameraMoves().FollowWithCamera();
  battle->CameraMoves().TakeCamera();
  battle->CameraMoves().FollowWithCamera();
  EXPECT_EQ(seams.view.moves.size(), 1u);
  own.mRouteCount = 0;
  battle->CameraMoves().FollowWithCamera();
  own.mRouteCount = 2;
  battle->CameraMoves().FollowWithCamera();
  EXPECT_EQ(seams.view.moves.size(), 2u) << "the next walk is followed";
  battle->CameraMoves().TakeCamera();
  ScreenState(battle).mSelectedUnit = 1;
  battle->GetSide(0).mUnits[1].mRouteCount = 2;
  battle->CameraMoves().FollowWithCamera();
  EXPECT_EQ(seams.view.moves.size(), 3u) << "another unit's walk is followed";
  own.mRouteCount = 0;
  battle->GetSide(0).mUnits[1].mRouteCount = 0;
}

// A briefing's map is framed whole once, on the update after it came up; the briefing then
// stays up on the framed map (it gives the camera back when it closes). Over the force screen
// it leaves the force screen's camera alone, as its end does there.
TEST_F(BattleCameraControlTest, TheBriefingFramesTheWholeMapOnceOverTheBattle) {
  std::snprintf(ScreenState(battle).mBriefingArgs[0], sizeof ScreenState(battle).mBriefingArgs[0], "%s", "DUEL_MAP");
  seams.ui.shownScreens.insert("DUEL_MAP");
  for (const std::int32_t phase : {BATTLE_PHASE_TURNS, BATTLE_PHASE_NO_MAP_INPUT}) {
    SCOPED_TRACE(phase);
    ScreenState(battle).mPhase = phase;
    seams.view.wholeMapFits = 0;
    ScreenState(battle).mBriefingStage = 2;
    battle->Update(true, false);
    EXPECT_EQ(seams.view.wholeMapFits, phase == BATTLE_PHASE_TURNS ? 1 : 0);
    EXPECT_EQ(ScreenState(battle).mBriefingStage, 3);
    EXPECT_TRUE(battle->CameraMoves().IsPreBattleView());
    battle->Update(true, false);
    EXPECT_LE(seams.view.wholeMapFits, 1) << "framed once";
  }
  ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
}

// A unit newly selected is brought into view, a step each update until the view has it; not
// while an action or the computer's turn runs, the camera waits on a visual step, the map
// view or the briefing's map is up, or once the player has moved the camera himself, nor while
// a received turn replays (its selection is the sender's, maybe where the player sees nothing).
// The next selection is brought in again, whoever moved the camera before.
TEST_F(BattleCameraControlTest, ANewSelectionIsBroughtIntoView) {
  struct Case {
    const char* name;
    bool computer, mapView, briefing, took, replay, stepPlays;
  } cases[] = {
      {"the player's own turn", false, false, false, false, false, false},
      {"the computer's turn", true, false, false, false, false, false},
      {"the map view is up", false, true, false, false, false, false},
      {"the briefing's map is up", false, false, true, false, false, false},
      {"the player moved the camera", false, false, false, true, false, false},
      {"the other player's turn replays", false, false, false, false, true, false},
      // Last: the step stays in the queue.
      {"a visual step plays", false, false, false, false, false, true},
  };
  Place(0, 0, 20, 22);
  Place(0, 1, 40, 44);
  seams.view.stepsPerMove = 2;
  std::snprintf(ScreenState(battle).mBriefingArgs[0], sizeof ScreenState(battle).mBriefingArgs[0], "%s", "DUEL_MAP");
  seams.ui.shownScreens.insert("DUEL_MAP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenState(battle).mSelectedUnit = 0;
    for (int frame = 0; frame < 4; ++frame) battle->Update(true, false);
    seams.view.moves.clear();
    seams.game.aiSides = c.computer ? 2 : 0;
    ScreenState(battle).mSideToMove = c.computer ? 1 : 0;
    ScreenState(battle).mMapViewState = c.mapView ? 2 : 0;
    ScreenState(battle).mBriefingStage = c.briefing ? 3 : 0;
    if (c.stepPlays) HoldQueue0();
    // The replay winds down over the updates below and is still running after them.
    if (c.replay) ScreenState(battle).mReplayPosition = -45;
    ScreenState(battle).mSelectedUnit = 1;
    if (c.took) {
      battle->Update(true, false);
      battle->CameraMoves().TakeCamera();
      seams.view.moves.clear();
    }
    for (int frame = 0; frame < 5; ++frame) battle->Update(true, false);
    const bool brought = !c.computer && !c.mapView && !c.briefing && !c.took && !c.replay && !c.stepPlays;
    if (c.replay) {
      EXPECT_LT(ScreenState(battle).mReplayPosition, -1) << "the replay still runs";
    }
    ASSERT_EQ(seams.view.moves.size(), brought ? 3u : 0u) << "two steps, then the view has it";
    for (const auto& move : seams.view.moves) {
      EXPECT_EQ(move.x, 40.5f);
      EXPECT_EQ(move.y, 44.5f);
      EXPECT_TRUE(move.once) << "a step an update";
      EXPECT_FALSE(move.force);
    }
    seams.game.aiSides = 0;
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mMapViewState = 0;
    ScreenState(battle).mBriefingStage = 0;
    ScreenState(battle).mReplayPosition = -1;
  }
}

}  // namespace
}  // namespace battletest
