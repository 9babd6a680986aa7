// The unit tile pass as recorded quads: the border, the editor's marks, the selected unit's
// route or marker with its flash, the target or hovered tile, the force purchase's
// placements, the per-unit hook and the tile display's switch-off.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/EditorPanels.h"
#include "battle/view/UnitPoses.h"
#include "battleview/frame/BattleScenePasses.h"
#include "battleview/hud/BattleUnitIcons.h"
#include "battleview/ground/BattleUnitTiles.h"
#include "data/Tweak.h"
#include "engine/scene/Camera.h"
#include "engine/effects/DamageDecal.h"
#include "world/map/Clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace battleviewtest {
namespace {

// The scene recorder, with each quad's colour and lift and the dials' triangles as well.
class CTileRecorder : public CRecordingSceneTarget {
 public:
  // The base recorder still gets the quad, so its list of calls stays complete; the copy adds the
  // colour and whatever lift is set at that moment.
  void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL, float vT,
                   float uR, float vB, std::uint32_t colour) override {
    CRecordingSceneTarget::AddTileQuad(texture, x, y, rotation, uL, vT, uR, vB, colour);
    coloured.push_back({texture, x, y, colour, lift});
  }
  // The value holds for the quads that follow until it is set again. Draw does not reset it, so a
  // pass that left a lift behind would show in the next one.
  void SetQuadLift(float value) override { lift = value; }
  // The vertices are dropped. Texture and count are enough for the dial test, which counts calls
  // by this exact text.
  void DrawOverlayTriangles(std::uint32_t texture, const TOverlayVertex*, std::uint32_t count) override {
    calls.push_back("triangles " + std::to_string(texture) + " " + std::to_string(count));
  }

  struct TQuad {
    std::uint32_t texture;
    std::int32_t x, y;
    std::uint32_t colour;
    float lift;
  };
  // Kept apart from the base recorder's own lists, so Draw empties it in a separate step next to
  // Clear.
  std::vector<TQuad> coloured;
  float lift = 0.0f;
};

// Starts from the state in which a player's marks are shown: the turns phase, side 0 to move, no
// side played by the computer and the whole map visible. Tests change one condition at a time from
// there.
class BattleUnitTilesTest : public BattleViewFixture {
 protected:
  BattleUnitTilesTest() {
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mSideToMove = 0;
    seams.game.aiSides = 0;
    visible = All();
  }
  // The tweak table is global and would carry the switched-on hook into later tests.
  ~BattleUnitTilesTest() override { gTweak.Set(TWEAK_USE_TILE_DRAW_CALLBACK, 0); }

  // Runs the pass once on an emptied recorder, so what a test reads afterwards comes from the last
  // Draw alone.
  void Draw() {
    recorder.Clear();
    recorder.coloured.clear();
    tiles.Draw(recorder, *battle, visible, input, view, camera);
  }
  std::uint32_t Tex(std::uint32_t index) const { return battle->GetUITexture(index); }
  // The quads of one texture as "x,y" in the order drawn.
  std::vector<std::string> At(std::uint32_t index) const {
    std::vector<std::string> out;
    for (const auto& q : recorder.coloured)
      if (q.texture == Tex(index)) out.push_back(std::to_string(q.x) + "," + std::to_string(q.y));
    return out;
  }
  // Makes a unit of side 0, the side to move, and selects it by its index.
  CUnit& Selected(std::int32_t x, std::int32_t y) {
    CUnit& unit = Made(0, "SCOUT", x, y);
    battle->SetCurrentSelectedUnit(unit.mIndex);
    return unit;
  }

  CTileRecorder recorder;
  CBattleUnitIcons icons;
  CDamageDecal marks{nullptr, nullptr, nullptr};
  // Built from icons and marks, so it has to stay declared after them: members are constructed in
  // the order of declaration.
  CBattleUnitTiles tiles{icons, marks};
  CMCamera camera;
  TBattlePassView view;
  TUnitTilesInput input;
  CVisibleTiles visible;
};

