#pragma once
// The scenario editor's smaller panels: the bonus tool's list, the squad texture choice of the
// unit tool ("ScenEdSquadTex"), the AI team data ("ScenData"), the new-scenario values
// ("NewScen"), the map-wide operations ("ScenEdMore") and the map copy ("ScenEdCopy").
#include <cstdint>
#include <memory>
#include <string>

class CBattleDisplay;
class CClipboard;
class CUIObject;
struct TEditorPanelState;

// The bonus list's row text for a name that does not fit a bonus slot.
inline constexpr const char* EDITOR_BONUS_NAME_TOO_LONG = "*Filename too long*";

// The tag stem of a bonus script's file name: the name without its ".xxx" extension.
std::string BonusNameStem(const std::string& name);

// The next terrain style up or down the tile sets' styles for the map-wide panel: wrapping,
// never the any-style value, never style 0 when it may not be chosen; unchanged with fewer
// than three styles.
std::uint32_t StepChosenStyle(std::uint32_t style, bool up);

class CEditorSidePanels {
 public:
  CEditorSidePanels(CBattleDisplay& battle, TEditorPanelState& state);
  ~CEditorSidePanels();

  // "ScenEdTileList" with the bonus scripts and the using side's counts of each.
  void FillBonusList();
  void UpdateSquadTexPanel();
  void UpdateScenDataPanel();
  void UpdateNewScenarioPanel();
  void UpdateMorePanel();
  void UpdateCopyPanel();
  // Each panel's controls; true when the control was the panel's own.
  bool OnScenDataCommand(const CUIObject& control);
  bool OnMoreCommand(const CUIObject& control);
  bool OnCopyCommand(const CUIObject& control);
  // The copy panel's steps its buttons and the editor's keys share: the rectangle of the two
  // corners chosen on the map into the clipboard (unless the panel is busy), and the
  // clipboard files opened to load or save it.
  void CopyChosenRectangle();
  void OpenClipboardFiles();

  // The map clipboard the copy panel copies into (made on the first copy).
  CClipboard& Clipboard();

 private:
  CBattleDisplay& mBattle;
  TEditorPanelState& mState;
  std::unique_ptr<CClipboard> mClipboard;
};
