#pragma once
// The description of an editor achievement goal ("Kill at least 3 units by turn 5"), which
// the editor keeps as the goal's text "IDS_ACH_<tag>" and the draw function prints.
#include "world/map/BattleMap.h"

#include <string>

// The goal's description; the unit of a unit goal is named by its squad template's name
// (the template's own name when the side arena has no such template), a squad type by its
// "IDS_SQUAD_TYPE_" text. Empty for a type this game does not know.
std::u16string DescribeAchievementGoal(const TAutoAchievementGoal& goal);