TEST_F(BattleUnitTilesTest, BorderThenMarkerThenTileDisplayThenTheTargetTileEachInItsOwnBatch) {
  Selected(20, 21);
  map->ClearTileFlags();  // no reachable tiles
  // Steps the flash SELECT_FLASH_LAST + 2 times, which takes it through its last counter and back
  // to idle. While it runs, the marker would be drawn with four lifted copies and the expected
  // calls below would not match.
  for (std::int32_t tick = 0; tick <= SELECT_FLASH_LAST + 1; ++tick) tiles.StepSelectionFlash(*battle);
  input.hoverX = 30;
  input.hoverY = 31;
  Draw();
  const std::uint32_t border = Tex(BATTLE_UI_TEXTURE_BORDER);
  // The border is a ring just outside the playable area: two widths, two heights and four corners.
  // The corners use another texture, hence edge - 4 in the count below.
  const std::int32_t edge = 2 * (map->GetWidth() - 2 * MAP_BORDER) + 2 * (map->GetHeight() - 2 * MAP_BORDER) + 4;
  // Must stop the test on failure, as the count below walks edge quads from the start of the list.
  ASSERT_GT(recorder.coloured.size(), static_cast<std::size_t>(edge));
  EXPECT_EQ(std::count_if(recorder.coloured.begin(), recorder.coloured.begin() + edge,
                          [&](const auto& q) { return q.texture == border; }),
            edge - 4);

  std::vector<std::string> rest;
  // The first flush ends the border's batch, and what comes after it is compared call by call. The
  // empty begin and flush pair among the expected calls is the tile display, which has no marked
  // tiles to draw.
  bool afterBorder = false;
  for (const std::string& call : recorder.calls) {
    if (afterBorder) rest.push_back(call);
    if (call == "flush quads") afterBorder = true;
  }
  char marker[64], select[64];
  std::snprintf(marker, sizeof marker, "quad %u 20,21 r 0", Tex(BATTLE_UI_TEXTURE_WAYPOINT));
  std::snprintf(select, sizeof select, "quad %u 30,31 r 0", Tex(BATTLE_UI_TEXTURE_SELECT_TILE));
  const std::vector<std::string> expected = {"begin quads", marker,        "flush quads", "begin quads",
                                             "flush quads", "begin quads", select,        "flush quads"};
  EXPECT_EQ(rest, expected);

  // The reveal-all key takes the border away, and the selection's marks with it.
  ScreenState(battle).mShowAll = 1;
  Draw();
  EXPECT_TRUE(At(BATTLE_UI_TEXTURE_BORDER).empty());
  EXPECT_TRUE(At(BATTLE_UI_TEXTURE_WAYPOINT).empty());
  EXPECT_TRUE(At(BATTLE_UI_TEXTURE_SELECT_TILE).empty());
}

TEST_F(BattleUnitTilesTest, AMovingUnitShowsAtMost32RouteStepsAndNoMarker) {
  CUnit& unit = Selected(20, 20);
  // Fills the whole table with distinct tiles, 20 to a row: step 0 is at 21,20, step 19 at 40,20
  // and step 20 at 21,21.
  for (std::uint32_t i = 0; i < MAX_ROUTE_STEPS; ++i) {
    const auto step = static_cast<std::int32_t>(i);
    unit.mRoute[i] = TRouteStep{21 + step % 20, 20 + step / 20, 1, i};
  }
  // The table is full, so three drawn tiles show that the count decides and not the table's
  // contents.
  unit.mRouteCount = 3;
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_ROUTE), (std::vector<std::string>{"21,20", "22,20", "23,20"}));
  EXPECT_TRUE(At(BATTLE_UI_TEXTURE_WAYPOINT).empty());

  // A count past the table draws the table and no more.
  unit.mRouteCount = 1000;
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_ROUTE).size(), MAX_ROUTE_STEPS);

  // Over the interface the route is not shown.
  input.pointerOverUI = true;
  Draw();
  EXPECT_TRUE(At(BATTLE_UI_TEXTURE_ROUTE).empty());
}

