#pragma once
// What the battle reads of the force-purchase panel, the UI object "ForceControl": its list
// of units on offer (how many were bought of each and how many may be) and the points left,
// and the clicks on the map that choose, buy and sell. The front end's panel implements it.
#include <cstdint>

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
};
