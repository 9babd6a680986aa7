// The battle screen's hot keys, read from the input seam once a tick's work is done: a key
// pressed acts on its pressed edge, a modifier counts while held. Debug keys act only with
// DebugMode on; keys that change what a player sees or controls stay out of multiplayer games.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/Tweak.h"
#include "kernel/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptDebugger.h"
#include "script/ScriptInstance.h"
#include "ui/UIManager.h"

namespace {

// A text box has the keys: its letters are typed, not pressed.
bool IsTextBoxFocused() {
  CUIManager* manager = GetUIManager();
  const std::int32_t type = manager && manager->mFocus ? manager->mFocus->GetTypeId() : UI_TYPE_OBJECT;
  return type == UI_TYPE_EDITBOX || type == UI_TYPE_IMEEDITBOX;
}

}  // namespace

void CBattleDisplay::HandleHotKeys() {
  CBattleInput& input = Input();
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  const bool debug = gTweak[TWEAK_DEBUG_MODE] != 0;
  const bool editor = mEditorMode != 0;
  const bool ctrl = input.IsKeyDown(BATTLE_KEY_CONTROL);
  const bool shift = input.IsKeyDown(BATTLE_KEY_SHIFT);
  const bool blocked = IsInputBlocked();

  // The close view, for a picture of the battle: not while forces are still being chosen.
  if (shift && mPhase != BATTLE_PHASE_NO_MAP_INPUT && input.WasKeyPressed('3')) ToggleCloseView();
  if (!IsTextBoxFocused() && input.WasKeyPressed('X')) ToggleMapView();
  if (!editor && !blocked && input.WasKeyPressed(BATTLE_KEY_SPACE)) {
    mSelectedUnit = -1;
    Presenter().ClearOrderButtons();
  }
  if (!mBattleEnded && input.WasKeyPressed(BATTLE_KEY_RETURN)) OnEndTurnButton();
  // The map pins panel and the unit list are this player's views, in any game.
  if (!editor && !IsTextBoxFocused()) {
    if (input.WasKeyPressed('P')) ToggleMapPins();
    if (input.WasKeyPressed('L')) ToggleUnitList();
  }
  // R turns the editor's brush a quarter turn: the tiles and objects it puts down next.
  if (editor && !IsTextBoxFocused() && input.WasKeyPressed('R')) mEditorBrush.rotation = (mEditorBrush.rotation + 1) & 3;

  // U alone shows everything; its Ctrl and Shift forms are the presentation's debug flags.
  if (debug && !multiplayer && !ctrl && !shift && input.WasKeyPressed('U')) {
    mShowAll = mShowAll ? 0 : 1;
    UpdateLineOfSight();
  }
  if (debug && !multiplayer && !(ctrl && editor) && input.WasKeyPressed('V')) {
    mViewingSide = mViewingSide == 0 ? 1 : 0;
    UpdateLineOfSight();
  }
  if (debug && !editor && !multiplayer && ctrl && input.WasKeyPressed('W')) {
    if (shift) {
      DestroySideOne();
    } else {
      ForceWin();
    }
  }
  // The script debugger's keys: F3 the selected unit's script, F4 the core rules, F5 the
  // computer opponent's, F7 the scenario's. The debugger stops the script's next statement;
  // with no debugger to show (or no such script) the key only logs a break.
  if (debug && !multiplayer) {
    for (std::int32_t key = BATTLE_KEY_F3; key <= BATTLE_KEY_F7; ++key) {
      if (key == BATTLE_KEY_F3 + 3 || (key == BATTLE_KEY_F7 && shift) || !input.WasKeyPressed(key)) continue;
      CScriptInstance* script = nullptr;
      if (key == BATTLE_KEY_F3) {
        const CUnit* unit = GetSelectedUnit();
        script = unit ? unit->mScript : nullptr;
      } else {
        script = key == BATTLE_KEY_F3 + 1 ? mCoreScript : key == BATTLE_KEY_F3 + 2 ? mAIScript : mScenarioScript;
      }
      if (script && script->GetScript() && ScriptDebuggerCanOpen()) {
        script->GetScript()->Debugger().Open();
      } else {
        KernelDebugPrint("BREAK: F%d", key - BATTLE_KEY_F3 + 3);
      }
    }
  }

  // Selection keys pick among the side to move's units while its player watches.
  const bool ownView = mSideToMove == mViewingSide && !editor;
  if (!blocked && input.WasKeyPressed(BATTLE_KEY_TAB)) {
    if (debug && shift) {
      mDebugDisplayMode = (mDebugDisplayMode + 1) % 7;
    } else if (ownView) {
      const std::int32_t next = NextSelectableUnit(1);
      if (next >= 0) {
        SetCurrentSelectedUnit(next);
        mSelectHighlight = SELECT_HIGHLIGHT_TICKS;
      }
    }
  }
  if (!blocked && ownView && input.WasKeyPressed('N')) {
    const std::int32_t next = NextSelectableUnit(0);
    if (next >= 0) SetCurrentSelectedUnit(next);
  }
}

void CBattleDisplay::ForceWin() {
  bool found = false;
  const TScriptNamedValue values[] = {{"WINNER", 0}, {"FORCED", 1}, {"", 0}};
  const std::int32_t result = CallScriptFunction("WIN_SCENARIO_CALLBACK", mScenarioScript, values, &found);
  if (!found || result == 0) {
    EndBattle(0, -1);
  } else {
    UI().ShowConfirm(u"WIN_SCENARIO_CALLBACK prevented the battle from ending...", nullptr);
  }
}

void CBattleDisplay::DestroySideOne() {
  CSide& side = mSides[1];
  for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    CUnit& unit = side.mUnits[i];
    if (unit.mRemoved) continue;
    if (!unit.mDead) unit.KillMen(0xFFFFFFFFu);
    unit.Remove(1);
  }
}
