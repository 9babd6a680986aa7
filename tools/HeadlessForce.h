#pragma once
// The force a headless battle's player buys (--force FILE): lines of a side, a squad template
// name and a count, bought one by one from the force panel in placement mode (as a left click
// on the template's button buys), then the panel's "done" pressed. Empty lines and lines
// beginning with "#" are left out, as in controller files.
#include "battle/force/ForcePurchasePanel.h"
#include "ui/UIObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CBattleDisplay;

struct TForceLine {
  std::int32_t side = 0;
  std::string squadTemplate;
  std::int32_t count = 0;
};

// False with `error` set when the file is missing or a line is not "side name count" with a
// side of 0 or 1 and a count of 1 to 64.
bool ReadForceLines(const std::string& path, std::vector<TForceLine>& lines, std::string& error);

// The force panel "ForceControl" of a battle without a window: only its purchase.
class CHeadlessForcePanel : public CUIObject, public CForcePurchasePanel {
 public:
  CHeadlessForcePanel(UIObjectId id, CUIObject* parent);

  // Buys the lines' units for the side choosing; false with `error` set when a line names
  // another side or a template not on offer. A unit the points or the placements cannot
  // give is not bought, as the window's click buys nothing then.
  bool BuyLines(CBattleDisplay& battle, const std::vector<TForceLine>& lines, std::string& error);

 protected:
  bool IsPlacementPanel() const override { return true; }
};
