#pragma once
// CBattleCameraMoves: the battle camera's target, zoom and limits, and its moves between frames
// by the player's keys, the map and close views and the unit it follows. Drawing only: nothing
// a replay repeats reads what it changes.
#include "battle/state/BattleScreenPart.h"

#include <cstdint>

class CBattleCameraMoves : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // The target, zoom and limits (battle/view/BattleCameraTarget.cpp).
  void MoveCameraTarget(float dx, float dy, bool noClamp);
  CBattleDisplay& ZoomCamera(float amount);
  void ProjectToScreen(const float (&point)[3], float (&screen)[2]);
  bool IsPreBattleView() const;
  bool CameraLimitsApply() const;
  void ApplyCameraLimits();
  // What the view and the scripts set on it: drawing only.
  void SetCameraTarget(float x, float y);
  void ShiftCameraTarget(float dx, float dy);
  void SetCameraZoom(float zoom);
  void SetCameraHeading(float degrees);
  void SetUnitCameraUnit(std::int32_t side, std::int32_t unit);
  void ShakeScreen(std::int32_t frames, float scale);
  void CountShakeFrame();

  // The player's and the battle's moves between frames (battle/view/BattleCameraControl.cpp).
  void MoveCameraByKeys(float frameMs);
  void PanCamera(float right, float ahead, float frameMs);
  float PanScale() const;
  void ToggleMapView();
  void ToggleCloseView();
  void FollowWithCamera();
  void KeepSelectionInView();
  void SelectionSeen();
  void TakeCamera();
};
