// The scenario editor's painting at the cursor and the rotation of its brush.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/GameContext.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/units/WorldMath.h"

// a cell offset turned by the brush's rotation, and the painting at the cursor once a frame in
// editor mode.
void CBattleDisplay::RotateEditorOffset(std::int32_t& x, std::int32_t& y) const {
  RotateQuarterTurns(mEditorBrush.rotation, x, y);
}

void CBattleDisplay::EditorPaintStep() {
  const TEditorBrush& brush = mEditorBrush;
  if (!mMap || brush.cursorX < 0) return;
  const std::int32_t x = brush.cursorX, y = brush.cursorY;
  if (brush.mode == EDITOR_BRUSH_TILES) {
    if (!brush.firstButton) return;
    if (brush.singleCell) {
      PlaceTile(brush.selection, x, y, brush.rotation, mEditorAutoEdge != 0);
      return;
    }
    std::uint32_t value = static_cast<std::uint32_t>(brush.selection) << 16;
    std::int32_t rotation = brush.rotation;
    if (gTileSets && brush.tileSet >= 0 && static_cast<std::uint32_t>(brush.tileSet) < gTileSets->GetSetCount()) {
      mMap->AutoSelectTileVariant(value, rotation, x, y);
    }
    PlaceTile(static_cast<std::int32_t>(value), x, y, rotation, mEditorAutoEdge != 0);
    return;
  }
  if (brush.mode != EDITOR_BRUSH_SCENARIO_MARKS || !mMap->IsOnMap(x, y)) return;
  // A mark names a scenario of the loaded campaign; none is painted without one.
  if (brush.selection < 0 || brush.selection >= Game().GetMissionCount()) return;
  const auto mark = static_cast<std::uint8_t>(brush.selection + 1);
  if (brush.firstButton) mMap->SetTileDataByte(x, y, 0, Input().IsKeyDown(EDITOR_ERASE_KEY) ? 0 : mark);
  if (brush.secondButton) mMap->SetTileDataByte(x, y, 0, mark | SCENARIO_MARK_ALTERNATE);
}
