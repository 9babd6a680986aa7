// Setting a battle up: the reused battle screen becomes one ready battle (its scripts, map,
// combat object and camera, and for a new battle its PRESTARTBATTLE call and the force points),
// left in phase 2 with side 0 to move. Starting it is BeginBattle's.
#include "battle/BattleDisplay.h"
#include "battle/effects/BattleAnimRegistry.h"

#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleSound.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/ForceControl.h"
#include "battle/seams/GameContext.h"
#include "data/CampaignAccess.h"
#include "data/FileBytes.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelFileUtil.h"
#include "kernel/diagnostics/KernelMetrics.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/KernelVersion.h"
#include "script/ScriptManager.h"
#include "script/ScriptTrace.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The meshes a shown battle cannot do without.
constexpr const char* kRequiredMeshes[] = {"DATA/UI/3D/QUESTION_MARK.S3F", "DATA/UI/3D/AI_POINT.S3F"};
// The three planning values of a computer team that a new battle starts unset (32-bit words
// at these offsets of the team's state).
constexpr std::uint32_t kAITeamTargetOffsets[] = {0, 4, 8};

// A campaign's copy of a file when it has one, else the core copy.
std::string CampaignFirst(const char* campaign, const char* campaignPath, const char* corePath) {
  if (campaign && *campaign) {
    std::string path = std::string(campaign) + "/" + campaignPath;
    if (KernelFileExists(path.c_str())) return path;
  }
  return corePath;
}

}  // namespace

