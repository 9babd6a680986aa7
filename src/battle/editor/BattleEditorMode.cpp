// The battle screen in scenario-editor mode: entering it, the map tools the editor's clicks
// reach, and the brush that follows the pointer once a frame.
#include "battle/editor/BattleEditMode.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/EditorPanels.h"
#include "battle/state/BattleStateAccess.h"

#include "battle/effects/BattleEffectState.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "platform/os/WinMessages.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <cstdint>

namespace {

// Every side sees every tile while the map is edited.
constexpr std::uint32_t kSeenByAll = 0xFFFFFFFFu;
// The turn counter while the editor runs: before any turn of a battle.
constexpr std::int32_t kEditorTurn = -2;

// The brush takes what the panels chose: the tool's object or squad template.
void ChooseBrush(CBattleDisplay& battle) {
  TEditorBrush& brush = ScreenState(battle).mEditorBrush;
  brush.tileSet = battle.State().mEditorSet;
  brush.object = nullptr;
  brush.unitTemplate = -1;
  const std::int32_t chosen = battle.State().mEditorTileDef;
  if (battle.State().mEditorTool == EDITOR_TOOL_OBJECTS && gObjectManager && chosen >= 0 &&
      static_cast<std::uint32_t>(chosen) < gObjectManager->mDefCount) {
    brush.object = &gObjectManager->mDefs[chosen];
  }
  if (battle.State().mEditorTool == EDITOR_TOOL_UNITS) brush.unitTemplate = chosen;
  // An object is turned by the brush's quarter turns, as a tile is.
  brush.objectDegrees = brush.rotation * 90;
}

}  // namespace

// The editor's panels (none: the map is edited without them); the caller keeps them.
void CBattleEditMode::SetEditorPanels(CEditorPanels* panels) { mEditorPanels = panels; }

// Into editor mode: every tile seen by both sides, the order buttons hidden, "ScenEd" shown and
// refreshed, the turn counter at -2.
void CBattleEditMode::EnterScenarioEditor() {
  if (!mState.mEditorAllowed) return;
  mState.mEditorMode = 1;
  if (mBattle.Effects().GetParticles()) mBattle.Effects().GetParticles()->ClearEmitters();
  if (Map()) Map()->SetAllTilesVisibility(kSeenByAll);
  RefreshScenEdPoints();
  for (CUIObject* button : mState.mOrderButtons) {
    if (button) button->SetVisible(false, true);
  }
  mBattle.CreateMapUnits();
  mBattle.UI().ShowScreen("ScenEd");
  RefreshScenEdUI();
  // The map takes clicks as a battle's first turn does: a phase left at force purchase would
  // keep the force screen's background over the map.
  mState.mHalfTurn = kEditorTurn;
  mBattle.StartFirstTurn();
  mBattle.EndTurn();
  mBattle.SetCurrentSelectedUnit(-1);
}

// The main panel's refresh and its points' (nothing without panels).
void CBattleEditMode::RefreshScenEdUI() {
  if (mEditorPanels) mEditorPanels->RefreshMainPanel();
}

void CBattleEditMode::RefreshScenEdPoints() {
  if (mEditorPanels) mEditorPanels->RefreshPoints();
}

// A control of the editor's own handlers (the co-op, copy and map-wide panels), handed to the
// panels; true when it was theirs.
bool CBattleEditMode::OnEditorPanelCommand(const CUIEvent& event, CUIObject* control) {
  if (!control || !mEditorPanels) return false;
  return mEditorPanels->OnCommand(event, *control);
}

