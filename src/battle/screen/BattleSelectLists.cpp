// The scenario-selection panel "ScenSel" in its two uses, the campaign's scenario files and the
// plug-ins, and the text markers the editor's marker panel finds or makes.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelString.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleTextManager.h"

#include <algorithm>
#include <string>

namespace {

CUIListBox* AsList(CUIObject* object) { return dynamic_cast<CUIListBox*>(object); }

// The new-scenario row's value; a scenario file's row has 0.
constexpr std::int32_t kNewScenarioRow = 1;

}  // namespace

// The scenarios: a first row "IDS_ED_NEW_SCENARIO" (value 1, selected), then one row of value 0 per
// "*.RKM" of the campaign's SCENARIOS folder, in name order; "ScenSelOK" shown; a plug-in mode
// ends.
void CBattleDisplay::FillScenarioSelectList() {
  CUIListBox* list = AsList(GetScenarioList());
  if (!list) return;
  UI().ShowObject("ScenSelOK", true, false);
  // Rows of files after the plug-ins' rows: the OK that comes back must take a file.
  if (mSelectionListMode == SELECT_PLUGINS) mSelectionListMode = SELECT_SCENARIOS;
  list->Clear();
  list->AddItem(gStringStore ? gStringStore->GetString("IDS_ED_NEW_SCENARIO") : u"", kNewScenarioRow, 0, TUITexture{},
                nullptr);
  list->SetSelected(0);
  const std::string pattern = std::string(Game().GetCampaignFolder()) + "/SCENARIOS/*.RKM";
  // The listing comes sorted, so the files are numbered alike everywhere.
  std::unique_ptr<CKArray<KernelFindData>> files = FindFilesInDir(pattern.c_str(), true);
  for (std::uint32_t i = 0; files && i < files->mArrayCount; ++i) {
    list->AddItem(CKString((*files)[i].fileName).GetText(), 0, 0, TUITexture{}, nullptr);
  }
}

// The plug-ins: "[X] " or "[ ] " by whether each is shown, then its name, its description as the
// row's tooltip, its index as the value; "ScenSelOK" hidden.
void CBattleDisplay::FillPluginSelectList() {
  CUIListBox* list = AsList(GetScenarioList());
  if (!list) return;
  UI().ShowObject("ScenSelOK", false, false);
  list->Clear();
  for (std::size_t i = 0; i < mPlugins.size(); ++i) {
    const TBattlePlugin& plugin = mPlugins[i];
    std::u16string row = plugin.active ? u"[X] " : u"[ ] ";
    row += plugin.title.empty() ? CKString(plugin.folder.c_str()).GetText() : plugin.title;
    list->AddItem(row.c_str(), static_cast<std::int32_t>(i), 0, TUITexture{}, plugin.description.c_str());
  }
  mSelectionListMode = SELECT_PLUGINS;
}

// The first text marker whose id is at least `id`; with `create`, a new empty marker (at no place)
// with the id after the highest there is (`id` when there is none). Null when there is none, or no
// room for a new one.
TBattleText* CBattleDisplay::FindFreeTextMarker(std::int32_t id, bool create) {
  CBattleTextManager* texts = GetTextManager();
  if (!texts) return nullptr;
  if (!create) {
    for (std::uint32_t i = 0; i < texts->GetCount(); ++i) {
      if (texts->GetEntry(i).id >= id) return &texts->GetEntry(i);
    }
    return nullptr;
  }
  std::int32_t next = id;
  for (std::uint32_t i = 0; i < texts->GetCount(); ++i) next = std::max(next, texts->GetEntry(i).id + 1);
  const std::uint32_t before = texts->GetCount();
  const float nowhere[3] = {0.0f, 0.0f, 0.0f};
  texts->ShowTextMarker(nowhere, "", 0, 0xFFFFFFFFu, 0.0f, -1, next);
  return texts->GetCount() > before ? &texts->GetEntry(before) : nullptr;
}

// The scenario-selection list's controls ("ScenSelList", "ScenSelOK").
void CBattleDisplay::OnScenarioSelectCommand(const CUIEvent& event, CUIObject& control) {
  const char* name = control.GetName();
  CUIListBox* list = AsList(mScenarioList ? mScenarioList : GetScenarioList());
  if (KernelStricmp(name, "ScenSelList") == 0 && mSelectionListMode == SELECT_PLUGINS) {
    if (event.DATA < 0 || static_cast<std::size_t>(event.DATA) >= mPlugins.size()) return;
    TBattlePlugin& plugin = mPlugins[static_cast<std::size_t>(event.DATA)];
    plugin.active = !plugin.active;
    // The root leaves the plug-ins' root and comes back (drawn last) only while it is shown.
    CUIManager* manager = GetUIManager();
    CUIObject* pluginRoot = manager ? manager->FindObject(BATTLE_PLUGIN_ROOT_NAME) : nullptr;
    if (plugin.root && pluginRoot) {
      if (plugin.root->GetParent() == pluginRoot) pluginRoot->RemoveChild(plugin.root);
      plugin.held = !plugin.active;
      if (plugin.active) pluginRoot->AddChild(plugin.root);
    }
    FillPluginSelectList();
    return;
  }
  if (KernelStricmp(name, "ScenSelOK") != 0 || !list) return;
  const CUIListBoxItem* row = list->GetSelectedItem();
  if (!row) return;
  char file[KERNEL_MAX_PATH];
  row->text.ToAnsi(file, sizeof file);
  if (mSelectionListMode == SELECT_SCENARIOS_TO_EDIT) {
    Game().LoadScenarioFile(file, true);
  } else if (mSelectionListMode == SELECT_SCENARIOS) {
    if (row->data == 0) {
      Game().LoadScenarioFile(file, false);
      return;
    }
    UI().HideScreen("ScenSel");
    if (row->data == kNewScenarioRow) OpenNewScenarioPanel();
  }
}
