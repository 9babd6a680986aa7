/*
 * Edits the reinforcement groups of the using side, one at a time, and exports the shown group as
 * a script. Side, group and map are looked up again through Group() at each call, so nothing is
 * kept that a change of map could leave behind. OnCommand changes the group, marks the scenario
 * unsaved where needed and ends in Refresh. A group holds only the tag of its message; the text
 * itself is in the string store.
 */
#include "editor/panels/ReinforcementPanel.h"

#include "battle/BattleDisplay.h"
#include "data/CampPackageManager.h"
#include "data/StringStore.h"
#include "editor/scenario/EditorExportFile.h"
#include "editor/panels/EditorPanelText.h"
#include "editor/EditorTextTags.h"
#include "editor/scenario/ReinforcementScript.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIEditBox.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::int32_t kGroups = static_cast<std::int32_t>(MAX_REINFORCEMENTS);
// The last turn a group may arrive on: its half-turn must stay a script value.
constexpr std::int32_t kLastTurn = 0x7FFFFFFD;

// True only for a tag the store has with a text that is not empty. EditorString would give a
// "MISSING_" text for an unknown tag, so it cannot answer this.
bool HasText(const char* tag) {
  return tag && *tag && gStringStore && gStringStore->HasString(tag) && *gStringStore->GetString(tag);
}

}  // namespace

// Points into the map itself, so writing through it changes the scenario. Null without a map,
// which callers must check.
ReinforcementEntry* CReinforcementPanel::Group() {
  CBattleMap* map = mContext.battle.GetMap();
  return map ? &map->mReinforcements[mContext.battle.State().mEditorSide & 1][mGroup % kGroups] : nullptr;
}

// Also shows the screen, so it must not be called after the panel has been closed.
void CReinforcementPanel::Refresh() {
  CUIManager& ui = mContext.ui;
  ui.ShowScreen("ScenEdReinf");
  const ReinforcementEntry* group = Group();
  SetPanelText(ui, "ScenEdReinfSide", EditorLabel("IDS_SCEN_ED_USINGSIDE", mContext.battle.State().mEditorSide));
  SetPanelText(ui, "ScenEdReinfGroup", EditorLabel("IDS_SCEN_ED_REINF_GROUP_LABEL", mGroup));
  SetPanelText(ui, "ScenEdReinfTurn", EditorLabel("IDS_SCEN_ED_REINF_TURN_LABEL", group ? group->turn : 0));
  if (!group || !group->tag[0]) {
    SetPanelText(ui, "ScenEdReinfMessage", CKString(u""));
  } else {
    // An equal text is left alone, since Refresh also runs after each change typed into this box
    // and would otherwise move the cursor.
    SetPanelText(ui, "ScenEdReinfMessage", CKString(EditorString(group->tag)), true);
  }
  const bool camera = group && group->camera;
  SetPanelText(ui, "ScenEdReinfCamera", CKString(EditorString(camera ? "IDS_CONFIRM_YES" : "IDS_CONFIRM_NO")));
  ui.ShowObject("ScenEdReinfAdvancedBack", mAdvanced != 0, true);
  if (auto* button = dynamic_cast<CUIButton*>(ui.FindObject("ScenEdReinfAdvancedButton")))
    button->SetImageByName(mAdvanced ? "ARROW_UP_ROUND_BUTTON.DDS" : "ARROW_DOWN_ROUND_BUTTON.DDS");
}

void CReinforcementPanel::StoreMessage(CUIObject& box) {
  ReinforcementEntry* group = Group();
  if (!group || !gStringStore) return;
  CKString typed;
  box.GetText(typed);
  const char16_t* text = typed.GetText() ? typed.GetText() : u"";
  // A tag is made only when the group gets its first text, so an untouched group stays without
  // one. Emptying the box later keeps the tag and stores an empty text under it.
  if (*text && !group->tag[0]) {
    const std::string tag = MakeUnusedTextTag(group->tag, REINFORCEMENT_TAG_PREFIX, REINFORCEMENT_TAG_SUFFIX);
    std::snprintf(group->tag, sizeof group->tag, "%s", tag.c_str());
  }
  if (!group->tag[0]) return;
  // A tag read from a map file becomes a line of the campaign's string table: only a plain
  // name may.
  if (!IsSafeFolderName(group->tag)) {
    KernelWarning("Refused the reinforcement message tag %s", group->tag);
    return;
  }
  gStringStore->SetString(group->tag, text);
}

