/*
 * Runs the screen on which a scenario's achievement goals are listed, made, deleted and edited.
 * OnCommand matches the control's name and calls the method that changes the map's mGoalBlock;
 * Refresh then paints the controls from the records. mSelected is the index of the chosen goal,
 * and mPicker tells which parameter the shared picker list is choosing. Parameter edits end in
 * Changed, which keeps the stored description in step with the record. NewGoal and FillGoalList
 * use the map without a test, so their callers have to check it first.
 */
#include "editor/achievements/AchievementEditor.h"

#include "battle/BattleDisplay.h"
#include "data/StringStore.h"
#include "editor/achievements/AchievementGoals.h"
#include "editor/panels/EditorPanelText.h"
#include "editor/EditorTextTags.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptManager.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kScreen = "ScenEdAch";
constexpr const char* kGoalList = "ScenEdAchAchList";
constexpr const char* kNewButton = "ScenEdAchNewButton";
constexpr const char* kDeleteButton = "ScenEdAchDeleteButton";
constexpr const char* kLower = "ScenEdAchLower";
constexpr const char* kTypeButton = "ScenEdAchTypeButton";
// One list serves the kind, victory point, detail and turn limit in turn; mPicker says what its
// rows stand for.
constexpr const char* kPickerList = "ScenAdAchParamList";
constexpr const char* kExitButton = "ScenEdAchExitButton";
constexpr const char* kMessageLabel = "ScenEdAchMessageLabel";
constexpr const char* kMessageText = "ScenEdAchMessageText";

// A parameter's label, the button that opens its picker and the box it is typed into.
struct TParamControls {
  const char* label;
  const char* button;
  const char* text;
};
// Position 0 is the count or victory point, 1 the detail, 2 the turn limit.
constexpr TParamControls kParams[3] = {
    {"ScenEdAchParam0Label", "ScenEdAchParam0Button", "ScenEdAchParam0Text"},
    {"ScenEdAchParam1Label", "ScenEdAchParam1Button", "ScenEdAchParam1Text"},
    {"ScenEdAchParam2Label", "ScenEdAchParam2Button", "ScenEdAchParam2Text"},
};

// The victory-points script, whose globals "VP#<i>" are the scenario's points (-1 unused).
constexpr const char* kPointsScript = "Quarv_VictoryPoints";
// The picker asks for the globals "VP#0" to "VP#7".
constexpr std::int32_t kMaxPoints = 8;
constexpr std::int32_t kMaxTurnLimit = 99;
// The longest announcement a goal keeps.
constexpr std::size_t kMessageMax = 127;

CKString Text(const char16_t* text) { return CKString(text ? text : u""); }
CKString Number(std::int64_t value) {
  CKString text;
  text.Format("%lld", static_cast<long long>(value));
  return text;
}
// Without a store the result is an empty text, not null, so callers can pass it straight on.
const char16_t* Str(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }
const char16_t* StrIndexed(const char* tag, std::int32_t number) {
  return gStringStore ? gStringStore->GetStringIndexed(tag, number) : u"";
}

void ShowPanelObject(CUIManager& ui, const char* name, bool visible) {
  if (CUIObject* object = ui.FindObject(name)) object->SetVisible(visible, false);
}

// A box is typed into, and the picker's rows chosen, where their framed backs show them.
void ShowTypedBox(CUIManager& ui, const TParamControls& param, bool visible) {
  ui.ShowObjectWithBack(param.text, visible, false);
}
void ShowPicker(CUIManager& ui, bool visible) { ui.ShowObjectWithBack(kPickerList, visible, false); }

CUIListBox* List(CUIManager& ui, const char* name) { return dynamic_cast<CUIListBox*>(ui.FindObject(name)); }

std::u16string BoxText(CUIObject& box) {
  CKString text;
  box.GetText(text);
  return text.GetText() ? text.GetText() : u"";
}

std::string Narrow(const std::u16string& text) {
  // The one caller passes at most GOAL_POINT_NAME_MAX (31) units, well within this buffer.
  char buffer[256] = {};
  CKString(text.c_str()).ToAnsi(buffer, sizeof buffer);
  return buffer;
}

