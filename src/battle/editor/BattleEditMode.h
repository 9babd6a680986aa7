#pragma once
// CBattleEditMode: the battle screen in scenario-editor mode. The screen holds one and hands it
// out (CBattleDisplay::EditMode()); the editor's panels, the screen's clicks and keys reach the
// map's editing through it. It keeps no battle of its own: the brush, the tool and the copy
// corners are the screen's editor state (battle/state/BattleEditorState.h), which it changes.
//
// Main thread only.
#include "battle/state/BattleScreenPart.h"

#include <cstdint>

class CClipboard;
class CEditorPanels;
class CUIObject;
class CUnit;
struct CUIEvent;

class CBattleEditMode : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // The mode itself, its panels and its clicks (battle/editor/BattleEditorMode.cpp).
  void SetEditorPanels(CEditorPanels* panels);
  CEditorPanels* GetEditorPanels() const { return mEditorPanels; }
  void EnterScenarioEditor();
  void RefreshScenEdUI();
  void RefreshScenEdPoints();
  bool OnEditorPanelCommand(const CUIEvent& event, CUIObject* control);
  void OnEditorClick(std::uint32_t message, std::int32_t tileX, std::int32_t tileY, bool ctrl);
  void EditorFrame();
  // What the editor's panels change in the screen's editor state.
  void SetEditorUnsaved(bool unsaved);
  void SetEditorSet(std::int32_t set);
  void SetEditorTileDef(std::int32_t def);
  void SetEditorBrushPoint(float x, float y);
  void ResetEditorBrushRotation();
  void RestoreEditorTool();
  void NextEditorSide();
  void SetCopyCornerStep(std::int32_t step);
  void SetCopySelected(bool selected);
  void SetEditorPastePending();
  void ToggleAIPointPlacing(std::int32_t point);

  // The brush (battle/editor/BattleEditorBrush.cpp).
  void RotateEditorOffset(std::int32_t& x, std::int32_t& y) const;
  void EditorPaintStep();

  // The operations at the cursor (battle/editor/BattleEditorMapOps.cpp).
  bool PlaceMapObject();
  void DragMapObjects();
  void EditUnitAtCursor();
  void GroupUnitAtTile(std::int32_t x, std::int32_t y, std::uint8_t code, bool ownSideOnly);
  bool AssignUnitTeam(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t team, bool ctrl);
  void PasteEditorClipboard(CClipboard& clipboard, std::int32_t x, std::int32_t y);
  bool NewScenario(bool keepTiles);
  void DropUnsavedEditorTexts();
  std::int32_t NewScenarioBaseTile() const;

  // What the editor's keys do (battle/editor/BattleEditorKeys.cpp).
  CUnit* EditorKeyUnit();
  bool SaveScenario(const char* mapPath);
  void SaveEditedScenario();
  void ToggleCopyPanel();
  void UpdateCopyPanel();
  void PasteAtPointer();
  void RefreshEditorVisibility();
  void FillChosenRectangleMarks();
  void ClearChosenRectangleMarks();
  void ToggleUnitCarryOver();
  void ToggleUnitFixed();
  void SetUnitIconRow(std::int32_t row);

 private:
  void RemoveEditedUnit(CUnit& unit);

  CEditorPanels* mEditorPanels = nullptr;
};