bool CReinforcementPanel::OnCommand(const CUIEvent& event, CUIObject& control) {
  (void)event;
  const char* name = control.GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  CBattleDisplay& battle = mContext.battle;
  ReinforcementEntry* group = Group();
  bool changed = true;
  if (is("ScenEdReinfExitButton")) {
    battle.EditMode().RestoreEditorTool();
    // Exit returns here without the Refresh at the end, which would show the screen again.
    if (mContext.refreshMainPanel) mContext.refreshMainPanel();
    return true;
  }
  if (is("ScenEdReinfSideNext") || is("ScenEdReinfSidePrev")) {
    // Both arrows take the same step. The group pointer fetched above still belongs to the old
    // side, but it is not used again; Refresh fetches its own.
    battle.EditMode().NextEditorSide();
    if (mContext.refreshPoints) mContext.refreshPoints();
  } else if (is("ScenEdReinfGroupNext")) {
    mGroup = static_cast<std::uint8_t>((mGroup + 1) % kGroups);
  } else if (is("ScenEdReinfGroupPrev")) {
    // Adding kGroups - 1 goes one back without a negative number, so group 0 leads to the last
    // one.
    mGroup = static_cast<std::uint8_t>((mGroup + kGroups - 1) % kGroups);
  } else if (is("ScenEdReinfTurnNext")) {
    // The turn stays between 0 and kLastTurn; a press at either end leaves it as it is.
    if (group && group->turn < kLastTurn) ++group->turn;
  } else if (is("ScenEdReinfTurnPrev")) {
    if (group && group->turn > 0) --group->turn;
  } else if (is("ScenEdReinfCameraNext") || is("ScenEdReinfCameraPrev")) {
    if (group) group->camera = group->camera ? 0 : 1;
  } else if (is("ScenEdReinfMessage")) {
    if (!dynamic_cast<CUIEditBox*>(&control)) {
      // Not typing: the box shows what the group says.
      SetPanelText(mContext.ui, "ScenEdReinfMessage",
                   CKString(group && group->tag[0] ? EditorString(group->tag) : u""));
      return false;
    }
    StoreMessage(control);
  } else if (is("ScenEdReinfAdvancedButton")) {
    mAdvanced = mAdvanced ? 0 : 1;
    // Opening the advanced part changes only the view, so the scenario is not marked unsaved. The
    // same holds for the export, which reads the map but does not alter it.
    changed = false;
  } else if (is("ScenEdReinfExportButton")) {
    Export();
    changed = false;
  } else {
    return false;
  }
  if (changed) battle.EditMode().SetEditorUnsaved(true);
  Refresh();
  return true;
}

void CReinforcementPanel::ShowExportMessage(const char* tag, const char* path) {
  CKString text(EditorString(tag));
  if (path) text += CKString(path);
  mContext.ui.ShowScreen("HelpPopup");
  SetPanelText(mContext.ui, "HelpPopupText", text);
}

// Collects the group's values and its units, builds the script text and writes it to a free path.
// The outcome is shown in the help popup in either case.
bool CReinforcementPanel::Export() {
  const ReinforcementEntry* group = Group();
  CBattleDisplay& battle = mContext.battle;
  TReinforcementGroupExport out;
  out.group = mGroup;
  out.side = battle.State().mEditorSide & 1;
  out.turn = group ? group->turn : 0;
  out.camera = group && group->camera;
  // The message tag is passed on only when it has a text to show.
  if (group && HasText(group->tag)) out.messageTag = group->tag;
  const CSide& side = battle.GetSide(static_cast<std::uint32_t>(out.side));
  for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
    const CUnit& unit = side.mUnits[i];
    // The unit's field holds the group number plus one above its lowest bit: group 0 has the
    // values 2 and 3, group 2 has 6 and 7, and 0 or 1 means no group. Carried units get no line of
    // their own, as they are named on their carrier's line.
    if ((unit.mReinforcement >> 1) != mGroup + 1 || unit.IsCarried()) continue;
    TReinforcementUnit line;
    line.x = unit.mTileX;
    line.y = unit.mTileY;
    line.heading = unit.mMen[0].heading % 360;
    line.team = unit.mTeam;
    line.squad = SquadTemplateName(unit.mSquadTemplate);
    // A carrier is referred to by its index in the side's units. The search stops at the first
    // match, so a line names one carried squad at most.
    for (std::uint32_t j = 0; j < side.mUnitCount; ++j) {
      if (side.mUnits[j].mCarrier == static_cast<std::int32_t>(i)) {
        line.carriedSquad = SquadTemplateName(side.mUnits[j].mSquadTemplate);
        break;
      }
    }
    out.units.push_back(line);
  }
  std::string text;
  const std::string path = FreeReinforcementExportPath();
  // The order matters: without a free path nothing is built, and a script that fails to build is
  // not written. Each of these failures gives the same message.
  if (path.empty() || !BuildReinforcementScript(out, text) || !WriteEditorExport(path, text)) {
    ShowExportMessage("IDS_SCEN_ED_EXPORT_MESSAGE_FAILURE", nullptr);
    return false;
  }
  ShowExportMessage("IDS_SCEN_ED_EXPORT_MESSAGE_SUCCESS", path.c_str());
  return true;
}