// The name a player reads for a squad template of the arena.
CKString TemplateName(std::uint32_t index) {
  // gSideArena is used without a test: callers have to hold an index they got from the arena.
  return Text(StrIndexed("IDS_UNITNAME", gSideArena->GetSquadTemplate(index).mStringId));
}

}  // namespace

// Reads a typed count as leading blanks, an optional sign and digits, stopping at the first other
// character: "12x" is 12. Empty text, plain words and 0 all give 1, and the result is cut to the
// kind's largest count, so 12 becomes 8 for a victory-point total.
std::uint32_t TypedGoalCount(const char16_t* text, std::uint8_t type) {
  const char16_t* p = text ? text : u"";
  while (*p == u' ' || *p == u'\t') ++p;
  const bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  std::int64_t value = 0;
  // Holding the value at 0xFFFFFFFF on each digit keeps a long row of digits from overflowing the
  // 64-bit sum.
  for (; *p >= u'0' && *p <= u'9'; ++p) value = std::min<std::int64_t>(value * 10 + (*p - u'0'), 0xFFFFFFFFll);
  if (negative) value = -value;
  // The limit is compared without sign: a negative count is a very large one.
  const std::uint32_t count = value == 0 ? 1u : static_cast<std::uint32_t>(value);
  return std::min(count, GoalMaxCount(type));
}

// Gives the chosen record, or null when there is no map, no goal block or no valid choice. The
// pointer names a slot in mGoalBlock, not a lasting goal: once DeleteGoal has moved the records
// up, the same slot holds the next goal.
TAutoAchievementGoal* CAchievementEditor::Goal() {
  CBattleMap* map = mContext.battle.GetMap();
  if (!map || !map->mGoalBlock || mSelected < 0 || static_cast<std::uint32_t>(mSelected) >= map->mGoalCount) return nullptr;
  return &map->mGoalBlock[mSelected];
}

void CAchievementEditor::Reset() {
  mSelected = ACHIEVEMENT_NO_GOAL;
  mPicker = EAchievementPicker::None;
  // Tags left from an earlier battle would hide scripted achievements of the same name in
  // FillGoalList.
  mDeleted.clear();
}

void CAchievementEditor::FillGoalList() {
  CUIManager& ui = mContext.ui;
  const CBattleMap& map = *mContext.battle.GetMap();
  CUIListBox* list = List(ui, kGoalList);
  if (list) list->Clear();
  std::int32_t rows = 0;
  // Rows are counted even when the list control is missing, because the count also decides whether
  // the New button works.
  const auto add = [&](const char* tag, std::int32_t data, std::uint32_t colour, const char16_t* tooltip) {
    ++rows;
    if (list) list->AddItem(Str(GoalTextTag(tag).c_str()), data, colour, TUITexture{}, tooltip);
  };
  // A row is under the pointer only with a tooltip: a goal's names the function it becomes.
  for (std::uint32_t g = 0; g < map.mGoalCount; ++g) {
    const CKString function((std::string(ACHIEVEMENT_FUNCTION_PREFIX) + map.mGoalBlock[g].tag).c_str());
    add(map.mGoalBlock[g].tag, static_cast<std::int32_t>(g), 0, function.GetText());
  }
  // Achievements written by hand into the scenario script: shown, never edited here.
  for (const TAchievementSlot& slot : mContext.battle.State().mAchievementSlots) {
    const std::string name(slot.name, strnlen(slot.name, sizeof slot.name));
    if (name.empty()) continue;
    // A slot is left out when its name, ignoring case, is the tag of a goal listed above or of one
    // deleted since the last Reset; otherwise a goal just deleted could come back as a scripted
    // row.
    bool known = false;
    for (std::uint32_t g = 0; g < map.mGoalCount && !known; ++g) known = KernelStricmp(name.c_str(), map.mGoalBlock[g].tag) == 0;
    for (const std::string& deleted : mDeleted) known = known || KernelStricmp(name.c_str(), deleted.c_str()) == 0;
    // Scripted rows carry ACHIEVEMENT_NO_GOAL as their data, so choosing one selects no goal and
    // Delete stays off.
    if (!known) add(name.c_str(), ACHIEVEMENT_NO_GOAL, ACHIEVEMENT_GREY_ROW, Str("IDS_SCEN_TT_ACH_SCRIPTED"));
  }
  const bool chosen = Goal() != nullptr;
  // Goals are added first and in order, so a goal's index is also its row.
  if (list) list->SetSelected(chosen ? mSelected : -1);
  // Scripted rows count towards the limit too, so New can be off while mGoalBlock still has room.
  EnablePanelObject(ui, kNewButton, rows < static_cast<std::int32_t>(MAX_MAP_GOALS));
  EnablePanelObject(ui, kDeleteButton, chosen);
  ShowPanelObject(ui, kLower, chosen);
}

