#pragma once
// CBattleOrders: the orders of a battle. What the selected unit or bonus card is offered and which
// units its orders could target, how a choice, a scripted controller or a script issues one onto
// the pending list, a deploying unit's placement, and how a record runs: every order of a battle
// passes ExecuteOrder, fresh or replayed.
//
// Main thread only.
#include "battle/orders/OrderChoice.h"
#include "battle/orders/OrderRecord.h"
#include "battle/state/BattleScreenPart.h"

#include <cstdint>
#include <vector>

class CScriptInstance;
class CUIObject;
class CUnit;

class CBattleOrders : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // The choices offered and the units they could target (battle/orders/BattleOrders.cpp).
  std::vector<TOrderChoice> BuildOrderChoices(std::int32_t kind, std::int32_t owner, std::int32_t limit,
                                              CScriptInstance* script, const char* prefix, std::int32_t targetUnit,
                                              std::int32_t targetX, std::int32_t targetY, std::uint32_t maximum,
                                              std::int32_t* usable = nullptr, CUIObject* const* buttons = nullptr);
  void BuildUnitOrderChoices(std::int32_t targetX, std::int32_t targetY);
  void OfferOrders(std::int32_t x, std::int32_t y);
  void SortOrderChoices();
  void CheckUnitOrders();
  std::int32_t TargetTileUnit(std::int32_t x, std::int32_t y);
  std::int32_t SelectableUnitOn(std::int32_t x, std::int32_t y);
  // Issuing and running them (battle/orders/BattleOrders.cpp).
  CScriptInstance* GetOrderScript(const TOrderChoice& choice);
  void IssueOrder(std::int32_t index, std::int32_t x, std::int32_t y);
  bool IssueUnitOrder(std::int32_t unitId, const char* function, std::int32_t x, std::int32_t y);
  std::int32_t AddCustomOrder(const char* function, const std::int32_t* values, std::int32_t count,
                              CScriptInstance* script);
  bool PendRecord(const TOrderRecord& record);
  void QueueEndTurnMessage();
  void ExecuteOrder(TOrderRecord& record, bool replaying);
  void ExecutePendingOrders();
  void RelinkOrderScript(TOrderRecord& record);
  // A deploying unit's placement (battle/orders/DeploymentPlacement.cpp).
  bool PlaceDeployingUnit(std::int32_t unitId, std::int32_t x, std::int32_t y);
  void MoveDeployedUnit(CUnit& unit, std::int32_t x, std::int32_t y);

 private:
  // The order kinds' table names the owner scripts below (battle/orders/OrderKinds.h).
  friend const TOrderKind* FindOrderKind(std::int32_t kind);
  CScriptInstance* UnitOwnerScript(std::int32_t owner);
  CScriptInstance* BonusOwnerScript(std::int32_t owner);
  CScriptInstance* CustomOwnerScript(std::int32_t owner);
  void AppendUnitOrderChoices(std::int32_t x, std::int32_t y);
  void PendOrder(std::int32_t kind, std::int32_t owner, CScriptInstance& script, std::int32_t function, std::int32_t x,
                 std::int32_t y);
};