// The counter runs from 0 to SELECT_FLASH_LAST and then goes idle. Stepping alone advances it;
// Draw reads it to decide how high the four extra markers stand.
TEST_F(BattleUnitTilesTest, TheSelectionFlashRunsSixteenTicksItsMarkersRisingToTwentyAndBack) {
  EXPECT_EQ(tiles.GetSelectionFlash(), SELECT_FLASH_IDLE);
  tiles.StepSelectionFlash(*battle);
  EXPECT_EQ(tiles.GetSelectionFlash(), SELECT_FLASH_IDLE);  // nothing selected

  Selected(20, 20);
  std::vector<std::int32_t> counters;
  std::vector<float> tops;
  // Eighteen ticks are the sixteen of the flash and two idle ones, the second to show that it does
  // not start again by itself.
  for (std::int32_t tick = 0; tick < 18; ++tick) {
    tiles.StepSelectionFlash(*battle);
    counters.push_back(tiles.GetSelectionFlash());
    Draw();
    const std::vector<std::string> markers = At(BATTLE_UI_TEXTURE_WAYPOINT);
    if (tiles.GetSelectionFlash() == SELECT_FLASH_IDLE) {
      EXPECT_EQ(markers.size(), 1u) << tick;
      continue;
    }
    // The marker, then four copies lifted by r * (i / 3)^2; the lift is 0 again afterwards.
    ASSERT_EQ(markers.size(), 5u) << tick;
    std::vector<float> lifts;
    for (const auto& q : recorder.coloured)
      if (q.texture == Tex(BATTLE_UI_TEXTURE_WAYPOINT)) lifts.push_back(q.lift);
    // The fourth copy has the full lift, so r is read from it and the others are measured against
    // it. With r = 20 the copies stand at 0, 2.22, 8.89 and 20.
    const float r = lifts[4];
    EXPECT_EQ(lifts[0], 0.0f);
    EXPECT_EQ(lifts[1], 0.0f);
    EXPECT_NEAR(lifts[2], r / 9.0f, 1e-4f);
    EXPECT_NEAR(lifts[3], r * 4.0f / 9.0f, 1e-4f);
    EXPECT_EQ(recorder.lift, 0.0f);
    tops.push_back(r);
  }
  std::vector<std::int32_t> expected;
  for (std::int32_t c = 0; c <= SELECT_FLASH_LAST; ++c) expected.push_back(c);
  expected.push_back(SELECT_FLASH_IDLE);
  expected.push_back(SELECT_FLASH_IDLE);
  EXPECT_EQ(counters, expected);
  ASSERT_EQ(tops.size(), 16u);
  // Counters 0 to 15 have their middle at 7.5, so 7 and 8 are equally near the peak and either may
  // come out highest. The index into tops equals the counter, as idle ticks add nothing.
  const auto highest = std::max_element(tops.begin(), tops.end()) - tops.begin();
  EXPECT_TRUE(highest == 7 || highest == 8) << highest;
  EXPECT_NEAR(tops[7], 20.0f, 0.2f);
  EXPECT_NEAR(tops[0], 0.0f, 1e-3f);
  EXPECT_NEAR(tops[15], 0.0f, 0.01f);

  // Another unit restarts it; the same one staying selected does not.
  CUnit& other = Made(0, "SCOUT", 25, 25);
  // The flash notices the change of selection at its next step: that step gives 0, and the one
  // after it 1.
  battle->SetCurrentSelectedUnit(other.mIndex);
  tiles.StepSelectionFlash(*battle);
  EXPECT_EQ(tiles.GetSelectionFlash(), 0);
  tiles.StepSelectionFlash(*battle);
  EXPECT_EQ(tiles.GetSelectionFlash(), 1);
}

