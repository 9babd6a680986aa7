#pragma once
// CBattleStateStore: the battle's byte store, and the battle state written into it and read back,
// block by block (battle/state/BattleStateLayout.h): the whole battle at every turn start, for
// saves and for the comparison between machines.
#include "battle/state/BattleScreenPart.h"
#include "world/state/BattleState.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBattleStateStore : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // The blocks written and read (battle/state/BattleStateWriter.cpp, BattleStateReader.cpp).
  void WriteBattleState(BattleState* store = nullptr);
  void WriteBattleStateAside(BattleState& store);
  void WriteBattleStateWithoutDataChecks(BattleState& store);
  BattleState& GetStore();
  bool ReadBattleState(BattleState* store, bool withVisuals);
  bool FollowRangeDisplayOption();
  void SetLogStateSizes(bool log);
  // Its settings block and lighting names (battle/state/BattleStateSettings.cpp).
  void ReadBattleStateMisc(BattleState& store);
  bool ReadBattleStateNames(BattleState& store);

 private:
  // The settings block's record of the data files' checksums, as this machine has them.
  void WriteDataChecks(std::uint8_t* record);
  // Compares a state's record with them; false (and each difference warned) when one differs.
  bool DataChecksMatch(const std::uint8_t* record);
  void RelinkEmitterAttachments(const std::vector<std::uint32_t>& references);

  // The battle's own store: the state of the turn's start, which saves and sent turns carry.
  std::unique_ptr<BattleState> mStore = std::make_unique<BattleState>();
  bool mWithoutDataChecks = false;
};
