#pragma once
// CForcePurchasePanel: the battle's side of a force panel that buys. It holds the purchase
// (CForcePurchase) and answers the battle's questions and the map's clicks with it; the
// placements it buys are the battle's (CBattleDisplay::ForcePlacements). The front end's panel
// shows it; the headless runner buys through it without a window.
#include "battle/force/ForcePurchase.h"
#include "battle/seams/ForceControl.h"

#include <cstdint>

class CForcePurchasePanel : public CForceControlPanel {
 public:
  std::uint32_t GetOfferCount() const override { return mPurchase.GetEntryCount(); }
  TForceOffer GetOffer(std::uint32_t index) const override;
  std::int32_t GetRemainingPoints() const override { return mPurchase.GetPointsLeft(); }
  void SelectTemplate(std::uint32_t squadTemplate) override { mPurchase.SelectTemplate(squadTemplate); }
  // On the tile: the placement there; then the panel is shown again.
  void Buy(std::int32_t tileX, std::int32_t tileY) override;
  void Sell() override { Trade(-1, false); }
  CForcePurchase* GetPurchase() override { return &mPurchase; }
  void Init(std::int32_t points) override { mPurchase.Init(points, IsPlacementPanel()); }
  void AddUnit(std::uint32_t squadTemplate, bool fixed) override { mPurchase.AddUnit(squadTemplate, fixed); }
  std::int32_t GetSelectedTemplate() const override;

  // One unit of an entry (-1: the selected one) bought or sold from the panel, then the panel
  // shown again.
  void Trade(std::int32_t entry, bool buy);

 protected:
  // Whether the purchase takes the map's placements.
  virtual bool IsPlacementPanel() const = 0;
  TForcePlacements Placements() const;

  CForcePurchase mPurchase;
};
