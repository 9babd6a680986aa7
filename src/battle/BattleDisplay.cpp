#include "battle/BattleDisplay.h"

#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattleClock.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"
#include "battle/units/ReinforcementPopupTexts.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptManager.h"
#include "script/ScriptTrace.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/state/BattleState.h"

#include <cstring>

namespace {

CBattleDisplay* gBattleDisplay = nullptr;

// The textures of the battle screen's own marks and panels.
const char* const kBattleUITextures[BATTLE_UI_TEXTURE_COUNT] = {
    "DATA/UI/TEXTURES/EDGESHOW.TGA",
    "DATA/UI/TEXTURES/BATTLE/TILE0.TGA",
    "DATA/UI/TEXTURES/BATTLE/TILEBAD0.TGA",
    "DATA/UI/TEXTURES/BATTLE/TILESHOW0.TGA",
    "DATA/UI/TEXTURES/BATTLE/EDGRID.TGA",
    "DATA/UI/TEXTURES/BATTLE/UNITMOVE0.TGA",
    "DATA/UI/TEXTURES/BATTLE/SELECTTILE.TGA",
    "DATA/UI/TEXTURES/ACTION_SELECT.TGA",
    "DATA/UI/TEXTURES/BATTLE/UNIT_WAYPOINTSELECTED.TGA",
    "DATA/UI/TEXTURES/BATTLE/BORDER.TGA",
    "DATA/UI/TEXTURES/BATTLE/BORDERCORNER.TGA",
    "DATA/UI/TEXTURES/BATTLE/DEPLOYTILE0.TGA",
    "DATA/UI/TEXTURES/BATTLE/DEPLOYTILE1.TGA",
    "DATA/UI/TEXTURES/BATTLE/FORCETILE0.TGA",
    "DATA/UI/TEXTURES/BATTLE/FORCETILE1.TGA",
    "DATA/UI/TEXTURES/BATTLE/NONFIX0.TGA",
    "DATA/UI/TEXTURES/BATTLE/NONFIX1.TGA",
    "DATA/UI/TEXTURES/BATTLE/NONFIXOFF.TGA",
    "DATA/UI/TEXTURES/BATTLE/COOP.TGA",
};

// One large and two small plain textures that marks are tinted from.
struct TSolidTexture {
  std::int32_t width;
  std::int32_t height;
};
const TSolidTexture kSolidTextures[BATTLE_SOLID_TEXTURE_COUNT] = {{256, 256}, {16, 16}, {16, 16}};
constexpr std::uint32_t kSolidColour = 0xFFFFFFFFu;

}  // namespace

CBattleDisplay* GetBattleDisplay() { return gBattleDisplay; }

// Builds the battle screen below `parent` (null for a screen of its own) over `rect` in 1024 x 768
// units. `context` becomes the battle context while the battle screen lives; the seams and the
// script manager are the caller's; `builtins` is the system handler every battle script is compiled
// against, and the battle screen keeps it. A UI manager must be installed: the plug-in root is
// registered with it.
CBattleDisplay::CBattleDisplay(CUIObject* parent, const KernelRect& rect, BattleContext& context,
                               const TBattleSeams& seams, CScriptManager& scripts,
                               std::unique_ptr<CScriptFunctionHandler> builtins)
    : CUIObject(UI_ID_BATTLE_SCREEN, parent),
      mContext(context),
      mSeams(seams),
      mScripts(scripts),
      mBuiltins(std::move(builtins)) {
  CUIManager* manager = GetUIManager();
  if (!manager) KernelFatalError("The battle screen needs a UI manager", __FILE__, __LINE__);
  SetName(BATTLE_SCREEN_NAME);
  KernelRect screenRect = rect;
  ScaleRectToScreen(&screenRect, false);
  SetRect(screenRect);

  ResetBattleState();
  mPhase = BATTLE_PHASE_UNSET;

  for (std::uint32_t i = 0; i < BATTLE_UI_TEXTURE_COUNT; ++i) mUITextures[i] = Assets().LoadTexture(kBattleUITextures[i]);
  for (std::uint32_t i = 0; i < BATTLE_SOLID_TEXTURE_COUNT; ++i) {
    mSolidTextures[i] = Assets().CreateSolidTexture(kSolidColour, kSolidTextures[i].width, kSolidTextures[i].height);
  }
  View().CreateCamera(BATTLE_CAMERA_FIELD_OF_VIEW, BATTLE_CAMERA_NEAR, BATTLE_CAMERA_FAR);

  // The plug-ins' UI hangs under one root that survives UI reloads.
  auto* pluginRoot = new CUIObject(UI_ID_SYSTEM_SCREEN, nullptr);
  pluginRoot->SetName(BATTLE_PLUGIN_ROOT_NAME);
  manager->AddScreen(pluginRoot, UILevel{BATTLE_PLUGIN_ROOT_LEVEL}, UI_SCREEN_PLAIN);

  mEditorAutoEdge = Game().GetOption("EditorAutoEdge") != 0;
  mEditorNoFill = Game().GetOption("EditorNoFill") != 0;

  mContext.battle = this;
  mContext.mapHost = this;
  mPreviousContext = InstalledBattleContext();
  MakeCurrent();
}

