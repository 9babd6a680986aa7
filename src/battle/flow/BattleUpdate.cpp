// The battle's clock, run once a frame by the UI: whether a tick is due, and in a tick the
// pending orders, the turn tick, the end-of-battle countdown, the busy timer, the battle tick
// and the end-of-battle detection. Drawing, camera fitting and panels belong to the
// presentation, which watches the battle through the seams.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleClock.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/ForceControl.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/units/SideArena.h"

#include <string>

namespace {

// Attribute data a carried-over unit keeps.
constexpr std::uint32_t kCarryoverDataCount = 7;
constexpr std::uint32_t kCarryoverRecords = CARRYOVER_SLOTS;
constexpr std::uint32_t kCarryoverWords = CARRYOVER_SLOT_VALUES;
static_assert(kCarryoverWords * 4 == sizeof(TCarryoverRecord));
static_assert(kCarryoverDataCount + 3 == kCarryoverWords);

bool SideEliminated(const CSide& side) {
  for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    const CUnit& unit = side.mUnits[i];
    if (!unit.mDead && !unit.IsCarried() && !unit.mRemoved) return false;
  }
  return true;
}

// Ticks a replay may run in one frame.
constexpr std::int32_t kFastForwardPasses = 250;
// The updates (about a second) a received turn's replay stands still after each order's
// visual steps, before it runs on to the next order.
constexpr std::int32_t kReplayOrderHold = 60;

}  // namespace

// CUIObject: the battle screen's drawing and input go to the presenter and input seams.
void CBattleDisplay::Update(bool live, bool advance) {
  if (!mMap || !mCombat) return;
  // The force screen's overview of the whole map begins: every tile shows, with no fog.
  if (mOverviewStage == 1) {
    mOverviewStage = 2;
    for (std::int32_t y = 0; y < mMap->GetHeight(); ++y) {
      for (std::int32_t x = 0; x < mMap->GetWidth(); ++x) {
        MapTile& tile = mMap->GetTile(x, y);
        tile.sight = (tile.sight & ~0xFFFFu) | 0x0101u;
      }
    }
    BuildVisibilityMask();
  }
  Results().UpdateResultsStars();
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;

  bool tickDue = false;
  if (advance) {
    if (multiplayer) {
      tickDue = true;
    } else if (mTickRate == 0.0f) {
      // Full speed: a tick every frame, and the accumulator is left alone so that a later
      // change of speed does not find it owing ticks.
      tickDue = true;
    } else {
      mTickAccumulator += mTickRate;
      if (mTickAccumulator >= 1.0f) {
        mTickAccumulator -= 1.0f;
        tickDue = true;
      }
    }
  }

  // The briefing's map and the map view of X frame the whole map once, on the frame after the
  // briefing came up or the key was pressed. Over the force screen the camera stays where the
  // force screen has it (the briefing does not give it back there): the force panel lays its
  // buttons out around the map as shown, and the battle starts from that camera.
  if (mBriefingStage == 2 || mMapViewState == 1) {
    if (mBriefingStage != 2 || mPhase != BATTLE_PHASE_NO_MAP_INPUT) View().FitWholeMap();
    if (mBriefingStage == 2) {
      mBriefingStage = 3;
    } else {
      mMapViewState = 2;
    }
  }

  // A sent turn waits for the server: the battle stands still until the answer, which leads
  // back to the lobby or, when the turn did not go, lets the player play on.
  if (multiplayer && mWaitingForLobby) mTurnFiles.WaitForLobbyAnswer();
  if (mBattleInactive) return;

  // While a player chooses a force the battle has not begun: no tick runs, so the battle
  // cannot be decided (or its turn clock move) while the force screen waits.
  const bool choosingForce = mPhase == BATTLE_PHASE_NO_MAP_INPUT && !mEditorMode && !mPreviewMode;
  if (live && !choosingForce) {
    StepHoldSelection();
    if (mTickDelay != 0) {
      --mTickDelay;
    } else if (tickDue) {
      RunUpdateTick();
      if (mPhase != BATTLE_PHASE_NO_MAP_INPUT) CameraMoves().FollowWithCamera();
      Presenter().OnBattleTick();
    }
    // Every frame, not only the ticking ones: the game clears the keys' pressed edges at the
    // end of each frame, and a key pressed in a frame without a tick would be lost.
    HandleHotKeys();
    CameraMoves().MoveCameraByKeys(static_cast<float>(Clock().GetFrameTimeMs()));
    CameraMoves().KeepSelectionInView();
  }

  if (mComputerTurnOver) {
    mComputerTurnOver = 0;
    // In the local mode every turn is handed over through its replay, the computer's too.
    if (Game().GetGameMode() == GAME_MODE_LOCAL) mTurnFiles.StartReplay();
    EndTurn();
  }
  if (mCoopHandOver & 2) {
    mCoopHandOver = static_cast<std::uint8_t>(mCoopHandOver & ~2);
    EndTurn();
  }
  if (choosingForce) StoreForceMapCorners();
  if (mEditorMode) EditMode().EditorFrame();
  UpdateTurnButtons(live, multiplayer);
  UpdateBriefing();
  if (live) Chat().UpdateChatPanel();
  LayoutSystemTips();
  MapPins().UpdateMapPinMarkers();
  if (live) MapPins().ReleaseMapPinFocus();
  UnitList().FollowUnitListChanges();
  // A script that turned the map's sight updates off must turn them on again within the frame.
  if (mMap->mRebuildSuspended) {
    KernelFatalError("LOS updates not enabled. EnableLOSUpdates(0) must be balanced by EnableLOSUpdates(1)", __FILE__,
                     __LINE__);
  }
}

