/*
 * Builds the string tag of a goal's description and removes a goal's run-time texts from the
 * string store.
 */
#include "battle/screen/AchievementGoalTexts.h"

#include "battle/seams/AchievementSlot.h"
#include "data/StringStore.h"
#include "world/map/BattleMap.h"

std::string GoalTextTag(const char* tag) { return std::string(ACHIEVEMENT_STRING_PREFIX) + (tag ? tag : ""); }

void RemoveGoalTexts(const TAutoAchievementGoal& goal) {
  if (!gStringStore) return;
  const std::string description = GoalTextTag(goal.tag);
  for (const char* tag : {static_cast<const char*>(goal.message), description.c_str()}) {
    // Empty tags are skipped, and strings that are not run-time ones stay.
    if (tag[0] && gStringStore->HasRuntimeString(tag)) gStringStore->RemoveString(tag);
  }
}
