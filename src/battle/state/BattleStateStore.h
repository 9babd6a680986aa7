#pragma once
// CBattleStateStore: the battle state written into a byte store and read back, block by block
// (battle/state/BattleStateLayout.h): the whole battle at every turn start, for saves and for the
// comparison between machines.
#include "battle/state/BattleScreenPart.h"

#include <cstdint>
#include <vector>

class BattleState;

class CBattleStateStore : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // The blocks written and read (battle/state/BattleStateWriter.cpp, BattleStateReader.cpp).
  void WriteBattleState(BattleState* store = nullptr);
  void WriteBattleStateAside(BattleState& store);
  BattleState& GetStore();
  bool ReadBattleState(BattleState* store, bool withVisuals);
  bool FollowRangeDisplayOption();
  // Its settings block and lighting names (battle/state/BattleStateSettings.cpp).
  void ReadBattleStateMisc(BattleState& store);
  bool ReadBattleStateNames(BattleState& store);

 private:
  void RelinkEmitterAttachments(const std::vector<std::uint32_t>& references);
};
