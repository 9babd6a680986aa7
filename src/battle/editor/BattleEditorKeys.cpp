// What the scenario editor's keys do to the scenario: its save, the copy panel and the
// clipboard, the sight of the map, the marks of a chosen rectangle, and a unit's carry-over,
// fixed placement and icon row. The keys themselves are rows of the battle's hot key table.
#include "battle/editor/BattleEditMode.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattleUI.h"
#include "battle/seams/EditorPanels.h"
#include "battle/seams/GameContext.h"
#include "kernel/text/KernelText.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"

#include <algorithm>
#include <string>

namespace {

// Every side sees every tile while the map is edited.
constexpr std::uint32_t kSeenByAll = 0xFFFFFFFFu;

}  // namespace

// The unit they change: the selected one, else the one under the pointer.
CUnit* CBattleEditMode::EditorKeyUnit() {
  if (CUnit* selected = mBattle.GetSelectedUnit()) return selected;
  if (!Map() || !Map()->IsOnMap(mState.mPointerTile[0], mState.mPointerTile[1])) return nullptr;
  return Map()->GetTile(mState.mPointerTile[0], mState.mPointerTile[1]).unit;
}

// The scenario as "<campaign>/SCENARIOS/<scenario>.RKM", through the editor's panels.
bool CBattleEditMode::SaveScenario(const char* mapPath) { return mEditorPanels && mEditorPanels->SaveScenario(mapPath); }

void CBattleEditMode::SaveEditedScenario() {
  if (mState.mSetup.scenarioName.empty()) return;
  const std::string path = KernelFormat("%s/SCENARIOS/%s", mBattle.Game().GetCampaignFolder(), mState.mSetup.scenarioName.c_str());
  SaveScenario((path + ".RKM").c_str());
}

void CBattleEditMode::ToggleCopyPanel() {
  if (mEditorPanels) mEditorPanels->ShowCopyPanel(!mBattle.UI().IsScreenShown("ScenEdCopy"));
}

void CBattleEditMode::UpdateCopyPanel() {
  if (mEditorPanels && mBattle.UI().IsScreenShown("ScenEdCopy")) mEditorPanels->ShowCopyPanel(true);
}

// The map clipboard put down centred on the tile under the pointer.
void CBattleEditMode::PasteAtPointer() {
  CClipboard* clipboard = mEditorPanels ? mEditorPanels->Clipboard() : nullptr;
  if (!clipboard || clipboard->GetWidth() <= 0 || !Map() || !Map()->IsOnMap(mState.mPointerTile[0], mState.mPointerTile[1])) return;
  PasteEditorClipboard(*clipboard, mState.mPointerTile[0], mState.mPointerTile[1]);
  RefreshScenEdUI();
}

// Every tile seen by both sides again, as on entering the editor.
void CBattleEditMode::RefreshEditorVisibility() {
  if (!Map()) return;
  Map()->SetAllTilesVisibility(kSeenByAll);
  mState.mRedraw = 1;
}

// The rectangle of the two corners chosen on the map: its tiles take the scenario mark the scenario
// tool has chosen (the tiles where a campaign's carried-over units are put down), or lose theirs.
void CBattleEditMode::FillChosenRectangleMarks() {
  if (!Map() || !mState.mCopySelected) return;
  // The scenario tool's painting, with the first button, over every tile of the rectangle.
  const TEditorBrush kept = mState.mEditorBrush;
  mState.mEditorBrush.mode = EDITOR_BRUSH_SCENARIO_MARKS;
  mState.mEditorBrush.selection = mState.mEditorTileDef;
  mState.mEditorBrush.firstButton = 1;
  mState.mEditorBrush.secondButton = 0;
  const std::int32_t(&c)[2][2] = mState.mCopyCorners;
  for (std::int32_t y = std::min(c[0][1], c[1][1]); y <= std::max(c[0][1], c[1][1]); ++y) {
    for (std::int32_t x = std::min(c[0][0], c[1][0]); x <= std::max(c[0][0], c[1][0]); ++x) {
      mState.mEditorBrush.cursorX = x;
      mState.mEditorBrush.cursorY = y;
      EditorPaintStep();
    }
  }
  mState.mEditorBrush = kept;
  mState.mEditorUnsaved = 1;
}

void CBattleEditMode::ClearChosenRectangleMarks() {
  if (!Map() || !mState.mCopySelected) return;
  const std::int32_t(&c)[2][2] = mState.mCopyCorners;
  for (std::int32_t y = std::min(c[0][1], c[1][1]); y <= std::max(c[0][1], c[1][1]); ++y) {
    for (std::int32_t x = std::min(c[0][0], c[1][0]); x <= std::max(c[0][0], c[1][0]); ++x)
      Map()->SetTileDataByte(x, y, 0, 0);
  }
  mState.mEditorUnsaved = 1;
}

void CBattleEditMode::ToggleUnitCarryOver() {
  CUnit* unit = EditorKeyUnit();
  if (!unit || !Map()) return;
  unit->SetAttrib("System_Carryover", unit->GetAttrib("System_Carryover") != 0 ? 0 : 1);
  Map()->StoreUnitPlacements(Sides());
  mState.mEditorUnsaved = 1;
}

void CBattleEditMode::ToggleUnitFixed() {
  CUnit* unit = EditorKeyUnit();
  if (!unit || !Map()) return;
  unit->mReinforcement ^= 1;
  Map()->StoreUnitPlacements(Sides());
  mState.mEditorUnsaved = 1;
  RefreshScenEdPoints();
}

// The unit's icon row, -1 to 2: the row of the icon sheet its icons are drawn from.
void CBattleEditMode::SetUnitIconRow(std::int32_t row) {
  // The row is the byte the unit keeps with a campaign's carried-over units, read as signed.
  if (CUnit* unit = EditorKeyUnit()) unit->mTextureVariant = row & 0xFF;
}
