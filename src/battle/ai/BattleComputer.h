#pragma once
// CBattleComputer: the computer opponent as the battle drives it: its unit list and passes, one
// unit at a time once the battle is quiet, and what its scripts ask of teams and enemies.
#include "battle/ai/ClosestUnit.h"
#include "battle/state/BattleScreenPart.h"

#include <cstdint>

class CScriptInstance;
class CUnit;

class CBattleComputer : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // The driver (battle/ai/BattleComputer.cpp).
  std::int32_t RunAITeamPass();
  void RebuildAI();
  std::int32_t NextAIUnit();
  void RunAIUnit();
  void SelectNextAIUnit();
  CScriptInstance* MoverAIScript() const;
  void DriveComputer();

  // What its scripts ask of teams and enemies (battle/ai/BattleAITeams.cpp).
  std::int32_t MakeClosestUnitsList(std::int32_t side, std::int32_t team, bool includeHidden, const CUnit* unit);
  std::int32_t GetClosestUnitCount() const;
  const TClosestUnit& GetClosestUnitEntry(std::int32_t index) const;
  std::int32_t FindDistanceFromTeam(std::int32_t side, std::int32_t team, std::int32_t x, std::int32_t y);
  bool CheckTeamDestination(std::int32_t side, std::int32_t team, std::int32_t x, std::int32_t y);
  std::int32_t GetCheckTeamTotal() const;
  std::int32_t GetCheckTeamFailed() const;
  void PlaceAIPoint(std::int32_t point, std::int32_t marker);

  // The list, passes and scripts as the scripts and the headless runner set them
  // (battle/ai/BattleComputer.cpp).
  void SetAIUnitListEntry(std::int32_t index, std::int32_t unit);
  void SetAIUnitCount(std::int32_t count);
  void SetAIPassLimit(std::int32_t limit);
  void SetAIFastMove(bool fast);
  void SetSideAIScript(std::uint32_t side, CScriptInstance* script);
  void HoldComputerEnd(std::int32_t ticks);
};
