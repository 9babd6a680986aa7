#pragma once
// What the battle reads of the force-purchase panel, the UI object "ForceControl": its list
// of units on offer (how many were bought of each and how many may be) and the points left,
// and the clicks on the map that choose, buy and sell. The front end's panel implements it.
#include <cstdint>

class CForcePurchase;

struct TForceOffer {
  std::uint32_t squadTemplate = 0;
  std::int32_t bought = 0;   // fixed ones included
  std::int32_t maximum = 0;
  std::int32_t fixed = 0;    // placed by the scenario: bought, and never sold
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

  // What scripts do with the panel. A new purchase of that many points, with nothing on offer.
  virtual void Init(std::int32_t /*points*/) {}
  // One more unit of the squad template on offer; a fixed one counts as bought.
  virtual void AddUnit(std::uint32_t /*squadTemplate*/, bool /*fixed*/) {}
  // The list sorted and shown again, the points and the done button brought up to date.
  virtual void Refresh() {}
  // The squad template of the chosen offer; -1 for none.
  virtual std::int32_t GetSelectedTemplate() const { return -1; }
  virtual void SetTemplateTooltip(std::uint32_t /*squadTemplate*/, const char16_t* /*text*/) {}

  // The purchase the panel shows (null for a panel that only lists offers), for the battle's
  // set-up to offer the map's placements through.
  virtual CForcePurchase* GetPurchase() { return nullptr; }
  // The screen area the panel's buttons keep clear of: four corners in pixels, the map's
  // projected corners while it is framed whole.
  virtual void SetExclusionArea(const float (&)[4][2]) {}
};