// Shows the controls the goal's kind uses, fills them from the record and hides the others. The
// button whose picker is open keeps its text, because OpenPicker has put the "select" prompt
// there; each mPicker test below guards one such button.
void CAchievementEditor::ShowGoal(const TAutoAchievementGoal& goal) {
  CUIManager& ui = mContext.ui;
  const std::uint8_t type = goal.type;
  const std::string detail = GoalDetail(goal);
  if (mPicker != EAchievementPicker::Type) SetPanelText(ui, kTypeButton, Text(StrIndexed("IDS_SCEN_ED_ACH_TYPE_", type)));

  // The count, or the victory point chosen from those the scenario has.
  const TParamControls& first = kParams[0];
  const bool point = GoalNamesPoint(type);
  SetPanelText(ui, first.label, Text(Str(point ? "IDS_SCEN_ED_ACH_PARAM_VP" : "IDS_SCEN_ED_ACH_PARAM_NUMBER")));
  ShowPanelObject(ui, first.button, point);
  ShowTypedBox(ui, first, !point);
  if (point && mPicker != EAchievementPicker::Count) SetPanelText(ui, first.button, Number(goal.prop[GOAL_PROP_COUNT]));
  if (!point) SetPanelText(ui, first.text, Number(goal.prop[GOAL_PROP_COUNT]), true);

  // The unit or squad type chosen, or the victory point's name typed.
  const TParamControls& second = kParams[1];
  const bool chosenDetail = GoalNamesTemplate(type) || GoalNamesSquadType(type);
  ShowPanelObject(ui, second.label, chosenDetail || point);
  ShowPanelObject(ui, second.button, chosenDetail);
  ShowTypedBox(ui, second, point);
  // The turn limit is picked from the list, so its typing box stays hidden for every kind.
  ShowTypedBox(ui, kParams[2], false);
  if (chosenDetail) {
    SetPanelText(ui, second.label, Text(Str("IDS_SCEN_ED_ACH_PARAM_TYPE")));
    CKString name;
    if (GoalNamesTemplate(type)) {
      const std::int32_t index = gSideArena ? gSideArena->FindSquadTemplate(detail.c_str()) : -1;
      // A template the arena does not know leaves the name empty, and the button is then blank.
      if (index >= 0) name = TemplateName(static_cast<std::uint32_t>(index));
    } else {
      name = EditorStringOrName("IDS_SQUAD_TYPE_%s", detail.c_str());
    }
    if (mPicker != EAchievementPicker::Detail) SetPanelText(ui, second.button, name);
  } else if (point) {
    SetPanelText(ui, second.label, Text(Str("IDS_SCEN_ED_ACH_PARAM_DESCRIPTION")));
    SetPanelText(ui, second.text, CKString(detail.c_str()), true);
  }

  // The turn limit and the announcement of the goals that can be met before the battle ends.
  const TParamControls& third = kParams[2];
  const bool timed = GoalHasTurnLimit(type);
  for (const char* name : {third.label, third.button, kMessageLabel}) ShowPanelObject(ui, name, timed);
  ui.ShowObjectWithBack(kMessageText, timed, false);
  if (!timed) return;
  SetPanelText(ui, third.label, Text(Str("IDS_SCEN_ED_ACH_PARAM_TURN")));
  const std::uint32_t turns = goal.prop[GOAL_PROP_TURNS];
  if (mPicker != EAchievementPicker::TurnLimit)
    SetPanelText(ui, third.button, turns ? Number(turns) : Text(Str("IDS_SCEN_ED_ACH_UNLIMITED")));
  // The goal's message field holds the tag of the announcement, not its words; an empty tag means
  // no announcement has been typed.
  SetPanelText(ui, kMessageText, Text(goal.message[0] ? Str(goal.message) : u""), true);
}

