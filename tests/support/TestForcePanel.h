#pragma once
// A force panel ("ForceControl") for battle tests: a list of offers and the points left, set
// by the test. What scripts do to it (Init, AddUnit, Refresh, tooltips) is recorded, and
// AddUnit counts into the offers as the real panel does; so is the area its buttons keep
// clear of.
#include "battle/seams/ForceControl.h"
#include "ui/objects/UIObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CTestForcePanel : public CUIObject, public CForceControlPanel {
 public:
  explicit CTestForcePanel(CUIObject* parent) : CUIObject(UIObjectId{0x4242}, parent) {
    SetName("ForceControl");
    mTypeId = UI_TYPE_FORCESELECTION;
  }
  std::uint32_t GetOfferCount() const override { return static_cast<std::uint32_t>(offers.size()); }
  TForceOffer GetOffer(std::uint32_t index) const override { return offers[index]; }
  std::int32_t GetRemainingPoints() const override { return points; }
  void Init(std::int32_t given) override {
    calls.push_back("Init " + std::to_string(given));
    points = given;
    offers.clear();
  }
  void AddUnit(std::uint32_t squadTemplate, bool fixed) override {
    calls.push_back("AddUnit " + std::to_string(squadTemplate) + (fixed ? " fixed" : ""));
    TForceOffer* offer = nullptr;
    for (TForceOffer& o : offers) offer = o.squadTemplate == squadTemplate ? &o : offer;
    if (!offer) offer = &offers.emplace_back(TForceOffer{squadTemplate, 0, 0, 0});
    ++offer->maximum;
    if (fixed) ++offer->bought, ++offer->fixed;
  }
  void Refresh() override { calls.push_back("Refresh"); }
  std::int32_t GetSelectedTemplate() const override { return selected; }
  void SetTemplateTooltip(std::uint32_t squadTemplate, const char16_t* text) override {
    tooltips[squadTemplate] = text ? text : u"";
  }
  void SetExclusionArea(const float (&corners)[4][2]) override {
    for (int i = 0; i < 4; ++i) area[i][0] = corners[i][0], area[i][1] = corners[i][1];
  }
  std::vector<TForceOffer> offers;
  float area[4][2] = {};
  std::int32_t points = 0;
  std::int32_t selected = -1;
  std::vector<std::string> calls;
  std::map<std::uint32_t, std::u16string> tooltips;
};