TEST_F(BattleUnitTilesTest, ATargetTileIsMarkedInsteadOfTheHoveredTileAndOnlyWhenThePlayerLooksOn) {
  Selected(20, 20);
  input.hoverX = 30;
  input.hoverY = 30;
  ScreenState(battle).mTargetX = 25;
  ScreenState(battle).mTargetY = 26;
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_SELECT_TILE), std::vector<std::string>{"25,26"});
  // A target of -1,-1 means none, and the hovered tile is marked again. The cases below rely on
  // this, since they test the hovered tile.
  ScreenState(battle).mTargetX = ScreenState(battle).mTargetY = -1;
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_SELECT_TILE), std::vector<std::string>{"30,30"});

  struct TCase {
    const char* why;
    // A plain function pointer is enough because the lambdas capture nothing; what they may change
    // is handed to them.
    void (*set)(CBattleDisplay&, TUnitTilesInput&, CRecordingBattleSeams&);
  };
  const TCase cases[] = {
      {"over the interface", [](CBattleDisplay&, TUnitTilesInput& in, auto&) { in.pointerOverUI = true; }},
      {"the computer's turn", [](CBattleDisplay&, TUnitTilesInput&, auto& s) { s.game.aiSides = 1; }},
      {"a replay", [](CBattleDisplay& b, TUnitTilesInput&, auto&) { ScreenState(b).mReplayPosition = 0; }},
      {"the briefing", [](CBattleDisplay& b, TUnitTilesInput&, auto&) { ScreenState(b).mBriefingStage = 1; }},
      {"the force purchase", [](CBattleDisplay& b, TUnitTilesInput&, auto&) { ScreenState(b).mPhase = BATTLE_PHASE_NO_MAP_INPUT; }},
      {"the editor (hovered tile only)", [](CBattleDisplay& b, TUnitTilesInput&, auto&) { ScreenState(b).mEditorMode = 1; }},
  };
  // Each case spoils one condition, draws, and then has the starting state put back, so no case
  // can pass because of the one before it. The replay position goes back to -1, as 0 already
  // counts as a replay.
  for (const TCase& c : cases) {
    const TUnitTilesInput saved = input;
    c.set(*battle, input, seams);
    Draw();
    EXPECT_TRUE(At(BATTLE_UI_TEXTURE_SELECT_TILE).empty()) << c.why;
    input = saved;
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mReplayPosition = -1;
    ScreenState(battle).mBriefingStage = 0;
    ScreenState(battle).mEditorMode = 0;
    seams.game.aiSides = 0;
  }
}

// The visible set is narrowed to one tile at a time. With 21,21 visible the unit at 20,20 gets no
// hook call; with 20,20 visible it gets one, and the grid's single quad moves along with it.
TEST_F(BattleUnitTilesTest, QuadsAndHooksKeepToTheTilesTheCameraMaySee) {
  gTweak.Set(TWEAK_USE_TILE_DRAW_CALLBACK, 1);
  CUnit& unit = Selected(20, 20);
  handler->log.clear();
  const char* hook = "FUNCTION DRAW_UNIT_TILE_CALLBACK(ME)\n{\nLog(\"tile\", ME)\nRETURN 0\n}\n";
  unit.mScript = Script("HOOK.BSF", hook, 0x7100);
  ScreenState(battle).mEditorMode = 1;
  input.editorGrid = true;
  input.hoverX = 21;
  input.hoverY = 21;
  visible = Only(21, 21);
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_EDITOR_GRID), std::vector<std::string>{"21,21"});
  EXPECT_TRUE(handler->log.empty());
  visible = Only(20, 20);
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_EDITOR_GRID), std::vector<std::string>{"20,20"});
  EXPECT_EQ(handler->log, std::vector<std::string>{"tile:" + std::to_string(unit.GetId())});
}

