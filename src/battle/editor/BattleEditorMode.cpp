// The battle screen in scenario-editor mode: entering it, the map tools the editor's clicks
// reach, and the brush that follows the pointer once a frame.
#include "battle/BattleDisplay.h"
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

// Into editor mode: every tile seen by both sides, the order buttons hidden, "ScenEd" shown and
// refreshed, the turn counter at -2.
void CBattleDisplay::EnterScenarioEditor() {
  if (!mEditorAllowed) return;
  mEditorMode = 1;
  if (mParticles) mParticles->ClearEmitters();
  if (mMap) mMap->SetAllTilesVisibility(kSeenByAll);
  RefreshScenEdPoints();
  for (CUIObject* button : mOrderButtons) {
    if (button) button->SetVisible(false, true);
  }
  CreateMapUnits();
  UI().ShowScreen("ScenEd");
  RefreshScenEdUI();
  // The map takes clicks as a battle's first turn does: a phase left at force purchase would
  // keep the force screen's background over the map.
  mHalfTurn = kEditorTurn;
  StartFirstTurn();
  EndTurn();
  SetCurrentSelectedUnit(-1);
}

// The main panel's refresh and its points' (nothing without panels).
void CBattleDisplay::RefreshScenEdUI() {
  if (mEditorPanels) mEditorPanels->RefreshMainPanel();
}

void CBattleDisplay::RefreshScenEdPoints() {
  if (mEditorPanels) mEditorPanels->RefreshPoints();
}

// A control of the editor's own handlers (the co-op, copy and map-wide panels), handed to the
// panels; true when it was theirs.
bool CBattleDisplay::OnEditorPanelCommand(const CUIEvent& event, CUIObject* control) {
  if (!control || !mEditorPanels) return false;
  return mEditorPanels->OnCommand(event, *control);
}

// The editor's map tools: a button pressed or released on the map with the hovered tile (-1 none)
// and whether Ctrl is held; and, once a frame in editor mode, the brush follows the pointer and
// paints while a button is held.
void CBattleDisplay::OnEditorClick(std::uint32_t message, std::int32_t tileX, std::int32_t tileY, bool ctrl) {
  if (!mEditorMode || !mMap) return;
  const bool shift = Input().IsKeyDown(BATTLE_KEY_SHIFT);
  const bool onMap = mMap->IsOnMap(tileX, tileY);
  TEditorBrush& brush = mEditorBrush;
  if (message == WM_LBUTTONUP) {
    mEditorPaintLeft = 0;
    brush.selectedObjects.clear();
    brush.dragX = brush.dragY = -1;
    brush.dragUnit = -1;
    return;
  }
  if (message == WM_RBUTTONUP) {
    mEditorPaintRight = 0;
    return;
  }
  if (message == WM_RBUTTONDOWN) {
    if (PluginClick(tileX, tileY, 1)) return;
    if (mAIPointPlacing >= 0) {
      mAIPointPlacing = -1;
    } else if (mEditorTool == EDITOR_TOOL_REINFORCEMENTS) {
      if (onMap) GroupUnitAtTile(tileX, tileY, 0, false);
    } else if (ctrl && onMap) {
      mMap->AdjustTileHeight(tileX, tileY, -1, false);
      if (mEditorAutoEdge) mMap->RecomputeTilesAround(tileX, tileY, mMap->GetStyleIndex());
    } else {
      mEditorPaintRight = 1;
    }
    return;
  }
  if (message != WM_LBUTTONDOWN) return;
  ChooseBrush(*this);

  if (PluginClick(tileX, tileY, ctrl ? 1 : 0)) return;
  if (mAIPointPlacing >= 0) {
    if (onMap && mAIPointPlacing < static_cast<std::int32_t>(MAX_AI_POINTS)) {
      mMap->mAIPoints[mAIPointPlacing] = MapAIPoint{tileX, tileY};
      mEditorUnsaved = 1;
    }
    mAIPointPlacing = -1;
    return;
  }
  // While a team panel is open the map's clicks give its team; the panel stays in that mode.
  if (const std::int32_t teamPanel = mEditorPanels ? mEditorPanels->TeamPanel() : 0) {
    if (AssignUnitTeam(tileX, tileY, teamPanel, mEditorPanels->CurrentTeam(), ctrl)) RefreshScenEdPoints();
    return;
  }
  if (mEditorPastePending) {
    if (!onMap) return;
    mEditorPastePending = 0;
    if (CClipboard* clipboard = mEditorPanels ? mEditorPanels->Clipboard() : nullptr)
      PasteEditorClipboard(*clipboard, tileX, tileY);
    UI().HideScreen("ScenEdCopy");
    RefreshScenEdUI();
    return;
  }
  if (mCopyCornerStep != 0) {
    if (!onMap) return;
    std::int32_t corner = mCopyCornerStep == 1 ? 0 : 1;
    if (mCopyCornerStep == 3) {
      // The nearer corner moves; on a tie the second.
      const auto distance = [&](std::int32_t c) {
        const std::int64_t dx = mCopyCorners[c][0] - tileX, dy = mCopyCorners[c][1] - tileY;
        return dx * dx + dy * dy;
      };
      corner = distance(0) < distance(1) ? 0 : 1;
    }
    mCopyCorners[corner][0] = tileX;
    mCopyCorners[corner][1] = tileY;
    if (mCopyCornerStep < 3) ++mCopyCornerStep;
    mCopySelected = mCopyCornerStep == 3;
    return;
  }
  if (mEditorTool == EDITOR_TOOL_TILES && ctrl) {
    if (!onMap) return;
    mMap->AdjustTileHeight(tileX, tileY, shift ? -1 : 1, false);
    if (mEditorAutoEdge) mMap->RecomputeTilesAround(tileX, tileY, mMap->GetStyleIndex());
    mEditorUnsaved = 1;
    return;
  }
  if (mEditorTool == EDITOR_TOOL_OBJECTS) {
    if (!onMap) return;
    if (shift) {
      brush.selectedObjects.clear();
      for (std::int32_t n = 0;; ++n) {
        const std::int32_t id = mMap->FindObjectAtTile(tileX, tileY, n);
        if (id < 0) break;
        brush.selectedObjects.push_back(static_cast<std::uint32_t>(id));
      }
      brush.dragX = tileX;
      brush.dragY = tileY;
    } else if (PlaceMapObject()) {
      mEditorUnsaved = 1;
    }
    return;
  }
  if (mEditorTool == EDITOR_TOOL_UNITS) {
    if (HelpersTakeClick(tileX, tileY)) return;
    if (shift) {
      // The unit picked follows the pointer until the button is let go.
      const CUnit* unit = onMap ? mMap->GetTile(tileX, tileY).unit : nullptr;
      brush.dragUnit = unit ? unit->GetId() : -1;
      return;
    }
    brush.cursorX = tileX;
    brush.cursorY = tileY;
    EditUnitAtCursor();
    mMap->StoreUnitPlacements(mSides);
    mEditorUnsaved = 1;
    RefreshScenEdUI();
    return;
  }
  if (mEditorTool == EDITOR_TOOL_TEXT_MARKERS && onMap && mEditorPanels) {
    float point[3];
    TileMarkerPoint(tileX, tileY, 0.0f, point);
    if (mEditorPanels->MoveTextMarker(point, true)) return;
  }
  if (mEditorTool == EDITOR_TOOL_REINFORCEMENTS) {
    if (!onMap) return;
    const std::int32_t group = mEditorPanels ? mEditorPanels->ReinforcementGroup() : 0;
    // Shift takes the unit out of every group.
    const auto code = static_cast<std::uint8_t>(shift ? 0 : (group & 7) + 1);
    GroupUnitAtTile(tileX, tileY, code, true);
    return;
  }
  mEditorPaintLeft = 1;
}

