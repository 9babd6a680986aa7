// The scenario editor's brush: its rotation of cell offsets, tile painting at the cursor and
// scenario marks.
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace battletest {
namespace {

// Drives the brush through the battle's edit mode. A test fills the mEditorBrush of the screen
// state, calls RotateEditorOffset or EditorPaintStep, and reads the map back. The brush is state
// that lasts between steps, so a field set once, such as a held button, still counts in the next
// step. Painting tiles also needs the global gTileSets, which LoadTwoCellTile points at the
// fixture's own sets.
class EditorBrushTest : public UnitsFixture {
 protected:
  // The global points at the member sets, so it is cleared here, before the members are destroyed.
  ~EditorBrushTest() override { gTileSets = nullptr; }

  // One tile definition "T" of two cells side by side, (0, 0) and (1, 0).
  void LoadTwoCellTile() {
    std::string tiles = testsupport::MakeTempDir("editor_tiles");
    testsupport::WriteFileBytes(tiles + "/DATA/TILES/A/TILES.TXT",
                                "[T]\nTEXTURE_0_0 atlas\nTEXX_0_0 0\nTEXY_0_0 0\nTERRAIN_0_0 open\n"
                                "TEXTURE_1_0 atlas\nTEXX_1_0 1\nTEXY_1_0 0\nTERRAIN_1_0 open\n");
    worldtest::ScopedFolder inTiles(tiles);
    sets.LoadAll(nullptr);
    gTileSets = &sets;
  }
  std::uint8_t Mark(std::int32_t x, std::int32_t y) { return battle->GetMap()->GetTileDataByte(x, y, 0); }

  CTileSets sets;
};

TEST_F(EditorBrushTest, TheRotationTurnsCellOffsetsByQuarterTurns) {
  struct Case {
    std::int32_t rotation, x, y;
  } cases[] = {{0, 3, 0}, {1, 0, 3}, {2, -3, 0}, {3, 0, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    ScreenState(battle).mEditorBrush.rotation = c.rotation;
    std::int32_t x = 3, y = 0;
    battle->EditMode().RotateEditorOffset(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // For (1, 2) the turns give (-2, 1), (-1, -2) and (2, -1). Both components differ from 0, so a
    // wrong sign or a missed swap shows in either one.
    x = 1, y = 2;   // and a general offset: one turn (x, y) -> (-y, x)
    battle->EditMode().RotateEditorOffset(x, y);
    std::int32_t ex = 1, ey = 2;
    for (std::int32_t k = 0; k < c.rotation; ++k) {
      // ex is overwritten on the next line, while ey still needs its old value.
      const std::int32_t t = ex;
      ex = -ey;
      ey = t;
    }
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
  }
}

TEST_F(EditorBrushTest, PaintingTilesLaysTheDefinitionOutTurnedByTheBrush) {
  LoadTwoCellTile();
  ASSERT_EQ(sets.GetDefCount(), 1u);
  CBattleMap& map = *battle->GetMap();
  const std::uint32_t before = TilePackId(0, 3, 3);   // a cell the brush never paints
  // The four tiles are the two that get painted, (31, 20) where the second cell would lie without
  // the turn, and (0, 40) for the step without a cursor tile.
  for (auto [x, y] : {std::pair{30, 20}, {30, 21}, {31, 20}, {0, 40}}) map.GetTile(x, y).layers[0] = before;
  TEditorBrush& brush = ScreenState(battle).mEditorBrush;
  brush.cursorX = 30;
  brush.cursorY = 20;
  brush.rotation = 1;
  brush.selection = 0;
  // Even with singleCell set, one step lays both cells of the definition, the first of them on the
  // cursor.
  brush.singleCell = 1;
  battle->EditMode().EditorPaintStep();   // no button held: nothing
  EXPECT_EQ(map.GetTile(30, 20).layers[0], before);

  brush.firstButton = 1;
  battle->EditMode().EditorPaintStep();
  EXPECT_EQ(map.GetTile(30, 20).layers[0], TilePackId(0, 0, 0));
  EXPECT_EQ(map.GetTile(30, 21).layers[0], TilePackId(0, 1, 0));   // (1, 0) turned to (0, 1)
  EXPECT_EQ(map.GetTile(31, 20).layers[0], before);
  // The tile stores the brush's turn beside the id, for the same layer.
  EXPECT_EQ(map.GetTile(30, 20).rotation[0], 1);

  // No cursor tile: nothing is painted.
  brush.cursorX = -1;
  // The button is still held and the row is valid, so only the column -1 stops the paint. Tile (0,
  // 40) is the one a cursor clamped to the map would hit.
  brush.cursorY = 40;
  battle->EditMode().EditorPaintStep();
  EXPECT_EQ(map.GetTile(0, 40).layers[0], before);
}

TEST_F(EditorBrushTest, ScenarioMarksStoreTheIndexPlusOneAndTheSecondButtonAdds64) {
  seams.game.missions = {"A", "B", "C"};
  TEditorBrush& brush = ScreenState(battle).mEditorBrush;
  brush.mode = EDITOR_BRUSH_SCENARIO_MARKS;
  brush.cursorX = 25;
  brush.cursorY = 26;
  struct Case {
    const char* what;
    std::int32_t selection;
    bool first, second, erase;
    // Index 2 is stored as 3, and as 3 + 64 = 67 with the second button. Erasing writes 0, so the
    // cases that must change nothing start from 9, which neither painting nor erasing would leave.
    std::uint8_t before, after;
  } cases[] = {
      {"first button", 2, true, false, false, 0, 3},
      {"second button", 2, false, true, false, 0, 67},
      {"first button with Delete", 2, true, false, true, 9, 0},
      {"no button", 2, false, false, false, 9, 9},
      {"an index beyond the campaign's scenarios", 3, true, true, false, 9, 9},
      {"no scenario selected", -1, true, false, false, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    battle->GetMap()->SetTileDataByte(25, 26, 0, c.before);
    brush.selection = c.selection;
    brush.firstButton = c.first;
    brush.secondButton = c.second;
    // Held keys outlast a case. Without this, Delete would stay down for the cases after the
    // erasing one.
    seams.input.held.clear();
    if (c.erase) seams.input.held.insert(EDITOR_ERASE_KEY);
    battle->EditMode().EditorPaintStep();
    EXPECT_EQ(Mark(25, 26), c.after);
  }
  // Without a loaded campaign no mark is painted.
  seams.game.missions.clear();
  // Index 0 is valid in any campaign that has scenarios, so only the emptied list can refuse it.
  brush.selection = 0;
  brush.firstButton = 1;
  battle->GetMap()->SetTileDataByte(25, 26, 0, 9);
  battle->EditMode().EditorPaintStep();
  EXPECT_EQ(Mark(25, 26), 9);
}

}  // namespace
}  // namespace battletest
