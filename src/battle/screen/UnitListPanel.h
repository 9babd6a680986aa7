#pragma once
// CUnitListPanel: the unit list "UnitList": the viewing side's units in a list that selects them.
#include "battle/state/BattleScreenPart.h"

class CUIObject;
struct CUIEvent;

class CUnitListPanel : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // battle/screen/UnitListPanel.cpp.
  void RefreshUnitList();
  void ToggleUnitList();
  bool OnUnitListCommand(const CUIEvent& event, CUIObject* control);
  void FollowUnitListChanges();
};
