/*
 * Runs the engine side of a battle frame as separate passes: each takes values from the battle
 * display, hands them to the drawing helpers kept here and, where needed, sets the engine's
 * globals. UpdateCamera saves those globals and RestoreView puts them back, so the two bracket a
 * frame's scene passes. The passes share one camera, one fog record and one scene target, which is
 * made on first use once there is a device. DrawMapObjects opens the surfaces' frame and DrawScene
 * ends its casters, so they run in that order. Unset callbacks are skipped, and most device work
 * is left out when there is no device.
 */
#include "battleview/frame/BattleEnginePasses.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/EditorPanels.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "battleview/hud/BattleCompass.h"
#include "battleview/frame/BattleSceneDrawing.h"
#include "battleview/ground/WeatherEffect.h"
#include "data/Tweak.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/effects/DamageDecal.h"
#include "engine/ground/TileOverlay.h"
#include "engine/uidraw/UITextureTable.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UITooltipRegions.h"
#include "world/map/BattleMap.h"
#include "world/units/WorldMath.h"

#include <cstring>

namespace {

constexpr const char* kForceBackground = "DATA/UI/TEXTURES/FORCE_BACKGROUND.TGA";
// The replay banner's outline: four offsets drawn dark before the text itself.
constexpr std::int32_t kBannerOffsets[4][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
constexpr std::uint32_t kBannerShadow = 0xDD000000u;
constexpr std::uint32_t kBannerColour = 0xFFFFFFFFu;
// Extra pixels on the right of the banner's rectangle, past the measured text width; the centring
// leaves them out.
constexpr std::int32_t kBannerTail = 5;

}  // namespace

// Looks the UI manager up at each call, so it can be handed out as a plain function before a
// manager exists. Handle 0, no manager or no texture table all give null.
CMTexture* ResolveUITexture(std::uint32_t handle) {
  CUIManager* ui = GetUIManager();
  CMUITextureTable* table = ui ? CMUITextureTable::Behind(ui->Textures()) : nullptr;
  return table && handle != 0 ? table->Resolve(handle) : nullptr;
}

// Members are built in the order the class declares them, so mIconMarks must stay declared before
// mUnitTiles, which is handed the object behind it. The icon marks start with three null textures;
// SetIconSheets supplies them once a frame needs them.
CBattleEnginePasses::CBattleEnginePasses(CBattleDisplay& battle)
    : mBattle(battle),
      mTooltip(battle),
      mFog(CMRendererSettings{}),
      mOverlayHost(battle),
      mIconMarks(std::make_unique<CDamageDecal>(nullptr, nullptr, nullptr)),
      mUnitTiles(mIcons, *mIconMarks),
      mObjects(&ResolveUITexture) {
  // Both lambdas hold this object's address and ask mObjectModels at the time of the call, so this
  // object must not move while mObjects may use them.
  mObjects.SetModelResolvers([this](const CObjectDef& def) { return mObjectModels.FrameOf(def); },
                             [this](const CObjectDef& def) { return mObjectModels.DamagedOf(def); });
  // The fallback camera gets the battle's standard lens, as SetCamera(nullptr) selects it without
  // setting one.
  mOwnCamera.mFieldOfView = BATTLE_CAMERA_FIELD_OF_VIEW;
  mOwnCamera.mNear = BATTLE_CAMERA_NEAR;
  mOwnCamera.mFar = BATTLE_CAMERA_FAR;
}

// The scene drawing goes first because it was built on the overlay and must not outlive it.
CBattleEnginePasses::~CBattleEnginePasses() {
  mSceneDrawing.reset();
  SetShadows(nullptr);
  // Buffers of a device that is gone are gone with it: only the live device's are given back.
  if (mOverlay && CMDevice::GetSystemDevice() != mOverlayDevice) static_cast<void>(mOverlay.release());
  if (mWeather) mWeather->Release(CMDevice::GetSystemDevice() != mWeatherDevice);
}

// The camera is not owned: the caller keeps it alive for as long as it is set here. An empty
// update function is allowed, and UpdateCamera then uses the camera as it stands.
void CBattleEnginePasses::SetCamera(CMCamera* camera, std::function<void()> update) {
  mCamera = camera ? camera : &mOwnCamera;
  mUpdateCamera = std::move(update);
}

void CBattleEnginePasses::ScreenSize(std::int32_t& width, std::int32_t& height) {
  mBattle.UI().GetScreenSize(width, height);
}

void CBattleEnginePasses::HideOverviewExit() {
  mBattle.UI().HideScreen("OverviewExit");
}

void CBattleEnginePasses::DrawForceBackground(bool offerExit) {
  mBattle.UI().SetScreenStateFlag("BATTLECOMMON", 1);
  // Handle 0 means not loaded yet, so the texture is loaded once and a load that gives 0 is tried
  // again on the next call.
  if (mForceBackground == 0) mForceBackground = mBattle.Assets().LoadTexture(kForceBackground);
  std::int32_t width = 0, height = 0;
  ScreenSize(width, height);
  mBattle.UI().DrawQuad(mForceBackground, KernelRect{0, 0, width, height}, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
  if (offerExit) mBattle.UI().ShowScreen("OverviewExit");
}

void CBattleEnginePasses::DeployFightBack() { mBattle.Results().DeployFightBack(); }

// The globals are saved before the callback runs, so RestoreView also undoes what the callback
// changes in them. A second call without a RestoreView between would save the battle's own camera
// over the caller's.
void CBattleEnginePasses::UpdateCamera() {
  mSavedRenderer = gCurrentRenderer;
  mSavedDevice = gFrameDevice;
  mSavedCamera = gCurrentCamera;
  mSavedFrameTree = gCurrentFrameTree;
  if (mUpdateCamera) mUpdateCamera();
  gCurrentCamera = mCamera;
}

void CBattleEnginePasses::SetViewTransforms() {
  CMDevice* device = CMDevice::GetSystemDevice();
  std::int32_t width = 0, height = 0;
  ScreenSize(width, height);
  mCamera->BuildView();
  CMMatrix projection;
  CMCamera::SetProjection(static_cast<float>(width), static_cast<float>(height), *mCamera, projection, device);
  // The view and projection are worked out even without a device, because DrawBattleTexts copies
  // both out of the camera; only the transforms below need one.
  if (!device) return;
  device->SetTransform(D3DTS_WORLD, CMMatrix{});
  device->SetTransform(D3DTS_VIEW, mCamera->mView);
}

// The mask has to be rebuilt before the refresh, which reads it to fill the fog texture.
void CBattleEnginePasses::RebuildVisibilityMask() {
  mBattle.BuildVisibilityMask();
  if (CMDevice* device = CMDevice::GetSystemDevice()) mFogTexture.Refresh(*device, mBattle.State().mVisibilityMask, true);
}

void CBattleEnginePasses::BuildViewTileSet() {
  mBattle.CollectVisibleTiles();
  // The fog over the tiles follows each sight pass's mask.
  if (CMDevice* device = CMDevice::GetSystemDevice()) mFogTexture.Refresh(*device, mBattle.State().mVisibilityMask, false);
}

void CBattleEnginePasses::ResetFrameLighting() {
  if (CMDevice* device = CMDevice::GetSystemDevice()) device->SetAmbientState(0xFFFFFFFFu);
}

// The input is copied so that the zoom tweak can be added to it. With no fog callback the frame
// gets a default TBattleFog. The result is written into mFog, the same record the scene drawing
// was built with, so the scene's fog switches and this pass work on one state.
void CBattleEnginePasses::ApplyFog(const TBattleFogInput& input) {
  TBattleFogInput withSetting = input;
  withSetting.noZoomLimit = gTweak[TWEAK_NO_ZOOM_LIMIT] != 0;
  const TBattleFog fog = mComputeFog ? mComputeFog(withSetting) : TBattleFog{};
  mFog.mFog = fog.enabled ? 1 : 0;
  mFog.mFogColour = fog.colour;
  mFog.mFogStart = fog.start;
  mFog.mFogEnd = fog.end;
  mFog.mSettings.clearColour = fog.clearColour;
  SetLinearFog(&mFog);
  const CBattleMap* map = mBattle.GetMap();
  if (mApplyLights && map) mApplyLights(map->mCurrentLighting);
}

// A target set from outside wins over the one made here. Otherwise the overlay and the scene
// drawing are made once, on the first call with a device, and kept; without a device the answer is
// null, so callers must check it.
CBattleSceneTarget* CBattleEnginePasses::SceneTarget() {
  if (mSceneTarget) return mSceneTarget;
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device) return nullptr;
  if (!mSceneDrawing) {
    // Remembered for the destructor, which compares it with the live device to decide whether the
    // overlay's buffers can still be given back.
    mOverlayDevice = device;
    mOverlay = std::make_unique<CTileOverlay>(*device, mOverlayHost);
    mOverlay->CreateBuffers();
    // The scene's fog switches act on the frame's own fog record.
    mSceneDrawing = std::make_unique<CBattleSceneDrawing>(*mOverlay, mFog, nullptr, &ResolveUITexture);
    mSceneDrawing->mLiftQuads = [this](float lift) { mOverlayHost.SetLift(lift); };
    // PrepareSurfaces may have run before the scene drawing existed, and its water and tile light
    // were then not passed on; this hands them over now.
    ConnectSurfaces();
  }
  return mSceneDrawing.get();
}

TBattlePassView CBattleEnginePasses::PassView() const {
  TBattlePassView view;
  view.hideOverlays = mBattle.State().mHideOverlays != 0;
  view.hideIcons = mBattle.State().mHideUnitIcons != 0;
  view.noFog = mBattle.State().mNoFog != 0;
  view.fogShading = !mBattle.State().mEditorMode && !mBattle.State().mNoFogShading;
  view.briefingState = mBattle.State().mBriefingStage;
  view.mapViewState = mBattle.State().mMapView;
  view.shadowType = mSurfaces.ShadowType();
  // Without a map the fog colour keeps the default of TBattlePassView.
  if (const CBattleMap* map = mBattle.GetMap()) view.fogColour = map->mCurrentLighting.fogColourPacked;
  return view;
}

void CBattleEnginePasses::PrepareSurfaces(std::int32_t shadowType) {
  mSurfaces.Prepare(CMDevice::GetSystemDevice(), shadowType);
  // The surface pointers are handed out again after each Prepare, so no holder keeps one from
  // before it.
  ConnectSurfaces();
}

void CBattleEnginePasses::ConnectSurfaces() {
  // Set ahead of the early return, so this object has its shadows even while there is no scene
  // drawing.
  SetShadows(mSurfaces.Shadows());
  if (!mSceneDrawing) return;
  mSceneDrawing->SetShadows(mSurfaces.Shadows());
  mSceneDrawing->SetWater(mSurfaces.Water());
  mSceneDrawing->mTileLightTexture = mSurfaces.TileLight();
}

void CBattleEnginePasses::UpdateWater() {
  // The water runs on the UI frame's tick count, so without a UI manager it is not advanced.
  if (CUIManager* ui = GetUIManager()) mSurfaces.UpdateWater(ui->Frame().tickCount);
}

// BeginFrame here and EndCasters at the start of DrawScene enclose the shadow casters, so this
// pass has to come before DrawScene. BeginFrame needs only a map, while the objects also need a
// device and shadows.
void CBattleEnginePasses::DrawMapObjects() {
  if (const CBattleMap* map = mBattle.GetMap()) mSurfaces.BeginFrame(map->mCurrentLighting, *mCamera);
  if (CMDevice* device = CMDevice::GetSystemDevice(); device && mShadows && mBattle.GetMap())
    mObjects.DrawMapObjects(*device, mObjects.ReadView(mBattle, mCamera->mEye.x, mCamera->mEye.z), mShadows);
}

void CBattleEnginePasses::DrawUnits() {
  // The record is a member because DrawUnitTiles draws the ghost units with it too; they see the
  // flag as this pass last set it.
  mFiguresInput.interfaceHidden = mBattle.State().mInterfaceHidden != 0;
  mFigures.DrawUnits(mBattle, mFiguresInput, mLabels);
}

void CBattleEnginePasses::DrawScene() {
  mSurfaces.EndCasters();
  CBattleSceneTarget* target = SceneTarget();
  if (!target) return;
  // Only the scene drawing made here is given the map; a target set from outside is left as it is.
  if (mSceneDrawing && target == mSceneDrawing.get()) mSceneDrawing->SetMap(mBattle.GetMap());
  CBattleScenePasses(*target).RenderScene(mBattle, mBattle.GetVisibleTiles(), PassView());
  if (CMDevice* device = CMDevice::GetSystemDevice())
    mObjects.DrawTileObjects(*device, mObjects.ReadView(mBattle, mCamera->mEye.x, mCamera->mEye.z));
}

void CBattleEnginePasses::DrawSpriteEffects() {
  mParticles.Draw(CMDevice::GetSystemDevice(), mCamera->mView);
  mEffectMarkers.Draw(mBattle, mCamera->mForward);
}

// Outside the editor the sheets of side 0, side 1 and the partner are fetched once, and the flag
// goes up whatever they resolve to.
void CBattleEnginePasses::SetIconSheets() {
  // The editor may change a side's id at any time: its sheets are asked for every frame there.
  if (mIconSheetsSet && !mBattle.State().mEditorMode) return;
  CBattlePresenter& presenter = mBattle.Presenter();
  mIconMarks->SetTextures(ResolveUITexture(presenter.GetUnitIconSheet(0)),
                          ResolveUITexture(presenter.GetUnitIconSheet(1)),
                          ResolveUITexture(presenter.GetUnitIconSheet(UNIT_ICON_SHEET_PARTNER)));
  mIconSheetsSet = true;
}

void CBattleEnginePasses::DrawUnitTiles() {
  TUnitTilesInput input;
  input.hoverX = mBattle.State().mPointerTile[0];
  input.hoverY = mBattle.State().mPointerTile[1];
  CUIManager* ui = GetUIManager();
  input.forcePanelShown = ui && ui->FindObject("ForceControl");
  if (ui) {
    // The minimap of the frame before (it is drawn after this pass).
    std::int32_t x = 0, y = 0;
    ui->Input().GetMousePosition(x, y);
    input.pointerOverUI = mMinimap.ScreenToTile(x, y);
  }
  // The editor's rectangle as its corners are chosen, and the clipboard about to be pasted.
  input.brushState = mBattle.State().mCopyCornerStep;
  // The first index of mCopyCorners picks the corner, the second its coordinate.
  for (std::uint32_t i = 0; i < 2; ++i) {
    input.brushStart[i] = mBattle.State().mCopyCorners[0][i];
    input.brushEnd[i] = mBattle.State().mCopyCorners[1][i];
  }
  CEditorPanels* panels = mBattle.EditMode().GetEditorPanels();
  if (mBattle.State().mEditorPastePending && panels) input.paste = panels->Clipboard();
  // The callback comes after the fields above, so it can override them, and before DrawMapMarkers,
  // which takes its cursor tile from the same input.
  if (mFillTilesInput) mFillTilesInput(input);
  DrawMapMarkers(input);
  SetIconSheets();
  // Without a target only the unit tiles are left out; the ghost units below are still drawn.
  if (CBattleSceneTarget* target = SceneTarget()) 
    mUnitTiles.Draw(*target, mBattle, mBattle.GetVisibleTiles(), input, PassView(), *mCamera);
  mFigures.DrawGhostUnits(mBattle, mFiguresInput);
  CMDevice* device = CMDevice::GetSystemDevice();
  if (device && mBattle.GetMap()) mObjects.DrawSeeThroughObjects(*device, *mBattle.GetMap());
}

void CBattleEnginePasses::DrawObjectPreview() {
  TObjectPreviewInput input;
  CMDevice* device = CMDevice::GetSystemDevice();
  // The callback stands last, so it is asked only when there is a device and a map to draw with;
  // false from it means there is nothing to preview.
  if (device && mBattle.GetMap() && mFillPreview && mFillPreview(input))
    mObjects.DrawObjectPreview(*device, *mBattle.GetMap(), input);
}

void CBattleEnginePasses::DrawMapMarkers(const TUnitTilesInput& tiles) {
  const TBattleFrameState state = ReadBattleFrameState(mBattle);
  TMapMarkersInput input;
  input.interfaceHidden = state.interfaceHidden;
  input.mapCovered = state.mapCovered;
  input.aiTurn = mBattle.IsAITurn();
  input.hideCoverMarks = mBattle.Game().GetOption("HideCoverMarks") != 0;
  const CEditorPanels* panels = mBattle.EditMode().GetEditorPanels();
  input.editorTeamPanel = panels && panels->TeamPanel() == EDITOR_TEAM_PANEL_AI_DATA;
  input.cursorX = tiles.hoverX;
  input.cursorY = tiles.hoverY;
  input.frameCounter = mFrameCounter;
  std::int32_t width = 0, height = 0;
  ScreenSize(width, height);
  // Draw is static and puts its marks out through mMapMarkers, so Begin must first give that
  // object this frame's UI, effect markers, camera and screen size.
  mMapMarkers.Begin(mBattle, mBattle.UI(), mEffectMarkers, *mCamera, width, height);
  CBattleMapMarkers::Draw(mBattle, mBattle.GetVisibleTiles(), input, mMapMarkers);
}

void CBattleEnginePasses::DrawEditorUnitLabels() {
  std::int32_t width = 0, height = 0;
  ScreenSize(width, height);
  mLabels.DrawEditorUnitLabels(mBattle, *mCamera, width, height);
}

// Shows the tile definition chosen in the editor at the cursor, through the same terrain calls as
// the scene target offers, without changing the map.
void CBattleEnginePasses::DrawTilePreview() {
  const CBattleMap* map = mBattle.GetMap();
  const TEditorBrush& brush = mBattle.State().mEditorBrush;
  CBattleSceneTarget* target = SceneTarget();
  // A single cell's packed id is no definition of the store: only whole definitions are shown.
  if (!target || !map || !gTileSets || brush.mode != EDITOR_BRUSH_TILES || brush.singleCell || brush.selection < 0 ||
      static_cast<std::uint32_t>(brush.selection) >= gTileSets->GetDefCount() || brush.cursorX < 0)
    return;
  // The checks above have ruled out a negative selection, which the cast would otherwise turn into
  // a huge index.
  const TTileDef& def = gTileSets->GetDef(static_cast<std::uint32_t>(brush.selection));
  target->BeginTerrainBatch();
  for (std::uint32_t row = 0; row < TILE_DEF_SIZE; ++row) {
    for (std::uint32_t col = 0; col < TILE_DEF_SIZE; ++col) {
      const TTileCell& cell = def.Cell(col, row);
      // Cells without a texture are skipped, so what is already drawn there stays visible.
      if (!(cell.flags & TILE_CELL_TEXTURED)) continue;
      auto dx = static_cast<std::int32_t>(col), dy = static_cast<std::int32_t>(row);
      // The cell's offset is turned before it is added to the cursor, and the same turn goes into
      // draw.rotation, so a cell's place and its picture turn together. The mask keeps the turn in
      // 0 to 3: a rotation of 5 counts as 1.
      RotateQuarterTurns(brush.rotation & 3, dx, dy);
      TTerrainCellDraw draw;
      draw.cell = cell;
      draw.x = brush.cursorX + dx;
      draw.y = brush.cursorY + dy;
      draw.rotation = brush.rotation & 3;
      // Any layer other than 0 is drawn as layer 1.
      draw.layer = def.layer != 0 ? 1 : 0;
      // Off the map the tile data reads 0.
      for (std::uint32_t i = 0; i < 5; ++i) draw.colours[i] = map->GetTileData(i, draw.x, draw.y);
      target->DrawTerrainCell(draw);
    }
  }
  // Closes the batch opened by BeginTerrainBatch; the early return comes before that call, so a
  // batch begun here is always flushed.
  target->FlushTerrainBatch();
}

// Clears only the switch: the colour and distances stay in mFog until the next ApplyFog.
void CBattleEnginePasses::FogOff() {
  mFog.mFog = 0;
  SetLinearFog(&mFog);
}

// The texts are placed with the matrices the camera holds now, so SetViewTransforms has to have
// run for this view and screen size.
void CBattleEnginePasses::DrawBattleTexts() {
  CBattleTextManager* texts = mBattle.GetTextManager();
  if (!texts) return;
  std::int32_t width = 0, height = 0;
  ScreenSize(width, height);
  TBattleTextCamera camera;
  // The sizes come from the destination arrays, which must match the camera's matrices in layout.
  std::memcpy(camera.view, mCamera->mView.m, sizeof camera.view);
  std::memcpy(camera.projection, mCamera->mProjection.m, sizeof camera.projection);
  camera.screenWidth = static_cast<float>(width);
  camera.screenHeight = static_cast<float>(height);
  texts->SetRenderer(&mTextDrawing);
  texts->Draw(camera);
}

void CBattleEnginePasses::UpdateWeather() {
  const std::int32_t kind = mBattle.WeatherInForce();
  const CBattleMap* map = mBattle.GetMap();
  CMDevice* device = CMDevice::GetSystemDevice();
  if (kind == 0 || !map || !device) return;
  if (!mWeather) {
    // Kept so the destructor can tell the effect whether its device is still the live one.
    mWeatherDevice = device;
    mWeather = std::make_unique<CWeatherEffect>(*device);
  }
  // The battle counts kinds from 1, with 0 for no weather, and the effect counts from 0: kind 1
  // becomes 0 and kind 2 becomes 1.
  mWeather->SetKind(kind - 1);
  mWeather->Begin();
  // The wind blows across the view.
  const float wind = mBattle.State().mCameraHeading + 90.0f;
  const CVisibleTiles& tiles = mBattle.GetVisibleTiles();
  // The walk starts from the camera target and is given the map's size and two callbacks: one
  // tells whether a tile is in view, the other updates the weather on a tile. All updates must
  // fall between Begin and End.
  WalkWeatherRings(
      mBattle.State().mCameraTarget[0], mBattle.State().mCameraTarget[1], map->GetWidth(), map->GetHeight(),
      [&tiles](std::int32_t x, std::int32_t y) { return tiles.IsVisible(x, y); },
      [this, wind](std::int32_t x, std::int32_t y) { mWeather->Update(x, y, wind); });
  mWeather->End();
}

void CBattleEnginePasses::DrawWeather() {
  if (mWeather) mWeather->Render();
}

// Limits drawing to the rows above the opaque UI at the bottom of the screen: with 768 lines and
// an edge at 600, only rows 0 to 599 are drawn. An edge at or below the screen's height means
// nothing is covered, and no scissor is set. RestoreView must follow, or the limit would hold for
// the UI as well.
void CBattleEnginePasses::KeepSceneOffCoveredBand() {
  CMDevice* device = CMDevice::GetSystemDevice();
  CUIManager* ui = GetUIManager();
  if (!device || !ui) return;
  const std::int32_t edge = ui->OpaqueBottomEdge();
  if (edge >= ui->GetScreenHeight()) return;
  const D3DRECT open{0, 0, ui->GetScreenWidth(), edge};
  device->SetScissor(&open);
  mSceneScissored = true;
}

void CBattleEnginePasses::RestoreView() {
  // The scissor is lifted only if KeepSceneOffCoveredBand set it, and the flag is cleared even
  // when the device has gone since.
  if (mSceneScissored) {
    if (CMDevice* device = CMDevice::GetSystemDevice()) device->SetScissor(nullptr);
    mSceneScissored = false;
  }
  gCurrentRenderer = mSavedRenderer;
  gFrameDevice = mSavedDevice;
  gCurrentCamera = mSavedCamera;
  gCurrentFrameTree = mSavedFrameTree;
}

void CBattleEnginePasses::DrawMinimap() {
  std::int32_t width = 0, height = 0;
  ScreenSize(width, height);
  const TBattleFrameState state = ReadBattleFrameState(mBattle);
  // The minimap is called even when it is not to be seen; the last argument tells it that the
  // interface is hidden or the map covered.
  mMinimap.Draw(mBattle, width, height, state.interfaceHidden || state.mapCovered);
  // The frame's tooltip regions start here: the compass's, then the scripts' own.
  if (mRegions) mRegions->Clear();
  DrawCompass(width, height);
}

void CBattleEnginePasses::DrawCompass(std::int32_t width, std::int32_t height) {
  CUIObject* compass = mBattle.State().mCompass;
  if (!compass) return;
  TBattleCompassInput input;
  input.advancedOptions = mBattle.Game().GetOption("AdvancedOptions");
  input.north = mBattle.State().mCompassNorth;
  input.cameraHeading = mBattle.State().mCameraHeading;
  input.mapView = mBattle.State().mMapView != 0;
  if (CUIManager* ui = GetUIManager()) {
    const TUIScreenRecord* screen = ui->FindScreenOfObject(compass);
    // The compass's screen counts as shown only if it has a record, is not suspended, has a
    // visible root and has a level of 0 or more.
    input.screenShown = screen && screen->suspended == 0 && screen->root->IsVisible() && ui->GetScreenLevel(compass) >= 0;
  }
  input.screenWidth = width;
  input.screenHeight = height;
  CBattleCompass::Draw(compass, input, mRegions);
}

void CBattleEnginePasses::ShowTime() {
  if (!mBattle.State().mHelpersScript) return;
  // The guard lives until the function returns and so covers the whole script call; it has to be
  // declared before the call.
  CSyncSeedGuard guard("HELPER_SHOW_TIME");
  mBattle.CallScriptFunction("HELPER_SHOW_TIME", mBattle.State().mHelpersScript, nullptr);
}

void CBattleEnginePasses::DrawScenarioUI() {
  CSyncSeedGuard guard("DrawScenarioUI");
  mBattle.DrawScenarioUI();
}

void CBattleEnginePasses::DrawReplayBanner(std::uint32_t percent) {
  // Without a string store the label is empty, but the banner is still built from the percentage
  // and the frame counter.
  const std::u16string text =
      ReplayBannerText(gStringStore ? gStringStore->GetString("IDS_REPLAY") : u"", percent, mFrameCounter);
  std::int32_t width = 0, height = 0;
  ScreenSize(width, height);
  CBattleUI& ui = mBattle.UI();
  // Sizes are given for 768 lines and scaled: at 1080 lines the box is 50 * 1080 / 768 = 70 pixels
  // high. Multiplying first matters, as 50 / 768 is 0 in whole numbers.
  const KernelRect measured = ui.MeasureText(text.c_str(), 0, KernelRect{0, 0, width, 50 * height / 768}, 0);
  const std::int32_t textWidth = measured.right - measured.left;
  const std::int32_t bottom = measured.bottom - measured.top + 2 * height / 768;
  // On a screen 1024 wide, a text 200 wide starts at 512 - 100 = 412, and its rectangle ends at
  // 412 + 200 + 5 = 617.
  const std::int32_t x = width / 2 - textWidth / 2;
  for (const auto& offset : kBannerOffsets) {
    const KernelRect rect{x + offset[0], offset[1], x + textWidth + kBannerTail + offset[0], bottom};
    ui.DrawText(text.c_str(), rect, 0, 0, kBannerShadow, 0, 1.0f);
  }
  // Drawn last, so the text lies over its four outline copies.
  ui.DrawText(text.c_str(), KernelRect{x, 0, x + textWidth + kBannerTail, bottom}, 0, 0, kBannerColour, 0, 1.0f);
}

void CBattleEnginePasses::ComposeTooltip(const TBattleFrameState& state) {
  TBattleTooltipInput input;
  ScreenSize(input.screenWidth, input.screenHeight);
  if (CUIManager* ui = GetUIManager()) ui->Input().GetMousePosition(input.pointerX, input.pointerY);
  // ScreenToTile gets copies, so the pointer in the input stays in screen pixels whatever the call
  // does to them.
  std::int32_t tileX = input.pointerX, tileY = input.pointerY;
  input.overMinimap = mMinimap.ScreenToTile(tileX, tileY);
  input.movieCapture = mMovieCapture && mMovieCapture();
  input.debugMode = gTweak[TWEAK_DEBUG_MODE] != 0;
  input.shift = mBattle.Input().IsKeyDown(BATTLE_KEY_SHIFT);
  const std::int32_t mode = mBattle.Game().GetGameMode();
  input.multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  input.unitButtonHeight = gTweak[TWEAK_LAYOUT_UNIT_BUTTON_HEIGHT];
  mTooltip.Compose(state, input);
}
