/*
 * Checks operations that the battle display offers to its editor, plug-ins and panels: removing
 * tiles, tooltip lines, plug-in calls, the scenario list, buying forces, effects on men, tile
 * thumbnails and the new scenario panel. A test sets up map tiles, scripts, UI objects or screen
 * state, calls the display and compares the result with that state or with what the fixture's
 * recording seams took down. Several tests make the same call repeatedly while adding one
 * requirement at a time, so their statements depend on their order.
 */
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"
#include "support/RecordingWorldAssets.h"
#include "support/TestForcePanel.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

class BattleScreenOperationsTest : public UnitsFixture {
 protected:
  // The thumbnail test points gTileSets at a local object. Clearing it here also covers the case
  // where a failed ASSERT leaves that test early.
  ~BattleScreenOperationsTest() override { gTileSets = nullptr; }
  // Folder name and script id both come from the number of plug-ins held before this one is added:
  // P0 with 0x9000, then P1 with 0x9001. The display calls them in the order they were added.
  void AddPlugin(const std::string& text) {
    TBattlePlugin plugin;
    plugin.folder = "P" + std::to_string(ScreenState(battle).mPlugins.size());
    plugin.script = Script(plugin.folder + ".BSF", text, 0x9000 + static_cast<std::uint32_t>(ScreenState(battle).mPlugins.size()));
    ScreenState(battle).mPlugins.push_back(plugin);
  }
};

TEST_F(BattleScreenOperationsTest, RemoveTileClearsOnlyTheUpperLayersHoldingTheTile) {
  MapTile& tile = battle->GetMap()->GetTile(20, 20);
  const std::uint32_t id = TilePackId(3, 1, 0);
  tile.layers[0] = id;
  // The top bit does not keep the layer from matching the plain id. Layer 0 has the same tile and
  // must stay.
  tile.layers[1] = id | 0x80000000u;
  tile.layers[2] = id;
  battle->RemoveTile(20, 20, id, false);
  EXPECT_EQ(tile.layers[0], id);
  EXPECT_EQ(tile.layers[1], 0u);
  EXPECT_EQ(tile.layers[2], 0u);
  tile.layers[1] = TilePackId(4, 0, 0);
  battle->RemoveTile(20, 20, id, false);
  EXPECT_EQ(tile.layers[1], TilePackId(4, 0, 0));
}

TEST_F(BattleScreenOperationsTest, TooltipLinesAndPluginCalls) {
  battle->AddTileTooltip(CKString("first"));
  battle->AddTileTooltip(CKString("second"));
  EXPECT_EQ(std::u16string(ScreenState(battle).mTileTooltipText.GetText()), u"first\nsecond");

  EXPECT_EQ(battle->CallPluginFunction("PING", nullptr, 0), 0);   // no plug-ins
  AddPlugin("FUNCTION PING(A, B)\n{\nLog(\"two\", A, B)\nRETURN 2\n}\n");
  AddPlugin("FUNCTION PING(A)\n{\nLog(\"one\", A)\nRETURN 1\n}\n");
  AddPlugin("FUNCTION PONG()\n{\nRETURN 9\n}\n");
  const std::int32_t one[] = {7};
  // A plug-in whose function wants more values than are given is skipped, so only the second PING
  // runs.
  EXPECT_EQ(battle->CallPluginFunction("PING", one, 1), 1);   // the first wants more values
  const std::int32_t three[] = {7, 8, 9};
  // Both PINGs run, the name being matched without regard to case. Surplus values are dropped, so
  // they log "two:7,8" and "one:7", and the result is 1, that of the last one run, not the 2 of
  // the first.
  EXPECT_EQ(battle->CallPluginFunction("ping", three, 3), 1);
  EXPECT_EQ(handler->log, (std::vector<std::string>{"one:7", "two:7,8", "one:7"}));
}

