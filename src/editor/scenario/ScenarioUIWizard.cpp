/*
 * Runs the wizard's screen: its boxes are filled from the string store, edits mark it dirty, and
 * an export puts the texts back into the store, saves the campaign's string table and writes the
 * UI file. The scenario's name ties these together, since both the string tags and the file path
 * are made from it. Closing with unsaved edits or writing over an existing file first asks for
 * confirmation. The answer arrives in a static callback, which finds its wizard through gAsking.
 */
#include "editor/scenario/ScenarioUIWizard.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleUI.h"
#include "data/CampPackageManager.h"
#include "data/StringStore.h"
#include "editor/scenario/EditorExportFile.h"
#include "editor/panels/EditorPanelText.h"
#include "editor/EditorTextTags.h"
#include "editor/scenario/ScenarioSave.h"
#include "editor/scenario/ScenarioUIFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <cstdio>

namespace {

// The wizard whose confirmation is open (one battle screen, one wizard).
CScenarioUIWizard* gAsking = nullptr;

// A title or description text is cut where a string table line could no longer hold it.
constexpr std::size_t kLineMax = 1023;

// Does no range check: `line` must lie from 0 to SCENARIO_UI_LINES - 1.
const char* DescriptionBox(std::int32_t line) {
  static const char* const kBoxes[SCENARIO_UI_LINES] = {"ScenEdUIWizardDesc0", "ScenEdUIWizardDesc1",
                                                        "ScenEdUIWizardDesc2", "ScenEdUIWizardDesc3",
                                                        "ScenEdUIWizardDesc4"};
  return kBoxes[line];
}

}  // namespace

TScenarioUILayout ScenarioUILayout(const TUIDefaults& defaults) {
  TScenarioUILayout layout;
  layout.titleX = defaults.scenarioTitleX;
  layout.titleY = defaults.scenarioTitleY;
  layout.descriptionLeft = defaults.scenarioStartX;
  layout.descriptionRight = defaults.scenarioEndX;
  layout.descriptionTop = defaults.scenarioStartY;
  layout.descriptionBottom = defaults.scenarioEndY;
  layout.colour = defaults.scenarioColour;
  return layout;
}

CScenarioUIWizard::CScenarioUIWizard(TEditorPanelContext& context) : mContext(context) {}

CScenarioUIWizard::~CScenarioUIWizard() {
  // An answer that arrives after the wizard is gone then finds null and does nothing.
  if (gAsking == this) gAsking = nullptr;
}

void CScenarioUIWizard::Fill() {
  CUIManager& ui = mContext.ui;
  const std::string name = mContext.battle.GetScenarioName();
  const std::string title = ScenarioTitleTag(name);
  const bool hasTitle = gStringStore && gStringStore->HasString(title.c_str());
  // A scenario without a stored title shows its own name, so the box has a usable proposal.
  SetPanelText(ui, "ScenEdUIWizardName", hasTitle ? CKString(gStringStore->GetString(title.c_str())) : CKString(name.c_str()));
  for (std::int32_t line = 0; line < SCENARIO_UI_LINES; ++line) {
    const std::string tag = ScenarioDescriptionTag(name, line);
    const bool has = gStringStore && gStringStore->HasString(tag.c_str());
    SetPanelText(ui, DescriptionBox(line), CKString(has ? gStringStore->GetString(tag.c_str()) : u""));
  }
}

void CScenarioUIWizard::Refresh() {
  // Filling a screen that is already up would replace what the user has typed since.
  if (mContext.ui.IsScreenActive("ScenEdUIWizard")) return;
  mContext.ui.ShowScreen("ScenEdUIWizard");
  Fill();
}

void CScenarioUIWizard::Close() {
  mContext.ui.HideScreen("ScenEdUIWizard");
  // Edits not yet exported are dropped: the next Refresh fills the boxes from the string store
  // again.
  mDirty = 0;
}

void CScenarioUIWizard::OnConfirmClose(std::int32_t answer) {
  CScenarioUIWizard* wizard = gAsking;
  // Cleared before acting, so that one question gives one action. An answer other than 1 leaves
  // the wizard open with its edits and its dirty mark.
  gAsking = nullptr;
  if (wizard && answer == 1) wizard->Close();
}

void CScenarioUIWizard::OnConfirmOverwrite(std::int32_t answer) {
  CScenarioUIWizard* wizard = gAsking;
  gAsking = nullptr;
  // Export reads the boxes now, at the time of the answer, not when the button was pressed.
  if (wizard && answer == 1) wizard->Export();
}

