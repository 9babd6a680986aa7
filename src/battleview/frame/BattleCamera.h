#pragma once
// The battle's camera: it turns the battle screen's camera values (target, heading, pitch,
// distance, the close and map views, the unit camera, the shake) into an eye and a view, and it
// is the battle's view seam. The camera steps the battle waits on and the tiles that count as
// on screen are worked out for a fixed screen size and one step per battle tick, never from the
// window or the frame time, so a battle waits the same ticks in any window and headless.
#include "battle/seams/BattleView.h"
#include "engine/scene/Camera.h"

#include <cstdint>
#include <functional>

class CBattleDisplay;
class CMFrame;
class CSFXCombat;
class CUnit;

inline constexpr std::int32_t BATTLE_LOGIC_SCREEN_WIDTH = 1024;
inline constexpr std::int32_t BATTLE_LOGIC_SCREEN_HEIGHT = 768;

class CBattleCamera final : public CBattleView {
 public:
  CBattleCamera();
  ~CBattleCamera() override;

  // The battle screen whose camera values the camera follows (null: none; the camera then
  // stays where it is and every tile counts as on screen).
  void Attach(CBattleDisplay* battle);
  // The combat sounds whose listener follows the camera (null: none).
  void SetSounds(CSFXCombat* sounds);
  // The root of the model a unit (by id) is drawn with, null when it has none: the unit
  // camera looks out of the model's "#Camera" frame where it has one.
  void SetUnitModels(std::function<CMFrame*(std::int32_t unitId)> models) { mUnitModels = std::move(models); }

  // CBattleView.
  void CreateCamera(float fieldOfView, float nearDistance, float farDistance) override;
  void SetFieldOfView(float fieldOfView) override;
  void SetCameraRotation(float degrees) override;
  bool UpdateCameraFrame(float x, float y, bool once, bool force) override;
  void GetCameraFrame(TBattleCameraFrame& frame) override;
  bool IsTileOnScreen(std::int32_t x, std::int32_t y) override;
  void FitWholeMap() override;

  // The frame's camera from the battle's camera values: limits, the view in force, the shake;
  // then the view matrix and the sound listener.
  void UpdateCamera();
  CMCamera& GetCamera();
  const CMCamera& GetCamera() const;
  // The size in pixels of the screen the drawn camera's projection is made for (1024 x 768
  // until told). The camera steps and IsTileOnScreen always work on the logic screen.
  void SetScreenSize(float width, float height);

  // Eye, forward and up of one view, in world units.
  struct TPose {
    CMVector3 eye;
    CMVector3 forward{0.0f, 0.0f, 1.0f};
    CMVector3 up{0.0f, 1.0f, 0.0f};
  };
  // The view the battle's camera values give (close, map, pre-battle or normal), without the
  // unit camera and the shake: what the battle's waits are measured with.
  static TPose BattlePose(const CBattleDisplay& battle);
  // A camera's matrices, eye, forward and up as the battle's view seam hands them out.
  static void FrameOf(const CMCamera& camera, TBattleCameraFrame& frame);

 private:
  // The unit camera's view, when it follows a unit: false when no unit of the viewing side
  // can be followed.
  bool UnitCameraPose(TPose& pose);
  // The unit camera's view out of the "#Camera" frame of the unit's model, turned to the
  // unit's heading and stood on its tile; false when the model has no such frame.
  bool ModelCameraPose(const CUnit& unit, float tileX, float tileY, float ground, TPose& pose);
  // The camera the battle's camera steps and waits use: the battle's values after their
  // limits, on the logic screen.
  void BuildLogicCamera();
  // Whether the tile point (x, y) lies inside the window of the logic screen the camera
  // steps aim for.
  bool InCentralWindow(float x, float y) const;

  CBattleDisplay* mBattle = nullptr;
  CSFXCombat* mSounds = nullptr;
  std::function<CMFrame*(std::int32_t unitId)> mUnitModels;
  CMCamera mCamera;       // the drawn camera
  CMCamera mLogicCamera;  // the battle's
  float mScreenWidth = static_cast<float>(BATTLE_LOGIC_SCREEN_WIDTH);
  float mScreenHeight = static_cast<float>(BATTLE_LOGIC_SCREEN_HEIGHT);
  // Set while a camera step runs: the battle then sees the logic camera through GetCameraFrame.
  bool mStepping = false;
};
