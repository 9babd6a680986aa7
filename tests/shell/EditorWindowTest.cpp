// The scenario editor in the program, offscreen at 640 x 480, played with posted clicks as a
// player makes them: the main menu's editor button, a first campaign of the player's own, a new
// 20 x 20 scenario, then tiles painted, an object placed, a unit of each side placed and a
// reinforcement group exported, and the scenario saved from the editor's file button.
#include "battle/state/BattleStateAccess.h"
#include "shell/EditorProgramTest.h"

#include "battle/BattleDisplay.h"
#include "data/UserFile.h"
#include "editor/scenario/ScenarioEditor.h"
#include "game/Game.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "world/MapCompare.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

namespace {

class EditorWindowTest : public EditorProgramTest {
 protected:
  EditorWindowTest() : EditorProgramTest("editor_window_docs") {}
  void Play();
};

TEST_F(EditorWindowTest, ANewScenarioIsPaintedAndPeopledFromTheMainMenu) {
  ASSERT_TRUE(InChild([this] { Play(); })) << "the program's run failed: its failures are above";
}

void EditorWindowTest::Play() {
  // No campaign of the player's own yet: the editor asks for one first.
  ASSERT_NO_FATAL_FAILURE(OpenEditorInNewCampaign("MyFirst", "Mine"));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  CBattleDisplay& battle = *game.GetBattleDisplay();

  // A new scenario of 20 x 20, from the size the panel offers.
  ASSERT_NO_FATAL_FAILURE(NewScenario(20, 20));
  ASSERT_EQ(battle.GetMap()->GetWidth(), 52);
  ASSERT_EQ(battle.GetMap()->GetHeight(), 52);

  // Tiles: the tile list's second tile painted where the button goes down.
  std::int32_t x = 0, y = 0, tileX = -1, tileY = -1;
  ASSERT_TRUE(MapPoint(x, y, tileX, tileY)) << "no point of the screen shows a tile clear of the editor";
  ClickRow("ScenEdTileList", 1);
  const std::int32_t chosen = ScreenState(battle).mEditorTileDef;
  MoveTo(x, y);
  WinMessageQueue().Post(WM_LBUTTONDOWN, MK_LBUTTON, WinPackPoint(x, y));
  ASSERT_TRUE(Drain());
  WinMessageQueue().Post(WM_LBUTTONUP, 0, WinPackPoint(x, y));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(static_cast<std::int32_t>((battle.GetMap()->GetTile(tileX, tileY).layers[0] >> 16) & 0x7FFF), chosen);
  const std::pair painted{tileX, tileY};

  // An object.
  Click("ScenEdObjectMode");
  ASSERT_GT(dynamic_cast<CUIListBox*>(ui.FindObject("ScenEdTileList"))->GetItemCount(), 0);
  const std::uint32_t objects = battle.GetMap()->GetObjectCount();
  ASSERT_TRUE(MapPoint(x, y, tileX, tileY));
  ClickAt(x, y);
  EXPECT_EQ(battle.GetMap()->GetObjectCount(), objects + 1);
  const std::pair objectTile{tileX, tileY};

  // A unit of side 0, then, with the unit button pressed again, one of side 1.
  Click("ScenEdUnitMode");
  ASSERT_GT(dynamic_cast<CUIListBox*>(ui.FindObject("ScenEdTileList"))->GetItemCount(), 0);
  ASSERT_TRUE(MapPoint(x, y, tileX, tileY, 1));
  ClickAt(x, y);
  EXPECT_EQ(battle.GetSide(0).mUnitCount, 1u);
  std::pair<std::int32_t, std::int32_t> unitTiles[2] = {{tileX, tileY}, {-1, -1}};
  Click("ScenEdUnitMode");
  ASSERT_EQ(ScreenState(battle).mEditorSide, 1);
  ASSERT_GT(dynamic_cast<CUIListBox*>(ui.FindObject("ScenEdTileList"))->GetItemCount(), 0);
  ASSERT_TRUE(MapPoint(x, y, tileX, tileY, 2));
  ClickAt(x, y);
  EXPECT_EQ(battle.GetSide(1).mUnitCount, 1u);
  unitTiles[1] = {tileX, tileY};
  EXPECT_EQ(battle.GetMap()->mPlacementCount[0], 1u);
  EXPECT_EQ(battle.GetMap()->mPlacementCount[1], 1u);

  // The reinforcement tool's panel opens from the main panel; the side 1 unit clicked joins
  // the group, which is exported for the scenario's script.
  Click("ScenEdReinfButton");
  ASSERT_TRUE(ui.IsScreenActive("ScenEdReinf"));
  ClickAt(x, y);
  EXPECT_EQ(battle.GetSide(1).mUnits[0].mReinforcement >> 1, 1);
  Click("ScenEdReinfExportButton");
  char exported[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("REINFORCEMENTS0.BSF", exported));
  EXPECT_TRUE(std::filesystem::exists(exported));

  // The frame drawn is the map and the editor, not a blank screen.
  const TFramePicture picture = TakePicture(documents + "/editor.tga");
  ASSERT_EQ(picture.width, 640);
  EXPECT_GT(picture.colours, 500u);

  // Saved from the editor's file button under a typed name: the map and its texts go into the
  // campaign, and the scenario is named after the file.
  Click("HelpPopupOK");  // the export's message
  ASSERT_NO_FATAL_FAILURE(SaveScenarioAs("Hilltop"));
  char saved[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("CAMPAIGNS/MYFIRST/SCENARIOS/Hilltop.RKM", saved));
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_STREQ(battle.GetScenarioName(), "Hilltop");
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 0);

  // The written map reads back equal to the battle's: the size, the painted tile, the object
  // and each side's unit where it was placed.
  const CBattleMap& live = *battle.GetMap();
  CBattleMap written;
  written.LoadMapFile(saved, nullptr);
  worldtest::ExpectSameMaps(live, written);
  ASSERT_EQ(written.GetWidth(), 52);
  ASSERT_EQ(written.GetHeight(), 52);
  EXPECT_EQ(static_cast<std::int32_t>((written.GetTile(painted.first, painted.second).layers[0] >> 16) & 0x7FFF),
            chosen);
  ASSERT_EQ(written.GetObjectCount(), objects + 1);
  // Tile (x, y) covers world x 32x .. 32x + 32 and z -32y .. -32y - 32.
  const MapObject& object = written.GetObject(objects);
  EXPECT_EQ(static_cast<std::int32_t>(std::floor(object.X() / 32.0f)), objectTile.first);
  EXPECT_EQ(static_cast<std::int32_t>(std::floor(-object.Z() / 32.0f)), objectTile.second);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    ASSERT_EQ(written.mPlacementCount[side], 1u);
    const MapUnitPlacement& placement = written.mPlacements[side][0];
    EXPECT_EQ(placement.x, unitTiles[side].first);
    EXPECT_EQ(placement.y, unitTiles[side].second);
    EXPECT_EQ(placement.squadTemplate, battle.GetSide(side).mUnits[0].mSquadTemplate);
  }
}

}  // namespace
