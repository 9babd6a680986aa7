#include "editor/scenario/ScenarioEditor.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "editor/scenario/ScenarioSave.h"
#include "game/Game.h"
#include "kernel/text/KernelText.h"
#include "ui/objects/UIObject.h"
#include "world/map/BattleMap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {


bool NameIs(const CUIObject& control, const char* name) { return KernelStricmp(control.GetName(), name) == 0; }

bool Begins(const CUIObject& control, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  const char* name = control.GetName();
  return std::strlen(name) >= length && KernelStricmp(std::string(name, length).c_str(), prefix) == 0;
}

// The game's one editor: made again for each game the program makes.
std::unique_ptr<CScenarioEditor>& InstalledEditor() {
  static std::unique_ptr<CScenarioEditor> editor;
  return editor;
}

}  // namespace

CScenarioEditor::CScenarioEditor(CBattleDisplay& battle, CUIManager& ui)
    : mBattle(battle),
      mMain(battle, mState),
      mSide(battle, mState),
      mTools(TEditorPanelContext{battle, ui, [this] { RefreshMainPanel(); }, [this] { RefreshPoints(); }}) {}

void CScenarioEditor::RefreshMainPanel() {
  // Entering the editor refreshes the main panel first: the panels' screens are loaded by then.
  if (mBattle.State().mEditorMode && !mEntered) {
    mEntered = true;
    mTools.Attach();
  }
  // The popup names the scenario edited: shown on entering, and again once a save or a load
  // has given the map another name.
  if (mBattle.State().mEditorMode && (!mNameShown || mShownName != mBattle.GetScenarioName())) {
    mNameShown = true;
    mShownName = mBattle.GetScenarioName();
    mTools.ShowScenarioName();
  }
  mMain.Refresh();
  if (mBattle.State().mEditorTool == EDITOR_TOOL_UNITS) mSide.UpdateSquadTexPanel();
  if (mBattle.State().mEditorTool == EDITOR_TOOL_BONUSES) mSide.FillBonusList();
  mTools.RefreshForTool(mBattle.State().mEditorTool);
}

std::int32_t CScenarioEditor::ReinforcementGroup() const {
  return mTools.Reinforcements().GetGroup();
}

bool CScenarioEditor::MoveTextMarker(const float (&position)[3], bool drop) {
  CTextMarkerPanel& markers = mTools.TextMarkers();
  if (!markers.IsMoving()) return false;
  markers.SetMovePosition(position);
  if (drop) {
    markers.EndMove();
    mBattle.EditMode().SetEditorUnsaved(true);
    markers.Refresh(false);
  }
  return true;
}

void CScenarioEditor::RefreshPoints() { mMain.RefreshPoints(); }

CClipboard* CScenarioEditor::Clipboard() { return &mSide.Clipboard(); }

std::int32_t CScenarioEditor::CurrentTeam() const {
  // The team value is shared with the AI data panel's 0 to 7; a co-op team is 0 or 1.
  if (mState.sidePanelShown == EDITOR_TEAM_PANEL_COOP) return std::clamp(mState.team, 0, 1);
  return mState.team;
}

bool CScenarioEditor::SaveScenario(const char* mapPath) {
  if (!mapPath) return false;
  CTextMarkerPanel& markers = mTools.TextMarkers();
  if (!::SaveScenario(mBattle, mAchievementScript, mapPath, markers.TextsToRemoveOnSave(mapPath))) return false;
  markers.ForgetRemovedTexts();
  // The panel's title and the name popup take the name the file gave the scenario.
  RefreshMainPanel();
  return true;
}

void CScenarioEditor::ShowCopyPanel(bool shown) {
  if (shown) {
    mBattle.UI().ShowScreen("ScenEdCopy");
    mSide.UpdateCopyPanel();
    return;
  }
  // As the panel's exit button leaves it.
  mBattle.UI().HideScreen("ScenEdCopy");
  mState.copyBusy = 0;
  mBattle.EditMode().SetCopyCornerStep(0);
}

void CScenarioEditor::CopyChosenRectangle() {
  // A key copies each rectangle chosen, the panel's button once until the panel is left.
  mState.copyBusy = 0;
  mSide.CopyChosenRectangle();
  mSide.UpdateCopyPanel();
}

void CScenarioEditor::OpenClipboardFiles() { mSide.OpenClipboardFiles(); }

void CScenarioEditor::ConfirmAchievementOverwrite() {
  const CBattleMap* map = mBattle.GetMap();
  if (map) mAchievementScript.ConfirmOverwrite(mBattle.UI(), mBattle.State().mSetup.scenarioPath, map->mGoalChecksum);
}

