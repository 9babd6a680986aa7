// The battle screen's hot keys, read from the input seam once a frame's tick work is done: one
// table for the battle and the scenario editor, tried row by row in its order. A row acts on
// its key's pressed edge while its modifiers are held and its conditions hold: debug keys only
// with DebugMode on, keys that change what a player sees or controls never in multiplayer
// games, the editor's keys only in the editor and the battle's only outside it. The camera's
// pan, turn, tilt and zoom keys are read with the camera; X, its map view, is a row here.
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"

#include "battle/VizQueue.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/EditorPanels.h"
#include "battle/seams/GameContext.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptDebugger.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "world/map/Clipboard.h"
#include "world/units/SideArena.h"

#include <string>

namespace {

// A text box has the keys: its letters are typed, not pressed.
bool IsTextBoxFocused() {
  CUIManager* manager = GetUIManager();
  const std::int32_t type = manager && manager->mFocus ? manager->mFocus->GetTypeId() : UI_TYPE_OBJECT;
  return type == UI_TYPE_EDITBOX || type == UI_TYPE_IMEEDITBOX;
}

// Modifiers a row wants held, or refuses.
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kCtrl = 2;
// A row's conditions.
constexpr std::uint8_t kDebug = 1;       // DebugMode on
constexpr std::uint8_t kEditor = 2;      // in the scenario editor
constexpr std::uint8_t kBattle = 4;      // outside it
constexpr std::uint8_t kSolo = 8;        // not in a multiplayer game
constexpr std::uint8_t kUnblocked = 16;  // input not blocked

// What the rows read, taken once as the keys are read.
struct THotKeyFrame {
  CBattleDisplay& battle;
  bool shift;
  bool ctrl;
  bool debug;
  bool editor;
  bool multiplayer;
  bool blocked;
};

struct THotKey {
  std::int32_t key;
  std::uint8_t held;     // modifiers that must be held
  std::uint8_t refused;  // modifiers that must not be
  std::uint8_t when;     // conditions
  bool (*guard)(const THotKeyFrame&);  // the row's own further condition; null none
  void (*act)(const THotKeyFrame&, std::int32_t value);
  std::int32_t value;  // handed to the action
};

void Toggle(std::uint8_t& flag) { flag = flag ? 0 : 1; }

// The side to move's player watches their own side: the selection keys pick among its units.
bool OwnView(const THotKeyFrame& f) { return f.battle.State().mSideToMove == f.battle.State().mViewingSide && !f.editor; }

// The script debugger's keys: the selected unit's script (0), the core rules (1), the computer
// opponent's (2), the scenario's (3). The debugger stops the script's next statement; with no
// debugger to show (or no such script) the key only logs a break.
void OpenScriptDebugger(CBattleDisplay& battle, std::int32_t which) {
  CScriptInstance* script = nullptr;
  if (which == 0) {
    const CUnit* unit = battle.GetSelectedUnit();
    script = unit ? unit->mScript : nullptr;
  } else {
    script = which == 1 ? battle.State().mCoreScript : which == 2 ? battle.State().mAIScript : battle.State().mScenarioScript;
  }
  if (script && script->GetScript() && ScriptDebuggerCanOpen()) {
    script->GetScript()->Debugger().Open();
  } else {
    static constexpr std::int32_t kFunctionKey[] = {3, 4, 5, 7};
    KernelDebugPrint("BREAK: F%d", kFunctionKey[which]);
  }
}

void ShowResults(const THotKeyFrame& f, std::int32_t) { f.battle.Results().ShowKillsResults(); }
void TogglePins(const THotKeyFrame& f, std::int32_t) { f.battle.MapPins().ToggleMapPins(); }
void ToggleList(const THotKeyFrame& f, std::int32_t) { f.battle.UnitList().ToggleUnitList(); }
void Debugger(const THotKeyFrame& f, std::int32_t which) { OpenScriptDebugger(f.battle, which); }

const THotKey kHotKeys[] = {
    // The close view, for a picture of the battle: not while forces are still being chosen.
    {'3', kShift, 0, 0, [](const THotKeyFrame& f) { return f.battle.State().mPhase != BATTLE_PHASE_NO_MAP_INPUT; },
     [](const THotKeyFrame& f, std::int32_t) { f.battle.CameraMoves().ToggleCloseView(); }, 0},
    {'G', 0, kCtrl, 0, nullptr, [](const THotKeyFrame& f, std::int32_t) { Toggle(ScreenState(f.battle).mHideOverlays); }, 0},
    {'M', 0, kCtrl, 0, [](const THotKeyFrame&) { return !gUnitIconsLocked; },
     [](const THotKeyFrame& f, std::int32_t) { Toggle(ScreenState(f.battle).mHideUnitIcons); }, 0},
    // The whole map framed, and back to where the camera was.
    {'X', 0, 0, 0, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.CameraMoves().ToggleMapView(); }, 0},
    // The kills and losses so far, unless a plug-in's screen is up.
    {BATTLE_KEY_NUMPAD0, 0, 0, kBattle, [](const THotKeyFrame& f) { return !f.battle.UI().IsScreenShown(BATTLE_PLUGIN_ROOT_NAME); },
     ShowResults, 0},
    {BATTLE_KEY_INSERT, 0, 0, kBattle, [](const THotKeyFrame& f) { return !f.battle.UI().IsScreenShown(BATTLE_PLUGIN_ROOT_NAME); },
     ShowResults, 0},
    {'K', 0, kCtrl, kBattle, [](const THotKeyFrame& f) { return !f.battle.UI().IsScreenShown(BATTLE_PLUGIN_ROOT_NAME); },
     ShowResults, 0},
    {BATTLE_KEY_SPACE, 0, 0, kBattle | kUnblocked, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       ScreenState(f.battle).mSelectedUnit = -1;
       f.battle.Presenter().ClearOrderButtons();
     },
     0},
    {BATTLE_KEY_RETURN, 0, 0, 0, [](const THotKeyFrame& f) { return !f.battle.State().mBattleEnded; },
     [](const THotKeyFrame& f, std::int32_t) { f.battle.OnEndTurnButton(); }, 0},
    // The map pins panel and the unit list are this player's views, in any game.
    {'P', 0, kCtrl, kBattle, nullptr, TogglePins, 0},
    {'L', 0, kCtrl, kBattle, nullptr, ToggleList, 0},
    {'D', kCtrl | kShift, 0, kDebug, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.WriteEditorDump(); }, 0},
    // The minimap's next mode, as its button on the options screen steps it, unless a setting
    // holds it.
    {'J', 0, kCtrl, 0, [](const THotKeyFrame&) { return gTweak[TWEAK_FORCE_MINIMAP_MODE] == -1; },
     [](const THotKeyFrame& f, std::int32_t) {
       CGameContext& game = f.battle.Game();
       game.SetOption("DisableMinimap", (game.GetOption("DisableMinimap") + 1) % 3);
     },
     0},
    // What each visual queue is playing, into the log.
    {'7', 0, kShift | kCtrl, 0, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       for (std::uint32_t q = 0; q < 2; ++q) {
         if (const CVizQueue* queue = f.battle.Viz().GetVizQueue(q)) queue->DumpHead(static_cast<std::int32_t>(q));
       }
     },
     0},
    // The computer's units wait for the step key one by one.
    {'8', 0, kShift | kCtrl, kDebug, nullptr, [](const THotKeyFrame& f, std::int32_t) { Toggle(ScreenState(f.battle).mAIStepMode); },
     0},
    // U alone shows everything, and the battle's common panel goes while it does; with Ctrl,
    // the battle's debug switch (the debug saves of each turn, the computer's side shown with
    // Shift). Ctrl + Shift + U belongs to the layout editor.
    {'U', 0, kShift | kCtrl, kDebug | kSolo, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       Toggle(ScreenState(f.battle).mShowAll);
       f.battle.UpdateLineOfSight();
       f.battle.UI().SetScreenStateFlag("BattleCommon", f.battle.State().mShowAll);
     },
     0},
    {'U', kCtrl, kShift, kDebug | kSolo, nullptr, [](const THotKeyFrame& f, std::int32_t) { Toggle(ScreenState(f.battle).mDebugOption); },
     0},
    // With Shift, the UI's debug line (what the unit camera reports of its unit) shows while
    // everything is not shown, and goes when it is.
    {'U', kShift, kCtrl, kDebug | kSolo, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       if (CUIManager* manager = GetUIManager()) manager->mDebugFlag = !f.battle.State().mShowAll;
     },
     0},
    {'V', 0, 0, kDebug | kSolo, [](const THotKeyFrame& f) { return !(f.ctrl && f.editor); },
     [](const THotKeyFrame& f, std::int32_t) {
       ScreenState(f.battle).mViewingSide = ScreenState(f.battle).mViewingSide == 0 ? 1 : 0;
       f.battle.UpdateLineOfSight();
     },
     0},
    {'W', kCtrl | kShift, 0, kDebug | kBattle | kSolo, nullptr,
     [](const THotKeyFrame& f, std::int32_t) { f.battle.DestroySideOne(); }, 0},
    {'W', kCtrl, kShift, kDebug | kBattle | kSolo, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.ForceWin(); },
     0},
    {BATTLE_KEY_F3, 0, 0, kDebug | kSolo, nullptr, Debugger, 0},
    {BATTLE_KEY_F3 + 1, 0, 0, kDebug | kSolo, nullptr, Debugger, 1},
    {BATTLE_KEY_F3 + 2, 0, 0, kDebug | kSolo, nullptr, Debugger, 2},
    {BATTLE_KEY_F7, 0, kShift, kDebug | kSolo, nullptr, Debugger, 3},
    // The fog, and the shading of the tiles the viewing side does not see.
    {BATTLE_KEY_F6, 0, kShift | kCtrl, kDebug, nullptr, [](const THotKeyFrame& f, std::int32_t) { Toggle(ScreenState(f.battle).mNoFog); }, 0},
    {BATTLE_KEY_F7, kShift, kCtrl, kDebug, nullptr, [](const THotKeyFrame& f, std::int32_t) { Toggle(ScreenState(f.battle).mNoFogShading); },
     0},
    {BATTLE_KEY_TAB, kShift, 0, kDebug | kUnblocked, nullptr,
     [](const THotKeyFrame& f, std::int32_t) { ScreenState(f.battle).mDebugDisplayMode = (ScreenState(f.battle).mDebugDisplayMode + 1) % 7; }, 0},
    {BATTLE_KEY_TAB, 0, 0, kUnblocked, [](const THotKeyFrame& f) { return !(f.debug && f.shift) && OwnView(f); },
     [](const THotKeyFrame& f, std::int32_t) {
       const std::int32_t next = f.battle.NextSelectableUnit(1);
       if (next < 0) return;
       f.battle.SetCurrentSelectedUnit(next);
       ScreenState(f.battle).mSelectHighlight = SELECT_HIGHLIGHT_TICKS;
     },
     0},
    {'N', 0, 0, kUnblocked, OwnView,
     [](const THotKeyFrame& f, std::int32_t) {
       const std::int32_t next = f.battle.NextSelectableUnit(0);
       if (next >= 0) f.battle.SetCurrentSelectedUnit(next);
     },
     0},
    // Back from a battle that was set up for the editor into the editor.
    {'E', kCtrl, 0, kDebug | kBattle, [](const THotKeyFrame& f) { return !f.battle.IsAITurn(); },
     [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().EnterScenarioEditor(); }, 0},

    // The scenario editor's keys.
    {'Y', 0, kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().ToggleCopyPanel(); }, 0},
    {'S', 0, kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().SaveEditedScenario(); }, 0},
    {'C', 0, kCtrl | kShift, kEditor, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       if (CEditorPanels* panels = f.battle.EditMode().GetEditorPanels()) panels->CopyChosenRectangle();
     },
     0},
    {'C', kShift, kCtrl, kEditor, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       if (CEditorPanels* panels = f.battle.EditMode().GetEditorPanels()) panels->OpenClipboardFiles();
     },
     0},
    {'V', 0, kCtrl | kShift, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().PasteAtPointer(); }, 0},
    // The clipboard follows the pointer and is put down by the next click.
    {'V', kShift, kCtrl, kEditor, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       CEditorPanels* panels = f.battle.EditMode().GetEditorPanels();
       const CClipboard* clipboard = panels ? panels->Clipboard() : nullptr;
       if (clipboard && clipboard->GetWidth() > 0) ScreenState(f.battle).mEditorPastePending = 1;
     },
     0},
    {'H', 0, kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().RefreshEditorVisibility(); }, 0},
    // The next two clicks on the map choose a rectangle's corners.
    {'L', 0, kCtrl, kEditor, nullptr,
     [](const THotKeyFrame& f, std::int32_t) {
       ScreenState(f.battle).mCopyCornerStep = 1;
       ScreenState(f.battle).mCopySelected = false;
     },
     0},
    // The brush turns a quarter turn: the tiles and objects it puts down next.
    {'R', 0, kCtrl, kEditor, nullptr,
     [](const THotKeyFrame& f, std::int32_t) { ScreenState(f.battle).mEditorBrush.rotation = (ScreenState(f.battle).mEditorBrush.rotation + 1) & 3; },
     0},
    {'O', 0, kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().FillChosenRectangleMarks(); }, 0},
    {BATTLE_KEY_MINUS, 0, kCtrl, kEditor, nullptr,
     [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().ClearChosenRectangleMarks(); }, 0},
    {BATTLE_KEY_NUMPAD_MINUS, 0, kCtrl, kEditor, nullptr,
     [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().ClearChosenRectangleMarks(); }, 0},
    {'P', 0, kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().ToggleUnitCarryOver(); }, 0},
    {'F', 0, kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t) { f.battle.EditMode().ToggleUnitFixed(); }, 0},
    {'0', 0, kShift | kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t row) { f.battle.EditMode().SetUnitIconRow(row); },
     -1},
    {'1', 0, kShift | kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t row) { f.battle.EditMode().SetUnitIconRow(row); },
     0},
    {'2', 0, kShift | kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t row) { f.battle.EditMode().SetUnitIconRow(row); },
     1},
    {'3', 0, kShift | kCtrl, kEditor, nullptr, [](const THotKeyFrame& f, std::int32_t row) { f.battle.EditMode().SetUnitIconRow(row); },
     2},
};