std::string CScenarioUIWizard::ExportPath() const {
  const std::string name = mContext.battle.GetScenarioName();
  const char* campaign = mContext.battle.GetCampaignFolder();
  if (!campaign || !*campaign || !IsSafeFolderName(name.c_str())) return {};
  std::string file = "/SCENUI_" + name + ".TXT";
  // Only the letters a to z of the file part change, so "map1" gives "/SCENUI_MAP1.TXT"; the
  // campaign folder keeps its case.
  for (char& c : file) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return std::string(campaign) + "/DATA/UI" + file;
}

bool CScenarioUIWizard::Export() {
  CUIManager& ui = mContext.ui;
  const std::string path = ExportPath();
  if (path.empty()) {
    KernelWarning("The scenario UI of %s was not exported: its name cannot be a file name",
                  mContext.battle.GetScenarioName());
    return false;
  }
  const std::string name = mContext.battle.GetScenarioName();
  if (gStringStore) {
    const std::string title = ScenarioTitleTag(name);
    const std::u16string typed = EditorStoredText(PanelObjectText(ui, "ScenEdUIWizardName").GetText(), kLineMax, true);
    if (!typed.empty()) {
      // A typed title replaces the stored one. An empty box keeps a title that exists, and
      // otherwise the scenario's name is stored, so the title box's tag has a string.
      gStringStore->SetString(title.c_str(), typed.c_str());
    } else if (!gStringStore->HasString(title.c_str())) {
      gStringStore->SetString(title.c_str(), CKString(name.c_str()).GetText());
    }
  }
  std::u16string lines[SCENARIO_UI_LINES];
  bool filled[SCENARIO_UI_LINES] = {};
  std::int32_t count = 0;
  for (std::int32_t line = 0; line < SCENARIO_UI_LINES; ++line) {
    lines[line] = EditorStoredText(PanelObjectText(ui, DescriptionBox(line)).GetText(), kLineMax, true);
    filled[line] = !lines[line].empty();
    if (filled[line]) count = line + 1;
  }
  for (std::int32_t line = 0; line < SCENARIO_UI_LINES && gStringStore; ++line) {
    const std::string tag = ScenarioDescriptionTag(name, line);
    // An emptied line overwrites its old text with an empty one; a line that never had a tag gets
    // no entry.
    if (filled[line] || gStringStore->HasString(tag.c_str())) gStringStore->SetString(tag.c_str(), lines[line].c_str());
  }
  const std::string campaign = mContext.battle.GetCampaignFolder();
  // The store must hold the new texts by now, as this writes them to the campaign's table. They
  // stay saved even if the UI file below cannot be written.
  SaveCampaignTexts(campaign);
  if (!WriteEditorExport(path, BuildScenarioUIFile(name, ScenarioUILayout(ui.mDefaults), filled, count))) return false;
  mDirty = 0;
  return true;
}

bool CScenarioUIWizard::OnCommand(const CUIEvent& event, CUIObject& control) {
  (void)event;
  const char* name = control.GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  CBattleDisplay& battle = mContext.battle;
  if (is("ScenEdUIWizardExit")) {
    if (mDirty) {
      gAsking = this;
      battle.UI().ShowConfirm(EditorString("IDS_SCEN_ED_UI_WIZARD_CLOSE_DIRTY"), &OnConfirmClose);
    } else {
      Close();
    }
    return true;
  }
  if (is("ScenEdUIWizardExportButton")) {
    // A name that begins with '?' is refused before any path is made from it.
    if (battle.GetScenarioName()[0] == '?') {
      battle.UI().ShowError(EditorString("IDS_SCEN_ED_UI_WIZARD_SAVE_FIRST"));
    } else if (ExportPath().empty()) {
      battle.UI().ShowError(EditorString("IDS_SCEN_ED_UI_WIZARD_BAD_NAME"));
    } else if (FileExists(ExportPath().c_str())) {
      // Set just before the question is shown, as the callback receives only the answer and has no
      // other way to its wizard.
      gAsking = this;
      battle.UI().ShowConfirm(EditorString("IDS_OVERWRITE_CHECK"), &OnConfirmOverwrite);
    } else {
      Export();
    }
    return true;
  }
  if (is("ScenEdUIWizardName")) {
    // Any command from a text box counts as an edit; the text is not compared with the stored one.
    mDirty = 1;
    return true;
  }
  for (std::int32_t line = 0; line < SCENARIO_UI_LINES; ++line) {
    if (is(DescriptionBox(line))) {
      mDirty = 1;
      return true;
    }
  }
  return false;
}
