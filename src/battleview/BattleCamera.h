#pragma once
// The battle's camera: it turns the battle screen's camera values (target, heading, pitch,
// distance, the close and map views, the unit camera, the shake) into an eye and a view, and it
// is the battle's view seam. The camera steps the battle waits on and the tiles that count as
// on screen are worked out for a fixed screen size and one step per battle tick, never from the
// window or the frame time, so a battle waits the same ticks in any window and headless.
#include "battle/seams/BattleView.h"
#include "engine/Camera.h"

#include <cstdint>

class CBattleDisplay;
class CSFXCombat;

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

  // CBattleView.
  void CreateCamera(float fieldOfView, float nearDistance, float farDistance) override;
  void SetFieldOfView(float fieldOfView) override;
  void SetCameraRotation(float degrees) override;
  bool UpdateCameraFrame(float x, float y, bool once, bool force) override;
  void GetCameraFrame(TBattleCameraFrame& frame) override;
  bool IsTileOnScreen(std::int32_t x, std::int32_t y) override;

  // The frame's camera from the battle's camera values: limits, the view in force, the shake;
  // then the view matrix and the sound listener.
  void UpdateCamera();
  CMCamera& GetCamera();
  const CMCamera& GetCamera() const;
};
