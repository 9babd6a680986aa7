#pragma once
// The battle screen's camera and view (drawing only: nothing a replay repeats reads them).
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/state/BattleLimits.h"
#include "battle/view/FogMask.h"

#include <cstdint>
#include <vector>

struct TBattleCameraState {
  // The options' camera scroll speed (presentation only); their game speed is the tick rate.
  float mScrollSpeed = 1.0f;
  std::uint8_t mShowAll = 0;
  // Sight passes run since the battle screen was made: the minimap is drawn again after one.
  // Presentation only: never saved, never part of a battle's state.
  std::uint32_t mSightPasses = 0;
  // The fog of war as the last sight pass left it. Presentation only, like the pass count.
  CFogMask mVisibilityMask;
  // The battle camera's values (the set-up gives their defaults and MAPVIEW.TXT's; the view
  // seam turns them into the camera). World units: x = 32 x tile x, z = -32 x tile y.
  float mCameraTarget[2] = {16.0f, 16.0f};  // the map point looked at, in tiles
  float mCameraRotation = 0.0f;     // "ROTATE": the heading the view turns back to, degrees
  float mCameraHeading = 0.0f;      // the heading the view looks along (0 along +x, 90 along +y)
  float mCameraHeadingTarget = 0.0f;  // the camera motion's copy of the heading
  float mCameraPitch = 0.0f;        // downward tilt of the normal view, degrees
  float mCameraPitchTarget = 0.0f;
  float mCameraPitchLimit = 0.0f;
  float mCameraZoom = 0.0f;         // eye distance of the normal and pre-battle views
  float mCameraZoomStart = 0.0f;    // "ZOOM" as read: the zoom the fog and the edge margin count from
  float mCameraZoomLimit = BATTLE_DEFAULT_ZOOM_LIMIT;  // "ZOOMLIMIT": the farthest zoom
  float mCameraZoomInLimit = 0.0f;  // "ZOOMINLIMIT": the nearest zoom
  float mCameraFieldOfView = BATTLE_CAMERA_FIELD_OF_VIEW;
  // The close view (its eye distance, 95..215 in play) and the top-down map view (its eye
  // height, 200..800 in play); their toggles.
  float mCloseViewDistance = 0.0f;
  float mMapViewHeight = 0.0f;
  std::uint8_t mCloseView = 0;
  std::uint8_t mMapView = 0;
  // The clean view (Shift+3): the battle's interface hidden, every man drawn; with the second
  // byte the battle texts go too. Drawing only: nothing of the battle reads them.
  std::uint8_t mInterfaceHidden = 0;
  std::uint8_t mHideTextsToo = 0;
  // The whole-map states of the update: the briefing framing the map (2 and above) and the
  // pre-battle overview (non-zero).
  std::uint8_t mBriefingStage = 0;
  std::int32_t mOverviewStage = 0;
  // The opening flight: its stage (0 .. 3) and the distance it ended at.
  std::int32_t mOpeningStage = 0;
  float mOpeningFlightDistance = 0.0f;
  // The unit camera ("UNITCAMERA"): its tilt, eye height and distance behind the unit, and per
  // side the unit it follows (-1 none).
  bool mUnitCamera = false;
  float mUnitCameraAngle = 0.0f;
  float mUnitCameraOffset = 0.0f;
  float mUnitCameraDistance = 0.0f;
  std::int32_t mUnitCameraUnit[MAX_BATTLE_SIDES] = {-1, -1};
  // The screen shake a script asked for: frames left (a shake of n frames lasts n drawn
  // frames; none at 0 or below) and its amplitude in world units.
  std::int32_t mShakeTicks = 0;
  float mShakeScale = 0.0f;
  // The camera steps at half speed and stops in a narrower window.
  std::uint8_t mSlowCamera = 0;
  // The selection (unit id, -1 none) the camera last kept in view, and whether it is there (or
  // the player took the camera) so that nothing more is done for it.
  std::int32_t mSelectionKept = -1;
  std::uint8_t mSelectionInView = 1;
  // The map view of X: 0 off, 1 the whole map to frame on the next update, 2 on; the camera's
  // target and zoom from before it.
  std::int32_t mMapViewState = 0;
  float mMapViewReturn[3] = {};
  // The camera follow: the unit it last went after (id, -1 none), how often it moved for a unit
  // of the computer, and whether the player has taken the camera from it.
  std::int32_t mCameraFollowUnit = -1;
  std::int32_t mCameraFollowMoves = 0;
  std::uint8_t mCameraFollowHeld = 0;
  // Switches of the battle's drawing that keys toggle; nothing of the battle reads them. The
  // overlays (the playable area's border, the shading of unseen tiles), the unit icons (a
  // loaded or begun battle takes gUnitIconsHiddenDefault), and the debug switches of the fog
  // and of the unseen tiles' shading.
  std::uint8_t mHideOverlays = 0;
  std::uint8_t mHideUnitIcons = 0;
  std::uint8_t mNoFog = 0;
  std::uint8_t mNoFogShading = 0;
  float mBriefingZoom = 0.0f;
  float mBriefingTarget[2] = {};
  std::uint8_t mCameraRequest = 0;
  std::uint8_t mCameraFollow = 0;
  // One bit a tile, the tiles on screen (the presentation fills it).
  std::vector<std::uint32_t> mTileFlagBits;
};