void CAchievementEditor::Refresh() {
  CBattleMap* map = mContext.battle.GetMap();
  if (!map || !map->mGoalBlock) return;
  FillGoalList();
  // The list needs both an open picker and a chosen goal, so a mode left over without a goal shows
  // nothing.
  ShowPicker(mContext.ui, mPicker != EAchievementPicker::None && Goal());
  if (const TAutoAchievementGoal* goal = Goal()) ShowGoal(*goal);
}

// To be called after a parameter of the goal has changed: the description in the string store is
// built from the parameters and would otherwise still state the old ones.
void CAchievementEditor::Changed(const TAutoAchievementGoal& goal) {
  StoreGoalDescription(goal);
  mContext.battle.EditMode().SetEditorUnsaved(true);
}

void CAchievementEditor::NewGoal() {
  CBattleMap& map = *mContext.battle.GetMap();
  ClosePicker();
  if (map.mGoalCount >= MAX_MAP_GOALS) return;
  TAutoAchievementGoal& goal = map.mGoalBlock[map.mGoalCount];
  // The goal is built in the slot just past the last one and counted only once it is filled.
  // Starting from a fresh record also drops any old announcement tag, which InitAchievementGoal
  // leaves as it is.
  goal = TAutoAchievementGoal{};
  // The new tag also stores the description, so Changed is not needed here.
  InitAchievementGoal(goal, ACH_GOAL_HOLD_VP, true);
  mSelected = static_cast<std::int32_t>(map.mGoalCount++);
  mContext.battle.EditMode().SetEditorUnsaved(true);
}

void CAchievementEditor::DeleteGoal() {
  TAutoAchievementGoal* goal = Goal();
  ClosePicker();
  if (!goal) return;
  CBattleMap& map = *mContext.battle.GetMap();
  // The tag and the texts have to be dealt with before the records move, since `goal` points at
  // the slot about to be overwritten.
  mDeleted.emplace_back(goal->tag);
  RemoveGoalTexts(*goal);
  // With 4 goals and goal 1 chosen, 2 moves to 1 and 3 to 2; slot 3 is then cleared and the count
  // becomes 3.
  for (std::uint32_t g = static_cast<std::uint32_t>(mSelected); g + 1 < map.mGoalCount; ++g) map.mGoalBlock[g] = map.mGoalBlock[g + 1];
  map.mGoalBlock[--map.mGoalCount] = TAutoAchievementGoal{};
  // Nothing stays chosen: a second press must not delete the goal that moved up.
  mSelected = ACHIEVEMENT_NO_GOAL;
  mContext.battle.EditMode().SetEditorUnsaved(true);
}

// Ends the choice and empties the list, but does not hide it: that happens in the Refresh that
// follows, or with the whole screen on exit.
void CAchievementEditor::ClosePicker() {
  mPicker = EAchievementPicker::None;
  if (CUIListBox* picker = List(mContext.ui, kPickerList)) {
    picker->Clear();
    picker->SetSelected(-1);
  }
}

