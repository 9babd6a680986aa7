// The scenario editor's painting at the cursor and the rotation of its brush.
#include "battle/editor/BattleEditMode.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/GameContext.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/units/WorldMath.h"

// a cell offset turned by the brush's rotation, and the painting at the cursor once a frame in
// editor mode.
void CBattleEditMode::RotateEditorOffset(std::int32_t& x, std::int32_t& y) const {
  RotateQuarterTurns(mState.mEditorBrush.rotation, x, y);
}

void CBattleEditMode::EditorPaintStep() {
  const TEditorBrush& brush = mState.mEditorBrush;
  if (!Map() || brush.cursorX < 0) return;
  const std::int32_t x = brush.cursorX, y = brush.cursorY;
  if (brush.mode == EDITOR_BRUSH_TILES) {
    if (!brush.firstButton) return;
    if (brush.singleCell) {
      mBattle.PlaceTile(brush.selection, x, y, brush.rotation, mState.mEditorAutoEdge != 0);
      return;
    }
    std::uint32_t value = static_cast<std::uint32_t>(brush.selection) << 16;
    std::int32_t rotation = brush.rotation;
    if (gTileSets && brush.tileSet >= 0 && static_cast<std::uint32_t>(brush.tileSet) < gTileSets->GetSetCount()) {
      Map()->AutoSelectTileVariant(value, rotation, x, y);
    }
    mBattle.PlaceTile(static_cast<std::int32_t>(value), x, y, rotation, mState.mEditorAutoEdge != 0);
    return;
  }
  if (brush.mode != EDITOR_BRUSH_SCENARIO_MARKS || !Map()->IsOnMap(x, y)) return;
  // A mark names a scenario of the loaded campaign; none is painted without one.
  if (brush.selection < 0 || brush.selection >= mBattle.Game().GetMissionCount()) return;
  const auto mark = static_cast<std::uint8_t>(brush.selection + 1);
  if (brush.firstButton) Map()->SetTileDataByte(x, y, 0, mBattle.Input().IsKeyDown(EDITOR_ERASE_KEY) ? 0 : mark);
  if (brush.secondButton) Map()->SetTileDataByte(x, y, 0, mark | SCENARIO_MARK_ALTERNATE);
}
