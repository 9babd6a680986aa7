/*
 * Connects the battle screen's editor controls to the panels that show the editor's state.
 * OnCommand sorts each event by control name: a panel may take it and end the matter, otherwise
 * the panels affected are refreshed and the event is passed on. The panels work from the battle
 * display's editor fields and the shared mState. InstallScenarioEditor makes the one editor for a
 * game and hands it to the battle display, and CreateGameWithEditor does this for a newly created
 * game.
 */
#include "editor/ScenarioEditor.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/GameContext.h"
#include "game/Game.h"
#include "kernel/KernelText.h"
#include "ui/UIObject.h"
#include "world/map/BattleMap.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// These are compared with mBattle.mEditorTool, so they have to keep the numbering used there.
constexpr std::int32_t kToolTiles = 0;
constexpr std::int32_t kToolObjects = 1;
constexpr std::int32_t kToolUnits = 2;
constexpr std::int32_t kToolBonus = 3;

bool NameIs(const CUIObject& control, const char* name) { return KernelStricmp(control.GetName(), name) == 0; }

bool Begins(const CUIObject& control, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  const char* name = control.GetName();
  // The start of the name is copied so that it can be compared without regard to case:
  // "scenedCoopButton" begins with "ScenEdCoop". The length test comes first because the copy
  // reads that many characters.
  return std::strlen(name) >= length && KernelStricmp(std::string(name, length).c_str(), prefix) == 0;
}

// The game's one editor: made again for each game the program makes.
std::unique_ptr<CScenarioEditor>& InstalledEditor() {
  static std::unique_ptr<CScenarioEditor> editor;
  return editor;
}

}  // namespace

// The two callbacks capture `this`, so the editor has to stay at one address; InstalledEditor
// holds it on the heap.
CScenarioEditor::CScenarioEditor(CBattleDisplay& battle, CUIManager& ui)
    : mBattle(battle),
      mMain(battle, mState),
      mSide(battle, mState),
      mTools(TEditorPanelContext{battle, ui, [this] { RefreshMainPanel(); }, [this] { RefreshPoints(); }}) {}

void CScenarioEditor::RefreshMainPanel() {
  // Entering the editor refreshes the main panel first: the panels' screens are loaded by then.
  if (mBattle.mEditorMode && !mEntered) {
    // Attach runs once per entry: the flag holds until OnCommand sees a command with editor mode
    // off.
    mEntered = true;
    mTools.Attach();
    mTools.ShowScenarioName();
  }
  mMain.Refresh();
  if (mBattle.mEditorTool == kToolUnits) mSide.UpdateSquadTexPanel();
  if (mBattle.mEditorTool == kToolBonus) mSide.FillBonusList();
  mTools.RefreshForTool(mBattle.mEditorTool);
}

std::int32_t CScenarioEditor::ReinforcementGroup() const {
  return mTools.Reinforcements().GetGroup();
}

// Returns false when no marker is being moved. The position is set before the move ends, so a drop
// lands on the point given in the same call.
bool CScenarioEditor::MoveTextMarker(const float (&position)[3], bool drop) {
  CTextMarkerPanel& markers = mTools.TextMarkers();
  if (!markers.IsMoving()) return false;
  markers.SetMovePosition(position);
  if (drop) {
    markers.EndMove();
    mBattle.mEditorUnsaved = 1;
    markers.Refresh(false);
  }
  return true;
}

void CScenarioEditor::RefreshPoints() { mMain.RefreshPoints(); }

void CScenarioEditor::OnBattleSetUp() { mTools.Achievements().Reset(); }

bool CScenarioEditor::OnCommand(const CUIEvent& event, CUIObject& control) {
  (void)event;
  // Forgetting the entry here lets the next RefreshMainPanel in editor mode attach the tools
  // again.
  if (!mBattle.mEditorMode) mEntered = false;
  // Panels get the first chance at their own controls. "ScenEdCoopButton" also has this prefix, so
  // its branch below is reached only when OnCoopCommand returns false.
  if (Begins(control, "ScenEdCoop") && mMain.OnCoopCommand(control)) return true;
  if ((Begins(control, "ScenData") || NameIs(control, "ScenEdDataButton")) && mSide.OnScenDataCommand(control)) return true;
  if (Begins(control, "ScenEdMore") && !NameIs(control, "ScenEdMoreButton") && mSide.OnMoreCommand(control)) return true;
  if (Begins(control, "ScenEdCopy") && mSide.OnCopyCommand(control)) return true;

  // The battle screen has changed the editor's state for these: the panels show it.
  if (Begins(control, "NewScen") || NameIs(control, "ScenEdNew")) {
    mSide.UpdateNewScenarioPanel();
  } else if (NameIs(control, "ScenEdMoreButton")) {
    const CBattleMap* map = mBattle.GetMap();
    // The style choice starts from the map's present style, or from 0 without a map.
    mState.chosenStyle = map ? map->GetStyleIndex() : 0;
    mSide.UpdateMorePanel();
  } else if (NameIs(control, "ScenEdCoopButton")) {
    mState.sidePanelShown = 0;
    mMain.UpdateCoopPointsPanel();
  } else if (NameIs(control, "ScenEdSetList")) {
    const std::int32_t tool = mBattle.mEditorTool;
    if (tool == kToolTiles) mMain.FillTerrainTileList(mBattle.mEditorSet);
    if (tool == kToolObjects) mMain.FillObjectTileList(mBattle.mEditorSet);
    if (tool == kToolUnits) {
      mMain.FillUnitTileList(mBattle.mEditorSide, mBattle.mEditorSquadFilter);
      mSide.UpdateSquadTexPanel();
    }
  } else if (NameIs(control, "ScenEdTileList")) {
    if (mBattle.mEditorTool == kToolUnits) mSide.UpdateSquadTexPanel();
    if (mBattle.mEditorTool == kToolBonus) {
      mSide.FillBonusList();
      mMain.RefreshPoints();
    }
  } else if (Begins(control, "ScenEdSquadTex")) {
    mSide.UpdateSquadTexPanel();
  } else if (NameIs(control, "ScenEdExit")) {
    // Out of the editor with nothing to lose: the editor's screens go with the map edited.
    if (!mBattle.mEditorMode) mBattle.Game().ShowMainMenu();
  } else if (Begins(control, "ScenEd")) {
    RefreshMainPanel();
  }
  // False even after a refresh: only the panels' own commands above count as handled.
  return false;
}

void InstallScenarioEditor(CGame& game) {
  std::unique_ptr<CScenarioEditor>& editor = InstalledEditor();
  // The old editor goes before the battle display is tested, so a game without one does not keep
  // the previous game's editor.
  editor.reset();
  CBattleDisplay* battle = game.GetBattleDisplay();
  if (!battle) return;
  editor = std::make_unique<CScenarioEditor>(*battle, game.UI());
  // The display and the game receive plain pointers; ownership stays with InstalledEditor.
  battle->SetEditorPanels(editor.get());
  game.SetClipboard(&editor->SidePanels().Clipboard());
}

std::unique_ptr<IShellGame> CreateGameWithEditor(const TShellGameStart& start) {
  std::unique_ptr<IShellGame> game = CreateGame(start);
  // The cast gives null for a null game or another kind of IShellGame, which is then returned
  // without an editor.
  if (auto* made = dynamic_cast<CGame*>(game.get())) InstallScenarioEditor(*made);
  return game;
}