// Fills the shared list with the choices for one parameter of the chosen goal, marks the present
// value and shows the list. It returns with nothing changed when no goal is chosen, the list is
// missing or the kind does not use that parameter.
void CAchievementEditor::OpenPicker(EAchievementPicker mode, const char* button) {
  TAutoAchievementGoal* goal = Goal();
  CUIListBox* picker = List(mContext.ui, kPickerList);
  if (!goal || !picker) return;
  const std::uint8_t type = goal->type;
  // Each button opens its picker only for the kinds that choose that parameter.
  if ((mode == EAchievementPicker::Count && !GoalNamesPoint(type)) ||
      (mode == EAchievementPicker::Detail && !GoalNamesTemplate(type) && !GoalNamesSquadType(type)) ||
      (mode == EAchievementPicker::TurnLimit && !GoalHasTurnLimit(type)))
    return;
  // The button the picker serves reads "Select" until the choice; the other buttons show
  // their values again.
  mPicker = EAchievementPicker::None;
  // This has to run while mPicker is None, or the button of a picker opened earlier would be
  // skipped and keep its prompt.
  ShowGoal(*goal);
  mPicker = mode;
  picker->Clear();
  std::int32_t selected = -1;
  const char16_t* tip = Str("IDS_SCEN_TT_ACH_PICKER");
  const auto add = [&](const CKString& text, std::int32_t data, bool current, std::uint32_t colour = 0) {
    const std::int32_t row = picker->AddItem(text.GetText() ? text.GetText() : u"", data, colour, TUITexture{}, tip);
    if (current) selected = row;
  };
  switch (mode) {
    case EAchievementPicker::Type:
      for (std::uint8_t t = 0; t < ACH_GOAL_TYPE_COUNT; ++t) add(Text(StrIndexed("IDS_SCEN_ED_ACH_TYPE_", t)), t, t == type);
      break;
    case EAchievementPicker::Count: {
      const CScriptManager& scripts = mContext.battle.GetScriptManager();
      for (std::int32_t i = 0; i < kMaxPoints; ++i) {
        char global[16];
        std::snprintf(global, sizeof global, "VP#%d", i);
        // Points the script marks as unused are left out, so row and point number can differ: with
        // VP#1 unused, row 1 is point 2. The number therefore travels as the row's data.
        if (scripts.GetScriptGlobal(kPointsScript, global) != -1)
          add(Number(i), i, static_cast<std::uint32_t>(i) == goal->prop[GOAL_PROP_COUNT]);
      }
      // With no points in use, one grey row explains the empty choice; its data is 0, so picking
      // it means point 0.
      if (picker->GetItemCount() == 0) add(Text(Str("IDS_SCEN_ED_ACH_NOVP")), 0, true, ACHIEVEMENT_GREY_ROW);
      break;
    }
    case EAchievementPicker::Detail:
      FillDetailPicker(*picker, *goal);
      // FillDetailPicker marks its own row; reading it back keeps the SetSelected below from
      // clearing it.
      selected = picker->GetSelectedIndex();
      break;
    case EAchievementPicker::TurnLimit:
      // The unlimited row carries 0, the value that means no turn limit in the record, and the
      // rows after it carry turns 1 to 99.
      add(Text(Str("IDS_SCEN_ED_ACH_UNLIMITED")), 0, goal->prop[GOAL_PROP_TURNS] == 0);
      for (std::int32_t t = 1; t <= kMaxTurnLimit; ++t) add(Number(t), t, static_cast<std::uint32_t>(t) == goal->prop[GOAL_PROP_TURNS]);
      break;
    case EAchievementPicker::None:
      break;
  }
  picker->SetSelected(selected);
  ShowPicker(mContext.ui, true);
  SetPanelText(mContext.ui, button, Text(Str("IDS_SCEN_ED_ACH_SELECT")));
}

