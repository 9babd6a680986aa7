// The camera moved between frames: by the player's camera keys, by the map and close views, and
// after the unit the player watches. None of it decides anything: a replay repeats the orders
// at their ticks wherever the camera stood.
#include "battle/view/BattleCameraMoves.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"
#include "ui/manager/UIManager.h"
#include "world/units/Unit.h"

#include <algorithm>

namespace {

// What a key does in a second held: tiles panned at the start zoom (the scroll speed scales
// it, and a view zoomed out pans as much more as it sees), degrees turned and tilted, zoom steps.
constexpr float kPanTilesPerSecond = 12.0f;
constexpr float kTurnDegreesPerSecond = 90.0f;
constexpr float kTiltDegreesPerSecond = 30.0f;
constexpr float kZoomStepsPerSecond = 1.5f;
// A frame longer than this (a stall, a loading screen) moves no farther.
constexpr float kLongestFrameMs = 100.0f;
// The computer's unit the camera has moved for this often is left to walk on its own.
constexpr std::int32_t kMostComputerFollowMoves = 49;

float KeyAxis(CBattleInput& input, std::int32_t less, std::int32_t more) {
  return (input.IsKeyDown(more) ? 1.0f : 0.0f) - (input.IsKeyDown(less) ? 1.0f : 0.0f);
}

// Text typed into a box never moves the camera.
bool IsTypingFocused() {
  CUIManager* manager = GetUIManager();
  const std::int32_t type = manager && manager->mFocus ? manager->mFocus->GetTypeId() : UI_TYPE_OBJECT;
  return type == UI_TYPE_EDITBOX || type == UI_TYPE_IMEEDITBOX;
}

}  // namespace

// How much farther than at the start zoom a pan goes: the options' scroll speed, and more when
// zoomed out.
float CBattleCameraMoves::PanScale() const {
  const float zoomed = mState.mCameraZoomStart > 0.0f ? mState.mCameraZoom / mState.mCameraZoomStart : 1.0f;
  return mState.mScrollSpeed * std::max(zoomed, 1.0f);
}

// Drawing only: nothing a replay repeats reads them. The camera keys held this frame pan, turn,
// tilt and zoom the view, `frameMs` long.
void CBattleCameraMoves::MoveCameraByKeys(float frameMs) {
  // The force screen, the briefing's map and the unit camera hold the view where they put it.
  if (!Map() || IsPreBattleView() || mState.mUnitCamera || IsTypingFocused()) return;
  CBattleInput& input = mBattle.Input();
  // Ctrl makes chords of other keys (Ctrl+E, Ctrl+W): the camera leaves them be.
  if (input.IsKeyDown(BATTLE_KEY_CONTROL)) return;
  const float seconds = std::clamp(frameMs, 0.0f, kLongestFrameMs) / 1000.0f;
  const float right = KeyAxis(input, BATTLE_KEY_LEFT, BATTLE_KEY_RIGHT), ahead = KeyAxis(input, BATTLE_KEY_DOWN, BATTLE_KEY_UP);
  const float turn = KeyAxis(input, BATTLE_KEY_HOME, BATTLE_KEY_END), tilt = KeyAxis(input, BATTLE_KEY_PAGE_DOWN, BATTLE_KEY_PAGE_UP);
  const float zoom = KeyAxis(input, BATTLE_KEY_NUMPAD_PLUS, BATTLE_KEY_NUMPAD_MINUS);
  if (right == 0.0f && ahead == 0.0f && turn == 0.0f && tilt == 0.0f && zoom == 0.0f) return;
  TakeCamera();
  if (turn != 0.0f) {
    mState.mCameraHeading += turn * kTurnDegreesPerSecond * seconds;
    if (mState.mCameraHeading >= 360.0f) mState.mCameraHeading -= 360.0f;
    if (mState.mCameraHeading < 0.0f) mState.mCameraHeading += 360.0f;
    mState.mCameraHeadingTarget = mState.mCameraHeading;
  }
  // The view tilts as far either way from the map's own pitch as its pitch limit lets it.
  if (tilt != 0.0f) {
    mState.mCameraPitch = std::clamp(mState.mCameraPitch + tilt * kTiltDegreesPerSecond * seconds,
                              mState.mCameraPitchTarget - mState.mCameraPitchLimit, mState.mCameraPitchTarget + mState.mCameraPitchLimit);
  }
  if (zoom != 0.0f) ZoomCamera(zoom * kZoomStepsPerSecond * seconds);
  PanCamera(right, ahead, frameMs);
}

// Pans the view for a frame of `frameMs` at the scroll speed: `right` across the screen and `ahead`
// up it, each -1 .. 1.
void CBattleCameraMoves::PanCamera(float right, float ahead, float frameMs) {
  if (right == 0.0f && ahead == 0.0f) return;
  TakeCamera();
  const float pan = kPanTilesPerSecond * PanScale() * std::clamp(frameMs, 0.0f, kLongestFrameMs) / 1000.0f;
  // The target moves in the view's own directions: right across the screen, ahead up it.
  MoveCameraTarget(right * pan, -ahead * pan, false);
}

