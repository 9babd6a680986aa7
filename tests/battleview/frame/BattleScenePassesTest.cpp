// The battle's scene passes: the order of layers, craters, fog and shadows; which cells are
// drawn and shaded; the whole-map box; the crater hash; the tile display, the border and the
// tracer lines.
#include "battleview/BattleViewFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "battleview/frame/BattleScenePasses.h"
#include "engine/ground/TileOverlay.h"
#include "kernel/maths/KernelRandom.h"
#include "world/combat/Combat.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

namespace battleviewtest {
namespace {

using ::testing::ElementsAreArray;

// Marks a layer word as in use. The upper-layer test draws a hedge with this bit and leaves out
// the same hedge without it; ground words such as kPond are drawn without it.
constexpr std::uint32_t kUsed = 0x80000000u;
constexpr std::uint32_t kGrass = TilePackId(0, 0, 0);
constexpr std::uint32_t kPond = TilePackId(1, 0, 0);
constexpr std::uint32_t kHedge = TilePackId(2, 0, 0);

// Each test sets tiles and screen state, runs a pass, then reads what the fixture's target
// recorded: `calls` for the order of operations, `cells` and `quads` for what was drawn.
class BattleScenePassesTest : public BattleViewFixture {
 protected:
  // Clears the target first, so the result holds this render alone. The returned calls are a copy,
  // while `target.cells` stays filled for tests that look at single cells.
  std::vector<std::string> Render(const CVisibleTiles& visible, const TBattlePassView& view = {}) {
    target.Clear();
    passes.RenderScene(*battle, visible, view);
    return target.calls;
  }
  // The drawn cells of a layer that lie on row y.
  std::vector<std::string> Row(std::int32_t layer, std::int32_t y) {
    std::vector<std::string> out;
    for (const TTerrainCellDraw& c : target.cells) {
      if (c.layer == layer && c.y == y) out.push_back(std::to_string(c.x));
    }
    return out;
  }
  // Gives a texture's handle as text, the form in which the recorded calls name it, so
  // expectations can be written with file names.
  std::string Tex(const char* name) { return std::to_string(Texture(name)); }