void CAchievementEditor::FillDetailPicker(CUIListBox& picker, const TAutoAchievementGoal& goal) {
  if (!gSideArena) return;
  const std::string detail = GoalDetail(goal);
  if (GoalNamesTemplate(goal.type)) {
    // Offers only templates with the side bit that belongs to the goal's kind.
    const std::uint32_t side = GoalTemplateSideBit(goal.type);
    const std::int32_t current = gSideArena->FindSquadTemplate(detail.c_str());
    for (std::uint32_t t = 0; t < gSideArena->GetSquadTemplateCount(); ++t) {
      if (gSideArena->GetSquadTemplate(t).mMadeBy & side)
        picker.AddItem(TemplateName(t).GetText(), static_cast<std::int32_t>(t), 0, TUITexture{}, Str("IDS_SCEN_TT_ACH_PICKER"));
    }
    // Sorting moves the rows, so the present template is looked for afterwards, by the template
    // index each row carries. If it is not among them, no row is marked.
    picker.Sort();
    picker.SetSelected(-1);
    for (std::int32_t row = 0; row < picker.GetItemCount(); ++row) {
      if (picker.GetItem(row).data == current) picker.SetSelected(row);
    }
    return;
  }
  picker.SetSelected(-1);
  for (std::uint32_t t = 0; t < MAX_SQUAD_TYPES && t < gSideArena->mNumSquadTypes; ++t) {
    const char* name = gSideArena->GetSquadTypeName(t);
    // The first type without a name ends the list, even if more are counted.
    if (!name || !name[0]) break;
    const std::int32_t row = picker.AddItem(EditorStringOrName("IDS_SQUAD_TYPE_%s", name).GetText(), static_cast<std::int32_t>(t), 0,
                                            TUITexture{}, Str("IDS_SCEN_TT_ACH_PICKER"));
    // These rows are not sorted, so the present type can be marked as it is added.
    if (KernelStricmp(name, detail.c_str()) == 0) picker.SetSelected(row);
  }
}

// Puts the picked row's data into the parameter mPicker names. Nothing happens without a goal, an
// open picker and a selected row.
void CAchievementEditor::TakePick(CUIObject& control) {
  auto* picker = dynamic_cast<CUIListBox*>(&control);
  const CUIListBoxItem* row = picker ? picker->GetSelectedItem() : nullptr;
  TAutoAchievementGoal* goal = Goal();
  if (!goal || mPicker == EAchievementPicker::None || !row) return;
  // This copy lets the end of the method tell a real change from picking the present value again,
  // which must not mark the scenario as changed.
  const TAutoAchievementGoal before = *goal;
  const std::int32_t data = row->data;
  if (mPicker == EAchievementPicker::Type) {
    // Picking the present kind again is ignored, because InitAchievementGoal would reset its
    // parameters. A new kind keeps the goal's tag and announcement.
    if (data >= 0 && data < ACH_GOAL_TYPE_COUNT && data != goal->type) InitAchievementGoal(*goal, static_cast<std::uint8_t>(data), false);
  } else if (mPicker == EAchievementPicker::Detail && GoalNamesSquadType(goal->type)) {
    if (gSideArena && data >= 0 && static_cast<std::uint32_t>(data) < gSideArena->mNumSquadTypes)
      SetGoalDetail(*goal, gSideArena->GetSquadTypeName(static_cast<std::uint32_t>(data)), sizeof goal->dprop - 1);
  } else if (mPicker == EAchievementPicker::Detail && GoalNamesTemplate(goal->type)) {
    if (gSideArena && data >= 0 && static_cast<std::uint32_t>(data) < gSideArena->GetSquadTemplateCount())
      SetGoalDetail(*goal, gSideArena->GetSquadTemplateName(static_cast<std::uint32_t>(data)), sizeof goal->dprop - 1);
  } else {
    // The picker's distance from Count is used as the index into prop: Count gives 0,
    // GOAL_PROP_COUNT, and TurnLimit has to stand 2 places after it to reach GOAL_PROP_TURNS.
    // Reordering the enum would write to the wrong parameter.
    goal->prop[static_cast<std::uint32_t>(mPicker) - static_cast<std::uint32_t>(EAchievementPicker::Count)] =
        static_cast<std::uint32_t>(data);
  }
  ClosePicker();
  if (std::memcmp(&before, goal, sizeof before) != 0) Changed(*goal);
}

void CAchievementEditor::TypeCount(CUIObject& box) {
  TAutoAchievementGoal* goal = Goal();
  if (!goal || GoalNamesPoint(goal->type)) return;
  const std::u16string text = BoxText(box);
  // An empty box stores a count of 1 although it shows nothing. Otherwise the refresh below puts
  // the limited count back into the box, so 70 typed for units turns into 64.
  const std::uint32_t count = TypedGoalCount(text.c_str(), goal->type);
  if (count != goal->prop[GOAL_PROP_COUNT]) {
    goal->prop[GOAL_PROP_COUNT] = count;
    Changed(*goal);
  }
  // An emptied box stays empty while the next number is typed.
  if (!text.empty()) Refresh();
}

