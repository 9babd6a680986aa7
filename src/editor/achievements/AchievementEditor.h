#pragma once
// The editor's achievement dialog "ScenEdAch": the scenario's achievement goals (at most five,
// kept by the battle map) with the achievements written by hand into the scenario script shown
// greyed beside them; New, Delete, the goal's kind, its count or victory point, its unit,
// squad type or victory point name, its turn limit and its announcement. One list, the picker,
// serves the kind and the parameters that are chosen rather than typed.
#include "editor/panels/EditorPanelContext.h"

#include <cstdint>
#include <string>
#include <vector>

struct CUIEvent;
class CUIObject;
class CUIListBox;
struct TAutoAchievementGoal;

// What the picker list is filled for.
enum class EAchievementPicker : std::uint32_t { None = 0, Type = 1, Count = 2, Detail = 3, TurnLimit = 4 };

// The row value of a scripted achievement, and the selection that is no goal.
inline constexpr std::int32_t ACHIEVEMENT_NO_GOAL = 5;
// The colour of rows that cannot be chosen (ARGB).
inline constexpr std::uint32_t ACHIEVEMENT_GREY_ROW = 0xFF7F7F7Fu;

class CAchievementEditor {
 public:
  explicit CAchievementEditor(TEditorPanelContext& context) : mContext(context) {}

  // The dialog made again from the map's goals; nothing when the map keeps no goals.
  void Refresh();
  // A control of the dialog: true when it was one of the dialog's.
  bool OnCommand(const CUIEvent& event, CUIObject& control);
  // A battle was set up: no goal chosen, no picker, no goal deleted yet.
  void Reset();

  std::int32_t SelectedGoal() const { return mSelected; }
  EAchievementPicker Picker() const { return mPicker; }
  // The tags of the goals deleted since the battle was set up: the achievement functions of
  // the last generated script that carry them are not shown as scripted ones.
  const std::vector<std::string>& DeletedTags() const { return mDeleted; }

 private:
  TAutoAchievementGoal* Goal();
  void FillGoalList();
  void ShowGoal(const TAutoAchievementGoal& goal);
  void NewGoal();
  void DeleteGoal();
  void OpenPicker(EAchievementPicker picker, const char* button);
  void FillDetailPicker(CUIListBox& picker, const TAutoAchievementGoal& goal);
  void TakePick(CUIObject& control);
  void ClosePicker();
  void TypeCount(CUIObject& box);
  void TypePointName(CUIObject& box);
  void TypeMessage(CUIObject& box);
  void Changed(const TAutoAchievementGoal& goal);

  TEditorPanelContext& mContext;
  std::int32_t mSelected = ACHIEVEMENT_NO_GOAL;
  EAchievementPicker mPicker = EAchievementPicker::None;
  std::vector<std::string> mDeleted;
};

// The count a typed text gives a goal of `type`: its leading number, 1 for none or 0, and the
// kind's largest count for anything larger, a negative number included.
std::uint32_t TypedGoalCount(const char16_t* text, std::uint8_t type);