void CScenarioEditor::ResetAutoAchievements(const char* scenarioPath) {
  (void)scenarioPath;
  mAchievementScript.Reset();
  mTools.Achievements().Reset();
  // The strings of markers deleted from another scenario stay with that scenario's file.
  mTools.TextMarkers().ForgetRemovedTexts();
}

bool CScenarioEditor::OnCommand(const CUIEvent& event, CUIObject& control) {
  (void)event;
  if (!mBattle.State().mEditorMode) {
    mEntered = false;
    mNameShown = false;
  }
  if (Begins(control, "ScenEdCoop") && mMain.OnCoopCommand(control)) return true;
  if ((Begins(control, "ScenData") || NameIs(control, "ScenEdDataButton")) && mSide.OnScenDataCommand(control)) return true;
  if (Begins(control, "ScenEdMore") && !NameIs(control, "ScenEdMoreButton") && mSide.OnMoreCommand(control)) return true;
  if (Begins(control, "ScenEdCopy") && mSide.OnCopyCommand(control)) return true;

  // The battle screen has changed the editor's state for these: the panels show it.
  if (Begins(control, "NewScen") || NameIs(control, "ScenEdNew")) {
    mSide.UpdateNewScenarioPanel();
  } else if (NameIs(control, "ScenEdMoreButton")) {
    const CBattleMap* map = mBattle.GetMap();
    mState.chosenStyle = map ? map->GetStyleIndex() : 0;
    mSide.UpdateMorePanel();
  } else if (NameIs(control, "ScenEdAchButton")) {
    // A script changed by hand since the last save is only overwritten once the author agrees.
    ConfirmAchievementOverwrite();
  } else if (NameIs(control, "ScenEdCoopButton")) {
    mState.sidePanelShown = EDITOR_TEAM_PANEL_COOP;
    mMain.UpdateCoopPointsPanel();
  } else if (NameIs(control, "ScenEdSetList")) {
    const std::int32_t tool = mBattle.State().mEditorTool;
    if (tool == EDITOR_TOOL_TILES) mMain.FillTerrainTileList(mBattle.State().mEditorSet);
    if (tool == EDITOR_TOOL_OBJECTS) mMain.FillObjectTileList(mBattle.State().mEditorSet);
    if (tool == EDITOR_TOOL_UNITS) {
      mMain.FillUnitTileList(mBattle.State().mEditorSide, mBattle.State().mEditorSquadFilter);
      mSide.UpdateSquadTexPanel();
    }
  } else if (NameIs(control, "ScenEdTileList")) {
    if (mBattle.State().mEditorTool == EDITOR_TOOL_UNITS) mSide.UpdateSquadTexPanel();
    if (mBattle.State().mEditorTool == EDITOR_TOOL_BONUSES) {
      mSide.FillBonusList();
      mMain.RefreshPoints();
    }
  } else if (Begins(control, "ScenEdSquadTex")) {
    mSide.UpdateSquadTexPanel();
  } else if (NameIs(control, "ScenEdExit")) {
    // Out of the editor with nothing to lose: the editor's screens go with the map edited.
    if (!mBattle.State().mEditorMode) mBattle.Game().ShowMainMenu();
  } else if (Begins(control, "ScenEd")) {
    RefreshMainPanel();
  }
  return false;
}

void InstallScenarioEditor(CGame& game) {
  std::unique_ptr<CScenarioEditor>& editor = InstalledEditor();
  editor.reset();
  CBattleDisplay* battle = game.GetBattleDisplay();
  if (!battle) return;
  editor = std::make_unique<CScenarioEditor>(*battle, game.UI());
  AttachScenarioEditor(game, *editor);
}

void AttachScenarioEditor(CGame& game, CScenarioEditor& editor) {
  if (CBattleDisplay* battle = game.GetBattleDisplay()) battle->EditMode().SetEditorPanels(&editor);
  game.SetClipboard(&editor.SidePanels().Clipboard());
  CScenarioEditor* installed = &editor;
  game.SetScenarioEditorHooks([installed](const char* path) { return installed->SaveScenario(path); },
                              [installed](const char* path) { installed->ResetAutoAchievements(path); });
}

void DetachScenarioEditor(CGame& game) {
  game.SetScenarioEditorHooks(nullptr, nullptr);
  game.SetClipboard(nullptr);
  if (CBattleDisplay* battle = game.GetBattleDisplay()) battle->EditMode().SetEditorPanels(nullptr);
}

std::unique_ptr<IShellGame> CreateGameWithEditor(const TShellGameStart& start) {
  std::unique_ptr<IShellGame> game = CreateGame(start);
  if (auto* made = dynamic_cast<CGame*>(game.get())) InstallScenarioEditor(*made);
  return game;
}