void CAchievementEditor::TypePointName(CUIObject& box) {
  TAutoAchievementGoal* goal = Goal();
  if (!goal || !GoalNamesPoint(goal->type)) return;
  // Double quotes become single ones and the text is cut to 31 units before narrowing;
  // SetGoalDetail then applies the same limit to the bytes.
  const std::string name = Narrow(EditorStoredText(BoxText(box).c_str(), GOAL_POINT_NAME_MAX, false));
  SetGoalDetail(*goal, name.c_str(), GOAL_POINT_NAME_MAX);
  Changed(*goal);
  Refresh();
}

void CAchievementEditor::TypeMessage(CUIObject& box) {
  TAutoAchievementGoal* goal = Goal();
  if (!goal || !gStringStore) return;
  // The first text typed gives the goal its announcement tag, such as "IDS_AUTO_ACH_0_BHEAD0TEXT";
  // later texts replace the string under the same tag. Storing the string below is what makes the
  // number count as taken for the next goal.
  if (!goal->message[0]) {
    const std::string tag = MakeUnusedTextTag(nullptr, GOAL_MESSAGE_PREFIX, GOAL_MESSAGE_SUFFIX);
    std::memset(goal->message, 0, sizeof goal->message);
    tag.copy(goal->message, sizeof goal->message - 1);
    mContext.battle.EditMode().SetEditorUnsaved(true);
  }
  gStringStore->SetString(goal->message, EditorStoredText(BoxText(box).c_str(), kMessageMax, false).c_str());
}

// Returns true when the event has been dealt with here and false to leave it to others. The goal
// list, New, Delete and the picker list run on to the shared Refresh at the end; the other
// branches return early because they have already updated what they need.
bool CAchievementEditor::OnCommand(const CUIEvent& event, CUIObject& control) {
  CBattleMap* map = mContext.battle.GetMap();
  if (!map || !map->mGoalBlock) return false;
  const char* name = control.GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  if (is(kExitButton)) {
    ClosePicker();
    mContext.ui.HideScreen(kScreen);
    return true;
  }
  if (is(kGoalList)) {
    auto* list = dynamic_cast<CUIListBox*>(&control);
    const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr;
    const std::int32_t chosen = row ? row->data : ACHIEVEMENT_NO_GOAL;
    // An open picker's rows belong to the goal chosen before, so another choice closes it.
    if (chosen != mSelected) ClosePicker();
    mSelected = chosen;
  } else if (is(kNewButton)) {
    NewGoal();
  } else if (is(kDeleteButton)) {
    DeleteGoal();
  } else if (is(kTypeButton)) {
    OpenPicker(EAchievementPicker::Type, kTypeButton);
    return true;
  } else if (is(kParams[0].button)) {
    OpenPicker(EAchievementPicker::Count, kParams[0].button);
    return true;
  } else if (is(kParams[1].button)) {
    OpenPicker(EAchievementPicker::Detail, kParams[1].button);
    return true;
  } else if (is(kParams[2].button)) {
    OpenPicker(EAchievementPicker::TurnLimit, kParams[2].button);
    return true;
  } else if (is(kPickerList)) {
    TakePick(control);
  } else if (is(kParams[0].text)) {
    TypeCount(control);
    // Going on to the shared Refresh would write the stored 1 into a box the player has just
    // emptied.
    return true;
  } else if (is(kParams[1].text)) {
    TypePointName(control);
    return true;
  } else if (is(kMessageText)) {
    if (event.EVENT == 0) {
      TypeMessage(control);
      return true;
    }
    // Any other event of the box shows the message as stored; the box's own handling goes on.
    const TAutoAchievementGoal* goal = Goal();
    control.SetText(goal && goal->message[0] ? Str(goal->message) : u"");
    return false;
  } else {
    return false;
  }
  Refresh();
  return true;
}