// Makes the battle screen one ready battle of the scenario the record names: its four fixed scripts
// (the campaign's copy of each first), plug-ins (not in a headless or multiplayer battle), map,
// camera and combat object, whose first seed is the clock's; a new battle then gets PRESTARTBATTLE
// with MODE and its force points. It ends in phase 2 with side 0 to move.
void CBattleDisplay::InitBattle(const TBattleSetupRecord& setup, bool fromSave, bool editor) {
  // A battle still set up is let go first: its scripts and units belong to it.
  if (HasBattle() || mScenarioScript || mCoreScript || !mPlugins.empty()) CloseBattle();
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  const char* campaign = Game().GetCampaignFolder();

  // 1. Every per-battle value back to idle.
  mSettingUp = 1;
  ResetBattleState();
  mPendingOrders.clear();
  mReplayOrders.clear();
  mReplayPosition = -1;
  mReplayHold = 0;
  mReplayViewer = -1;
  mOutOfStep = mHasInitialState = 0;
  // A battle that no received file set up has only this program's orders.
  mSenderVersion = GetGameVersion();
  mChatMessages.clear();
  mChatSendMode = mChatInstructionShown = 0;
  mWaitingForLobby = mBattleInactive = mSendAtTurnEnd = mLobbyGame = 0;
  mSendFailures = 0;
  mUnsentTurn.clear();
  mUnsentChatOnly = mUnsentWinnerSet = mUnsentPhaseEnded = mUnsentUnstored = 0;
  mOrderChoices.clear();
  mTargetX = mTargetY = -1;
  mSelectedBonus = -1;
  mReactionCount = 0;
  mReactionInProgress = 0;
  mCompassNorth = 0;
  mViz.ClearTileTimers();
  for (std::int32_t& points : mForcePoints) points = 0;
  mBattleStarted = mAIRebuildRequested = mTipShown = 0;
  mDebugOption = gTweak[TWEAK_DEBUG_MODE] != 0 ? 1 : 0;
  mTurnOrderCount = 0;
  if (gTweak[TWEAK_SHOW_RATINGS]) mUniversalVars.SetGlobal("!gRangeDisplay", 1);
  UI().ShowObject("BattleReplayMP", false, false);

  // 2-5. The trace, the usage count, the mode flags.
  CreateTrace();
  if (!editor) Metrics().SendMetric("Battles", 1, METRIC_SET_ADD);
  mEditorMode = editor ? 1 : 0;
  mEditorAllowed = editor ? 1 : 0;
  mPreviewMode = 0;
  UI().ShowObject("BattleToggleUIBack", false, false);
  UI().ShowObject("DeployRetreat", true, false);
  if (!mTracerTexture) mTracerTexture = Assets().LoadTexture("DATA/UI/TEXTURES/BATTLE/TRACER.TGA");
  if (!mReactTexture) mReactTexture = Assets().LoadTexture("DATA/UI/TEXTURES/BATTLE/REACTDISPLAY.TGA");
  mAlternateMode = mode == GAME_MODE_LOCAL ? 1 : 0;
  mSelectedUnit = -1;
  mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  if (gTweak[TWEAK_DEBUG_MODE] && !multiplayer) {
    std::u16string name(setup.scenarioName.begin(), setup.scenarioName.end());
    UI().SetObjectText("BattleHelpInfo", name.c_str());
  }

  // 6-8. The screen's buttons, effects and meshes are the presentation's; the bonus card grid
  // has room for 16 buttons.
  TBattlePresentationSetup presentation;
  presentation.bonusColumns = gTweak[TWEAK_LAYOUT_BONUS_BUTTONS_ACROSS];
  presentation.bonusRows = gTweak[TWEAK_LAYOUT_BONUS_BUTTONS_DOWN];
  if (presentation.bonusColumns * presentation.bonusRows > static_cast<std::int32_t>(BATTLE_MAX_BONUS_BUTTONS)) {
    KernelFatalErrorF("You can only define a bonus button area with a max of %d buttons",
                      static_cast<int>(BATTLE_MAX_BONUS_BUTTONS));
  }
  // The question mark and the AI point are drawn by every shown battle: a missing one stops
  // the program before the battle opens. A battle without a window draws neither.
  if (!setup.headless) {
    for (const char* mesh : kRequiredMeshes) CheckRequiredS3FFile(mesh, true);
  }
  mEffects.CreateParticleManager();
  // The game's own effects, slot 0, from the file the window's particles load first: what an
  // object's animation, a man's effect and a spot animation given only an effect start.
  mEffectsFile = CampaignFirst(campaign, "EXPLOSIONS.FXF", "CORE/EXPLOSIONS.FXF");
  if (KernelFileExists(mEffectsFile.c_str())) {
    for (const TBattleEffectDef& def : CBattleAnimRegistry::ReadEffectDefs(mEffectsFile)) mParticles->AddEffect(def);
  }
  mEffects.SetBattleAnims(Assets().LoadBattleAnims(campaign));
  Game().ReloadBonusValues();
  presentation.effectsFile = mEffectsFile.c_str();
  presentation.editor = editor;
  Presenter().PrepareBattle(presentation);

  // 9-10. The four fixed scripts, the campaign's copy of each first.
  CCampaignAccess archive(campaign);
  LoadBattleScripts(setup, campaign, &archive);

  // 11-14. Texts, queues, the record, the sides.
  CreateTextManager();
  UI().ShowObject("BattleDebug", false, false);
  mViz.CreateVizQueues();
  mSetup = setup;
  ClearSides();
  mSideToMove = 0;
  mSelectedUnit = -1;
  mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  mCoopPhase = 0;
  mDepartedCoopPlayer = -1;
  // The last co-operative game's partner is not this one's (the lobby's record gives it below).
  mLocalCoopSlot = -1;

  // 15. Which side this machine plays.
  mPlayingAs = setup.playerSide;
  if (multiplayer) {
    SetCoopSide();
  } else {
    KernelDebugPrint("Playing as: %d", mPlayingAs);
  }

  // 16. Plug-ins run code inside the battle: never in a battle without a window, nor in the
  // multiplayer modes, whose turns must replay alike on the other machine.
  if (!setup.headless && !multiplayer) LoadPlugins(PLUGIN_FOLDER);

  // 17-20. The map, the camera, the map's style, the combat object.
  const std::string& mapPath = setup.mapPath.empty() ? setup.scenarioPath : setup.mapPath;
  SetMap(std::make_unique<CBattleMap>(mapPath.c_str(), &archive));
  // The squads' own pictures, in the unit textures this map dresses them in.
  if (gSideArena) gSideArena->LoadSideIcons(mMap->mSquadTextures, sizeof mMap->mSquadTextures, SquadAppearance());
  ReadMapView(campaign);
  mStyleIndex = mMap->GetStyleIndex();
  // The cards the map gives each side: a saved skirmish's are those its builder gave.
  LoadBonus();
  CreateCombat();
  mTileFlagBits.assign((static_cast<std::size_t>(mMap->GetWidth()) * mMap->GetHeight() + 31) / 32, 0);
  Presenter().PrepareMap();

  // 21-22. A new battle gives the scenario its PRESTARTBATTLE and the force points.
  if (fromSave) {
    mLoadingSavedBattle = 1;
  } else {
    mSideToMove = 0;
    mBattleStarted = 1;
    if (!editor && (!multiplayer || MultiplayerForcePurchase())) {
      const TScriptNamedValue values[] = {{"MODE", mode}, {"", 0}};
      CallScriptFunction("PRESTARTBATTLE", mScenarioScript, values);
      SetupForcePurchase();
      // Two players buy in turn, each step going by mail as a skirmish's do; a skirmish
      // starts its steps itself once its map is built.
      if (multiplayer && !Game().IsSkirmish()) mForcePhase = 1;
    }
  }

  // 24. A new battle's computer teams start without plans.
  if (!fromSave) {
    for (auto& side : mMap->mAITeams) {
      for (MapAITeam& team : side) {
        for (std::uint32_t offset : kAITeamTargetOffsets) KernelWriteLE32(team.state + offset, 0xFFFFFFFFu);
      }
    }
  }

  // 23. The scenario editor's bonus cards and achievements; a played battle's automatic
  // achievements start from nothing.
  FillScenEdBonusList();
  if (editor) {
    RegisterAchievementFunctions(nullptr, mAchievementSlots);
    Game().ResetAutoAchievements(setup.scenarioPath.c_str());
  } else {
    Game().ResetAutoAchievements(nullptr);
  }

  // 25-26. The multiplayer buttons and the sides' icons.
  UI().ShowObject("BattleMPSave", multiplayer, false);
  if (multiplayer && Lobby().IsReplayable()) UI().ShowObject("BattleReplayMP", true, false);
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    char path[64];
    std::snprintf(path, sizeof path, "DATA/UI/TEXTURES/SIDEICON%d.TGA", mMap->mSideId[s]);
    mSideIcons[s] = Assets().LoadTexture(path);
  }
  mSettingUp = 0;

  // 28. No pins, no pointer tile, and the compass of the battle screens.
  for (auto& side : mMapPins)
    for (TMapPin& pin : side) pin.Free();
  mMapPinMode = mMapPinRefresh = 0;
  mMapPinEditTile[0] = mMapPinEditTile[1] = -1;
  mUnitListStamp = 0;
  mPointerTile[0] = mPointerTile[1] = -1;
  CUIManager* manager = GetUIManager();
  mCompass = manager ? manager->FindObject("BattleCompass") : nullptr;
}