TEST_F(BattleScreenOperationsTest, ScenarioListAndForcePanel) {
  EXPECT_FATAL(battle->GetScenarioList(), "Missing ScenSelList UI object");
  // The list is made as a child of the battle and found by its name alone, so SetName has to come
  // before the lookup.
  auto* list = new CUIObject(UIObjectId{0x4243}, battle);
  list->SetName("ScenSelList");
  EXPECT_EQ(battle->GetScenarioList(), list);

  EXPECT_FALSE(battle->CanBuyMoreForces());
  auto* panel = new CTestForcePanel(battle);
  panel->points = 99;
  // After the template come the number bought and the most that may be bought: 0 of 1 walkers, 0
  // of 3 tanks, and scouts already at 2 of 2.
  panel->offers = {{Template("WALKER"), 0, 1}, {Template("TANK"), 0, 3}, {Template("SCOUT"), 2, 2}};
  EXPECT_FALSE(battle->CanBuyMoreForces());   // 100 and 300 cost too much, no more scouts
  panel->points = 100;
  EXPECT_TRUE(battle->CanBuyMoreForces());
  // The walker, the only offer that 100 points could pay for, is now at its limit, and the tank
  // still costs 300.
  panel->offers[0].bought = 1;
  EXPECT_FALSE(battle->CanBuyMoreForces());
}

TEST_F(BattleScreenOperationsTest, AManEffectFollowsItsManUntilTheUnitGoes) {
  CUnit& unit = Made(1, "TANK", 20, 20);
  EXPECT_EQ(battle->AttachManEffect(unit, 0, 0), -1);   // no manager
  battle->Effects().CreateParticleManager();
  EXPECT_EQ(battle->AttachManEffect(unit, 0, 0), -1);   // no effect defined
  battle->Effects().GetParticles()->AddEffect(TBattleEffectDef());
  EXPECT_EQ(battle->AttachManEffect(unit, 1, 0), 0);
  EXPECT_EQ(battle->AttachManEffect(unit, 0, 0), 1);
  // The recorded values are the effect's index, the unit's id and the man: effect 0 went to man 1
  // and effect 1 to man 0, both of unit 1000.
  EXPECT_EQ(seams.presenter.attached, (std::vector<std::vector<std::int32_t>>{{0, 1000, 1}, {1, 1000, 0}}));
  EXPECT_EQ(battle->Effects().GetParticles()->AnchorReference(0), 0x81000001u);
  // One call stops both effects, since they hang on men of the same unit.
  battle->Effects().StopUnitEffects(unit);
  EXPECT_FALSE(battle->Effects().GetParticles()->IsRunning(0));
  EXPECT_FALSE(battle->Effects().GetParticles()->IsRunning(1));
}

