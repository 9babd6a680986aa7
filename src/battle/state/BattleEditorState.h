#pragma once
// The battle screen's scenario editor: its mode, tools, brush, copy area and panels' choices.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/editor/EditorBrush.h"
#include "battle/seams/AchievementSlot.h"

#include <cstdint>
#include <string>
#include <vector>

class CUIObject;

struct TNewScenarioValues {
  std::int32_t offsetX = 0, offsetY = 0, width = 0, height = 0;
  std::uint32_t style = 0;
};

struct TBattleEditorState {
  std::int32_t mLightingSlots[3] = {};
  TEditorBrush mEditorBrush;
  std::uint8_t mEditorMode = 0;
  std::uint8_t mEditorAutoEdge = 0;
  std::uint8_t mEditorNoFill = 0;
  CUIObject* mScenarioList = nullptr;
  std::int32_t mEditorTool = 0;
  std::int32_t mEditorTileDef = -1;
  bool mCopySelected = false;
  std::int32_t mCopyCorners[2][2] = {};   // two corner tiles, x and y, in any order
  TNewScenarioValues mNewScenario;
  // The AI point the player is placing (-1 none) and its marker.
  std::int32_t mAIPointPlacing = -1;
  std::int32_t mAIPointMarker = 0;
  // The scenario editor's state the editor's controls change: the side its unit and bonus tools
  // place for, the unit tool's option, the tool before the text or reinforcement tool, and
  // whether the scenario has changes not saved.
  std::int32_t mEditorSide = 0;
  std::uint8_t mEditorUnitOption = 0;
  std::int32_t mEditorPreviousTool = 0;
  std::uint8_t mEditorUnsaved = 0;
  // The editor's set list choice: the tile or object set shown (tools 0 and 1), or the squad
  // type filter of the unit list (tool 2: 0 all, else 0x1000000 + the type).
  std::int32_t mEditorSet = 0;
  std::int32_t mEditorSquadFilter = 0;
  // Editor mode (battle/editor/BattleEditorMode.cpp). Set when the battle was set up for the
  // scenario editor; entering the editor does nothing without it.
  std::uint8_t mEditorAllowed = 0;
  // The buttons painting on the map, and the copy area's corner step (0 none, 1 and 2 the
  // corner chosen next, 3 either corner moves to the click).
  std::uint8_t mEditorPaintLeft = 0;
  std::uint8_t mEditorPaintRight = 0;
  std::int32_t mCopyCornerStep = 0;
  // Set when the map clipboard was loaded for pasting: the next left click on the map puts it
  // down centred there.
  std::uint8_t mEditorPastePending = 0;
  // The scenario-selection list "ScenSel" (battle/screen/BattleSelectLists.cpp): what its rows
  // are, the campaign's scenario files (to play, or to edit) or the plug-ins to show or hide.
  enum ESelectionListMode : std::int32_t { SELECT_SCENARIOS = 0, SELECT_SCENARIOS_TO_EDIT = 1, SELECT_PLUGINS = 2 };
  std::int32_t mSelectionListMode = SELECT_SCENARIOS;
  // The map's style among the tile sets' styles.
  std::uint32_t mStyleIndex = 0;
  std::vector<std::string> mScenEdBonusNames;
  // The scenario's achievements as the scenario editor shows them.
  TAchievementSlot mAchievementSlots[MAX_SCENARIO_ACHIEVEMENTS] = {};
};