// Set-up: PRESTARTBATTLE in the multiplayer modes only when the map has points to buy with, its
// flag bit 0 set and a placement outside the reinforcement groups.
bool CBattleDisplay::MultiplayerForcePurchase() const {
  if (!(mMap->mFlags & 1)) return false;
  if (mMap->mPoints[0] <= 0 && mMap->mPoints[1] <= 0) return false;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    for (std::uint32_t i = 0; i < mMap->mPlacementCount[s]; ++i) {
      if ((mMap->mPlacements[s][i].flags >> 1) == 0) return true;
    }
  }
  return false;
}

void CBattleDisplay::LoadBattleScripts(const TBattleSetupRecord& setup, const char* campaign, CCampaignAccess* archive) {
  CScriptFunctionHandler* handler = mBuiltins.get();
  std::string scenario = setup.scenarioPath;
  std::string achievements = scenario;
  if (scenario.size() >= 3) scenario.replace(scenario.size() - 3, 3, "BSF");
  if (achievements.size() >= 4) achievements.replace(achievements.size() - 4, 4, "_AUTOACH.BSF");
  const char* const extra[] = {achievements.c_str(), nullptr};
  mScenarioScript = mScripts.AddScript(SCRIPT_ID_SCENARIO, scenario.c_str(), handler, nullptr, archive, campaign, extra);
  mCoreScript = AddBattleScript(SCRIPT_ID_CORE, campaign, "CORE.BSF", "CORE/CORE.BSF");
  mAIScript = AddBattleScript(SCRIPT_ID_AI, campaign, "AI/AI.BSF", "CORE/AI/AI.BSF");
  mHelpersScript = AddBattleScript(SCRIPT_ID_HELPERS, campaign, "DATA/BATTLE/SCRIPTS/HELPERS.BSF",
                                   "DATA/BATTLE/SCRIPTS/HELPERS.BSF");
}

