#pragma once
// The scenario editor's panels as the battle screen reaches them. The panels live above the
// battle (editor/): the battle screen changes the editor's state and the map, and asks the
// panels to show it. A battle screen without panels edits the map and shows no panel.
#include <cstdint>

class CClipboard;
class CUIObject;
struct CUIEvent;

// The editor's map tools, as its tool buttons choose them; the battle screen keeps the
// current one, and its map clicks and the panels both read it.
enum EEditorTool : std::int32_t {
  EDITOR_TOOL_TILES = 0,
  EDITOR_TOOL_OBJECTS = 1,
  EDITOR_TOOL_UNITS = 2,
  EDITOR_TOOL_BONUSES = 3,
  EDITOR_TOOL_SCENARIOS = 4,
  EDITOR_TOOL_TEXT_MARKERS = 5,
  EDITOR_TOOL_REINFORCEMENTS = 6,
};

// The team panel open beside the editor's main panel.
enum EEditorTeamPanel : std::int32_t {
  EDITOR_TEAM_PANEL_NONE = 0,
  EDITOR_TEAM_PANEL_AI_DATA = 1,  // the AI team data ("ScenData"), whose team is an AI team
  EDITOR_TEAM_PANEL_COOP = 2,     // the co-op points, whose team is a co-op team
};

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
  // The team panel open beside the main panel (EEditorTeamPanel), whose team a unit clicked
  // on the map joins.
  virtual std::int32_t TeamPanel() const { return EDITOR_TEAM_PANEL_NONE; }
  virtual std::int32_t CurrentTeam() const { return 0; }
  // The map clipboard the editor copies into and pastes from; none without one.
  virtual CClipboard* Clipboard() { return nullptr; }
  // The editor's keys reach the copy panel "ScenEdCopy" as its buttons do: the panel shown
  // (refreshed) or hidden; the rectangle chosen on the map copied into the clipboard; the
  // clipboard files opened to save or load it.
  virtual void ShowCopyPanel(bool shown) { (void)shown; }
  virtual void CopyChosenRectangle() {}
  virtual void OpenClipboardFiles() {}
  // The scenario saved as the map file `mapPath`; false when it was not written.
  virtual bool SaveScenario(const char* mapPath) {
    (void)mapPath;
    return false;
  }
};
