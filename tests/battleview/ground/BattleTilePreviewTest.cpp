// The editor's preview of the tile definition about to be painted: its textured cells laid out
// from the cursor tile, turned with the brush, drawn as terrain cells with the tiles' light
// colours (0 off the map) in one terrain batch.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/BattleViewPresenter.h"
#include "support/TestPaths.h"
#include "world/WorldFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battleviewtest {
namespace {

// Lays out a small tile definition as the editor would preview it and compares the drawn cells
// with text lines. The constructor loads two definitions, makes them the global tile sets,
// attaches a presenter to the battle and colours the map so that a tile's colour spells its own
// coordinates. A test then calls Preview, which sets the brush, clears the recording target, runs
// the preview pass and turns the recorded cells into text. The colour in a line therefore tells
// which map tile was read for that cell.
class BattleTilePreviewTest : public BattleViewFixture {
 protected:
  BattleTilePreviewTest() {
    // An upper-layer corner piece: cells (0,0), (1,0) and (0,1) textured, (1,1) left bare.
    std::string tiles = testsupport::MakeTempDir("preview_tiles");
    // The tests select these by position, CORNER as 0 and PLAIN as 1. The TEXX values run from 1
    // to 4 without a repeat, so the t number in a line names the source cell.
    testsupport::WriteFileBytes(tiles + "/DATA/TILES/B/TILES.TXT",
                                "[CORNER]\nLAYER 1\n"
                                "TEXTURE_0_0 1\nTEXX_0_0 1\nTEXY_0_0 0\nTERRAIN_0_0 open\n"
                                "TEXTURE_1_0 1\nTEXX_1_0 2\nTEXY_1_0 0\nTERRAIN_1_0 open\n"
                                "TEXTURE_0_1 1\nTEXX_0_1 3\nTEXY_0_1 0\nTERRAIN_0_1 open\n"
                                "[PLAIN]\nTEXTURE_0_0 1\nTEXX_0_0 4\nTEXY_0_0 0\nTERRAIN_0_0 open\n");
    worldtest::ScopedFolder inTiles(tiles);
    previewSets.LoadAll(nullptr);
    gTileSets = &previewSets;
    ScreenState(battle).mEditorMode = true;
    presenter.Attach(battle);
    presenter.Passes()->SetSceneTarget(&target);
    // Tile (20,30) gets FF00141E, as 20 is 0x14 and 30 is 0x1E. The alpha keeps a map tile's
    // colour from being 0, which is left to mean off the map.
    for (std::int32_t y = 0; y < map->GetHeight(); ++y)
      for (std::int32_t x = 0; x < map->GetWidth(); ++x)
        for (std::uint32_t i = 0; i < 5; ++i) map->GetTile(x, y).vertexColour[i] = 0xFF000000u | (x << 8) | y;
  }
  ~BattleTilePreviewTest() override { presenter.Attach(nullptr); }

  // Each drawn cell as "x,y texX layer r rotation colour".
  std::vector<std::string> Preview(std::int32_t def, std::int32_t x, std::int32_t y, std::int32_t rotation) {
    TEditorBrush& brush = ScreenState(battle).mEditorBrush;
    brush.selection = def;
    brush.cursorX = x;
    brush.cursorY = y;
    brush.rotation = rotation;
    target.Clear();
    presenter.Passes()->DrawTilePreview();
    std::vector<std::string> out;
    for (const TTerrainCellDraw& c : target.cells) {
      char line[64];
      std::snprintf(line, sizeof line, "%d,%d t%u L%d r%d %08X", c.x, c.y, c.cell.texX, c.layer, c.rotation,
                    c.colours[0]);
      out.push_back(line);
      // The text holds the first colour alone, so the other four are compared with it here.
      for (std::uint32_t i = 1; i < 5; ++i) EXPECT_EQ(c.colours[i], c.colours[0]);
    }
    return out;
  }

  CTileSets previewSets;
  CBattleViewPresenter presenter;
};

// A quarter turn takes cell (x, y) to (-y, x). Cell (1,0) lands at 20,31 for rotation 1, at 19,30
// for 2 and at 20,29 for 3.
TEST_F(BattleTilePreviewTest, TheDefinitionsCellsAreLaidOutFromTheCursorTurnedWithTheBrush) {
  struct {
    std::int32_t rotation;
    std::vector<std::string> cells;
  } cases[] = {
      {0, {"20,30 t1 L1 r0 FF00141E", "21,30 t2 L1 r0 FF00151E", "20,31 t3 L1 r0 FF00141F"}},
      {1, {"20,30 t1 L1 r1 FF00141E", "20,31 t2 L1 r1 FF00141F", "19,30 t3 L1 r1 FF00131E"}},
      {2, {"20,30 t1 L1 r2 FF00141E", "19,30 t2 L1 r2 FF00131E", "20,29 t3 L1 r2 FF00141D"}},
      {3, {"20,30 t1 L1 r3 FF00141E", "20,29 t2 L1 r3 FF00141D", "21,30 t3 L1 r3 FF00151E"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Preview(0, 20, 30, c.rotation), c.cells) << "rotation " << c.rotation;
    EXPECT_EQ(target.calls.front(), "begin");
    EXPECT_EQ(target.calls.back(), "flush");
  }
  // A base-layer definition draws as layer 0.
  EXPECT_EQ(Preview(1, 20, 30, 0), (std::vector<std::string>{"20,30 t4 L0 r0 FF00141E"}));
}

// Cells beyond the edge are still drawn, with colour 0. The expected 63 and 64 need a fixture map
// 64 tiles wide.
TEST_F(BattleTilePreviewTest, CellsOffTheMapReadTileData0) {
  const std::int32_t last = map->GetWidth() - 1;
  EXPECT_EQ(Preview(0, last, 0, 0), (std::vector<std::string>{"63,0 t1 L1 r0 FF003F00", "64,0 t2 L1 r0 00000000",
                                                                "63,1 t3 L1 r0 FF003F01"}));
  EXPECT_EQ(Preview(0, 0, 0, 2), (std::vector<std::string>{"0,0 t1 L1 r2 FF000000", "-1,0 t2 L1 r2 00000000",
                                                             "0,-1 t3 L1 r2 00000000"}));
}

TEST_F(BattleTilePreviewTest, NothingWithoutADefinitionToShow) {
  // Two definitions are loaded, so -1 and 2 lie just outside the range; 0x10000 would pass for 0
  // if it were cut to 16 bits.
  for (std::int32_t selection : {-1, 2, 0x10000}) EXPECT_TRUE(Preview(selection, 20, 30, 0).empty()) << selection;
  ScreenState(battle).mEditorBrush.singleCell = 1;
  EXPECT_TRUE(Preview(0, 20, 30, 0).empty());
  // Put back so that the cursor at -1,-1 is the one reason left for the last preview to be empty.
  ScreenState(battle).mEditorBrush.singleCell = 0;
  EXPECT_TRUE(Preview(0, -1, -1, 0).empty());
}

}  // namespace
}  // namespace battleviewtest