// X: the whole map in view (the camera and zoom kept to come back to), or back.
void CBattleCameraMoves::ToggleMapView() {
  if (mState.mMapViewState != 0) {
    mState.mCameraTarget[0] = mState.mMapViewReturn[0];
    mState.mCameraTarget[1] = mState.mMapViewReturn[1];
    mState.mCameraZoom = mState.mMapViewReturn[2];
    mState.mMapViewState = 0;
    mBattle.UI().SetScreenStateFlag("BattleCommon", 0);
    return;
  }
  if (mState.mBriefingStage != 0 || mState.mPhase == BATTLE_PHASE_NO_MAP_INPUT || !Map()) return;
  mState.mMapViewReturn[0] = mState.mCameraTarget[0];
  mState.mMapViewReturn[1] = mState.mCameraTarget[1];
  mState.mMapViewReturn[2] = mState.mCameraZoom;
  mState.mMapViewState = 1;
  mBattle.UI().SetScreenStateFlag("BattleCommon", 1);
}

// Shift+3: the close view, low behind the target, with the interface cleared away.
void CBattleCameraMoves::ToggleCloseView() {
  mState.mCloseView = mState.mCloseView ? 0 : 1;
  mState.mInterfaceHidden = mState.mCloseView;
}

// Once an update after the tick: the camera goes with the selected unit while it walks, and with
// the computer's unit while the player can see it; at the start of the player's turn it comes back
// to the player's selection.
void CBattleCameraMoves::FollowWithCamera() {
  const std::int32_t mode = mBattle.Game().GetGameMode();
  const CUnit* unit = mBattle.GetSelectedUnit();
  const std::int32_t id = unit ? unit->GetId() : -1;
  if (id != mState.mCameraFollowUnit) {
    mState.mCameraFollowUnit = id;
    mState.mCameraFollowMoves = 0;
    mState.mCameraFollowHeld = 0;
  }
  if (!unit || (mState.mReplayPosition != -1 && mode != GAME_MODE_COOP) || !mBattle.IsActionManagerIdle(false)) return;
  const bool computer = mBattle.IsAITurn();
  // The player's turn begins: the camera comes back from wherever the other side's turn left
  // it, over the player's own selection.
  const bool comingBack = mState.mCameraFollow != 0 && !computer;
  // A walk that has ended gives the camera back to the follow; the computer's unit keeps it
  // held until the computer picks another.
  if (!computer && !unit->HasRoute()) mState.mCameraFollowHeld = 0;
  if (!comingBack && (mState.mCameraFollowHeld || (!unit->HasRoute() && !computer))) return;
  mState.mCameraFollow = 0;
  if (!mBattle.IsTileSeenByViewer(unit->mTileX, unit->mTileY) && !unit->mForceVisible && !mState.mShowAll) return;
  if (computer && mState.mCameraFollowMoves > kMostComputerFollowMoves) return;
  const bool moved = mBattle.View().UpdateCameraFrame(static_cast<float>(unit->mTileX) + 0.5f,
                                              static_cast<float>(unit->mTileY) + 0.5f, computer, false);
  if (moved && computer) ++mState.mCameraFollowMoves;
}

// The selection was made by pointing at the unit on the map: it is where the player looks, and the
// view stays put under the pointer that goes on to its target.
void CBattleCameraMoves::SelectionSeen() {
  const CUnit* unit = mBattle.GetSelectedUnit();
  mState.mSelectionKept = unit ? unit->GetId() : -1;
  mState.mSelectionInView = 1;
}

// Once an update while nothing else moves the camera (no action running, the player's own turn, no
// camera wait, map view or pre-battle view): a newly selected unit is brought into the view's
// middle, a step an update, unless the player moves the camera first. A replay selects the units
// of the side whose turn it was, which the player may not see: the camera stays where he looks.
void CBattleCameraMoves::KeepSelectionInView() {
  const CUnit* unit = mBattle.GetSelectedUnit();
  const std::int32_t id = unit ? unit->GetId() : -1;
  if (id != mState.mSelectionKept) {
    mState.mSelectionKept = id;
    mState.mSelectionInView = id < 0 ? 1 : 0;
  }
  if (mState.mSelectionInView || !unit || mState.mReplayPosition != -1 || !mBattle.IsActionManagerIdle(false) ||
      mBattle.IsAITurn() || mBattle.Viz().IsCameraWaiting() ||
      IsPreBattleView() || mState.mMapViewState != 0 || mState.mUnitCamera)
    return;
  if (!mBattle.View().UpdateCameraFrame(static_cast<float>(unit->mTileX) + 0.5f, static_cast<float>(unit->mTileY) + 0.5f,
                                true, false))
    mState.mSelectionInView = 1;
}

// The player moved the camera himself: it stops going after the unit it follows until the selection
// changes or the unit's walk ends, and leaves the selection where it is.
void CBattleCameraMoves::TakeCamera() {
  mState.mCameraFollowHeld = 1;
  mState.mSelectionInView = 1;
}