// Makes this screen the battle again (its context installed, GetBattleDisplay): for a host that
// keeps more than one battle screen and switches between them.
void CBattleDisplay::MakeCurrent() {
  InstallBattleContext(&mContext);
  gBattleDisplay = this;
}

CBattleDisplay::~CBattleDisplay() {
  // The UI manager may be deleting its screens: only what the battle screen owns is let go.
  for (const TBattlePlugin& plugin : mPlugins)
    if (plugin.held) delete plugin.root;
  ReleaseBattleObjects();
  mTrace.reset();
  if (mSeams.assets) {
    for (std::uint32_t texture : mSolidTextures) mSeams.assets->ReleaseTexture(texture);
    for (std::uint32_t texture : mUITextures) mSeams.assets->ReleaseTexture(texture);
  }
  mBuiltins.reset();
  if (mContext.battle == this) mContext.battle = nullptr;
  if (mContext.mapHost == this) mContext.mapHost = nullptr;
  if (InstalledBattleContext() == &mContext) InstallBattleContext(mPreviousContext);
  if (gBattleDisplay == this) gBattleDisplay = nullptr;
}

void CBattleDisplay::ClearSides() {
  for (CSide& side : mSides) {
    for (CUnit& unit : side.mUnits) unit = CUnit();
    side.Clear();
  }
}

// Everything a battle fills, back to its state before the first set-up.
void CBattleDisplay::ResetBattleState() {
  ClearSides();
  mSystemTipCount = 0;
  mWeather = 0;
  mSideToMove = 0;
  mViewingSide = 0;
  mPlayingAs = 0;
  mHalfTurn = 0;
  mTurnTick = 0;
  mCoopPhase = 0;
  mForcePhase = 0;
  mForceOfferedSides = 0;
  mRememberedSelection[0] = mRememberedSelection[1] = -1;
  mSelectedUnit = -1;
  mActingUnit = -1;
  mPreviewMode = mEditorMode = mLoadingSavedBattle = mBattleEnded = 0;
  mInPluginCall = mDeploymentTurn = mShowAll = mSightHold = 0;
  mSkipFirstPlayerTurn = mIconMask = 0;
  mShowStartTurnPanel = 1;
  mScenarioScript = mHelpersScript = mCoreScript = mAIScript = nullptr;
  mPlugins.clear();
  for (auto& side : mBonusScripts)
    for (CScriptInstance*& script : side) script = nullptr;
  mBonusScriptCount[0] = mBonusScriptCount[1] = 0;
  mUniversalVars.Clear();
  for (CScriptGlobals& array : mUniversalArrays) array.Clear();
  mWinner = NO_WINNER;
  // How the last battle ended (a retreat, a partner's surrender) is not this one's end.
  mResigned = mCoopResigned = 0;
  mEndCountdown = 0;
  mPopupShown = 0;
  mUnitScriptCounter = FIRST_UNIT_SCRIPT_ID;
  // A scenario that sets no briefing of its own shows none, not the last battle's.
  mBriefingCount = 0;
  std::memset(mBriefingArgs, 0, sizeof mBriefingArgs);
}

// Drawing, input, and the update --------------------------------------------------------------


void CBattleDisplay::Render(float value) {
  // The 3D view draws with the device in the middle of the UI's frame: the UI's own drawing
  // must not carry on with the states the view's passes leave behind.
  CUIManager* manager = GetUIManager();
  CUIRenderer* renderer = manager ? manager->GetContext().renderer : nullptr;
  if (renderer) renderer->BeginDeviceDrawing();
  Presenter().Render(value);
  if (renderer) renderer->EndDeviceDrawing();
}

// Hiding the battle screen closes the battle.
void CBattleDisplay::OnDeactivate() { CloseBattle(); }

bool CBattleDisplay::HandleKeyboard(std::uint32_t message, UIWParam wParam, UILParam lParam) {
  return Input().HandleKeyboard(message, wParam, lParam);
}

bool CBattleDisplay::HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam,
                                 UILParam lParam) {
  return Input().HandleMouse(message, x, y, wParam, lParam);
}

// The world's view of the battle ---------------------------------------------------------------

CScriptInstance* CBattleDisplay::GetCampaignScript() { return Game().GetCampaignScript(); }