  CBattleScenePasses passes{target};
};

TEST_F(BattleScenePassesTest, TheSceneDrawsLayersThenCratersThenFogThenTwoShadowPasses) {
  // The damage value picks the crater picture's row and the tile's hash its column: 0x80 gives row
  // 2, as 0x40 gives row 1 in a later test, and CraterCell(30, 20) is 2, hence the "(2,2)"
  // expected below.
  map->GetTile(30, 20).damage = 0x80;
  See(30, 20);
  const std::string ground = "cell 0 30,20 tex " + Tex("TEX1.tga") + " (1,2) r 0 shade 0";
  const std::string crater = "cell 1 30,20 tex " + Tex("CRATERS.TGA") + " (2,2) r 0 shade 0";
  // Three terrain layers and then the craters, each in its own begin and flush. The two upper
  // layers are empty here, yet their batches are still opened and flushed.
  const std::vector<std::string> layers = {"begin", ground, "flush", "begin", "flush", "begin", "flush",
                                           "begin", crater, "flush"};
  // The receiver pass leaves out a tile that neither the fog nor a shadow reaches.
  const std::vector<std::string> shadows = {"shadows", "begin shadow", "shadow 30,20", "flush shadow",
                                            "finish shadows"};
  const std::vector<std::string> noShadow = {"shadows", "begin shadow", "flush shadow", "finish shadows"};
  // The tile light pass only adds the fog's colour: it draws no tile the fog leaves alone.
  const std::vector<std::string> second = {"begin shadow", "shadow 30,20", "flush shadow"};
  const std::vector<std::string> nothingAdded = {"begin shadow", "flush shadow"};
  // The first columns are input. `fog` is the expected outcome: the editor, the 2D view and the
  // no-fog key each turn it off. The last two say whether fog and shadow reach the single drawn
  // tile.
  struct Case {
    const char* what;
    std::int32_t shadowType;
    bool editor, view2D, noFog;
    bool fog;
    std::uint32_t fogColour;
    bool tileInFog;
    bool shadowOnTile;
  } cases[] = {
      {"plain", 0, false, false, false, true, 0xFF405060u, true, true},
      {"shadows", 1, false, false, false, true, 0xFF405060u, true, true},
      {"shadows under a black fog", 1, false, false, false, true, 0xFF000000u, true, true},
      {"shadows on a tile nearer than the fog", 1, false, false, false, true, 0xFF405060u, false, true},
      {"shadows, none on a tile in the fog", 1, false, false, false, true, 0xFF405060u, true, false},
      {"shadows, none on a tile nearer than the fog", 1, false, false, false, true, 0xFF405060u, false, false},
      {"shadows in the editor", 2, true, false, false, false, 0xFF405060u, true, true},
      {"shadows in the editor, none on the tile", 2, true, false, false, false, 0xFF405060u, true, false},
      {"the debug no-fog key", 0, false, false, true, false, 0xFF405060u, true, true},
      {"the 2D view with shadows", 1, false, true, false, false, 0xFF405060u, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mEditorMode = c.editor;
    // Names the one tile the target reports as free of fog, and below that the one free of shadow.
    // A coordinate of -1 matches no tile, so then every tile counts as reached.
    target.fogFreeX = c.tileInFog ? -1 : 30;
    target.fogFreeY = c.tileInFog ? -1 : 20;
    target.shadowFreeX = c.shadowOnTile ? -1 : 30;
    target.shadowFreeY = c.shadowOnTile ? -1 : 20;
    TBattlePassView view;
    view.shadowType = c.shadowType;
    view.view2D = c.view2D;
    view.noFog = c.noFog;
    view.fogColour = c.fogColour;
    std::vector<std::string> expected = {"scene"};
    // With shadows on, the ground is drawn with the fog switched off, and the fog comes on after
    // the craters. Without shadows the list ends at the fog call that follows.
    if (c.shadowType) expected.push_back("fog off");
    expected.insert(expected.end(), layers.begin(), layers.end());
    expected.push_back(c.fog ? "fog on" : "fog flag off");
    if (c.shadowType) {
      // The tile is drawn in the receiver pass if a shadow or the fog reaches it. In the editor
      // there is no fog, so a tile without a shadow is left out even though `tileInFog` is true.
      const bool received = c.shadowOnTile || (c.fog && c.tileInFog);
      // Both branches are named vectors of the same type, so the choice yields the vector itself
      // and not a copy; begin() and end() therefore belong to the same object.
      expected.insert(expected.end(), (received ? shadows : noShadow).begin(), (received ? shadows : noShadow).end());
      if (c.fog) expected.push_back("fog on " + target.Hex(c.fogColour));
      // The mask drops the alpha byte: 0xFF000000 leaves 0, so a black fog has nothing to add and
      // the second pass opens and flushes an empty batch.
      const bool added = c.fog && (c.fogColour & 0xFFFFFFu) != 0 && c.tileInFog;
      expected.insert(expected.end(), (added ? second : nothingAdded).begin(), (added ? second : nothingAdded).end());
    }
    EXPECT_THAT(Render(Only(30, 20), view), ElementsAreArray(expected));
  }
}

// A layer's cells reach the batch grouped by texture, water first, so that a batch breaks once
// a texture; within a group they keep the row order.
TEST_F(BattleScenePassesTest, ALayersCellsComeGroupedByTextureWaterFirst) {
  // The two ponds lie far apart with grass between them in row order, so they can come first only
  // through the grouping. Between themselves they keep row order, y 20 before y 40, although 31 is
  // the larger x.
  map->GetTile(31, 20).layers[0] = kPond;
  map->GetTile(5, 40).layers[0] = kPond;
  Render(All());
  std::vector<std::string> order;
  for (const TTerrainCellDraw& c : target.cells) {
    if (c.layer == 0) order.push_back(std::to_string(c.x) + "," + std::to_string(c.y));
  }
  // Stops the test before the indexing below could run past a short list.
  ASSERT_GT(order.size(), 3u);
  EXPECT_EQ(order[0], "31,20");
  EXPECT_EQ(order[1], "5,40");
  EXPECT_EQ(order[2], "0,0");
  std::vector<std::string> flushes;
  for (const std::string& call : target.calls) {
    if (call == "flush") flushes.push_back(call);
  }
  EXPECT_EQ(flushes.size(), 4u);  // three layers and the craters, each one batch here
}

TEST_F(BattleScenePassesTest, UpperLayersNeedTheUsedBitAndCratersSkipWaterAndHiddenDamage) {
  // Two equal hedges that differ in the used bit alone: the one at 30,20 must appear, with its
  // layer's own rotation of 3, and the one at 31,20 must not.
  map->GetTile(30, 20).layers[1] = kHedge | kUsed;
  map->GetTile(31, 20).layers[1] = kHedge;   // a left-over word of a cleared layer
  map->GetTile(30, 20).rotation[1] = 3;
  map->GetTile(32, 20).layers[0] = kPond;
  // Three neighbours get the same damage, and each of the first two has one reason to show no
  // crater: 32 is water and 33 hides its damage. So 34 alone is left with one.
  for (std::int32_t x = 32; x <= 34; ++x) map->GetTile(x, 20).damage = 0x40;
  map->GetTile(33, 20).objectFlags = 1;       // HIDEDAMAGE
  const CVisibleTiles all = All();
  Render(all);
  std::vector<std::string> upper;
  for (const TTerrainCellDraw& c : target.cells) {
    if (c.layer == 1) upper.push_back(std::to_string(c.x) + "," + std::to_string(c.y) + " tex " +
                                      std::to_string(c.cell.texture) + " r " + std::to_string(c.rotation));
  }
  EXPECT_THAT(upper, ElementsAreArray({"30,20 tex " + Tex("TEX3.tga") + " r 3",
                                       "34,20 tex " + Tex("CRATERS.TGA") + " r 0"}));
  // The crater cell carries the set's mask, terrain 0 and the textured flag.
  const TTerrainCellDraw& crater = target.cells[std::find_if(target.cells.begin(), target.cells.end(),
                                                             [](const TTerrainCellDraw& c) { return c.x == 34 && c.layer == 1; }) -
                                                target.cells.begin()];
  EXPECT_EQ(crater.cell.mask, Texture("CRATERS_M.TGA"));
  EXPECT_EQ(crater.cell.terrain, 0);
  // Damage 0x40 shifted down by six bits is 1, the row of the crater picture.
  EXPECT_EQ(crater.cell.texY, 1);
  EXPECT_EQ(crater.cell.flags, TILE_CELL_TEXTURED);
  EXPECT_EQ(target.cells.size(), 64u * 64u + 2u);   // every ground cell, one hedge, one crater
  // A cell without a texture is not drawn.
  map->GetTile(40, 40).layers[0] = TilePackId(0, 1, 1);
  Render(all);
  // One fewer than before: the ground cell at 40,40 is gone, while the hedge and the crater
  // remain.
  EXPECT_EQ(target.cells.size(), 64u * 64u + 1u);
}

TEST_F(BattleScenePassesTest, UnseenTilesAreShadedUnlessOverlaysAreHiddenButTheBandAlwaysIs) {
  See(30, 20);
  See(16, 20);
  // `shade` is the expected result. Play runs from 16 to 47, and the cases shade its outermost
  // ring like the band beyond it, even where the tile is seen (16,20) or overlays are hidden
  // (30,47). One step further in, at 30,46, hidden overlays lift the shading. With `fogShading`
  // off nothing is shaded, the band included.
  struct Case {
    const char* what;
    std::int32_t x, y;
    bool hideOverlays, fogShading, shade;
  } cases[] = {
      {"seen", 30, 20, false, true, false},
      {"unseen", 31, 20, false, true, true},
      {"unseen, overlays hidden", 31, 20, true, true, false},
      {"first ring of play, seen", 16, 20, false, true, true},
      {"border band, overlays hidden", 10, 20, true, true, true},
      {"last row of play", 30, 47, true, true, true},
      {"inside the ring", 30, 46, true, true, false},
      {"no fog-of-war shading", 31, 20, false, false, false},
      {"band without fog-of-war shading", 10, 20, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBattlePassView view;
    view.hideOverlays = c.hideOverlays;
    view.fogShading = c.fogShading;
    Render(Only(c.x, c.y), view);
    ASSERT_EQ(target.cells.size(), 1u);
    EXPECT_EQ(target.cells[0].shade, c.shade);
  }
  // A unit forced visible on an unseen tile counts as seen.
  battletest::UnitsFixture::Made(1, "SCOUT", 31, 20).mForceVisible = 1;
  Render(Only(31, 20));
  EXPECT_FALSE(target.cells[0].shade);
}

TEST_F(BattleScenePassesTest, WholeMapViewsKeepTheSceneOffTheBorderBand) {
  // The same set serves every case, so a case that narrowed it for good would spoil the next
  // full-map one: "briefing state 1" must reach 0 to 63 again after a case held to 16 to 47.
  const CVisibleTiles all = All();
  struct Case {
    const char* what;
    std::int32_t phase, briefing, mapView;
    std::int32_t low, high;
  } cases[] = {
      {"turns", BATTLE_PHASE_TURNS, 0, 0, 0, 63},
      {"phase 2", BATTLE_PHASE_NO_MAP_INPUT, 0, 0, 16, 47},
      {"briefing over the whole map", BATTLE_PHASE_TURNS, 2, 0, 16, 47},
      {"briefing state 1", BATTLE_PHASE_TURNS, 1, 0, 0, 63},
      {"map view", BATTLE_PHASE_DEPLOYMENT, 0, 1, 16, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mPhase = c.phase;
    TBattlePassView view;
    view.briefingState = c.briefing;
    view.mapViewState = c.mapView;
    Render(all, view);
    // The starting values lie outside the 64 by 64 map, so a render that draws nothing leaves 99
    // and -1 and fails the checks.
    std::int32_t minX = 99, minY = 99, maxX = -1, maxY = -1;
    for (const TTerrainCellDraw& cell : target.cells) {
      minX = std::min(minX, cell.x);
      minY = std::min(minY, cell.y);
      maxX = std::max(maxX, cell.x);
      maxY = std::max(maxY, cell.y);
    }
    EXPECT_EQ(minX, c.low);
    EXPECT_EQ(minY, c.low);
    EXPECT_EQ(maxX, c.high);
    EXPECT_EQ(maxY, c.high);
  }
  // The visible set's own box is left as it was.
  EXPECT_EQ(all.mMinX, 0);
  EXPECT_EQ(all.mMaxY, 63);
}

TEST_F(BattleScenePassesTest, TheCraterCellIsAFixedHashOfTheTileAndMovesNoGenerator) {
  struct Case {
    // The expected cells are fixed numbers, so a change to the hash, which would alter the craters
    // shown on existing maps, fails here.
    std::int32_t x, y;
    std::uint32_t cell;
  } cases[] = {{30, 20, 2}, {31, 20, 7}, {20, 30, 2}, {0, 0, 6}};
  for (const Case& c : cases) EXPECT_EQ(CBattleScenePasses::CraterCell(c.x, c.y), c.cell) << c.x << "," << c.y;

  for (std::int32_t x = 20; x < 40; ++x) map->GetTile(x, 30).damage = 0xC0;
  // Both seeds are taken before two full renders with twenty craters in view, so even one random
  // draw made while choosing a crater picture would show at the end.
  const std::uint32_t shared = RandomSeed();
  const std::uint32_t synchronised = battle->GetCombat()->mSeed;
  const CVisibleTiles all = All();
  Render(all);
  // A copy, since the next render clears and refills `target.cells`.
  const std::vector<TTerrainCellDraw> first = target.cells;
  Render(all);
  ASSERT_EQ(target.cells.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(target.cells[i].cell.texX, first[i].cell.texX);
  for (const TTerrainCellDraw& c : target.cells) {
    if (c.layer == 1) {
      EXPECT_EQ(c.cell.texX, CBattleScenePasses::CraterCell(c.x, c.y));
    }
  }
  EXPECT_EQ(RandomSeed(), shared);
  EXPECT_EQ(battle->GetCombat()->mSeed, synchronised);
}

TEST_F(BattleScenePassesTest, TheTileDisplayDrawsItsTextureThenTheMoveMark) {
  ScreenState(battle).mTileDisplayOn = 1;
  // Gives the four display textures the handles 100 to 103, so a quad's number tells which value
  // chose it.
  for (std::uint32_t i = 0; i < TILE_DISPLAY_TEXTURES; ++i) ScreenState(battle).mTileDisplayTextures[i] = 100 + i;
  const std::string move = std::to_string(battle->GetUITexture(BATTLE_UI_TEXTURE_UNIT_MOVE));
  ASSERT_NE(move, "0");
  // Bit 0 of `mark` is the move mark and the bits above it hold the display value, whose texture
  // is value minus one. 0x07 is value 3 with the mark, so 102 and then the move quad; 0x0D is
  // value 6 with the mark, which has no texture, so the move quad alone.
  struct Case {
    const char* what;
    std::int32_t x, y;
    std::uint8_t mark;
    bool displayOn, visible;
    std::vector<std::string> quads;
  } cases[] = {
      {"value 3 and the move mark", 30, 20, 0x07, true, true, {"quad 102 30,20 r 0", "quad " + move + " 30,20 r 0"}},
      {"value 1 alone", 30, 20, 0x02, true, true, {"quad 100 30,20 r 0"}},
      {"value 4", 30, 20, 0x08, true, true, {"quad 103 30,20 r 0"}},
      {"values beyond the four textures", 30, 20, 0x0D, true, true, {"quad " + move + " 30,20 r 0"}},
      {"display off: the move mark still shows", 30, 20, 0x07, false, true, {"quad " + move + " 30,20 r 0"}},
      {"the last playable tile", 47, 47, 0x03, true, true, {"quad 100 47,47 r 0", "quad " + move + " 47,47 r 0"}},
      {"in the border band", 15, 20, 0x07, true, true, {}},
      {"beyond the far edge of play", 48, 20, 0x07, true, true, {}},
      {"not visible", 30, 20, 0x07, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map->GetTile(c.x, c.y).mark = c.mark;
    ScreenState(battle).mTileDisplayOn = c.displayOn;
    target.Clear();
    // For the "not visible" case the set holds just the neighbour 31,20, so the marked tile falls
    // outside it.
    passes.DrawTileDisplay(*battle, c.visible ? All() : Only(31, 20));
    EXPECT_THAT(target.quads, ElementsAreArray(c.quads));
    // The batch is opened and flushed even in the cases that draw no quad.
    EXPECT_EQ(target.calls.front(), "begin quads");
    EXPECT_EQ(target.calls.back(), "flush quads");
    // Without this reset the mark would still be drawn in later cases that use another tile with
    // the whole map visible, such as 47,47.
    map->GetTile(c.x, c.y).mark = 0;
  }
  EXPECT_TRUE(target.squareAndColourOk);
}

TEST_F(BattleScenePassesTest, TheBorderRunsAlongThePlayableAreaWithItsCornersTurned) {
  const std::string b = std::to_string(battle->GetUITexture(BATTLE_UI_TEXTURE_BORDER));
  const std::string k = std::to_string(battle->GetUITexture(BATTLE_UI_TEXTURE_BORDER_CORNER));
  ASSERT_NE(b, k);
  TBattlePassView view;
  passes.DrawMapBorder(*battle, view);
  const std::vector<std::string>& q = target.quads;
  // Four sides of 32 tiles each, the length of play from 16 to 47, and four corners make 132
  // quads.
  ASSERT_EQ(q.size(), 32u * 4u + 4u);
  EXPECT_THAT(std::vector<std::string>(q.begin(), q.begin() + 4),
              ElementsAreArray({"quad " + b + " 15,16 r 0", "quad " + b + " 48,16 r 2", "quad " + b + " 15,17 r 0",
                                "quad " + b + " 48,17 r 2"}));
  // The sides at x 15 and 48 come in pairs, row by row, so row 47 sits at index 2 * (47 - 16) = 62
  // and 63. The sides at y 15 and 48 follow in the same way by column and end at 127.
  EXPECT_EQ(q[62], "quad " + b + " 15,47 r 0");
  EXPECT_EQ(q[63], "quad " + b + " 48,47 r 2");
  EXPECT_THAT(std::vector<std::string>(q.begin() + 64, q.begin() + 66),
              ElementsAreArray({"quad " + b + " 16,15 r 1", "quad " + b + " 16,48 r 3"}));
  EXPECT_EQ(q[127], "quad " + b + " 47,48 r 3");
  // The corners come last. Going round from 15,15 by 48,15 and 48,48 to 15,48, the rotation rises
  // from 0 to 3, one quarter turn for each corner.
  EXPECT_THAT(std::vector<std::string>(q.end() - 4, q.end()),
              ElementsAreArray({"quad " + k + " 15,48 r 3", "quad " + k + " 15,15 r 0", "quad " + k + " 48,48 r 2",
                                "quad " + k + " 48,15 r 1"}));
  EXPECT_TRUE(target.squareAndColourOk);

  target.Clear();
  view.hideOverlays = true;
  passes.DrawMapBorder(*battle, view);
  // Hidden overlays skip the whole pass: not even an empty batch is opened.
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(BattleScenePassesTest, A65thTracerOfAFrameIsDroppedAndTheRowKeepsFourBits) {
  CTracerQueue queue;
  const float start[3] = {1.0f, 2.0f, 3.0f};
  const float end[3] = {4.0f, 5.0f, 6.0f};
  for (std::uint32_t i = 0; i < CTracerQueue::MAX_TRACERS; ++i) {
    EXPECT_TRUE(CBattleScenePasses::AddTracerLine(queue, start, end, static_cast<std::uint8_t>(i)));
  }
  const float other[3] = {9.0f, 9.0f, 9.0f};
  EXPECT_FALSE(CBattleScenePasses::AddTracerLine(queue, other, other, 1));
  EXPECT_EQ(queue.count, 64u);
  EXPECT_EQ(queue.lines[63].start[0], 1.0f);
  EXPECT_EQ(queue.lines[63].end[2], 6.0f);
  EXPECT_EQ(queue.lines[5].type, 5);
  // 21 is 16 + 5, so dropping the bits above the low four leaves 5.
  EXPECT_EQ(queue.lines[21].type, 5);   // row 21 keeps its low four bits
}

}  // namespace
}  // namespace battleviewtest
