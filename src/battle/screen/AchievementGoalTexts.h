#pragma once
// The texts of the editor's achievement goals in the string store: a goal's description
// ("IDS_ACH_<tag>") and its announcement, run-time strings from their making until the
// scenario is saved into its campaign's table.
#include <string>

struct TAutoAchievementGoal;

// "IDS_ACH_<tag>": the tag of the goal's description (of a scripted achievement's too).
std::string GoalTextTag(const char* tag);
// The goal's texts made or changed since the scenario was saved go with the goal, so that no
// later save writes them; a saved scenario's own stay in its table.
void RemoveGoalTexts(const TAutoAchievementGoal& goal);
