#pragma once
// A scenario's achievement goals as the editor makes them: which of their parameters each
// kind uses, what a goal of a kind starts with, and its description kept for the player
// ("IDS_ACH_<tag>") as a run-time string until the scenario is saved. The kinds, the fields
// by meaning and the description are the script writer's (AchievementScriptText.h,
// AchievementGoalDescription.h).
#include "battle/screen/AchievementGoalTexts.h"
#include "editor/achievements/AchievementScriptText.h"
#include "world/map/BattleMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Where a goal keeps its parameters: the count (or victory point), a second value no kind
// uses, the turn limit (0 none).
inline constexpr std::uint32_t GOAL_PROP_COUNT = 0;
inline constexpr std::uint32_t GOAL_PROP_SECOND = 1;
inline constexpr std::uint32_t GOAL_PROP_TURNS = 2;
// The largest count of a victory-point total, and of units.
inline constexpr std::uint32_t GOAL_MAX_POINTS = 8;
inline constexpr std::uint32_t GOAL_MAX_UNITS = 64;
// The longest victory-point name a goal keeps (it is printed into a script line).
inline constexpr std::size_t GOAL_POINT_NAME_MAX = 31;
// The text tags of the editor's goals ("IDS_ACH_AUTO_<n>") and announcements
// ("IDS_AUTO_ACH_<n>" and GOAL_MESSAGE_SUFFIX).
inline constexpr const char* GOAL_TAG_PREFIX = "ACH_AUTO";
inline constexpr const char* GOAL_MESSAGE_PREFIX = "AUTO_ACH";

constexpr bool GoalCountsPoints(std::uint8_t type) { return type <= ACH_GOAL_DEFEND_VP; }
constexpr bool GoalNamesPoint(std::uint8_t type) { return type >= ACH_GOAL_HOLD_POINT && type <= ACH_GOAL_DEFEND_POINT; }
constexpr bool GoalNamesTemplate(std::uint8_t type) { return type == ACH_GOAL_LOSE_FEWER_UNIT || type == ACH_GOAL_KILL_UNIT; }
constexpr bool GoalNamesSquadType(std::uint8_t type) {
  return type == ACH_GOAL_LOSE_FEWER_SQUAD_TYPE || type == ACH_GOAL_KILL_SQUAD_TYPE;
}
// The side-mask bit of the templates a unit goal may name: side 0's losses, side 1's kills.
constexpr std::uint32_t GoalTemplateSideBit(std::uint8_t type) { return type == ACH_GOAL_LOSE_FEWER_UNIT ? 1u : 2u; }
// The largest count a goal of the kind takes.
constexpr std::uint32_t GoalMaxCount(std::uint8_t type) { return GoalCountsPoints(type) ? GOAL_MAX_POINTS : GOAL_MAX_UNITS; }

// Sets the detail, cut to `maxChars` characters (at most the record's 63).
void SetGoalDetail(TAutoAchievementGoal& goal, const char* text, std::size_t maxChars);

// The goal made a goal of `type` with its parameters as the kind starts: a count of 1 (victory
// point 0 for kinds 3 to 5), no turn limit, the first squad template of side 0 (kind 8) or
// side 1 (kind 9), the first squad type (kinds 10, 11). The tag and the message stay; with
// `newTag` the goal gets the next free tag "AUTO_<n>" and its description is stored.
void InitAchievementGoal(TAutoAchievementGoal& goal, std::uint8_t type, bool newTag);
// The description stored under "IDS_ACH_<tag>" as a run-time string, replacing the last one.
void StoreGoalDescription(const TAutoAchievementGoal& goal);