TEST_F(BattleUnitTilesTest, TheTileHookRunsOnlyWhenSwitchedOnForAStandingUnitThatHasIt) {
  const std::string hook = "FUNCTION DRAW_UNIT_TILE_CALLBACK(ME, X)\n{\nLog(\"tile\", ME, X)\nRETURN 0\n}\n";
  CUnit& a = Made(0, "SCOUT", 20, 20);
  CUnit& b = Made(1, "SCOUT", 22, 20);
  // Stands in the same conditions as the other two, so a count of 2 also shows that a script
  // without the hook is passed over.
  CUnit& plain = Made(1, "SCOUT", 24, 20);  // its script lacks the hook
  a.mScript = Script("A.BSF", hook, 0x7101);
  b.mScript = Script("B.BSF", hook, 0x7102);
  static_cast<void>(plain);
  handler->log.clear();
  // The line expected from unit a, of side 0, which has to come first when both hooks run. The 0
  // is what the hook receives as X.
  const std::string both = "tile:" + std::to_string(a.GetId()) + ",0";

  struct TCase {
    const char* why;
    std::int32_t setting;
    void (*spoil)(CUnit&);
    std::size_t calls;
  };
  const TCase cases[] = {
      {"switched off", 0, [](CUnit&) {}, 0},
      {"both sides, side 0 first", 1, [](CUnit&) {}, 2},
      {"moving", 1, [](CUnit& u) { u.mRouteCount = 1; }, 1},
      {"carried", 1, [](CUnit& u) { u.mCarrier = 0; }, 1},
      {"removed", 1, [](CUnit& u) { u.mRemoved = 1; }, 1},
      {"destroyed", 1, [](CUnit& u) { u.mDead = 1; }, 1},
  };
  for (const TCase& c : cases) {
    gTweak.Set(TWEAK_USE_TILE_DRAW_CALLBACK, c.setting);
    handler->log.clear();
    // Spoils a and leaves b alone, so in the cases with one call the remaining line must be b's.
    // The fields are put back after the draw; mCarrier returns to -1, as 0 already names a
    // carrier.
    c.spoil(a);
    Draw();
    a.mRouteCount = 0;
    a.mCarrier = -1;
    a.mRemoved = a.mDead = 0;
    ASSERT_EQ(handler->log.size(), c.calls) << c.why;
    if (c.calls == 2) {
      EXPECT_EQ(handler->log[0], both) << c.why;
    } else if (c.calls == 1) {
      EXPECT_EQ(handler->log[0], "tile:" + std::to_string(b.GetId()) + ",0") << c.why;
    }
  }
}

