#pragma once
// The achievement script the scenario editor generates from a scenario's goals: one FUNCTION
// ACHIEVEMENT_<tag> per goal, which keeps the goal's state in the scenario script's global
// "gACH_<tag>" (0 undecided, 1 met, -1 failed), and DrawScenarioUI_AUTOACH, which prints the
// goals and their progress during side 0's turn. The text has LF line ends on every machine,
// so the checksum the map keeps of it is the same everywhere.
#include "battle/seams/AchievementSlot.h"
#include "world/map/BattleMap.h"

#include <cstdint>
#include <string>

// The goal types an editor goal can have (the type byte of a goal record).
inline constexpr std::uint8_t ACH_GOAL_HOLD_VP = 0;
inline constexpr std::uint8_t ACH_GOAL_CAPTURE_VP = 1;
inline constexpr std::uint8_t ACH_GOAL_DEFEND_VP = 2;
inline constexpr std::uint8_t ACH_GOAL_HOLD_POINT = 3;
inline constexpr std::uint8_t ACH_GOAL_CAPTURE_POINT = 4;
inline constexpr std::uint8_t ACH_GOAL_DEFEND_POINT = 5;
inline constexpr std::uint8_t ACH_GOAL_LOSE_FEWER = 6;
inline constexpr std::uint8_t ACH_GOAL_KILL = 7;
inline constexpr std::uint8_t ACH_GOAL_LOSE_FEWER_UNIT = 8;
inline constexpr std::uint8_t ACH_GOAL_KILL_UNIT = 9;
inline constexpr std::uint8_t ACH_GOAL_LOSE_FEWER_SQUAD_TYPE = 10;
inline constexpr std::uint8_t ACH_GOAL_KILL_SQUAD_TYPE = 11;
inline constexpr std::uint8_t ACH_GOAL_TYPE_COUNT = 12;

// What ends the tag of a goal's announcement ("IDS_AUTO_ACH_<n>_BHEAD0TEXT"). The head screen
// that shows it is handed the tag without it, and finds its text through its own suffix.
inline constexpr const char* GOAL_MESSAGE_SUFFIX = "_BHEAD0TEXT";

// The goal record's fields by meaning: N (victory points, a point's index or units), T (the
// turn limit, 0 none) and X (a unit, a squad type or a point's name), each read within its
// field even when the record lacks its terminating zero.
std::uint32_t GoalCount(const TAutoAchievementGoal& goal);
std::uint32_t GoalTurnLimit(const TAutoAchievementGoal& goal);
std::string GoalDetail(const TAutoAchievementGoal& goal);
std::string GoalTag(const TAutoAchievementGoal& goal);
// Whether the type checks a turn limit (capture and kill goals).
bool GoalHasTurnLimit(std::uint8_t type);

// The script beside a map: the map path without a final ".RKM" (any case), then "_AUTOACH.BSF".
std::string AchievementScriptPath(const std::string& mapPath);

// The file for `count` goals (at most MAX_MAP_GOALS are read): the header, each goal's
// FUNCTION, then the draw function when there is a goal. A goal announces itself when met
// only when the string store has a text for its message tag.
std::string AchievementScriptText(const TAutoAchievementGoal* goals, std::uint32_t count);

// The keyed checksum of the script's bytes, as the map stores it.
std::uint32_t AchievementScriptChecksum(const std::string& bytes);