const char* CBattleDisplay::GetCampaignFolder() const {
  return mSeams.game ? mSeams.game->GetCampaignFolder() : "";
}

void CBattleDisplay::RemoveUnitReference(CUnit& unit) {
  if (unit.mSide == mSideToMove && unit.mIndex == mSelectedUnit) mSelectedUnit = -1;
  if (mActingUnit == unit.GetId()) mActingUnit = -1;
}

// The unit of an id (side * 1000 + index), or null when the id names none.
CUnit* CBattleDisplay::GetUnit(std::int32_t unitId) {
  if (unitId < 0) return nullptr;
  // Asked for by most built-ins: unsigned, the division by 1000 is a multiply and a shift.
  const auto id = static_cast<std::uint32_t>(unitId);
  const std::uint32_t side = id / 1000;
  const std::uint32_t index = id - side * 1000;
  if (side >= MAX_BATTLE_SIDES) return nullptr;
  if (index >= mSides[side].mUnitCount) return nullptr;
  return &mSides[side].mUnits[index];
}

// The objects of one battle ---------------------------------------------------------------------

// The objects of one battle, made by the set-up and released by CloseBattle. The combat object's
// first seed is the clock's time.
void CBattleDisplay::CreateCombat() {
  mCombat = std::make_unique<CCombat>(Clock().GetTimeMs());
  mCombat->mSyncLogSource = this;
  if (mMap) mCombat->InitRouteGrid(mMap.get());
  mContext.combat = mCombat.get();
}

void CBattleDisplay::SetMap(std::unique_ptr<CBattleMap> map) {
  mMap = std::move(map);
  mContext.map = mMap.get();
  if (mMap && mParticles) mMap->SetEffectLinks(mParticles.get());
  if (mCombat) mCombat->InitRouteGrid(mMap.get());
}

void CBattleDisplay::CreateTextManager() { mTextManager = std::make_unique<CBattleTextManager>(); }

// A new, empty script trace of the battle's draws.
void CBattleDisplay::CreateTrace() { mTrace = std::make_unique<CScriptTrace>(); }

// Empties the battle again: the plug-ins and the battle's scripts are let go, and the screen then
// holds no map, no combat object and no units.
void CBattleDisplay::CloseBattle() {
  ReleasePlugins();
  mTrace.reset();
  for (CScriptInstance** slot : {&mCoreScript, &mAIScript, &mScenarioScript, &mHelpersScript}) {
    if (*slot) mScripts.RemoveInstance(*slot);
    *slot = nullptr;
  }
  ReleaseBonusScripts();
  ReleaseUnitVisuals();
  ReleaseBattleObjects();
  // The next battle lists the unit texture folders and reads the models again.
  mSquadAppearance.Forget();
  mWinner = NO_WINNER;
  mEndCountdown = 0;
  mUnitScriptCounter = FIRST_UNIT_SCRIPT_ID;
  mScripts.PurgeUnusedScripts();
  mSideToMove = 0;
  mViewingSide = 0;
  mTransient = 0;
}

void CBattleDisplay::ReleaseBattleObjects() {
  ClearSides();
  if (mContext.combat == mCombat.get()) mContext.combat = nullptr;
  mCombat.reset();
  if (mContext.map == mMap.get()) mContext.map = nullptr;
  mMap.reset();
  mParticles.reset();
  mViz.ReleaseVizQueues();
  mTextManager.reset();
}

// Seams -----------------------------------------------------------------------------------------

template <class T>
T& CBattleDisplay::Need(T* seam, const char* name) {
  if (!seam) KernelFatalErrorF("The battle's %s seam is missing", name);
  return *seam;
}

// The seams; a missing one is a fatal report.
CBattleClock& CBattleDisplay::Clock() { return Need(mSeams.clock, "clock"); }
CBattleView& CBattleDisplay::View() { return Need(mSeams.view, "view"); }
CBattlePresenter& CBattleDisplay::Presenter() { return Need(mSeams.presenter, "presenter"); }
CBattleSound& CBattleDisplay::Sound() { return Need(mSeams.sound, "sound"); }
CBattleAssets& CBattleDisplay::Assets() { return Need(mSeams.assets, "assets"); }
CBattleUI& CBattleDisplay::UI() { return Need(mSeams.ui, "battle UI"); }
CBattleInput& CBattleDisplay::Input() { return Need(mSeams.input, "input"); }
CGameContext& CBattleDisplay::Game() { return Need(mSeams.game, "game context"); }
CBattleLobby& CBattleDisplay::Lobby() { return Need(mSeams.lobby, "lobby"); }
CBattleMetrics& CBattleDisplay::Metrics() { return Need(mSeams.metrics, "metrics"); }
