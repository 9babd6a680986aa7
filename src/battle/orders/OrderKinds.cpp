#include "battle/orders/OrderKinds.h"

#include "battle/BattleDisplay.h"
#include "battle/orders/OrderRecord.h"

#include <iterator>

namespace {

// Every number below the limit has a row; a row without a name stands for a number no kind
// has and holds nothing else. A kind's row holds its own number, and either the script check
// of a record that runs a FUNCTION, with the owner that names the script, or the battle's own
// play of it.
template <std::size_t Count>
constexpr bool OrderKindRowsComplete(const TOrderKind (&rows)[Count]) {
  if (Count != static_cast<std::size_t>(ORDER_KIND_LIMIT)) return false;
  for (std::size_t i = 0; i < Count; ++i) {
    const TOrderKind& row = rows[i];
    if (!row.name) {
      if (row.kind != -1 || row.ownerScript || row.recheck || row.vouch || row.play || row.restartsTicks) return false;
      continue;
    }
    if (row.kind != static_cast<std::int32_t>(i)) return false;
    if ((row.vouch != nullptr) == (row.play != nullptr)) return false;
    if (row.vouch && !row.ownerScript) return false;
  }
  return true;
}

}  // namespace

const TOrderKind* FindOrderKind(std::int32_t kind) {
  using O = CBattleOrders;
  using T = CBattleTurnFiles;
  static constexpr TOrderKind kKinds[] = {
      {.kind = ORDER_KIND_UNIT,
       .name = "unit",
       .ownerScript = &O::UnitOwnerScript,
       .recheck = &T::CheckUnitOrderRecord,
       .vouch = &T::VouchUnitRecord},
      {.kind = ORDER_KIND_BONUS, .name = "bonus", .ownerScript = &O::BonusOwnerScript, .vouch = &T::VouchBonusRecord},
      {},
      {.kind = ORDER_KIND_TURN_CONTROL,
       .name = "turn control",
       .play = &T::PlayTurnControlRecord,
       // The second partner's end of turn in co-operative play: the computer's phase that the
       // same list goes on with counts its ticks from 0 again.
       .restartsTicks = [](const TOrderRecord& record) { return record.function == ORDER_TURN_CONTROL_COOP_END; }},
      {.kind = ORDER_KIND_NO_FUNCTION, .name = "no function", .play = &T::PlayNoFunctionRecord},
      {.kind = ORDER_KIND_CUSTOM,
       .name = "custom",
       .ownerScript = &O::CustomOwnerScript,
       .vouch = &T::VouchCustomRecord},
  };
  static_assert(OrderKindRowsComplete(kKinds), "every order kind has its row, whole");
  if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kKinds)) || !kKinds[kind].name) return nullptr;
  return &kKinds[kind];
}
