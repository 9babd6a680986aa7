// A campaign's camera settings (DATA/MAPVIEW.TXT), read in the refusing mode into the Duel of
// data/ as the battle set-up reads them, then looked through: every view of the battle camera
// (normal, close, map, pre-battle, the unit camera, the shake) with and without its limits,
// zoomed in and out, stepped to tiles, and the frame's fog from the result. Whatever the file
// holds, no sanitizer may trip and the eye, the view and the fog stay numbers. The camera's
// values are read again from the data's own file after each input.
#include "FuzzSupport.h"

#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "battleview/frame/BattleCamera.h"
#include "battleview/frame/BattleFog.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "support/WorkingFolder.h"
#include "tools/headless/HeadlessBattle.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace {

void CheckFinite(float value, const char* what) {
  if (!std::isfinite(value)) fuzzsupport::Fault(what);
}

void CheckCamera(const CMCamera& camera) {
  for (const CMVector3* v : {&camera.mEye, &camera.mForward, &camera.mUp}) {
    CheckFinite(v->x, "camera vector");
    CheckFinite(v->y, "camera vector");
    CheckFinite(v->z, "camera vector");
  }
  for (const auto& row : camera.mView.m)
    for (float value : row) CheckFinite(value, "view matrix");
  for (const auto& row : camera.mProjection.m)
    for (float value : row) CheckFinite(value, "projection matrix");
}

void CheckFog(const CBattleDisplay& battle) {
  TBattleFogInput input;
  input.cameraDistance = battle.State().mCameraZoom;
  input.cameraDistanceMin = battle.State().mCameraZoomStart;
  input.cameraDistanceMax = battle.State().mCameraZoomLimit;
  input.closeView = battle.State().mCloseView != 0;
  input.noZoomLimit = gTweak[TWEAK_NO_ZOOM_LIMIT] != 0;
  input.start = 2600.0f;
  input.end = 7000.0f;
  const TBattleFog fog = ComputeBattleFog(input);
  CheckFinite(fog.start, "fog start");
  CheckFinite(fog.end, "fog end");
}

const std::string& DataFolder() {
  static const std::string folder = std::string(SALIENT_FUZZ_SOURCE_DIR) + "/data";
  return folder;
}

// The battle is set up from inside the data folder, which it reads its files from.
CHeadlessBattle& Duel() {
  static CHeadlessBattle* duel = [] {
    auto* session = new CHeadlessBattle;
    THeadlessOptions options;
    options.dataFolder = DataFolder();
    options.campaign = "CAMPAIGNS/SAMPLES";
    options.scenario = "DUEL";
    options.aiSides = 3;
    options.cameraView = true;
    std::string error;
    if (!session->Set(options, error)) fuzzsupport::Fault(error.c_str());
    session->Begin();
    return session;
  }();
  return *duel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::ScopedWorkingFolder inData(DataFolder());
  CHeadlessBattle& duel = Duel();
  CBattleDisplay& battle = duel.Battle();
  CBattleCamera& camera = *duel.Camera();

  {
    CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
    battle.ApplyMapView(!file.HasError() && file.GetChunkCount() > 0 ? file.GetChunk(0) : nullptr);
  }
  const std::function<void(CBattleDisplay&)> states[] = {
      [](CBattleDisplay& b) { ScreenState(b).mPhase = BATTLE_PHASE_TURNS; },
      [](CBattleDisplay& b) { ScreenState(b).mCloseView = 1; },
      [](CBattleDisplay& b) { ScreenState(b).mMapView = 1; },
      [](CBattleDisplay& b) { ScreenState(b).mPhase = BATTLE_PHASE_NO_MAP_INPUT; ScreenState(b).mOpeningStage = 3; },
      [](CBattleDisplay& b) { ScreenState(b).mEditorMode = 1; },
      [](CBattleDisplay&) { gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 1); },
      [](CBattleDisplay& b) { ScreenState(b).mUnitCamera = true; },
      [](CBattleDisplay& b) { ScreenState(b).mShakeTicks = 2; ScreenState(b).mShakeScale = 0.5f; },
  };
  const std::int32_t phase = ScreenState(battle).mPhase;
  for (const auto& state : states) {
    state(battle);
    for (float zoom : {0.0f, -40.0f, 40.0f}) {
      battle.CameraMoves().ZoomCamera(zoom);
      battle.CameraMoves().MoveCameraTarget(zoom / 10.0f, -zoom / 10.0f, false);
      camera.UpdateCamera();
      CheckCamera(camera.GetCamera());
      CheckFog(battle);
      camera.UpdateCameraFrame(3.5f, 30.5f, false, false);
      camera.IsTileOnScreen(30, 3);
      CheckFinite(ScreenState(battle).mCameraTarget[0], "target");
      CheckFinite(ScreenState(battle).mCameraTarget[1], "target");
    }
    ScreenState(battle).mPhase = phase;
    ScreenState(battle).mCloseView = ScreenState(battle).mMapView = 0;
    ScreenState(battle).mEditorMode = 0;
    ScreenState(battle).mOpeningStage = 0;
    ScreenState(battle).mUnitCamera = false;
    gTweak.Set(TWEAK_NO_ZOOM_LIMIT, 0);
  }
  // The data's own file again, the field of view back at the battle's.
  ScreenState(battle).mCameraFieldOfView = BATTLE_CAMERA_FIELD_OF_VIEW;
  camera.SetFieldOfView(BATTLE_CAMERA_FIELD_OF_VIEW);
  battle.ReadMapView(nullptr);
  return 0;
}
