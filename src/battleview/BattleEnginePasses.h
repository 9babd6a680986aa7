#pragma once
// The battle frame's passes as the game draws them: through the engine device, the UI
// manager and the battle's UI seam, looking through the battle camera. Without a camera (a
// test's battle) the frame looks through a fixed one of its own; without the fog's rule it is
// drawn without fog.
#include "battleview/BattleFramePasses.h"
#include "battleview/BattleTextDrawing.h"
#include "battleview/BattleTooltip.h"
#include "engine/Camera.h"
#include "engine/Renderer.h"

#include <cstdint>
#include <functional>

class CBattleDisplay;
class CMFrame;
class CMDevice;
struct CLightingSettings;

class CBattleEnginePasses final : public CBattleFramePasses {
 public:
  explicit CBattleEnginePasses(CBattleDisplay& battle);

  // The battle camera and its update (each frame, before the view is set); null keeps the
  // frame's own camera.
  void SetCamera(CMCamera* camera, std::function<void()> update);
  // How the frame's fog follows the camera; null draws without fog.
  void SetFogFunction(TBattleFog (*compute)(const TBattleFogInput&)) { mComputeFog = compute; }
  // The scene's lights of the map (the game applies them).
  void SetLightsFunction(std::function<void(const CLightingSettings&)> apply) { mApplyLights = std::move(apply); }
  // Whether the game records a movie (the tooltip stays away from a clean view then).
  void SetMovieCapture(std::function<bool()> capturing) { mMovieCapture = std::move(capturing); }
  // The UI's tooltip regions: emptied before the scripts draw their interface, read by the
  // tooltip after them.
  void SetTooltipRegions(CUITooltipRegions* regions) {
    mRegions = regions;
    mTooltip.SetRegions(regions);
  }
  CBattleTooltip& Tooltip() { return mTooltip; }
  CMCamera& Camera() { return *mCamera; }
  // The fog record as the last frame set it.
  const CMRenderer& FogRecord() const { return mFog; }
  // One more frame drawn (the replay banner's dots follow the count).
  void CountFrame() { ++mFrameCounter; }

  void HideOverviewExit() override;
  void DrawForceBackground(bool offerExit) override;
  void RebuildVisibilityMask() override {}  // the terrain cells' mask texture comes with them
  void DeployFightBack() override;
  void UpdateCamera() override;
  void SetViewTransforms() override;
  void BuildViewTileSet() override;
  void ResetFrameLighting() override;
  void DrawMapObjects() override {}  // map objects and their shadows: the unit figures' work
  void ApplyFog(const TBattleFogInput& fog) override;
  void DrawUnits() override {}       // unit figures: a later pass
  void DrawScene() override {}       // terrain layers, water and opaque objects: a later pass
  void DrawSpriteEffects() override {}
  void FogOff() override;
  void DrawUnitTiles() override {}
  void DrawEditorUnitLabels() override {}
  void DrawTileOverlays() override {}
  void DrawTilePreview() override {}
  void DrawObjectPreview() override {}
  void DrawBattleTexts() override;
  void DrawWeather() override {}     // the precipitation: the weather's own work
  void RestoreView() override;
  void DrawMinimap() override {}     // minimap and compass: later passes
  void ShowTime() override;
  // The scripts' own interface: the scenario's, the core rules', the achievements' and the
  // plug-ins' DrawScenarioUI (the buttons beside it come with the battle panels).
  void DrawScenarioUI() override;
  void DrawReplayBanner(std::uint32_t percent) override;
  void ComposeTooltip(const TBattleFrameState& state) override;

 private:
  void ScreenSize(std::int32_t& width, std::int32_t& height);

  CBattleDisplay& mBattle;
  CBattleTooltip mTooltip;
  CBattleTextDrawing mTextDrawing;
  CMCamera mOwnCamera;
  CMCamera* mCamera = &mOwnCamera;
  std::function<void()> mUpdateCamera;
  TBattleFog (*mComputeFog)(const TBattleFogInput&) = nullptr;
  std::function<void(const CLightingSettings&)> mApplyLights;
  CMRenderer mFog;
  std::function<bool()> mMovieCapture;
  CUITooltipRegions* mRegions = nullptr;
  std::uint32_t mFrameCounter = 0;
  std::uint32_t mForceBackground = 0;
  // The engine's current-camera globals as they were before the frame.
  CMRenderer* mSavedRenderer = nullptr;
  CMDevice* mSavedDevice = nullptr;
  CMCamera* mSavedCamera = nullptr;
  CMFrame* mSavedFrameTree = nullptr;
};