CScriptInstance* CBattleDisplay::AddBattleScript(std::uint32_t id, const char* campaign, const char* campaignPath,
                                                 const char* corePath) {
  std::string path = CampaignFirst(campaign, campaignPath, corePath);
  return mScripts.AddScript(id, path.c_str(), mBuiltins.get(), nullptr, nullptr, campaign);
}

// The camera's values: the defaults, then MAPVIEW.TXT's first chunk (the campaign's copy first).
void CBattleDisplay::ReadMapView(const char* campaign) {
  mCameraPitch = 45.0f;
  mCameraZoom = 150.0f;
  mCameraZoomLimit = BATTLE_DEFAULT_ZOOM_LIMIT;
  mCameraZoomInLimit = 150.0f;
  mCameraRotation = 0.0f;
  mUnitCameraAngle = 0.0f;
  mUnitCameraOffset = 0.0f;
  mUnitCameraDistance = 20.0f;
  mCameraPitchLimit = 0.0f;
  mUnitCamera = false;
  mCameraTarget[0] = mCameraTarget[1] = 16.0f;
  mCloseViewDistance = 95.0f;
  mMapViewHeight = 500.0f;
  mCloseView = 0;
  mInterfaceHidden = 0;
  // Flat pictures are seen from straight above.
  mMapView = Game().UsesFlatUnits() ? 1 : 0;
  mMapViewState = 0;
  mCameraFollow = 0;
  mCameraFollowUnit = -1;
  mCameraFollowMoves = 0;
  mCameraFollowHeld = 0;
  mBriefingStage = 0;
  mOverviewStage = 0;
  mOpeningStage = 0;
  mOpeningFlightDistance = 0.0f;
  mUnitCameraUnit[0] = mUnitCameraUnit[1] = -1;
  mShakeTicks = 0;
  mShakeScale = 0.0f;
  mSlowCamera = 0;

  // A campaign may come from another player: its file is read in the refusing mode, and a
  // broken one leaves the defaults.
  std::string path = CampaignFirst(campaign, "DATA/MAPVIEW.TXT", "DATA/MAPVIEW.TXT");
  std::vector<char> bytes;
  if (!ReadWholeFile(path.c_str(), bytes)) {
    ApplyMapView(nullptr);
    return;
  }
  CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* chunk = !file.HasError() && file.GetChunkCount() > 0 ? file.GetChunk(0) : nullptr;
  ApplyMapView(chunk);
  if (file.HasError()) KernelWarning("%s: %s", path.c_str(), file.GetError());
}

namespace {

// The widest values a camera key may take: distances in world units (a map of 256 tiles is
// 8192 across), angles in degrees; the field of view must leave the projection a quarter turn.
constexpr float kMapViewDistanceMax = 100000.0f;
constexpr float kMapViewAngleMax = 3600.0f;
constexpr float kMapViewFovMin = 1.0f;
constexpr float kMapViewFovMax = 120.0f;

// The key's value into `value` when it is there and within low..high.
void MapViewFloat(CParserChunk& chunk, const char* key, float low, float high, float& value) {
  float read = 0.0f;
  if (!chunk.GetFloat(key, read)) return;
  if (!(read >= low && read <= high)) {
    KernelWarning("MAPVIEW.TXT: %s is out of range and was ignored", key);
    return;
  }
  value = read;
}

}  // namespace