TEST_F(BattleScreenOperationsTest, TileThumbnailsSplitTheSquareIntoAtlasCells) {
  RecordingWorldAssets worldAssets;
  std::string tiles = testsupport::MakeTempDir("battle_tiles");
  // Only cells (0, 0) and (1, 1) of the tile are defined, so two quads are drawn.
  testsupport::WriteFileBytes(tiles + "/DATA/TILES/A/TILES.TXT",
                              "[T]\nTEXTURE_0_0 atlas\nTEXX_0_0 2\nTEXY_0_0 3\nTERRAIN_0_0 open\n"
                              "TEXTURE_1_1 atlas\nTEXX_1_1 7\nTEXY_1_1 0\nTERRAIN_1_1 open\n");
  CTileSets sets;
  {
    // The folder is needed only while the sets load, so its scope ends before anything is drawn.
    worldtest::ScopedFolder inTiles(tiles);
    sets.LoadAll(nullptr);
  }
  gTileSets = &sets;
  ASSERT_EQ(sets.GetDefCount(), 1u);
  std::uint32_t atlas = sets.GetDef(0).Cell(0, 0).texture;
  // The texture's size sets the half texel by which a quad's edges are moved inwards: 0.5 / 256
  // across and 0.5 / 128 down.
  seams.assets.sizes[atlas] = {256, 128};

  // The height, 141 - 100 = 41, gives the side of the square thumbnail; the width of 290 plays no
  // part in it.
  KernelRect rect{10, 100, 300, 141};
  // The third argument picks the action: 16 is refused with -1, 1 returns 0 and leaves the
  // rectangle alone, and 2 draws and moves left past the thumbnail and a gap of 1.
  EXPECT_EQ(battle->DrawTileListItem(0, rect, 16), -1);
  EXPECT_EQ(battle->DrawTileListItem(0, rect, 1), 0);
  EXPECT_TRUE(seams.presenter.quads.empty());
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(battle->DrawTileListItem(0, rect, 2), 0);
  EXPECT_EQ(rect.left, 10 + 41 + 1);
  ASSERT_EQ(seams.presenter.quads.size(), 2u);
  const TTexturedQuad& a = seams.presenter.quads[0];   // cell (0, 0), atlas cell (2, 3)
  EXPECT_EQ(a.texture, atlas);
  EXPECT_FLOAT_EQ(a.left, 10.0f);
  EXPECT_FLOAT_EQ(a.top, 100.0f);
  EXPECT_FLOAT_EQ(a.right, 30.0f);   // 41 / 2 columns = 20
  EXPECT_FLOAT_EQ(a.bottom, 120.0f);
  EXPECT_FLOAT_EQ(a.u0, 2.0f / 8 + 0.5f / 256);
  EXPECT_FLOAT_EQ(a.u1, 3.0f / 8 - 0.5f / 256);
  EXPECT_FLOAT_EQ(a.v0, 3.0f / 8 + 0.5f / 128);
  EXPECT_FLOAT_EQ(a.v1, 4.0f / 8 - 0.5f / 128);
  EXPECT_EQ(a.colour, 0xFFFFFFFFu);
  const TTexturedQuad& b = seams.presenter.quads[1];   // cell (1, 1), atlas cell (7, 0)
  EXPECT_FLOAT_EQ(b.left, 30.0f);
  EXPECT_FLOAT_EQ(b.top, 120.0f);
  // Atlas cell 7 is the last of the eight across, so its right edge is 8 / 8, less half a texel.
  EXPECT_FLOAT_EQ(b.u1, 1.0f - 0.5f / 256);
  EXPECT_FLOAT_EQ(b.v0, 0.5f / 128);
}

TEST_F(BattleScreenOperationsTest, TheNewScenarioPanelStartsFromTheCopySelectionOrTheMap) {
  battle->OpenNewScenarioPanel();
  EXPECT_EQ(ScreenState(battle).mNewScenario.width, 32);
  EXPECT_EQ(ScreenState(battle).mNewScenario.height, 32);
  EXPECT_EQ(ScreenState(battle).mNewScenario.offsetX, 0);
  ScreenState(battle).mCopySelected = true;
  // The corners are given out of order in x, 30 before 20, so the panel has to sort them on each
  // axis.
  ScreenState(battle).mCopyCorners[0][0] = 30;
  ScreenState(battle).mCopyCorners[0][1] = 18;
  ScreenState(battle).mCopyCorners[1][0] = 20;
  ScreenState(battle).mCopyCorners[1][1] = 25;
  battle->OpenNewScenarioPanel();
  // The lower corner (20, 18) turns into the offset (4, 2), 16 less on both axes.
  EXPECT_EQ(ScreenState(battle).mNewScenario.offsetX, 4);
  EXPECT_EQ(ScreenState(battle).mNewScenario.offsetY, 2);
  // Both corners belong to the selection: 30 - 20 + 1 = 11 wide and 25 - 18 + 1 = 8 high.
  EXPECT_EQ(ScreenState(battle).mNewScenario.width, 11);
  EXPECT_EQ(ScreenState(battle).mNewScenario.height, 8);
  EXPECT_EQ(seams.ui.calls.back(), "show NewScen");
}

}  // namespace
}  // namespace battletest
