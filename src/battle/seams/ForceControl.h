#pragma once
// What the battle reads of the force-purchase panel, the UI object "ForceControl": its list
// of units on offer (how many were bought of each and how many may be) and the points left,
// and the clicks on the map that choose, buy and sell. The front end's panel implements it.
#include <cstdint>

class CForcePurchase;

struct TForceOffer {
  std::uint32_t squadTemplate = 0;
  std::int32_t bought = 0;
  std::int32_t maximum = 0;
};

class CForceControlPanel {
 public:
  virtual ~CForceControlPanel() = default;
  virtual std::uint32_t GetOfferCount() const = 0;
  virtual TForceOffer GetOffer(std::uint32_t index) const = 0;
  virtual std::int32_t GetRemainingPoints() const = 0;
  // The offer of that squad template becomes the panel's chosen one.
  virtual void SelectTemplate(std::uint32_t) {}
  // One more of the chosen template, placed at the tile when it may stand there; one less.
  virtual void Buy(std::int32_t, std::int32_t) {}
  virtual void Sell() {}
  // The purchase the panel shows (null for a panel that only lists offers); after the battle
  // changed it, Refresh shows it again.
  virtual CForcePurchase* GetPurchase() { return nullptr; }
  // A new purchase with the points to spend, nothing on offer yet.
  virtual void StartPurchase(std::int32_t) {}
  virtual void Refresh() {}
  // The screen area the panel's buttons keep clear of: four corners in pixels, the map's
  // projected corners while it is framed whole.
  virtual void SetExclusionArea(const float (&)[4][2]) {}
};