// The frame's show and hide of the retreat, multiplayer-save and deployment-hint objects.
void CBattleDisplay::UpdateTurnButtons(bool live, bool multiplayer) {
  // A replay is watched, not played: nothing that ends or leaves the turn is offered during it.
  const bool notReplaying = mReplayPosition == -1;
  bool retreat = notReplaying;
  if (multiplayer) {
    // The other player moves, or the turn cannot end yet: neither saving nor leaving is offered.
    // The save's button is drawn by itself, so it goes with its holder (hiding the holder alone
    // left "Send Turn" up in single play).
    retreat = notReplaying && !IsInputBlocked() && CanEndTurn();
    UI().ShowObject("BattleMPSave", retreat, true);
  } else {
    UI().ShowObject("BattleMPSave", false, true);
  }
  UI().ShowObject("DeployRetreat", retreat, false);
  UI().ShowObject("DeployRetreat_back", retreat, false);
  UI().ShowObject("DeployMessage",
                  live && mPhase == BATTLE_PHASE_DEPLOYMENT && !mEditorMode && !mPreviewMode && notReplaying, false);
}

// While a force is chosen, the map's projected corners go to the force panel, whose buttons keep
// clear of them.
void CBattleDisplay::StoreForceMapCorners() {
  CForceControlPanel* panel = ForcePanel();
  if (!panel) return;
  // The playable map's corners, 16 tiles inside each edge, 32 world units a tile.
  const float w = static_cast<float>(mMap->GetWidth()) - MAP_BORDER, h = static_cast<float>(mMap->GetHeight()) - MAP_BORDER;
  const float b = MAP_BORDER;
  const float tiles[4][2] = {{b, b}, {w, b}, {w, h}, {b, h}};
  float projected[4][2];
  for (std::uint32_t i = 0; i < 4; ++i) {
    const float world[3] = {tiles[i][0] * 32.0f, 0.0f, -tiles[i][1] * 32.0f};
    CameraMoves().ProjectToScreen(world, projected[i]);
  }
  // The panel takes them clockwise on the screen from the top left one: its buttons then keep
  // to the left of the map's left edge.
  float turn = 0.0f;
  std::uint32_t first = 0;
  for (std::uint32_t i = 0; i < 4; ++i) {
    const float(&a)[2] = projected[i];
    const float(&b)[2] = projected[(i + 1) % 4];
    turn += a[0] * b[1] - b[0] * a[1];
    if (a[0] + a[1] < projected[first][0] + projected[first][1]) first = i;
  }
  const std::uint32_t step = turn < 0.0f ? 3 : 1;  // y grows downwards: a negative turn runs anticlockwise
  float corners[4][2];
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::uint32_t from = (first + i * step) % 4;
    corners[i][0] = projected[from][0];
    corners[i][1] = projected[from][1];
  }
  panel->SetExclusionArea(corners);
}

