#pragma once
// CUIForceControl (TYPE FORCESELECTION): the force panel. One button per squad template on
// offer, showing how many are fixed, bought and available, laid out in columns clear of the
// map; the points left in "ForcePointsText"; "ForceBuyButton" and "ForceSellButton" riding
// on the selected entry's button; "ForceDone" enabled once a purchase has begun. A left click
// on an entry buys one, a right click sells one. The panel named "ForceControl" buys and sells
// the battle map's placements of the side choosing (placement mode); any other only counts.
// What is bought is decided by the battle's CForcePurchase, which the panel holds.
#include "battle/force/ForcePurchasePanel.h"
#include "game/force/ForceButtonLayout.h"
#include "ui/objects/UIObject.h"
#include "ui/files/UIObjectSpec.h"

#include <cstdint>
#include <string>

class CUIButton;
struct CUIEvent;

inline constexpr std::int32_t FORCE_BUTTON_FIRST_ID = 64512;

class CUIForceControl : public CUIObject, public CForcePurchasePanel {
 public:
  // The rectangle is given in 1024 x 768 units; the entry texts use the font and colour.
  CUIForceControl(UIObjectId id, CUIObject* parent, const KernelRect& rect, std::int32_t font, std::uint32_t colour);
  // The UI file loader's factory of TYPE FORCESELECTION.
  static CUIObject* Make(const TUIObjectSpec& spec);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  void OnActivate(std::int32_t) override {}
  void OnDeactivate() override {}
  bool HandleEvent(const CUIEvent* event) override;
  // Only the buttons take the pointer: the map under the panel stays the battle's.
  bool HitTest(std::int32_t, std::int32_t) override { return false; }

  // A new purchase with the points to spend: every button hidden, the layout started over.
  void Init(std::int32_t points) override;
  // One more unit of the template on offer (see CForcePurchase::AddUnit); its button shows.
  void AddUnit(std::uint32_t squadTemplate, bool fixed) override;
  // The points text, the done button and the entries in their order.
  void Refresh() override;
  // The tooltip of the template's button.
  void SetTemplateTooltip(std::uint32_t squadTemplate, const char16_t* text) override;

  void SetExclusionArea(const float (&corners)[4][2]) override;

  // An entry's texts: its counts, and its cost line (empty where none shows).
  std::u16string CountText(const TForceEntry& entry) const;
  std::u16string CostText(const TForceEntry& entry) const;
  CUIButton* GetButton(std::uint32_t slot) const { return mButtons[slot]; }

 private:
  bool IsPlacementPanel() const override;
  void DrawEntryText(CUIButton& button);
  void LayOut();
  // The margin of a button's texts and the height of a line of the control's font, at this
  // screen's size.
  std::int32_t Pad() const;
  std::int32_t LineHeight() const;
  // The selected template's text in "ForceUnitInfo"; its unit's DrawForceSelectionUI.
  void ShowSelectedUnit();
  // The text of the scripts' tooltip region under the pointer, beside the pointer.
  void DrawRegionTooltip();
  void PlaceBuySellButtons();
  CUIButton* mButtons[MAX_FORCE_ENTRIES] = {};
  CForceButtonLayout mLayout;
  std::int32_t mFont = 0;
  std::uint32_t mColour = 0xFFFFFFFF;
  float mExclusion[4][2] = {};
  std::int32_t mButtonWidth = 0;
  std::int32_t mButtonHeight = 0;
  std::uint32_t mFrameCounter = 0;
  bool mAllBought = false;
};