bool RowApplies(const THotKey& row, const THotKeyFrame& f, CBattleInput& input) {
  const std::uint8_t held = static_cast<std::uint8_t>((f.shift ? kShift : 0) | (f.ctrl ? kCtrl : 0));
  if ((held & row.held) != row.held || (held & row.refused) != 0) return false;
  if (((row.when & kDebug) && !f.debug) || ((row.when & kEditor) && !f.editor) || ((row.when & kBattle) && f.editor) ||
      ((row.when & kSolo) && f.multiplayer) || ((row.when & kUnblocked) && f.blocked))
    return false;
  return (!row.guard || row.guard(f)) && input.WasKeyPressed(row.key);
}

}  // namespace

// The battle screen's hot keys, read after a tick's work: one table of keys for the battle and the
// editor.
void CBattleDisplay::HandleHotKeys() {
  CBattleInput& input = Input();
  // Nothing pressed, no row acts: the guards only read, and a press is taken only when there is one.
  if (!input.AnyKeyPressed() || IsTextBoxFocused()) return;
  const std::int32_t mode = Game().GetGameMode();
  const THotKeyFrame frame{*this,
                           input.IsKeyDown(BATTLE_KEY_SHIFT),
                           input.IsKeyDown(BATTLE_KEY_CONTROL),
                           gTweak[TWEAK_DEBUG_MODE] != 0,
                           mEditorMode != 0,
                           mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP,
                           IsInputBlocked()};
  for (const THotKey& row : kHotKeys) {
    if (RowApplies(row, frame, input)) row.act(frame, row.value);
  }
}

// The units on the map as script lines that place them again, in the user folder's
// "EDITOR_DUMP.TXT"; false when it could not be written.
bool CBattleDisplay::WriteEditorDump() {
  if (!gSideArena) return false;
  std::string text;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    const CSide& side = mSides[s];
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      if (unit.mRemoved) continue;
      const char* name = gSideArena->GetSquadTemplateName(unit.mSquadTemplate);
      if (unit.mCarrier >= 0) text += KernelFormat("// Loaded unit %s\n", name);
      text += KernelFormat("PlaceUnit(%d, %d, %d, %d, %d, \"%s\");\n", unit.mTileX, unit.mTileY,
                           unit.mMen[0].heading % 360 / 45, unit.mSide, unit.mTeam, name);
    }
  }
  return WriteNamedUserFile("EDITOR_DUMP.TXT", text);
}

// The debug keys' forced win (WIN_SCENARIO_CALLBACK may refuse it) and the end of side 1.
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
