/*
 * Takes a snapshot of the battle screen, then turns it into a fixed run of pass calls.
 * CBattleFrame::Run judges by the snapshot alone and reaches the drawing only through
 * CBattleFramePasses, so the same order holds whatever implements the passes. The order carries
 * state: the camera comes before the view transforms, the fog set by ApplyFog lasts until FogOff,
 * and RestoreView ends the battle's view before the minimap, the time, the scripts' interface, the
 * banner and the tooltip.
 */
#include "battleview/frame/BattleFrame.h"

#include "battle/BattleDisplay.h"
#include "battleview/frame/BattleFramePasses.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"

// The members suspended, deviceRebuilt, editorPlaceHeading, editorBusy, mapCovered and
// fog.noZoomLimit are not filled here; they keep their defaults unless the caller sets them before
// Run.
TBattleFrameState ReadBattleFrameState(const CBattleDisplay& battle) {
  TBattleFrameState state;
  state.hasCombat = battle.GetCombat() != nullptr && battle.GetMap() != nullptr;
  state.phase = battle.State().mPhase;
  state.briefingStage = battle.State().mBriefingStage;
  state.overviewStage = battle.State().mOverviewStage;
  state.closeView = battle.State().mCloseView != 0;
  state.mapView = battle.State().mMapView != 0;
  state.editor = battle.State().mEditorMode != 0;
  state.editorPreview = battle.State().mPreviewMode != 0;
  state.editorTool = battle.State().mEditorTool;
  state.interfaceHidden = battle.State().mInterfaceHidden != 0;
  state.hideTextsToo = battle.State().mHideTextsToo != 0;
  CUIManager* ui = GetUIManager();
  state.underPointer = ui && ui->GetObjectUnderMouse() == static_cast<const CUIObject*>(&battle);
  const CBattleMap* map = battle.GetMap();
  state.cursorOnMap = map && map->IsOnMap(battle.State().mPointerTile[0], battle.State().mPointerTile[1]);
  state.weatherKind = battle.WeatherInForce();
  state.replayIndex = battle.State().mReplayPosition;
  state.replayOrderCount = static_cast<std::uint32_t>(battle.State().mReplayOrders.size());
  // With no orders the tick is 0, which ReplayBannerPercent answers with 100 instead of dividing
  // by it.
  state.lastReplayTick = battle.State().mReplayOrders.empty() ? 0 : battle.State().mReplayOrders.back().tick;
  state.turnTick = battle.State().mTurnTick;

  TBattleFogInput& fog = state.fog;
  fog.cameraDistance = battle.State().mCameraZoom;
  fog.cameraDistanceMin = battle.State().mCameraZoomStart;
  fog.cameraDistanceMax = battle.State().mCameraZoomLimit;
  fog.editor = state.editor || state.editorPreview;
  if (map) {
    fog.colour = map->mCurrentLighting.fogColourPacked;
    fog.start = map->mCurrentLighting.fogStart;
    fog.end = map->mCurrentLighting.fogEnd;
  }
  return state;
}

// A turn tick of 50 against a last tick of 200 gives 5000 / 200 = 25; a turn tick of 250 gives 125
// and is cut to 100.
std::uint32_t ReplayBannerPercent(std::int32_t turnTick, std::uint32_t orderCount, std::int32_t lastTick) {
  if (orderCount == 0 || lastTick == 0) return 100;
  // Unsigned, as the banner always worked it out; a turn tick past the last order stays 100.
  const std::uint32_t percent = static_cast<std::uint32_t>(turnTick) * 100u / static_cast<std::uint32_t>(lastTick);
  return percent > 100u ? 100u : percent;
}

std::u16string ReplayBannerText(const char16_t* replay, std::uint32_t percent, std::uint32_t frameCounter) {
  std::u16string text = replay ? replay : u"";
  text += u' ';
  for (char c : std::to_string(percent)) text += static_cast<char16_t>(c);
  text += u"% ";
  // Frames 0 to 3 add no dot, 4 to 7 one, 12 to 15 three, and frame 16 starts again with none.
  text.append((frameCounter >> 2) & 3u, u'.');
  return text;
}

bool CBattleFrame::Run(const TBattleFrameState& state, CBattleFramePasses& passes) {
  if (state.suspended || !state.hasCombat) return false;
  passes.HideOverviewExit();
  // Stage 1 of the overview draws the background without the exit; a later stage offers it.
  if (state.phase == 2 || state.briefingStage >= 2 || state.overviewStage != 0)
    passes.DrawForceBackground(state.overviewStage > 1);
  if (state.deviceRebuilt) passes.RebuildVisibilityMask();
  passes.DeployFightBack();
  passes.UpdateCamera();
  passes.SetViewTransforms();
  passes.BuildViewTileSet();
  passes.ResetFrameLighting();
  passes.DrawMapObjects();

  // The view flags are copied from the snapshot's own members, so a caller that changes those
  // after reading gets matching fog.
  TBattleFogInput fog = state.fog;
  fog.closeView = state.closeView;
  fog.mapView = state.mapView;
  fog.editor = state.editor || state.editorPreview;
  passes.ApplyFog(fog);

  passes.KeepSceneOffCoveredBand();
  passes.DrawUnits();
  passes.DrawScene();
  passes.DrawSpriteEffects();
  passes.FogOff();
  passes.DrawUnitTiles();
  passes.DrawEditorUnitLabels();
  if (!state.interfaceHidden && !state.mapCovered) passes.DrawTileOverlays();
  if (state.underPointer && state.editor && !state.editorBusy) {
    if (state.editorTool == 0 && state.cursorOnMap) passes.DrawTilePreview();
    // A negative heading, which is the default, means there is no object to preview.
    if (state.editorTool == 1 && !(state.editorPlaceHeading < 0.0f)) passes.DrawObjectPreview();
  }
  if (!(state.interfaceHidden && state.hideTextsToo)) passes.DrawBattleTexts();
  if (state.weatherKind != 0 && !state.mapView) passes.DrawWeather();
  passes.RestoreView();
  passes.DrawMinimap();
  passes.ShowTime();
  passes.DrawScenarioUI();
  if (state.replayIndex != -1 && !state.interfaceHidden)
    passes.DrawReplayBanner(ReplayBannerPercent(state.turnTick, state.replayOrderCount, state.lastReplayTick));
  passes.ComposeTooltip(state);
  return true;
}