// one tick's pending orders, turn tick, end countdown, busy timer, battle tick and end-of-battle
// detection.
void CBattleDisplay::RunUpdateTick() {
  const std::int32_t mode = Game().GetGameMode();
  if (mSelectHighlight > 0) --mSelectHighlight;
  ShowScenarioTip();
  const bool replays = mode == GAME_MODE_LOCAL || mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  // The other player's turn by mail is watched: each of its orders plays out, visual steps and
  // all, and the view stays on it a moment before the replay runs on.
  const bool watched = (mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) && Presenter().IsWatched();
  if (mReplayHold > 0 && !IsInputBlocked()) --mReplayHold;
  // A replay runs the ticks between its orders within one frame, up to a limit: a received turn
  // need not wait for the time its sender spent between them.
  // A turn by mail that reached its end record stands still until it ends (its hold runs from
  // -142 up to -100, one a frame): no tick runs past the tick its sender ended it at.
  if (replays && mReplayPosition <= -100) {
    if (++mReplayPosition > -100) mTurnFiles.FinishReplay();
    return;
  }
  for (std::int32_t pass = 0; pass < kFastForwardPasses; ++pass) {
    bool again = false;
    if (replays && !mViz.IsCameraWaiting() && mReplayPosition != -1) {
      const std::size_t waiting = mReplayOrders.size();
      mTurnFiles.ReplayTurn(false);
      // Its end record came: the battle stands still from here.
      if (mReplayPosition <= -100) return;
      if (watched && mReplayOrders.size() < waiting) mReplayHold = kReplayOrderHold;
      again = !mReplayOrders.empty() && mReplayOrders.front().tick != mTurnTick && !IsInputBlocked() &&
              mReplayPosition > -3 && mReplayHold == 0;
    }
    RunUpdatePass(mode);
    if (!again) break;
  }
}

// One pass of the tick: pending orders, the turn tick, the end countdown, the busy timer, the
// battle tick and the end-of-battle detection.
void CBattleDisplay::RunUpdatePass(std::int32_t mode) {
  // Pending orders wait while a received turn replays; then all run in this tick, oldest
  // first.
  if (mReplayPosition == -1) mOrders.ExecutePendingOrders();
  ++mTurnTick;

  // The end waits while input is blocked, so that the player sees the last of the battle.
  // With the computer on both sides its turn never lets input in: the end waits only for what
  // the computer itself waits for then.
  const bool computerOnly = (Game().GetAISideMask() & 3u) == 3u;
  if (mEndCountdown != 0 && (computerOnly ? IsActionManagerIdle(false) : !IsInputBlocked())) {
    if (--mEndCountdown == 0) OpenEndOfBattle();
  }

  if (!IsActionManagerIdle(false)) mBusyTimer = BATTLE_BUSY_TICKS;
  if (mBusyTimer != 0) --mBusyTimer;

  // The computer's units move fast where the player cannot see them, when a script allows it.
  mCombat->mFastMove = 0;
  if (mAIFastMove && IsAITurn()) {
    const CUnit* unit = GetSelectedUnit();
    if (unit && !IsTileSeenByViewer(unit->mTileX, unit->mTileY)) mCombat->mFastMove = 1;
  }
  if (mode == GAME_MODE_VERSUS && mCombat->mFastMove) {
    KernelFatalError("AITurnFast is on in PBEM game...", __FILE__, __LINE__);
  }
  if (mode != GAME_MODE_COOP && (mCoopHandOver & 1)) {
    KernelDebugPrint("coop control info set in game mode %d", mode);
    mCoopHandOver = static_cast<std::uint8_t>(mCoopHandOver & ~1);
  }
  if (!(mCoopHandOver & 1)) {
    Tick();
    CheckAchievements();
    // Floating texts age with the battle's ticks, so that a saved or replayed battle shows them
    // where they were and a spent one frees its place for the next.
    if (mTextManager) mTextManager->Update();
  }

  if (!mEditorMode && !mShowAll && mode != GAME_MODE_LOCAL && mWinner == NO_WINNER) {
    const std::int32_t winner = DetectWinner();
    if (winner != NO_WINNER) EndBattle(winner, -1);
  }
}