// The editor's map tools: a button pressed or released on the map with the hovered tile (-1 none)
// and whether Ctrl is held; and, once a frame in editor mode, the brush follows the pointer and
// paints while a button is held.
void CBattleEditMode::OnEditorClick(std::uint32_t message, std::int32_t tileX, std::int32_t tileY, bool ctrl) {
  if (!mState.mEditorMode || !Map()) return;
  const bool shift = mBattle.Input().IsKeyDown(BATTLE_KEY_SHIFT);
  const bool onMap = Map()->IsOnMap(tileX, tileY);
  TEditorBrush& brush = mState.mEditorBrush;
  if (message == WM_LBUTTONUP) {
    mState.mEditorPaintLeft = 0;
    brush.selectedObjects.clear();
    brush.dragX = brush.dragY = -1;
    brush.dragUnit = -1;
    return;
  }
  if (message == WM_RBUTTONUP) {
    mState.mEditorPaintRight = 0;
    return;
  }
  if (message == WM_RBUTTONDOWN) {
    if (mBattle.PluginClick(tileX, tileY, 1)) return;
    if (mState.mAIPointPlacing >= 0) {
      mState.mAIPointPlacing = -1;
    } else if (mState.mEditorTool == EDITOR_TOOL_REINFORCEMENTS) {
      if (onMap) GroupUnitAtTile(tileX, tileY, 0, false);
    } else if (ctrl && onMap) {
      Map()->AdjustTileHeight(tileX, tileY, -1, false);
      if (mState.mEditorAutoEdge) Map()->RecomputeTilesAround(tileX, tileY, Map()->GetStyleIndex());
    } else {
      mState.mEditorPaintRight = 1;
    }
    return;
  }
  if (message != WM_LBUTTONDOWN) return;
  ChooseBrush(mBattle);

  if (mBattle.PluginClick(tileX, tileY, ctrl ? 1 : 0)) return;
  if (mState.mAIPointPlacing >= 0) {
    if (onMap && mState.mAIPointPlacing < static_cast<std::int32_t>(MAX_AI_POINTS)) {
      Map()->mAIPoints[mState.mAIPointPlacing] = MapAIPoint{tileX, tileY};
      mState.mEditorUnsaved = 1;
    }
    mState.mAIPointPlacing = -1;
    return;
  }
  // While a team panel is open the map's clicks give its team; the panel stays in that mode.
  if (const std::int32_t teamPanel = mEditorPanels ? mEditorPanels->TeamPanel() : 0) {
    if (AssignUnitTeam(tileX, tileY, teamPanel, mEditorPanels->CurrentTeam(), ctrl)) RefreshScenEdPoints();
    return;
  }
  if (mState.mEditorPastePending) {
    if (!onMap) return;
    mState.mEditorPastePending = 0;
    if (CClipboard* clipboard = mEditorPanels ? mEditorPanels->Clipboard() : nullptr)
      PasteEditorClipboard(*clipboard, tileX, tileY);
    mBattle.UI().HideScreen("ScenEdCopy");
    RefreshScenEdUI();
    return;
  }
  if (mState.mCopyCornerStep != 0) {
    if (!onMap) return;
    std::int32_t corner = mState.mCopyCornerStep == 1 ? 0 : 1;
    if (mState.mCopyCornerStep == 3) {
      // The nearer corner moves; on a tie the second.
      const auto distance = [&](std::int32_t c) {
        const std::int64_t dx = mState.mCopyCorners[c][0] - tileX, dy = mState.mCopyCorners[c][1] - tileY;
        return dx * dx + dy * dy;
      };
      corner = distance(0) < distance(1) ? 0 : 1;
    }
    mState.mCopyCorners[corner][0] = tileX;
    mState.mCopyCorners[corner][1] = tileY;
    if (mState.mCopyCornerStep < 3) ++mState.mCopyCornerStep;
    mState.mCopySelected = mState.mCopyCornerStep == 3;
    return;
  }
  if (mState.mEditorTool == EDITOR_TOOL_TILES && ctrl) {
    if (!onMap) return;
    Map()->AdjustTileHeight(tileX, tileY, shift ? -1 : 1, false);
    if (mState.mEditorAutoEdge) Map()->RecomputeTilesAround(tileX, tileY, Map()->GetStyleIndex());
    mState.mEditorUnsaved = 1;
    return;
  }
  if (mState.mEditorTool == EDITOR_TOOL_OBJECTS) {
    if (!onMap) return;
    if (shift) {
      brush.selectedObjects.clear();
      for (std::int32_t n = 0;; ++n) {
        const std::int32_t id = Map()->FindObjectAtTile(tileX, tileY, n);
        if (id < 0) break;
        brush.selectedObjects.push_back(static_cast<std::uint32_t>(id));
      }
      brush.dragX = tileX;
      brush.dragY = tileY;
    } else if (PlaceMapObject()) {
      mState.mEditorUnsaved = 1;
    }
    return;
  }
  if (mState.mEditorTool == EDITOR_TOOL_UNITS) {
    if (mBattle.HelpersTakeClick(tileX, tileY)) return;
    if (shift) {
      // The unit picked follows the pointer until the button is let go.
      const CUnit* unit = onMap ? Map()->GetTile(tileX, tileY).unit : nullptr;
      brush.dragUnit = unit ? unit->GetId() : -1;
      return;
    }
    brush.cursorX = tileX;
    brush.cursorY = tileY;
    EditUnitAtCursor();
    Map()->StoreUnitPlacements(Sides());
    mState.mEditorUnsaved = 1;
    RefreshScenEdUI();
    return;
  }
  if (mState.mEditorTool == EDITOR_TOOL_TEXT_MARKERS && onMap && mEditorPanels) {
    float point[3];
    mBattle.MapPins().TileMarkerPoint(tileX, tileY, 0.0f, point);
    if (mEditorPanels->MoveTextMarker(point, true)) return;
  }
  if (mState.mEditorTool == EDITOR_TOOL_REINFORCEMENTS) {
    if (!onMap) return;
    const std::int32_t group = mEditorPanels ? mEditorPanels->ReinforcementGroup() : 0;
    // Shift takes the unit out of every group.
    const auto code = static_cast<std::uint8_t>(shift ? 0 : (group & 7) + 1);
    GroupUnitAtTile(tileX, tileY, code, true);
    return;
  }
  mState.mEditorPaintLeft = 1;
}

