#pragma once
// The operations one battle frame is made of, in the order CBattleFrame runs them. The game
// draws them through the engine (CBattleEnginePasses); a test records them to check the order
// and what each frame leaves out. Passes that belong to later work (terrain cells, overlays,
// minimap, compass, figures, objects, unit drawing, effect markers, the editor's
// labels and previews, the scenario UI) are operations that draw nothing yet.
#include "battleview/frame/BattleFog.h"
#include "battleview/frame/BattleFrame.h"

#include <cstdint>

class CBattleFramePasses {
 public:
  virtual ~CBattleFramePasses() = default;
  virtual void HideOverviewExit() = 0;
  // The force-selection background over the whole screen; `offerExit` shows "OverviewExit".
  virtual void DrawForceBackground(bool offerExit) = 0;
  virtual void RebuildVisibilityMask() = 0;
  virtual void DeployFightBack() = 0;
  // The battle camera becomes the engine's current camera and follows the battle's values.
  virtual void UpdateCamera() = 0;
  virtual void SetViewTransforms() = 0;
  virtual void BuildViewTileSet() = 0;
  virtual void ResetFrameLighting() = 0;
  // The shadow set-up, then the map objects of the tiles in view.
  virtual void DrawMapObjects() = 0;
  // The frame's fog from the camera and the scenario, then the scenario's lights.
  virtual void ApplyFog(const TBattleFogInput& fog) = 0;
  // The scene keeps off the band along the bottom of the screen that the interface covers with
  // opaque pixels (RestoreView lifts the limit): the software rasteriser has nothing to draw
  // there that would be seen.
  virtual void KeepSceneOffCoveredBand() = 0;
  virtual void DrawUnits() = 0;
  virtual void DrawScene() = 0;
  // The sprite effects, then the effect markers.
  virtual void DrawSpriteEffects() = 0;
  virtual void FogOff() = 0;
  virtual void DrawUnitTiles() = 0;
  virtual void DrawEditorUnitLabels() = 0;
  virtual void DrawTileOverlays() = 0;
  virtual void DrawTilePreview() = 0;
  virtual void DrawObjectPreview() = 0;
  virtual void DrawBattleTexts() = 0;
  virtual void DrawWeather() = 0;
  // The UI's own view and the current camera of before UpdateCamera.
  virtual void RestoreView() = 0;
  // The minimap, then the compass.
  virtual void DrawMinimap() = 0;
  virtual void ShowTime() = 0;
  virtual void DrawScenarioUI() = 0;
  virtual void DrawReplayBanner(std::uint32_t percent) = 0;
  virtual void ComposeTooltip(const TBattleFrameState& state) = 0;
};