// MAPVIEW.TXT's keys (null: none) over the camera's values, then the values that follow from them.
// A campaign's file may come from anywhere: a value that is not a number, or far out of any
// camera's range, is refused with a warning and the value before it stays.
void CBattleDisplay::ApplyMapView(CParserChunk* chunk) {
  if (chunk) {
    const float d = kMapViewDistanceMax, a = kMapViewAngleMax;
    MapViewFloat(*chunk, "PITCH", -a, a, mCameraPitch);
    MapViewFloat(*chunk, "ZOOM", 0.0f, d, mCameraZoom);
    MapViewFloat(*chunk, "ZOOMLIMIT", 0.0f, d, mCameraZoomLimit);
    MapViewFloat(*chunk, "ZOOMINLIMIT", 0.0f, d, mCameraZoomInLimit);
    MapViewFloat(*chunk, "ROTATE", -a, a, mCameraRotation);
    MapViewFloat(*chunk, "UNITCAMERAANGLE", -a, a, mUnitCameraAngle);
    MapViewFloat(*chunk, "UNITCAMERAOFFSET", -d, d, mUnitCameraOffset);
    MapViewFloat(*chunk, "UNITCAMERADISTANCE", -d, d, mUnitCameraDistance);
    MapViewFloat(*chunk, "PITCHLIMIT", -a, a, mCameraPitchLimit);
    float fov = -1.0f;
    MapViewFloat(*chunk, "FOV", kMapViewFovMin, kMapViewFovMax, fov);
    if (fov > 0.0f) {
      mCameraFieldOfView = fov;
      View().SetFieldOfView(mCameraFieldOfView);
    }
    mUnitCamera = false;
    chunk->GetBool("UNITCAMERA", mUnitCamera);
  }
  // The camera may always zoom out as far as it starts.
  mCameraZoomLimit = std::max(mCameraZoomLimit, mCameraZoom);
  mCameraHeading = mCameraHeadingTarget = mCameraRotation;
  mCameraPitchTarget = mCameraPitch;
  mCameraZoomStart = mCameraZoom;
}

std::int32_t CBattleDisplay::SideForcePoints(std::int32_t side) {
  const std::int32_t map = mMap ? mMap->mPoints[side & 1] : 0;
  const TScriptNamedValue values[] = {{"SIDE", side & 1}, {"POINTS", map}, {"", 0}};
  bool found = false;
  const std::int32_t points = CallScriptFunction("FORCE_POINTS_CALLBACK", mScenarioScript, values, &found);
  return found && points >= 0 ? points : map;
}

// The force points of the side to move (FORCE_POINTS_CALLBACK may replace the map's) and the force
// panel's buttons; the camera looks at the map's centre.
void CBattleDisplay::SetupForcePurchase() {
  const std::int32_t side = mSideToMove & 1;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) mForcePoints[s] = mMap ? mMap->mPoints[s] : 0;
  mForcePoints[side] = SideForcePoints(side);
  if (mMap) {
    mCameraTarget[0] = static_cast<float>(mMap->GetWidth()) / 2.0f;
    mCameraTarget[1] = static_cast<float>(mMap->GetHeight()) / 2.0f;
  }
  const std::int32_t mode = Game().GetGameMode();
  UI().ShowObject("ForceCancel", mode != GAME_MODE_VERSUS && mode != GAME_MODE_COOP, false);
  FillForcePanel(side);
  UI().ShowObject("ForceDifficultyBack", mode == GAME_MODE_SINGLE, false);
}

// Offers the side's placements on the force panel with the points it may spend.
void CBattleDisplay::FillForcePanel(std::int32_t side) {
  mForceOfferedSides = static_cast<std::uint8_t>(mForceOfferedSides & ~(1u << side));
  CForceControlPanel* panel = ForcePanel();
  CForcePurchase* purchase = panel ? panel->GetPurchase() : nullptr;
  if (!purchase || !mMap || !gSideArena) return;
  std::int32_t points = mForcePoints[side];
  const bool coop = Game().GetGameMode() == GAME_MODE_COOP;
  // Co-operative partners share side 0's points: the first spends the map's co-op part.
  if (coop && side == 0 && mLocalCoopSlot >= 0) points = mLocalCoopSlot == 0 ? mMap->mPointsCoop : points - mMap->mPointsCoop;
  panel->Init(points);
  // A side without points buys nothing: its units are not offered but stand as placed, and
  // the force screen's Done is not held back by a purchase that can never begin.
  const bool buys = points > 0;
  const std::uint32_t count = std::min<std::uint32_t>(mMap->mPlacementCount[side], MAX_MAP_PLACEMENTS);
  std::int64_t defaultCost = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    MapUnitPlacement& p = mMap->mPlacements[side][i];
    const bool fixed = (p.flags & 1) != 0;
    if (!IsForceOffer(p)) {
      // The co-operative partner's units that join at once are in the force without a purchase.
      if ((p.flags >> 1) == 0 && p.startState == 1) p.flags |= 1;
      continue;
    }
    if (!buys && !fixed) continue;
    if (!purchase->AddUnit(p.squadTemplate, fixed) || fixed) continue;
    // The scenario's default force: the placements it marks chosen.
    if ((p.selection >> 1) & 3) defaultCost += gSideArena->GetSquadTemplate(p.squadTemplate).mCost;
  }
  if (buys) mForceOfferedSides = static_cast<std::uint8_t>(mForceOfferedSides | (1u << side));
  // A default force within the points is bought at once, each unit on its own placement;
  // one beyond them is not bought at all.
  const TForcePlacements placements = ForcePlacements();
  for (std::uint32_t i = 0; i < placements.count; ++i) {
    MapUnitPlacement& p = placements.list[i];
    if (!((placements.accepted >> i) & 1) || ((p.selection >> 1) & 3) == 0) continue;
    p.SetSelectionValue(0);
    if (defaultCost <= points) purchase->Buy(purchase->FindTemplate(p.squadTemplate), p.x, p.y, placements);
  }
  purchase->Sort();
  panel->Refresh();
}