// The winner by elimination (1 when side 0 has nothing left standing, else 0 when side 1 has
// nothing, else -1), as WIN_SCENARIO_CALLBACK may replace it.
std::int32_t CBattleDisplay::DetectWinner() {
  std::int32_t candidate = NO_WINNER;
  if (SideEliminated(mSides[0])) {
    candidate = 1;
  } else if (SideEliminated(mSides[1])) {
    candidate = 0;
  }
  bool found = false;
  const TScriptNamedValue values[] = {{"WINNER", candidate}, {"", 0}};
  // Asked every tick, mostly of a battle in which nothing the rules read has changed: the
  // handler may give the last answer again.
  const std::int32_t result =
      mBuiltins ? mBuiltins->CallRemembered(mScenarioScript, "WIN_SCENARIO_CALLBACK", values, &found)
                : CallScriptFunction("WIN_SCENARIO_CALLBACK", mScenarioScript, values, &found);
  return found ? result : candidate;
}

// The scenario's tip, once a battle, on the first half-turn.
void CBattleDisplay::ShowScenarioTip() {
  if (mTipShown || mHalfTurn != 0 || mTurnTick < 15) return;
  mTipShown = 1;
  const std::string tag = "IDS_TIP_" + mSetup.scenarioName;
  if (!gStringStore || !gStringStore->HasString(tag.c_str())) return;
  UI().SetObjectText("BattleHelp0", gStringStore->GetString(tag.c_str()));
  UI().ShowObject("BattleHelp0", true, false);
  UI().ShowScreen("BattleHelp0");
}

// The end-of-battle screen, once the countdown is out.
void CBattleDisplay::OpenEndOfBattle() {
  UI().ShowScreen("EndBattle");
  mBattleEnded = 1;
  const bool won = mWinner == mViewingSide;
  const char* tag = won ? (mResigned ? "IDS_BATTLEWON_RESIGN" : "IDS_BATTLEWON")
                        : (mResigned ? "IDS_BATTLELOST_RESIGN" : "IDS_BATTLELOST");
  UI().SetObjectText("EndBattleText", gStringStore ? gStringStore->GetString(tag) : u"");
  const std::int32_t mode = Game().GetGameMode();
  if (mode != GAME_MODE_VERSUS && mode != GAME_MODE_COOP && mWinner == mPlayingAs) {
    Metrics().SendMetric("Wins", 1, 0);
    Game().SetOption("WinCount", Game().GetOption("WinCount") + 1);
  }
}

// Each side's carried-over units into the campaign's area (40 bytes a unit).
void CBattleDisplay::CollectCarryover() {
  const std::int32_t carried = gSideArena ? gSideArena->FindAttrib("System_Carryover") : -1;
  const std::int32_t data = gSideArena ? gSideArena->FindAttribArray("Carryover_Data") : -1;
  for (std::int32_t s = 0; s < static_cast<std::int32_t>(MAX_BATTLE_SIDES); ++s) {
    std::int32_t* area = Game().GetCarryoverArea(s);
    if (!area) continue;
    for (std::uint32_t w = 0; w < kCarryoverRecords * kCarryoverWords; ++w) area[w] = 0;
    if (carried < 0) continue;
    std::uint32_t next = 0;
    const CSide& side = mSides[s];
    for (std::uint32_t i = 0; i < side.mUnitCount && next < kCarryoverRecords; ++i) {
      const CUnit& unit = side.mUnits[i];
      if (unit.mDead || unit.mRemoved || unit.mAttribs[carried] != 1) continue;
      std::int32_t* record = area + next++ * kCarryoverWords;
      record[0] = static_cast<std::int32_t>(unit.mSquadTemplate) + 1;
      std::uint32_t variant = static_cast<std::uint32_t>(unit.mTextureVariant + 1);
      if (data >= 0) variant |= CARRYOVER_HAS_DATA;
      record[1] = static_cast<std::int32_t>(variant);
      std::int32_t standing = 0;
      for (std::uint32_t m = 0; m < unit.mManCount && m < MAX_UNIT_MEN; ++m) {
        if ((unit.mMen[m].state & 3) == 0) ++standing;
      }
      record[2] = standing;
      for (std::uint32_t v = 0; v < kCarryoverDataCount; ++v) record[3 + v] = data >= 0 ? unit.mArrays[data][v] : 0;
    }
  }
}
