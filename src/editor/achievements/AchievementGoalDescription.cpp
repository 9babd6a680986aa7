/*
 * Words a goal as the sentence the player reads, such as "Capture 3 VPs by turn 5". The kind picks
 * the wording, while count, detail and turn limit come through the accessors the script writer
 * also uses, so both read the same values.
 */
#include "editor/achievements/AchievementGoalDescription.h"

#include "data/StringStore.h"
#include "editor/achievements/AchievementScriptText.h"
#include "editor/EditorStrings.h"
#include "world/units/SideArena.h"

namespace {

std::u16string Number(std::uint32_t n) { return EditorWide(std::to_string(n)); }
// 0 takes the singular too; only 2 and above get the s.
std::u16string Plural(std::uint32_t n) { return n > 1 ? u"s" : u""; }

std::u16string UnitName(const std::string& squad) {
  // Stays -1 without a side arena, so the test below also guards the later use of gSideArena, and
  // keeps -1 from being cast to a huge index.
  const std::int32_t index = gSideArena ? gSideArena->FindSquadTemplate(squad.c_str()) : -1;
  if (index < 0 || !gStringStore) return EditorWide(squad);
  return gStringStore->GetStringIndexed("IDS_UNITNAME", gSideArena->GetSquadTemplate(static_cast<std::uint32_t>(index)).mStringId);
}

}  // namespace

std::u16string DescribeAchievementGoal(const TAutoAchievementGoal& goal) {
  const std::uint32_t n = GoalCount(goal);
  const std::string detail = GoalDetail(goal);
  std::u16string text;
  switch (goal.type) {
    case ACH_GOAL_HOLD_VP:
      text = u"Hold " + Number(n) + u" VP" + Plural(n);
      break;
    case ACH_GOAL_CAPTURE_VP:
      text = u"Capture " + Number(n) + u" VP" + Plural(n);
      break;
    case ACH_GOAL_DEFEND_VP:
      text = u"Defend " + Number(n) + u" VP" + Plural(n);
      break;
    case ACH_GOAL_HOLD_POINT:
      text = u"Hold " + EditorWide(detail) + u" VP";
      break;
    case ACH_GOAL_CAPTURE_POINT:
      text = u"Capture " + EditorWide(detail) + u" VP";
      break;
    case ACH_GOAL_DEFEND_POINT:
      text = u"Defend " + EditorWide(detail) + u" VP";
      break;
    case ACH_GOAL_LOSE_FEWER:
      // The script fails the goal once losses reach the count, so a count of 1 allows none.
      text = n >= 2 ? u"Lose less than " + Number(n) + u" units" : u"Lose no units";
      break;
    case ACH_GOAL_KILL:
      text = u"Kill at least " + Number(n) + u" unit" + Plural(n);
      break;
    case ACH_GOAL_LOSE_FEWER_UNIT:
      text = n >= 2 ? u"Lose less than " + Number(n) + u" " + UnitName(detail) + u"s" : u"Lose no " + UnitName(detail);
      break;
    case ACH_GOAL_KILL_UNIT:
      text = u"Kill at least " + Number(n) + u" " + UnitName(detail) + Plural(n);
      break;
    case ACH_GOAL_LOSE_FEWER_SQUAD_TYPE: {
      const std::u16string type = EditorTagOr("IDS_SQUAD_TYPE_%s", detail.c_str());
      text = n >= 2 ? u"Lose less than " + Number(n) + u" " + type + u" units" : u"Lose no " + type + u" units";
      break;
    }
    case ACH_GOAL_KILL_SQUAD_TYPE:
      text = u"Kill at least " + Number(n) + u" " + EditorTagOr("IDS_SQUAD_TYPE_%s", detail.c_str()) + u" unit" + Plural(n);
      break;
    default:
      // Leaves before the turn limit is added, so an unknown kind gives an empty text.
      return text;
  }
  // Reads 0 for kinds without a limit, whatever the record holds. A limit of 5 prints as 5, while
  // the script tests GetTurn() > 10.
  if (GoalTurnLimit(goal) != 0) text += u" by turn " + Number(GoalTurnLimit(goal));
  return text;
}
