#pragma once
// The scenario editor's main panel "ScenEd": its title, the set list "ScenEdSetList" and the
// item list "ScenEdTileList" of the current tool, the side buttons, the points of each side and
// the co-op points panel "ScenEdCoop".
#include <cstdint>
#include <functional>
#include <string>

class CBattleDisplay;
class CUIListBox;
class CUIObject;
struct CUIEvent;
struct TEditorPanelState;

// A row already on the map: its colour (0xFFFFFF11 as ARGB).
inline constexpr std::uint32_t EDITOR_ROW_ON_MAP = 0xFFFFFF11u;

// A unit list row: "<name> (<cost>)"; the same row of a template the map holds `count` times:
// "<count>x <row>". The text-fit lint builds its rows with these, as the list does.
std::u16string EditorUnitRowText(const std::u16string& name, std::int32_t cost);
std::u16string EditorOnMapRowText(std::int32_t count, const std::u16string& row);

// Each row of the list that `count` finds N times on the map reads "<N>x <text>" in the
// marking colour; the selection stays.
void MarkRowsOnMap(CUIListBox& list, const std::function<std::int32_t(std::int32_t data)>& count);

class CEditorMainPanel {
 public:
  CEditorMainPanel(CBattleDisplay& battle, TEditorPanelState& state) : mBattle(battle), mState(state) {}

  // Everything of the panel, from the battle screen's editor state and the map.
  void Refresh();
  // The points of each side with their tooltips, the using side, the deployment and the two
  // toggles, then the co-op panel.
  void RefreshPoints();
  void UpdateSideButtons();
  void UpdateCoopPointsPanel();
  // The co-op panel's controls; true when the control was one of them.
  bool OnCoopCommand(const CUIObject& control);

  // The item list of each tool.
  void FillTerrainTileList(std::int32_t set);
  void FillObjectTileList(std::int32_t set);
  void FillUnitTileList(std::int32_t side, std::int32_t filter);
  void FillScenarioList();

  // The total cost of a side's units that are neither reinforcements nor carried; with
  // `team` >= 0 only the units of that co-op team.
  std::int32_t SideCost(std::int32_t side, std::int32_t team) const;
  // The list objects; a missing one is fatal.
  static CUIListBox& SetList();
  static CUIListBox& TileList();

 private:
  // Whether the tile sets' set (or the object set) may be offered: advanced on, or a tile of
  // the map's style or the any-style value.
  bool OffersStyle(std::uint32_t style) const;
  bool Advanced() const;
  void FillSetList();

  CBattleDisplay& mBattle;
  TEditorPanelState& mState;
};
