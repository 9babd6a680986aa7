#pragma once
// A force panel ("ForceControl") for battle tests: a list of offers and the points left, set
// by the test.
#include "battle/seams/ForceControl.h"
#include "ui/UIObject.h"

#include <cstdint>
#include <vector>

class CTestForcePanel : public CUIObject, public CForceControlPanel {
 public:
  explicit CTestForcePanel(CUIObject* parent) : CUIObject(UIObjectId{0x4242}, parent) { SetName("ForceControl"); }
  std::uint32_t GetOfferCount() const override { return static_cast<std::uint32_t>(offers.size()); }
  TForceOffer GetOffer(std::uint32_t index) const override { return offers[index]; }
  std::int32_t GetRemainingPoints() const override { return points; }
  std::vector<TForceOffer> offers;
  std::int32_t points = 0;
};