TEST_F(BattleUnitTilesTest, TheEditorShowsGridUnitSidesBrushAndPasteRectangle) {
  ScreenState(battle).mEditorMode = 1;
  visible = Only(30, 30);  // the grid's one tile: the rest of the pass still walks all
  input.editorGrid = true;
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_EDITOR_GRID).size(), 1u);
  visible = All();
  input.editorGrid = false;

  // Tool 4: each unit's tile in its side's texture, units of the listed index in white.
  Made(0, "SCOUT", 20, 20);
  Made(1, "SCOUT", 22, 20);
  CUnit& listed = Made(1, "SCOUT", 24, 20);
  input.editorGrid = true;
  ScreenState(battle).mEditorTool = EDITOR_TOOL_SCENARIOS;
  // White at full alpha picks out the listed unit; the other two keep alpha 77, so the expected
  // lines differ in colour as well as in side.
  input.editorListSelection = listed.mIndex;
  Draw();
  std::vector<std::string> deploy;
  for (const auto& q : recorder.coloured) {
    if (q.texture == Tex(BATTLE_UI_TEXTURE_DEPLOY_TILE) || q.texture == Tex(BATTLE_UI_TEXTURE_DEPLOY_TILE + 1)) {
      char line[64];
      std::snprintf(line, sizeof line, "%d %d,%d %08X", q.texture == Tex(BATTLE_UI_TEXTURE_DEPLOY_TILE) ? 0 : 1, q.x,
                    q.y, q.colour);
      deploy.push_back(line);
    }
  }
  EXPECT_EQ(deploy, (std::vector<std::string>{"0 20,20 77FFFFFF", "1 22,20 77FFFFFF", "1 24,20 FFFFFFFF"}));
  input.editorGrid = false;

  // The brush: nothing at state 1; at 2 its end follows the hovered tile; above, its own end.
  input.hoverX = 26;
  input.hoverY = 25;
  input.brushStart[0] = 24;
  input.brushStart[1] = 24;
  input.brushEnd[0] = 23;
  input.brushEnd[1] = 23;
  // The brush starts at 24,24. State 2 ends at the hovered 26,25, which gives 3 x 2 = 6 tiles.
  // State 3 ends at 23,23, before the start, and still covers 2 x 2 = 4.
  const std::vector<std::pair<std::int32_t, std::size_t>> brush = {{1, 0u}, {2, 6u}, {3, 4u}};
  for (const auto& [state, count] : brush) {
    input.brushState = state;
    Draw();
    EXPECT_EQ(At(BATTLE_UI_TEXTURE_UNIT_MOVE).size(), count) << state;
  }
  input.brushState = 0;

  // The paste rectangle: left x - w / 2 and top y - h / 2 in integer halves.
  CClipboard clipboard;
  // The input holds just the address, so the clipboard has to live through the draws below.
  input.paste = &clipboard;
  struct TPaste {
    std::int32_t w, h;
    const char* first;
    const char* last;
  };
  // The pointer is still at 26,25 from the brush checks. Width 4 and height 2 give left 26 - 2 =
  // 24 and top 25 - 1 = 24; width 3 and height 1 give 26 - 1 = 25 and 25 - 0 = 25.
  const TPaste pastes[] = {{3, 1, "25,25", "27,25"}, {4, 2, "24,24", "27,25"}, {1, 5, "26,23", "26,27"}};
  for (const TPaste& c : pastes) {
    // Copy takes both corners as inclusive, hence the - 1: width 3 copies columns 20 to 22.
    clipboard.Copy(20, 20, 20 + c.w - 1, 20 + c.h - 1, *map);
    Draw();
    const std::vector<std::string> shown = At(BATTLE_UI_TEXTURE_TILE_SHOW);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.w * c.h)) << c.w << "x" << c.h;
    EXPECT_EQ(shown.front(), c.first);
    EXPECT_EQ(shown.back(), c.last);
  }
}

