/*
 * Fills goal records with a kind's starting values and keeps their descriptions in the string
 * store. A new goal gets its parameters first, then its tag, then its description, which is worded
 * from the former and stored under the latter.
 */
#include "editor/achievements/AchievementGoals.h"

#include "data/StringStore.h"
#include "editor/achievements/AchievementGoalDescription.h"
#include "editor/EditorTextTags.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstring>
#include <string>

// The field is cleared before the copy, so `text` must not point into the goal's own detail. The
// last byte stays zero as terminator.
void SetGoalDetail(TAutoAchievementGoal& goal, const char* text, std::size_t maxChars) {
  std::memset(goal.dprop, 0, sizeof goal.dprop);
  const std::size_t length = std::min({text ? std::strlen(text) : 0, maxChars, sizeof goal.dprop - 1});
  if (length) std::memcpy(goal.dprop, text, length);
}

void InitAchievementGoal(TAutoAchievementGoal& goal, std::uint8_t type, bool newTag) {
  SetGoalDetail(goal, "", 0);
  std::fill(std::begin(goal.prop), std::end(goal.prop), 0u);
  goal.type = type;
  if (!GoalNamesPoint(type)) goal.prop[GOAL_PROP_COUNT] = 1;
  // With no template of that side the detail stays empty.
  if (GoalNamesTemplate(type) && gSideArena) {
    const std::uint32_t side = GoalTemplateSideBit(type);
    for (std::uint32_t t = 0; t < gSideArena->GetSquadTemplateCount(); ++t) {
      if (gSideArena->GetSquadTemplate(t).mMadeBy & side) {
        SetGoalDetail(goal, gSideArena->GetSquadTemplateName(t), sizeof goal.dprop - 1);
        break;
      }
    }
  }
  if (GoalNamesSquadType(type) && gSideArena && gSideArena->mNumSquadTypes > 0)
    SetGoalDetail(goal, gSideArena->GetSquadTypeName(0), sizeof goal.dprop - 1);
  // A goal that keeps its tag also keeps its old description until StoreGoalDescription is called.
  if (!newTag) return;
  const std::string text = MakeUnusedTextTag(nullptr, GOAL_TAG_PREFIX, nullptr);
  // "IDS_ACH_AUTO_<n>" names the description; the goal is "AUTO_<n>".
  const std::size_t skip = GoalTextTag("").size();
  // Clearing first leaves the tag terminated, as the copy adds no zero.
  std::memset(goal.tag, 0, sizeof goal.tag);
  text.copy(goal.tag, std::min(text.size() - skip, sizeof goal.tag - 1), skip);
  StoreGoalDescription(goal);
}

void StoreGoalDescription(const TAutoAchievementGoal& goal) {
  if (!gStringStore || !goal.tag[0]) return;
  gStringStore->SetString(GoalTextTag(goal.tag).c_str(), DescribeAchievementGoal(goal).c_str());
}