void CBattleDisplay::EditorFrame() {
  if (!mEditorMode || !mMap) return;
  TEditorBrush& brush = mEditorBrush;
  brush.cursorX = mPointerTile[0];
  brush.cursorY = mPointerTile[1];
  brush.firstButton = mEditorPaintLeft;
  brush.secondButton = mEditorPaintRight;
  ChooseBrush(*this);

  // Picked objects follow the pointer tile by tile.
  if (!brush.selectedObjects.empty() && brush.cursorX >= 0 &&
      (brush.cursorX != brush.dragX || brush.cursorY != brush.dragY)) {
    brush.dragX = brush.cursorX;
    brush.dragY = brush.cursorY;
    DragMapObjects();
    mEditorUnsaved = 1;
  }
  // A unit picked with Shift follows the pointer where it may stand.
  if (brush.dragUnit >= 0 && mMap->IsOnMap(brush.cursorX, brush.cursorY)) {
    CUnit* unit = GetUnit(brush.dragUnit);
    if (unit && (unit->mTileX != brush.cursorX || unit->mTileY != brush.cursorY) &&
        CanSpawnOn(unit->mSquadTemplate, brush.cursorX, brush.cursorY)) {
      MoveDeployedUnit(*unit, brush.cursorX, brush.cursorY);
      mMap->StoreUnitPlacements(mSides);
      mEditorUnsaved = 1;
    }
  }
  // A text marker being placed follows the pointer.
  if (mEditorTool == EDITOR_TOOL_TEXT_MARKERS && mEditorPanels && mMap->IsOnMap(brush.cursorX, brush.cursorY)) {
    float point[3];
    TileMarkerPoint(brush.cursorX, brush.cursorY, 0.0f, point);
    mEditorPanels->MoveTextMarker(point, false);
  }
  if (mEditorTool == EDITOR_TOOL_TILES || mEditorTool == EDITOR_TOOL_SCENARIOS) {
    brush.mode = mEditorTool == EDITOR_TOOL_TILES ? EDITOR_BRUSH_TILES : EDITOR_BRUSH_SCENARIO_MARKS;
    brush.selection = mEditorTileDef;
    if ((brush.firstButton || brush.secondButton) && brush.selection >= 0 && brush.cursorX >= 0) {
      EditorPaintStep();
      mEditorUnsaved = 1;
    }
  }
}
