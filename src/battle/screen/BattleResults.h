#pragma once
// CBattleResults: the end of a battle on the screen: the results screen and its stars, the kills
// display, and the achievements the battle met.
#include "battle/seams/AchievementSlot.h"
#include "battle/state/BattleScreenPart.h"
#include "ui/UITypes.h"

#include <cstdint>

class CBattleResults : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // battle/screen/BattleResultsDisplay.cpp.
  void FillKillsDisplay(const char* name);
  void ReleaseKillsDisplay();
  void ShowKillsResults();
  void DeployFightBack();
  void FillResults();
  bool RecordAchievements(TAchievementSlot (&slots)[MAX_SCENARIO_ACHIEVEMENTS]);
  void AnimateResultsStar(std::int32_t star);
  void UpdateResultsStars();
  static constexpr UIObjectId KILLS_DISPLAY_FIRST_ID{static_cast<std::int32_t>(0xB5410111u)};
};
