// What the scenario editor's keys do to the scenario: its save, the copy panel and the
// clipboard, the sight of the map, the marks of a chosen rectangle, and a unit's carry-over,
// fixed placement and icon row. The keys themselves are rows of the battle's hot key table.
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
CUnit* CBattleDisplay::EditorKeyUnit() {
  if (CUnit* selected = GetSelectedUnit()) return selected;
  if (!mMap || !mMap->IsOnMap(mPointerTile[0], mPointerTile[1])) return nullptr;
  return mMap->GetTile(mPointerTile[0], mPointerTile[1]).unit;
}

// The scenario as "<campaign>/SCENARIOS/<scenario>.RKM", through the editor's panels.
bool CBattleDisplay::SaveScenario(const char* mapPath) { return mEditorPanels && mEditorPanels->SaveScenario(mapPath); }

void CBattleDisplay::SaveEditedScenario() {
  if (mSetup.scenarioName.empty()) return;
  const std::string path = KernelFormat("%s/SCENARIOS/%s", Game().GetCampaignFolder(), mSetup.scenarioName.c_str());
  SaveScenario((path + ".RKM").c_str());
}

void CBattleDisplay::ToggleCopyPanel() {
  if (mEditorPanels) mEditorPanels->ShowCopyPanel(!UI().IsScreenShown("ScenEdCopy"));
}

void CBattleDisplay::UpdateCopyPanel() {
  if (mEditorPanels && UI().IsScreenShown("ScenEdCopy")) mEditorPanels->ShowCopyPanel(true);
}

// The map clipboard put down centred on the tile under the pointer.
void CBattleDisplay::PasteAtPointer() {
  CClipboard* clipboard = mEditorPanels ? mEditorPanels->Clipboard() : nullptr;
  if (!clipboard || clipboard->GetWidth() <= 0 || !mMap || !mMap->IsOnMap(mPointerTile[0], mPointerTile[1])) return;
  PasteEditorClipboard(*clipboard, mPointerTile[0], mPointerTile[1]);
  RefreshScenEdUI();
}

// Every tile seen by both sides again, as on entering the editor.
void CBattleDisplay::RefreshEditorVisibility() {
  if (!mMap) return;
  mMap->SetAllTilesVisibility(kSeenByAll);
  mRedraw = 1;
}

// The rectangle of the two corners chosen on the map: its tiles take the scenario mark the scenario
// tool has chosen (the tiles where a campaign's carried-over units are put down), or lose theirs.
void CBattleDisplay::FillChosenRectangleMarks() {
  if (!mMap || !mCopySelected) return;
  // The scenario tool's painting, with the first button, over every tile of the rectangle.
  const TEditorBrush kept = mEditorBrush;
  mEditorBrush.mode = EDITOR_BRUSH_SCENARIO_MARKS;
  mEditorBrush.selection = mEditorTileDef;
  mEditorBrush.firstButton = 1;
  mEditorBrush.secondButton = 0;
  const std::int32_t(&c)[2][2] = mCopyCorners;
  for (std::int32_t y = std::min(c[0][1], c[1][1]); y <= std::max(c[0][1], c[1][1]); ++y) {
    for (std::int32_t x = std::min(c[0][0], c[1][0]); x <= std::max(c[0][0], c[1][0]); ++x) {
      mEditorBrush.cursorX = x;
      mEditorBrush.cursorY = y;
      EditorPaintStep();
    }
  }
  mEditorBrush = kept;
  mEditorUnsaved = 1;
}

void CBattleDisplay::ClearChosenRectangleMarks() {
  if (!mMap || !mCopySelected) return;
  const std::int32_t(&c)[2][2] = mCopyCorners;
  for (std::int32_t y = std::min(c[0][1], c[1][1]); y <= std::max(c[0][1], c[1][1]); ++y) {
    for (std::int32_t x = std::min(c[0][0], c[1][0]); x <= std::max(c[0][0], c[1][0]); ++x)
      mMap->SetTileDataByte(x, y, 0, 0);
  }
  mEditorUnsaved = 1;
}

void CBattleDisplay::ToggleUnitCarryOver() {
  CUnit* unit = EditorKeyUnit();
  if (!unit || !mMap) return;
  unit->SetAttrib("System_Carryover", unit->GetAttrib("System_Carryover") != 0 ? 0 : 1);
  mMap->StoreUnitPlacements(mSides);
  mEditorUnsaved = 1;
}

void CBattleDisplay::ToggleUnitFixed() {
  CUnit* unit = EditorKeyUnit();
  if (!unit || !mMap) return;
  unit->mReinforcement ^= 1;
  mMap->StoreUnitPlacements(mSides);
  mEditorUnsaved = 1;
  RefreshScenEdPoints();
}

// The unit's icon row, -1 to 2: the row of the icon sheet its icons are drawn from.
void CBattleDisplay::SetUnitIconRow(std::int32_t row) {
  // The row is the byte the unit keeps with a campaign's carried-over units, read as signed.
  if (CUnit* unit = EditorKeyUnit()) unit->mTextureVariant = row & 0xFF;
}
