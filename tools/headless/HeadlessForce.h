#pragma once
// The force a headless battle's player buys (--force FILE, battle/force/ForceLines.h): each
// line's units bought (or sold) one by one on the force panel in placement mode, as a left
// (right) click on the template's button does, then the panel's "done" pressed.
#include "battle/force/ForceLines.h"
#include "battle/force/ForcePurchasePanel.h"
#include "ui/objects/UIObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CBattleDisplay;

// The force panel "ForceControl" of a battle without a window: only its purchase.
class CHeadlessForcePanel : public CUIObject, public CForcePurchasePanel {
 public:
  CHeadlessForcePanel(UIObjectId id, CUIObject* parent);

  // Buys and sells the lines' units for the side choosing; false with `error` set when a line
  // names another side or a template not on offer. A unit the points or the placements cannot
  // give is not bought, nor one below the fixed count sold, as the window's click does nothing
  // then.
  bool BuyLines(CBattleDisplay& battle, const std::vector<TForceLine>& lines, std::string& error);
  // The computer's purchase for the side choosing: each placement on offer, in the map's order,
  // bought as far as the points go (one the points cannot give is passed over), as a battle
  // without a force screen takes its pool.
  void BuyInOrder(CBattleDisplay& battle);

 protected:
  bool IsPlacementPanel() const override { return true; }
};