TEST_F(BattleUnitTilesTest, TheForcePurchaseShowsThePlayablePlacementsOfTheSideToMove) {
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  ScreenState(battle).mSideToMove = 1;
  input.forcePanelShown = true;
  // Playable columns run from MAP_BORDER to far - 1, so the table tries a tile on either side of
  // these limits.
  const std::int32_t far = map->GetWidth() - MAP_BORDER;  // the first band tile on the right
  struct TPlace {
    std::int32_t x, y;
    std::uint8_t selection, flags;
    std::int32_t team;
    std::uint32_t texture;  // 0: not drawn
  };
  // The first three rows show how the texture is chosen: flag 1 gives the force tile, flag 0
  // without a selection the off texture, and flag 0 with a selection the non-fixed one. The rest
  // test the edges of the playable area.
  const TPlace places[] = {
      {20, 20, 0, 1, 0, BATTLE_UI_TEXTURE_FORCE_TILE + 1},
      {21, 20, 0, 0, 0, BATTLE_UI_TEXTURE_NON_FIXED_OFF},
      {22, 20, 4, 0, 0, BATTLE_UI_TEXTURE_NON_FIXED + 1},
      {MAP_BORDER - 1, 20, 0, 1, 0, 0},
      {far, 20, 0, 1, 0, 0},
      {far - 1, MAP_BORDER, 0, 1, 0, BATTLE_UI_TEXTURE_FORCE_TILE + 1},
      {23, map->GetHeight() - MAP_BORDER, 0, 1, 0, 0},
  };
  map->mPlacementCount[1] = 0;
  for (const TPlace& p : places) {
    // The count doubles as the next free index, so the records stay in the table's order, which is
    // also the order expected of the quads.
    MapUnitPlacement& record = map->mPlacements[1][map->mPlacementCount[1]++];
    record = MapUnitPlacement{};
    record.x = p.x;
    record.y = p.y;
    record.selection = p.selection;
    record.flags = p.flags;
    record.team = p.team;
  }
  // Well inside the playable area, so that belonging to the other side is what keeps it from being
  // drawn.
  map->mPlacements[0][0].x = 30;  // the other side's placement is not shown
  map->mPlacements[0][0].y = 30;
  map->mPlacementCount[0] = 1;
  Draw();
  // Takes in whatever was drawn apart from the border, so an unexpected quad fails the comparison
  // too.
  std::vector<std::string> drawn, expected;
  for (const auto& q : recorder.coloured)
    if (q.texture != Tex(BATTLE_UI_TEXTURE_BORDER) && q.texture != Tex(BATTLE_UI_TEXTURE_BORDER_CORNER))
      drawn.push_back(std::to_string(q.texture) + " " + std::to_string(q.x) + "," + std::to_string(q.y));
  for (const TPlace& p : places) {
    if (p.texture) {
      expected.push_back(std::to_string(Tex(p.texture)) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
  }
  EXPECT_EQ(drawn, expected);

  // The phase is unchanged: hiding the panel is enough to take the placements away.
  input.forcePanelShown = false;
  Draw();
  EXPECT_TRUE(At(BATTLE_UI_TEXTURE_FORCE_TILE + 1).empty());
}

TEST_F(BattleUnitTilesTest, TheCoopPartnersPlacementsShowGreyUnlessFixedOrOnlyTheFilteredOnes) {
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  input.forcePanelShown = true;
  seams.game.mode = GAME_MODE_COOP;
  ScreenState(battle).mLocalCoopSlot = 0;
  map->mPlacementCount[0] = 3;
  const std::uint8_t flags[3] = {1, 0, 0};      // fixed, not, not
  const std::uint8_t selection[3] = {0, 0, 1};  // the third is shown under the filter
  for (std::int32_t i = 0; i < 3; ++i) {
    MapUnitPlacement& p = map->mPlacements[0][i];
    p = MapUnitPlacement{};
    p.x = 20 + i;
    p.y = 20;
    // The local slot is 0, so team 1 makes these the partner's.
    p.team = 1;  // the partner's
    p.flags = flags[i];
    p.selection = selection[i];
  }
  // Gives column and colour of the coop quads from the last Draw; the row is 20 for each placement
  // and is left out.
  const auto coop = [&] {
    std::vector<std::string> out;
    for (const auto& q : recorder.coloured) {
      if (q.texture != Tex(BATTLE_UI_TEXTURE_COOP)) continue;
      char line[32];
      std::snprintf(line, sizeof line, "%d %08X", q.x, q.colour);
      out.push_back(line);
    }
    return out;
  };
  Draw();
  EXPECT_EQ(coop(), (std::vector<std::string>{"20 FFFFFFFF", "21 FF808080", "22 FF808080"}));
  input.placementFilter = true;
  // Under the filter the fixed placement disappears as well, and the one with a selection turns
  // from grey to white.
  Draw();
  EXPECT_EQ(coop(), std::vector<std::string>{"22 FFFFFFFF"});
}

TEST_F(BattleUnitTilesTest, WithoutASelectionTheTileDisplayShowsOnceAndSwitchesOffUnlessKeptOn) {
  map->GetTile(20, 20).mark = 1;
  ScreenState(battle).mTileDisplayOn = 1;
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_UNIT_MOVE), std::vector<std::string>{"20,20"});
  // Draw itself clears the switch after showing the marks, so the next Draw finds the display off
  // although the tile is still marked.
  EXPECT_EQ(ScreenState(battle).mTileDisplayOn, 0);
  Draw();
  EXPECT_TRUE(At(BATTLE_UI_TEXTURE_UNIT_MOVE).empty());

  ScreenState(battle).mTileDisplayOn = 1;
  ScreenState(battle).mTileDisplayKeepOn = 1;
  Draw();
  EXPECT_EQ(ScreenState(battle).mTileDisplayOn, 1);

  // With a selection the move marks show whether the display is on or not, and it stays on.
  ScreenState(battle).mTileDisplayKeepOn = 0;
  Selected(25, 25);
  // Removes marks the selection may have set, so the one put on 20,20 by hand is the only one that
  // can show.
  map->ClearTileFlags();
  map->GetTile(20, 20).mark = 1;
  Draw();
  EXPECT_EQ(ScreenState(battle).mTileDisplayOn, 1);
  ScreenState(battle).mTileDisplayOn = 0;
  Draw();
  EXPECT_EQ(At(BATTLE_UI_TEXTURE_UNIT_MOVE), std::vector<std::string>{"20,20"});
}