void CBattleEditMode::EditorFrame() {
  if (!mState.mEditorMode || !Map()) return;
  TEditorBrush& brush = mState.mEditorBrush;
  brush.cursorX = mState.mPointerTile[0];
  brush.cursorY = mState.mPointerTile[1];
  brush.firstButton = mState.mEditorPaintLeft;
  brush.secondButton = mState.mEditorPaintRight;
  ChooseBrush(mBattle);

  // Picked objects follow the pointer tile by tile.
  if (!brush.selectedObjects.empty() && brush.cursorX >= 0 &&
      (brush.cursorX != brush.dragX || brush.cursorY != brush.dragY)) {
    brush.dragX = brush.cursorX;
    brush.dragY = brush.cursorY;
    DragMapObjects();
    mState.mEditorUnsaved = 1;
  }
  // A unit picked with Shift follows the pointer where it may stand.
  if (brush.dragUnit >= 0 && Map()->IsOnMap(brush.cursorX, brush.cursorY)) {
    CUnit* unit = mBattle.GetUnit(brush.dragUnit);
    if (unit && (unit->mTileX != brush.cursorX || unit->mTileY != brush.cursorY) &&
        mBattle.CanSpawnOn(unit->mSquadTemplate, brush.cursorX, brush.cursorY)) {
      mBattle.Orders().MoveDeployedUnit(*unit, brush.cursorX, brush.cursorY);
      Map()->StoreUnitPlacements(Sides());
      mState.mEditorUnsaved = 1;
    }
  }
  // A text marker being placed follows the pointer.
  if (mState.mEditorTool == EDITOR_TOOL_TEXT_MARKERS && mEditorPanels && Map()->IsOnMap(brush.cursorX, brush.cursorY)) {
    float point[3];
    mBattle.MapPins().TileMarkerPoint(brush.cursorX, brush.cursorY, 0.0f, point);
    mEditorPanels->MoveTextMarker(point, false);
  }
  if (mState.mEditorTool == EDITOR_TOOL_TILES || mState.mEditorTool == EDITOR_TOOL_SCENARIOS) {
    brush.mode = mState.mEditorTool == EDITOR_TOOL_TILES ? EDITOR_BRUSH_TILES : EDITOR_BRUSH_SCENARIO_MARKS;
    brush.selection = mState.mEditorTileDef;
    if ((brush.firstButton || brush.secondButton) && brush.selection >= 0 && brush.cursorX >= 0) {
      EditorPaintStep();
      mState.mEditorUnsaved = 1;
    }
  }
}

// What the editor's panels change ----------------------------------------------------------------

void CBattleEditMode::SetEditorUnsaved(bool unsaved) { mState.mEditorUnsaved = unsaved ? 1 : 0; }

void CBattleEditMode::SetEditorSet(std::int32_t set) { mState.mEditorSet = set; }

void CBattleEditMode::SetEditorTileDef(std::int32_t def) { mState.mEditorTileDef = def; }

void CBattleEditMode::SetEditorBrushPoint(float x, float y) { mState.mEditorBrush.pointX = x, mState.mEditorBrush.pointY = y; }

void CBattleEditMode::ResetEditorBrushRotation() { mState.mEditorBrush.rotation = 0; }

void CBattleEditMode::RestoreEditorTool() { mState.mEditorTool = mState.mEditorPreviousTool; }

void CBattleEditMode::NextEditorSide() { mState.mEditorSide = (mState.mEditorSide + 1) % 2; }

void CBattleEditMode::SetCopyCornerStep(std::int32_t step) { mState.mCopyCornerStep = step; }

void CBattleEditMode::SetCopySelected(bool selected) { mState.mCopySelected = selected; }

void CBattleEditMode::SetEditorPastePending() { mState.mEditorPastePending = 1; }

// The AI point the player places: `point`, or none when one is being placed already.
void CBattleEditMode::ToggleAIPointPlacing(std::int32_t point) { mState.mAIPointPlacing = mState.mAIPointPlacing >= 0 ? -1 : point; }
