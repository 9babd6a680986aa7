#pragma once
// A scenario's achievement goals as the editor makes them: the twelve kinds, which of their
// parameters each kind uses, what a goal of a kind starts with, and the description the
// player reads ("IDS_ACH_<tag>"), kept as a run-time string until the scenario is saved.
#include "world/map/BattleMap.h"

#include <cstdint>
#include <string>

inline constexpr std::uint8_t ACHIEVEMENT_GOAL_TYPES = 12;
// The goal kinds: hold, capture and defend a total of victory points (0 to 2) or one victory
// point (3 to 5); lose fewer than N units and kill at least N (6, 7); the same counting only
// units of one squad template (8, 9) or one squad type (10, 11).
inline constexpr std::uint8_t GOAL_HOLD_POINTS = 0;
inline constexpr std::uint8_t GOAL_HOLD_POINT = 3;
inline constexpr std::uint8_t GOAL_LOSE_FEWER = 6;
inline constexpr std::uint8_t GOAL_KILL = 7;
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
// ("IDS_AUTO_ACH_<n>_BHEAD0TEXT").
inline constexpr const char* GOAL_TAG_PREFIX = "ACH_AUTO";
inline constexpr const char* GOAL_MESSAGE_PREFIX = "AUTO_ACH";
inline constexpr const char* GOAL_MESSAGE_SUFFIX = "_BHEAD0TEXT";

constexpr bool GoalCountsPoints(std::uint8_t type) { return type <= 2; }
constexpr bool GoalNamesPoint(std::uint8_t type) { return type >= 3 && type <= 5; }
constexpr bool GoalNamesTemplate(std::uint8_t type) { return type == 8 || type == 9; }
constexpr bool GoalNamesSquadType(std::uint8_t type) { return type == 10 || type == 11; }
constexpr bool GoalHasTurnLimit(std::uint8_t type) {
  return type == 1 || type == 4 || type == 7 || type == 9 || type == 11;
}
// The largest count a goal of the kind takes.
constexpr std::uint32_t GoalMaxCount(std::uint8_t type) { return GoalCountsPoints(type) ? GOAL_MAX_POINTS : GOAL_MAX_UNITS; }

// The goal's detail (squad template, squad type or victory point name) as text.
std::string GoalDetail(const TAutoAchievementGoal& goal);
// Sets the detail, cut to `maxChars` characters (at most the record's 63).
void SetGoalDetail(TAutoAchievementGoal& goal, const char* text, std::size_t maxChars);

// The goal made a goal of `type` with its parameters as the kind starts: a count of 1 (victory
// point 0 for kinds 3 to 5), no turn limit, the first squad template of side 0 (kind 8) or
// side 1 (kind 9), the first squad type (kinds 10, 11). The tag and the message stay; with
// `newTag` the goal gets the next free tag "AUTO_<n>" and its description is stored.
void InitAchievementGoal(TAutoAchievementGoal& goal, std::uint8_t type, bool newTag);
// What the goal asks of the player, as "Kill at least 3 units by turn 5".
std::u16string DescribeAchievementGoal(const TAutoAchievementGoal& goal);
// The description stored under "IDS_ACH_<tag>" as a run-time string, replacing the last one.
void StoreGoalDescription(const TAutoAchievementGoal& goal);
// "IDS_ACH_<tag>": the tag of the goal's description (of a scripted achievement's too).
std::string GoalTextTag(const char* tag);