TEST_F(BattleUnitTilesTest, TheSelectedUnitAndASeenUnitOnTheMarkedTileShowTheirReactionDials) {
  // The squad folder supplies a type with reaction values, 37, 12 and 100, for the dials to show.
  worldtest::ScopedFolder squads(worldtest::MakeSquadFolder(
      "tiles_reaction", std::string("squads\nType,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns +
                            ",ReactionChance,ReactionA,ReactionB\n" + "FOOT,WALKER,1,ALPHA,100," +
                            worldtest::kRequiredValues + ",37,12,100\n"));
  // Made anew while that folder is in place, before the units are created in it.
  arena = std::make_unique<CSideArena>(nullptr);
  CUnit& own = Unit(0, 0, 0, 20, 20);
  CUnit& enemy = Unit(1, 0, 0, 24, 20);
  map->GetTile(20, 20).unit = &own;
  map->GetTile(24, 20).unit = &enemy;
  battle->SetCurrentSelectedUnit(0);
  // A dial is one call with three vertices to a triangle. The text is the same for any unit's
  // dial, so counting it counts the dials.
  const std::string dial = "triangles " + std::to_string(battle->GetReactTexture()) + " " +
                           std::to_string(REACTION_CHANCE_ENTRIES * REACTION_CHANCE_TRIANGLES * 3);
  const auto dials = [&] { return std::count(recorder.calls.begin(), recorder.calls.end(), dial); };

  struct TCase {
    const char* why;
    std::int32_t hoverX, targetX;
    std::uint32_t sight;
    std::uint8_t forceVisible;
    long count;
  };
  // The selected unit's own dial accounts for 1 in each row, and a second needs a shown enemy on
  // the marked tile. Sight 1 is enough, sight 2 is not, and mForceVisible makes up for sight 0.
  // With the target at 22 the marked tile is empty although the pointer is on the enemy.
  const TCase cases[] = {
      {"nothing marked", -1, -1, 0, 0, 1},
      {"a hovered enemy the side sees", 24, -1, 1, 0, 2},
      {"a hovered enemy seen as terrain only", 24, -1, 2, 0, 1},
      {"an unseen enemy made visible", 24, -1, 0, 1, 2},
      {"the target tile beats the hovered tile", 24, 22, 1, 0, 1},
      {"the selected unit's own tile", 20, -1, 1, 0, 1},
  };
  for (const TCase& c : cases) {
    input.hoverX = c.hoverX;
    input.hoverY = 20;
    ScreenState(battle).mTargetX = c.targetX;
    // Both coordinates are -1 when there is no target, the same form the target tile test uses.
    ScreenState(battle).mTargetY = c.targetX < 0 ? -1 : 20;
    map->GetTile(24, 20).sight = c.sight;  // byte 0: the side to move's
    enemy.mForceVisible = c.forceVisible;
    Draw();
    EXPECT_EQ(dials(), c.count) << c.why;
  }
}

}  // namespace
}  // namespace battleviewtest
