#pragma once
// The scenario editor's panels as the battle screen reaches them. The panels live above the
// battle (editor/): the battle screen changes the editor's state and the map, and asks the
// panels to show it. A battle screen without panels edits the map and shows no panel.
#include <cstdint>

class CUIObject;
struct CUIEvent;

class CEditorPanels {
 public:
  virtual ~CEditorPanels() = default;
  // Everything of the main panel "ScenEd": its lists, its labels, the side buttons, the
  // points and the co-op panel.
  virtual void RefreshMainPanel() = 0;
  // The points, the using side, the deployment and the toggles, then the co-op panel.
  virtual void RefreshPoints() = 0;
  // A control of the editor's screens, after the battle screen has taken its own part of it;
  // true when it was one of the panels' own.
  virtual bool OnCommand(const CUIEvent& event, CUIObject& control) = 0;
  // The reinforcement group (0 to 7) the reinforcement tool's clicks put units in.
  virtual std::int32_t ReinforcementGroup() const { return 0; }
  // A text marker being placed follows the pointer to `position` (world units); with `drop`
  // it stays there and the placing ends. False when no marker is being placed.
  virtual bool MoveTextMarker(const float (&position)[3], bool drop) {
    (void)position;
    (void)drop;
    return false;
  }
  // A battle was set up in the editor: what the panels kept of the last one goes.
  virtual void OnBattleSetUp() {}
};