// The side to move's placements a force purchase may take: not in the force already, not
// reinforcements, not kept back, and in co-operative play the local partner's own.
TForcePlacements CBattleDisplay::ForcePlacements() {
  TForcePlacements placements;
  if (!mMap || mSideToMove < 0 || mSideToMove >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return placements;
  placements.list = mMap->mPlacements[mSideToMove];
  placements.count = std::min<std::uint32_t>(mMap->mPlacementCount[mSideToMove], MAX_MAP_PLACEMENTS);
  for (std::uint32_t i = 0; i < placements.count; ++i) {
    const MapUnitPlacement& p = placements.list[i];
    if ((p.flags & 1) || !IsForceOffer(p)) continue;
    placements.accepted |= std::uint64_t{1} << i;
  }
  return placements;
}

// Reinforcements come with their group, kept-back units with the scenario's script, and a
// co-operative partner buys their own.
bool CBattleDisplay::IsForceOffer(const MapUnitPlacement& p) {
  return (p.flags >> 1) == 0 && p.startState < 2 && IsLocalCoopOwner(p.team);
}

// The force panel, the UI object "ForceControl", when one is shown.
CForceControlPanel* CBattleDisplay::ForcePanel() {
  CUIManager* manager = GetUIManager();
  return dynamic_cast<CForceControlPanel*>(manager ? manager->FindObject("ForceControl") : nullptr);
}

// For a scripted or computer side: every placement the scenario offers by default (a selection
// value, not fixed, not a reinforcement) joins its side's force while the side's points pay for it.
void CBattleDisplay::ApplyDefaultForce() {
  if (!mMap || !gSideArena) return;
  // The default force stands in for a purchase: nothing a panel offered is held back.
  mForceOfferedSides = 0;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    std::int64_t left = mForcePoints[s];
    for (std::uint32_t i = 0; i < mMap->mPlacementCount[s]; ++i) {
      MapUnitPlacement& p = mMap->mPlacements[s][i];
      if ((p.flags & 1) || (p.flags >> 1) != 0 || ((p.selection >> 1) & 3) == 0) continue;
      std::int64_t cost = gSideArena->GetSquadTemplate(p.squadTemplate).mCost;
      if (cost > left) continue;
      left -= cost;
      p.flags |= 1;
    }
  }
}

