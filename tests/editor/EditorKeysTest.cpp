// The scenario editor's keys, rows of the battle screen's one key table: in the editor only,
// they change the unit at hand (the selected one, else the one under the pointer), mark or
// clear a rectangle chosen on the map, copy and paste it, show the copy panel, save the
// scenario and give every side the sight of the whole map again.
#include "battle/state/BattleStateAccess.h"
#include "editor/EditorFixture.h"

#include "battle/BattleDisplay.h"
#include "platform/os/WinMessages.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace editortest {
namespace {

class EditorKeysTest : public EditorFixture {
 protected:
  // One frame's keys: `key` pressed with the modifiers held.
  void Key(std::int32_t key, std::set<std::int32_t> held = {}) {
    seams.input.pressed = {key};
    seams.input.held = held;
    battle->HandleHotKeys();
    seams.input.pressed.clear();
    seams.input.held.clear();
  }
  void PointAt(std::int32_t x, std::int32_t y) {
    ScreenState(battle).mPointerTile[0] = x;
    ScreenState(battle).mPointerTile[1] = y;
  }
  void ClickMap(std::int32_t x, std::int32_t y) {
    battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, x, y, false);
    battle->EditMode().OnEditorClick(WM_LBUTTONUP, x, y, false);
  }
  std::uint8_t Mark(std::int32_t x, std::int32_t y) { return battle->GetMap()->GetTileDataByte(x, y, 0); }
  const MapUnitPlacement& Placement(std::uint32_t side, std::uint32_t i) { return battle->GetMap()->mPlacements[side][i]; }
};

// P flips the unit's carry-over, F its fixed placement (both kept in the map's placements), and
// 0 to 3 set its icon row to -1 to 2 (-1 kept as the byte 255). The selected unit comes before
// the one under the pointer; with neither, and outside the editor, the keys change nothing.
TEST_F(EditorKeysTest, UnitKeysChangeTheUnitAtHand) {
  CUnit& pointed = Made(0, "SCOUT", 30, 30);
  CUnit& selected = Made(0, "TANK", 34, 30);
  ScreenState(battle).mEditorTool = EDITOR_TOOL_UNITS;
  battle->GetMap()->StoreUnitPlacements(&battle->GetSide(0));
  PointAt(30, 30);

  struct TCase {
    std::int32_t key;
    std::int32_t variant;  // the icon row byte after the key, -1 unchanged
  };
  const TCase rows[] = {{'0', 255}, {'3', 2}, {'1', 0}, {'2', 1}};
  for (const TCase& row : rows) {
    Key(row.key);
    EXPECT_EQ(pointed.mTextureVariant, row.variant) << static_cast<char>(row.key);
  }
  Key('3', {BATTLE_KEY_SHIFT});
  EXPECT_EQ(pointed.mTextureVariant, 1) << "Shift + 3 is the clean view's";

  Key('P');
  Key('F');
  EXPECT_EQ(pointed.GetAttrib("System_Carryover"), 1);
  EXPECT_EQ(Placement(0, 0).carryOver, 1);
  EXPECT_EQ(Placement(0, 0).flags & 1, 1);
  Key('P');
  EXPECT_EQ(Placement(0, 0).carryOver, 0);
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 1);

  ScreenState(battle).mSideToMove = 0;
  ScreenState(battle).mSelectedUnit = selected.mIndex;
  Key('F');
  EXPECT_EQ(selected.mReinforcement & 1, 1);
  EXPECT_EQ(pointed.mReinforcement & 1, 1);

  ScreenState(battle).mSelectedUnit = -1;
  PointAt(40, 40);
  Key('0');
  ScreenState(battle).mEditorMode = 0;
  PointAt(30, 30);
  Key('0');
  Key('F');
  EXPECT_EQ(pointed.mTextureVariant, 1);
  EXPECT_EQ(pointed.mReinforcement & 1, 1);
}

// L and two clicks choose a rectangle: O gives its tiles the scenario tool's mark, minus takes
// them away, C copies it into the clipboard, V puts the copy down under the pointer and
// Shift + V leaves it to the next click. Y shows the copy panel and hides it again.
TEST_F(EditorKeysTest, RectangleKeysMarkCopyAndPaste) {
  seams.game.missions = {"FIRST", "SECOND", "THIRD"};
  Made(0, "SCOUT", 21, 21);
  battle->GetMap()->StoreUnitPlacements(&battle->GetSide(0));
  Key('O');
  EXPECT_EQ(Mark(21, 21), 0) << "no rectangle chosen yet";

  Key('L');
  ClickMap(22, 21);
  ClickMap(20, 20);
  ASSERT_TRUE(ScreenState(battle).mCopySelected);
  ScreenState(battle).mEditorTool = EDITOR_TOOL_SCENARIOS;
  ScreenState(battle).mEditorTileDef = 1;
  Key('O');
  EXPECT_EQ(Mark(20, 20), 2);
  EXPECT_EQ(Mark(22, 21), 2);
  EXPECT_EQ(Mark(23, 21), 0);
  EXPECT_EQ(Mark(20, 22), 0);
  Key(BATTLE_KEY_MINUS);
  EXPECT_EQ(Mark(20, 20), 0);
  EXPECT_EQ(Mark(22, 21), 0);

  Key('C');
  CClipboard& clipboard = editor.SidePanels().Clipboard();
  EXPECT_EQ(clipboard.GetWidth(), 3);
  EXPECT_EQ(clipboard.GetHeight(), 2);
  EXPECT_FALSE(ScreenState(battle).mCopySelected) << "the next copy wants a rectangle of its own";
  // The copy is centred on the pointer, where its scout (the middle of its lower row) lands;
  // with the pointer off the map nothing is put down.
  PointAt(41, 40);
  Key('V');
  ASSERT_NE(battle->GetMap()->GetTile(41, 40).unit, nullptr);
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 2u);
  PointAt(-1, -1);
  Key('V');
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 2u);
  Key('V', {BATTLE_KEY_SHIFT});
  EXPECT_EQ(ScreenState(battle).mEditorPastePending, 1);

  Key('Y');
  EXPECT_TRUE(seams.ui.IsScreenShown("ScenEdCopy"));
  Key('Y');
  EXPECT_FALSE(seams.ui.IsScreenShown("ScenEdCopy"));
}

// S saves the scenario as its campaign's SCENARIOS/<name>.RKM; H gives every side the sight of
// every tile again after a sight pass took it.
TEST_F(EditorKeysTest, SaveAndSightKeys) {
  CScopedStringStore strings;
  const std::string campaign = testsupport::MakeTempDir("editor_keys") + "/CAMPAIGNS/MINE";
  std::filesystem::create_directories(campaign + "/SCENARIOS");
  seams.game.campaign = campaign;
  ScreenState(battle).mSetup.scenarioName = "HILLTOP";
  ScreenState(battle).mEditorUnsaved = 1;
  Key('S', {BATTLE_KEY_CONTROL});
  EXPECT_FALSE(std::filesystem::exists(campaign + "/SCENARIOS/HILLTOP.RKM"));
  Key('S');
  EXPECT_TRUE(std::filesystem::exists(campaign + "/SCENARIOS/HILLTOP.RKM"));
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 0);

  battle->GetMap()->SetAllTilesVisibility(0);
  Key('H');
  EXPECT_EQ(battle->GetMap()->GetTile(30, 30).sight, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace editortest
