#pragma once
// The battle frame's passes as the game draws them: through the engine device, the UI
// manager and the battle's UI seam, looking through the battle camera. Without a camera (a
// test's battle) the frame looks through a fixed one of its own; without the fog's rule it is
// drawn without fog.
#include "battleview/frame/BattleFramePasses.h"
#include "battleview/ground/BattleMinimap.h"
#include "battleview/ground/FogTexture.h"
#include "battleview/frame/BattleOverlayHost.h"
#include "battleview/frame/BattleParticles.h"
#include "battleview/frame/BattleScenePasses.h"
#include "battleview/frame/BattleSurfaces.h"
#include "battleview/hud/BattleTextDrawing.h"
#include "battleview/hud/BattleTooltip.h"
#include "battleview/hud/BattleEffectMarkers.h"
#include "battleview/hud/BattleMapMarkerModels.h"
#include "battleview/hud/BattleUnitIcons.h"
#include "battleview/ground/BattleUnitTiles.h"
#include "battleview/hud/BattleWorldLabels.h"
#include "battleview/units/BattleUnitFigures.h"
#include "battleview/objects/MapObjectPasses.h"
#include "battleview/objects/ObjectModels.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Renderer.h"

#include <cstdint>
#include <functional>
#include <memory>

class CBattleDisplay;
class CBattleSceneDrawing;
class CDamageDecal;
class CMGroundShadows;
class CMFrame;
class CMTexture;
class CMDevice;
class CTileOverlay;
class CWeatherEffect;
struct CLightingSettings;

// The engine texture of one of the UI's texture handles (null when the UI does not draw
// through the engine, or for 0).
CMTexture* ResolveUITexture(std::uint32_t handle);

class CBattleEnginePasses final : public CBattleFramePasses {
 public:
  explicit CBattleEnginePasses(CBattleDisplay& battle);
  ~CBattleEnginePasses() override;

  // The battle camera and its update (each frame, before the view is set); null keeps the
  // frame's own camera.
  void SetCamera(CMCamera* camera, std::function<void()> update);
  // How the frame's fog follows the camera; null draws without fog.
  void SetFogFunction(TBattleFog (*compute)(const TBattleFogInput&)) { mComputeFog = compute; }
  // The scene's lights of the map (the game applies them).
  void SetLightsFunction(std::function<void(const CLightingSettings&)> apply) { mApplyLights = std::move(apply); }
  // Whether the game records a movie (the tooltip stays away from a clean view then).
  void SetMovieCapture(std::function<bool()> capturing) { mMovieCapture = std::move(capturing); }
  // The UI's tooltip regions: emptied with the minimap, filled by the compass and the scripts'
  // interface, read by the tooltip after them.
  void SetTooltipRegions(CUITooltipRegions* regions) {
    mRegions = regions;
    mTooltip.SetRegions(regions);
  }
  CBattleTooltip& Tooltip() { return mTooltip; }
  CMCamera& Camera() { return *mCamera; }
  // The fog record as the last frame set it; the scene's fog switches go through it too.
  const CMRenderer& FogRecord() const { return mFog; }
  // What the scene passes draw with; null draws through the engine (once a device exists).
  void SetSceneTarget(CBattleSceneTarget* target) { mSceneTarget = target; }
  // The injected scene target, else the engine's (made with the first device); null without.
  CBattleSceneTarget* SceneTarget();
  // The unit icons (their fade) and the store their marks are queued in each frame.
  CBattleUnitIcons& Icons() { return mIcons; }
  // The minimap: its picture, placement and point test.
  CBattleMinimap& Minimap() { return mMinimap; }
  const CDamageDecal& IconMarks() const { return *mIconMarks; }
  // The icon sheets are asked for again on the next frame (a side's id changed).
  void RefreshIconSheets() { mIconSheetsSet = false; }
  // The unit tile pass (its selection flash steps with the battle's ticks) and what it reads
  // of the pointer, the editor and the force panel: the battle's pointer tile, the pointer
  // over the minimap and the force panel are filled in first, then `fill` (null: nothing
  // more) completes the input (the scripts' blocked UI areas, the editor's state).
  CBattleUnitTiles& UnitTiles() { return mUnitTiles; }
  void SetUnitTilesInput(std::function<void(TUnitTilesInput&)> fill) { mFillTilesInput = std::move(fill); }
  // The map objects: the opaque ones end the scene, the see-through ones the unit tiles.
  CMapObjectPasses& Objects() { return mObjects; }
  // The editor's object about to be placed (false: none is shown); null shows none.
  void SetObjectPreviewInput(std::function<bool(TObjectPreviewInput&)> fill) { mFillPreview = std::move(fill); }
  // The editor's unit labels (the unit figures fill them).
  CBattleWorldLabels& Labels() { return mLabels; }
  // The unit figures (their model sets come from the presenter); the clean view is the battle
  // screen's byte.
  CBattleUnitFigures& Figures() { return mFigures; }
  // The ground shadows the flat units and objects are drawn into as well (null: none).
  void SetShadows(CMGroundShadows* shadows) {
    mShadows = shadows;
    mFigures.SetShadows(shadows);
  }
  // A battle is set up: its ground shadows (by the ShadowType option) and water surface are
  // made with the device, and the passes draw with them.
  void PrepareSurfaces(std::int32_t shadowType);
  // The water's ripple, once a battle tick.
  void UpdateWater();
  const CBattleSurfaces& Surfaces() const { return mSurfaces; }
  // The battle's running animations and effect markers, and where their models come from.
  CBattleEffectMarkers& EffectMarkers() { return mEffectMarkers; }
  // The particles of the battle's running effects (stepped with the battle's ticks).
  CBattleParticles& Particles() { return mParticles; }
  const CFogTexture& FogTexture() const { return mFogTexture; }
  // One more frame drawn (the replay banner's dots follow the count).
  void CountFrame() { ++mFrameCounter; }
  // The weather's particles of one battle tick while rain or snow is in force (drawn or not:
  // the map view hides them but they go on falling); made with the first device.
  void UpdateWeather();
  CWeatherEffect* Weather() { return mWeather.get(); }