// Leaves force selection: the placements in the force become units and the first turn starts,
// half-turn 0 with side 0 to move.
void CBattleDisplay::BeginBattle() {
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  if (!mMap) return;
  mHideUnitIcons = gUnitIconsHiddenDefault;
  // After the last step by mail every side has bought in its own step: what a side left on
  // offer stays out, whichever machine begins the battle.
  if (mForcePhase == 3) mForceOfferedSides = static_cast<std::uint8_t>((1u << MAX_BATTLE_SIDES) - 1);
  // Placements that joined the force (bit 0 of the flag byte) are the units made now.
  auto joinForce = [&](std::int32_t side) {
    if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return;
    for (std::uint32_t i = 0; i < mMap->mPlacementCount[side]; ++i) {
      MapUnitPlacement& p = mMap->mPlacements[side][i];
      // What a force panel offered joins only when bought (UpdateForceControl).
      const bool offered = ((mForceOfferedSides >> side) & 1) != 0 && !(p.flags & 1) && IsForceOffer(p);
      if (p.selection < 2 && !offered) p.flags |= 1;
    }
  };
  if (mForcePhase == 3 && mode == GAME_MODE_COOP) {
    joinForce(mPlayingAs);
  } else {
    // What the player bought on the force screen joins; each multiplayer step's purchase
    // joined already when the step was committed.
    if (mForcePhase == 0) UpdateForceControl();
    if (multiplayer || mPreviewMode) joinForce(mSideToMove);
    joinForce(mPlayingAs);
    // The computer buys nothing: in single play the side it plays against the player takes
    // the scenario's units as they were placed.
    if (!multiplayer && !mPreviewMode) {
      const std::int32_t other = 1 - (mPlayingAs & 1);
      if ((Game().GetAISideMask() >> other) & 1u) joinForce(other);
    }
  }
  CreateMapUnits();
  // The log says who stands on the map as the battle begins: a side that bought or was given
  // nothing is the first thing to look for when a battle ends at once.
  KernelDebugPrint("Units on the map: %u and %u", GetSide(0).mUnitCount, GetSide(1).mUnitCount);
  mTurnOrderCount = 0;
  KernelDebugPrint("SIDE 0");
  mHalfTurn = -2;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    mRememberedSelection[s] = NextSelectableUnit(0, static_cast<std::int32_t>(s), -1);
  }
  StartFirstTurn();
  EndTurn();
  mBattleStarted = 1;
}

// A battle just set up goes to its force selection: the force screen's achievement stars are
// filled; a preview begins at once; outside the multiplayer modes, or in one of their force steps,
// the "Force" screen shows with the force briefing; otherwise the battle begins with its briefing.
// A preview the game opened for a scenario choice shows "ScenSel" too. With `skip` (a battle read
// back from a save) only the stars are filled.
void CBattleDisplay::ShowForceSelect(bool skip) {
  TAchievementSlot stars[MAX_SCENARIO_ACHIEVEMENTS];
  RegisterAchievementFunctions(Game().GetAchievementRecord(), stars);
  Presenter().ShowForceStars(stars, mAchievementCount);
  if (skip) return;
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  if (mPreviewMode) {
    Sound().FadeOutMusic();
    Sound().SwitchMusicChannel(3);
    BeginBattle();
  } else if (!multiplayer || mForcePhase != 0) {
    UI().ShowScreen("Force");
    ShowBriefing(1);
  } else {
    Sound().FadeOutMusic();
    Sound().SwitchMusicChannel(3);
    BeginBattle();
    ShowBriefing(0);
  }
  if (Game().IsScenarioSelection() && mPreviewMode) {
    Presenter().FillScenarioList();
    UI().ShowScreen("ScenSel");
  }
}

// The camera at its stored rotation and on the first unit of the side to move.
void CBattleDisplay::LookAtFirstUnit() {
  // The camera turns back to the rotation the map's view gave it, wherever the force screen
  // left it.
  View().SetCameraRotation(mCameraRotation);
  CSide& side = mSides[mSideToMove & 1];
  if (side.mUnitCount > 0) {
    mCameraTarget[0] = static_cast<float>(side.mUnits[0].mTileX) + 0.5f;
    mCameraTarget[1] = static_cast<float>(side.mUnits[0].mTileY) + 0.5f;
  }
}

// The force panel's "done": BeginBattle, LookAtFirstUnit, the battle's screen resumed, the force
// screen hidden and the battle's music. In force phases 1 and 2 it only asks; a yes commits the
// force and goes on to the next phase (CompleteEndTurn).
void CBattleDisplay::FinishForceSelection() {
  if (mForcePhase == 1 || mForcePhase == 2) {
    // A yes commits this step's force and goes on to the next step.
    UI().ShowConfirm(gStringStore ? gStringStore->GetString("IDS_MP_ENDTURN_CONF") : u"", &OnConfirmEndTurn);
    return;
  }
  BeginBattle();
  LookAtFirstUnit();
  UI().SetScreenStateFlag("BATTLECOMMON", 0);
  UI().HideScreen("Force");
  Sound().FadeOutMusic();
  Sound().SwitchMusicChannel(3);
}
