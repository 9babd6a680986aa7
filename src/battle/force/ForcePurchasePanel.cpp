/*
 * Carries trades from the panel to the purchase, with the battle's placements fetched anew for
 * each one. The panel is refreshed after every trade, refused ones included, because the
 * purchase's answer is not used.
 */
#include "battle/force/ForcePurchasePanel.h"

#include "battle/BattleDisplay.h"

TForceOffer CForcePurchasePanel::GetOffer(std::uint32_t index) const {
  const TForceEntry& entry = mPurchase.GetEntry(index);
  return TForceOffer{entry.squadTemplate, static_cast<std::int32_t>(entry.bought),
                     static_cast<std::int32_t>(entry.available), static_cast<std::int32_t>(entry.fixed)};
}

std::int32_t CForcePurchasePanel::GetSelectedTemplate() const {
  const std::int32_t selected = mPurchase.GetSelectedEntry();
  if (selected < 0 || static_cast<std::uint32_t>(selected) >= mPurchase.GetEntryCount()) return -1;
  return static_cast<std::int32_t>(mPurchase.GetEntry(static_cast<std::uint32_t>(selected)).squadTemplate);
}

// The battle is asked only in placement mode. With no battle there, the empty list makes the
// purchase refuse every trade.
TForcePlacements CForcePurchasePanel::Placements() const {
  CBattleDisplay* battle = mPurchase.IsPlacementMode() ? GetBattleDisplay() : nullptr;
  return battle ? battle->ForcePlacements() : TForcePlacements{};
}

void CForcePurchasePanel::Buy(std::int32_t tileX, std::int32_t tileY) {
  // The -1 stands for the selected entry.
  mPurchase.Buy(-1, tileX, tileY, Placements());
  Refresh();
}

void CForcePurchasePanel::Trade(std::int32_t entry, bool buy) {
  if (buy) {
    mPurchase.Buy(entry, -1, -1, Placements());
  } else {
    mPurchase.Sell(entry, -1, -1, Placements());
  }
  Refresh();
}