  void HideOverviewExit() override;
  void DrawForceBackground(bool offerExit) override;
  // The fog mask made again and its texture filled anew: the device lost its textures.
  void RebuildVisibilityMask() override;
  void DeployFightBack() override;
  void UpdateCamera() override;
  void SetViewTransforms() override;
  void BuildViewTileSet() override;
  void ResetFrameLighting() override;
  // The shadow projection, then the map objects' shadows (none while the battle has no ground
  // shadows).
  void DrawMapObjects() override;
  void ApplyFog(const TBattleFogInput& fog) override;
  void KeepSceneOffCoveredBand() override;
  // The men of every unit, their fire lines and the editor's labels.
  void DrawUnits() override;
  void DrawScene() override;
  // The particles of the running effects, then the effect markers' models.
  void DrawSpriteEffects() override;
  void FogOff() override;
  void DrawUnitTiles() override;
  void DrawEditorUnitLabels() override;
  void DrawTileOverlays() override {}
  // The chosen tile definition's cells where a paint stroke would lay them.
  void DrawTilePreview() override;
  void DrawObjectPreview() override;
  void DrawBattleTexts() override;
  void DrawWeather() override;
  void RestoreView() override;
  // The minimap, then the compass.
  void DrawMinimap() override;
  void ShowTime() override;
  // The scripts' own interface: the scenario's, the core rules', the achievements' and the
  // plug-ins' DrawScenarioUI (the buttons beside it come with the battle panels).
  void DrawScenarioUI() override;
  void DrawReplayBanner(std::uint32_t percent) override;
  void ComposeTooltip(const TBattleFrameState& state) override;

 private:
  void ScreenSize(std::int32_t& width, std::int32_t& height);
  void DrawCompass(std::int32_t width, std::int32_t height);
  TBattlePassView PassView() const;
  // The scene and the figures draw with the surfaces as they now stand.
  void ConnectSurfaces();
  // The cover marks, AI points and team positions, with the units on their tiles.
  void DrawMapMarkers(const TUnitTilesInput& tiles);
  void SetIconSheets();

  CBattleDisplay& mBattle;
  CBattleTooltip mTooltip;
  CBattleTextDrawing mTextDrawing;
  CMCamera mOwnCamera;
  CMCamera* mCamera = &mOwnCamera;
  std::function<void()> mUpdateCamera;
  TBattleFog (*mComputeFog)(const TBattleFogInput&) = nullptr;
  std::function<void(const CLightingSettings&)> mApplyLights;
  CMRenderer mFog;
  CBattleSceneTarget* mSceneTarget = nullptr;
  CBattleOverlayHost mOverlayHost;
  std::unique_ptr<CTileOverlay> mOverlay;
  CMDevice* mOverlayDevice = nullptr;
  std::unique_ptr<CBattleSceneDrawing> mSceneDrawing;
  CBattleUnitIcons mIcons;
  CBattleMinimap mMinimap;
  CFogTexture mFogTexture;
  std::unique_ptr<CDamageDecal> mIconMarks;
  std::unique_ptr<CWeatherEffect> mWeather;
  CMDevice* mWeatherDevice = nullptr;
  CBattleUnitTiles mUnitTiles;
  CBattleWorldLabels mLabels;
  CBattleUnitFigures mFigures;
  TUnitFiguresInput mFiguresInput;
  CBattleEffectMarkers mEffectMarkers;
  CBattleParticles mParticles;
  CBattleMapMarkerModels mMapMarkers;
  std::function<void(TUnitTilesInput&)> mFillTilesInput;
  CObjectModels mObjectModels{nullptr, &ResolveUITexture};
  CMapObjectPasses mObjects;
  CMGroundShadows* mShadows = nullptr;
  CBattleSurfaces mSurfaces;
  std::function<bool(TObjectPreviewInput&)> mFillPreview;
  bool mIconSheetsSet = false;
  std::function<bool()> mMovieCapture;
  CUITooltipRegions* mRegions = nullptr;
  std::uint32_t mFrameCounter = 0;
  std::uint32_t mForceBackground = 0;
  // Whether the scene is limited to the rows above the interface's band until RestoreView.
  bool mSceneScissored = false;
  // The engine's current-camera globals as they were before the frame.
  CMRenderer* mSavedRenderer = nullptr;
  CMDevice* mSavedDevice = nullptr;
  CMCamera* mSavedCamera = nullptr;
  CMFrame* mSavedFrameTree = nullptr;
};
