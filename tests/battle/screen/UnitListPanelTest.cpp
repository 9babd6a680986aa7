// The unit list: which of the viewing side's units it lists and in which order, with and
// without its script's UNITLIST_VALIDATE, and what a click on a row selects.
#include "battle/flow/FlowFixture.h"

#include "battle/SyncSeedGuard.h"
#include "battle/state/BattleStateAccess.h"
#include "support/TestPaths.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace battletest {
namespace {

class UnitListPanelTest : public FlowFixture {
 protected:
  // Side 0: 0 a walker, 1 a tank, 2 a dead walker, 3 a walker taken off the map, 4 a walker in
  // the border band, 5 a walker carried by the tank (its own tile in the band), 6 a walker.
  // Walkers are the first squad type, tanks the second.
  void SetUp() override {
    FlowFixture::SetUp();
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    seams.game.aiSides = 0;
    Place(0, 0, 20, 20);
    Unit(0, 1, 1, 21, 20);
    Place(0, 2, 22, 20).mDead = 1;
    Place(0, 3, 23, 20).mRemoved = 1;
    Place(0, 4, 15, 20);
    Place(0, 5, 3, 3).mCarrier = 1;
    Place(0, 6, 24, 20);
    Place(1, 0, 40, 40);
    panel = ui.Screen("UnitList", 3);
    list = ui.Widget<CUIListBox>("UnitListList", panel, KernelRect{776, 96, 1004, 572}, KernelRect{776, 96, 1004, 572},
                                 "", "", "");
  }

  // The panel's UI script from text.
  void PanelScript(const std::string& text) {
    const std::string folder = testsupport::MakeTempDir("unit_list_ui");
    testsupport::WriteFileBytes(folder + "/UNITLIST.BSF", "FUNCTION UI_OBJ_HANDLE(ID, EVENT, DATA)\n{\nRETURN 0\n}\n" + text);
    panel->BindScript(0x7100, "UNITLIST.BSF", folder.c_str(), handler);
    ASSERT_NE(panel->GetScript(), nullptr);
  }
  std::vector<std::int32_t> Rows() {
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < list->GetItemCount(); ++i) ids.push_back(list->GetItem(i).data);
    return ids;
  }
  std::int32_t RowOf(std::int32_t id) {
    for (std::int32_t i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItem(i).data == id) return i;
    return -1;
  }
  bool Click(std::int32_t row) {
    CUIEvent event;
    event.ID = list->GetId().value;
    event.DATA = row;
    return battle->UnitList().OnUnitListCommand(event, list);
  }

  CUIObject* panel = nullptr;
  CUIListBox* list = nullptr;
};

// Without UNITLIST_VALIDATE: the units in play, walkers before tanks and equal keys in unit
// order, the destroyed one last; the inactive one and the one in the border band left out, the
// carried one placed by its carrier's tile. The selection's row is selected.
TEST_F(UnitListPanelTest, ListsTheUnitsInPlayByTypeWithTheDestroyedLast) {
  ScreenState(battle).mSelectedUnit = 6;
  battle->UnitList().RefreshUnitList();
  EXPECT_EQ(Rows(), (std::vector<std::int32_t>{0, 5, 6, 1, 2}));
  EXPECT_EQ(list->GetSelectedIndex(), RowOf(6));

  // On the other player's turn the same rows, none selected.
  ScreenState(battle).mSideToMove = 1;
  battle->UnitList().RefreshUnitList();
  EXPECT_EQ(Rows(), (std::vector<std::int32_t>{0, 5, 6, 1, 2}));
  EXPECT_EQ(list->GetSelectedIndex(), -1);
}

// With UNITLIST_VALIDATE a unit is listed only when it answers exactly 1 (the inactive one too),
// asked with ME; the border band still keeps a unit out.
TEST_F(UnitListPanelTest, ValidateDecidesWhichUnitsAreListed) {
  PanelScript(
      "FUNCTION UNITLIST_VALIDATE(X, ME)\n{\nLog(\"asked\", X, ME)\n"
      "IF (ME == 6)\n{\nRETURN 2\n}\nIF (ME == 1)\n{\nRETURN 0\n}\nRETURN 1\n}\n");
  battle->UnitList().RefreshUnitList();
  EXPECT_EQ(Rows(), (std::vector<std::int32_t>{0, 3, 5, 2}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"asked:0,0", "asked:0,1", "asked:0,2", "asked:0,3", "asked:0,4",
                                             "asked:0,5", "asked:0,6"}));
}

// The list is this player's view: a UNITLIST_VALIDATE that draws a synchronised number is
// reported.
TEST_F(UnitListPanelTest, ValidateRunsWhereASynchronisedDrawIsReported) {
  PanelScript("FUNCTION UNITLIST_VALIDATE(ME)\n{\nRand()\nRETURN 1\n}\n");
  const std::uint32_t before = SyncSeedGuardWarnings();
  ui.NewLogLines();
  battle->UnitList().RefreshUnitList();
  EXPECT_EQ(SyncSeedGuardWarnings(), before + 1) << "one report for the whole rebuild";
  EXPECT_NE(ui.NewLogLines().find("UNITLIST_VALIDATE changed the synchronised seed"), std::string::npos);
}

// A row selects its unit with the camera on it; a carried unit's row selects its carrier; a
// destroyed unit, a row past the list and any click on the other player's turn only clear the
// list's selection.
TEST_F(UnitListPanelTest, AClickSelectsTheUnitOrItsCarrier) {
  battle->UnitList().RefreshUnitList();
  struct TCase {
    const char* what;
    std::int32_t unit;        // the row of this unit, or with -1 a row past the list
    std::int32_t sideToMove;
    bool taken;
    std::int32_t selected;    // afterwards
  };
  const TCase cases[] = {
      {"a walker", 6, 0, true, 6},
      {"a carried walker", 5, 0, true, 1},
      {"a destroyed walker", 2, 0, false, 1},
      {"past the list", -1, 0, false, 1},
      {"on the other player's turn", 0, 1, false, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mSideToMove = c.sideToMove;
    const std::int32_t row = c.unit >= 0 ? RowOf(c.unit) : list->GetItemCount();
    list->SetSelected(c.unit >= 0 ? row : 0);
    EXPECT_EQ(Click(row), c.taken);
    ScreenState(battle).mSideToMove = 0;
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.selected);
    if (c.taken) {
      const CUnit& unit = battle->GetSide(0).mUnits[c.selected];
      EXPECT_EQ(ScreenState(battle).mCameraTarget[0], static_cast<float>(unit.mTileX) + 0.5f);
      EXPECT_EQ(ScreenState(battle).mCameraTarget[1], static_cast<float>(unit.mTileY) + 0.5f);
    } else {
      EXPECT_EQ(list->GetSelectedIndex(), -1);
    }
  }
  CUIEvent event;
  EXPECT_FALSE(battle->UnitList().OnUnitListCommand(event, panel)) << "another control";
}

// L shows the list with its rows and hides it again; while it shows, a unit that changes
// rebuilds its rows.
TEST_F(UnitListPanelTest, LTogglesTheListAndChangedUnitsRebuildIt) {
  auto press = [&](std::int32_t key) {
    seams.input.pressed = {key};
    battle->Update(true, true);
    seams.input.pressed.clear();
  };
  press('L');
  EXPECT_TRUE(seams.ui.IsScreenShown("UnitList"));
  EXPECT_EQ(Rows(), (std::vector<std::int32_t>{0, 5, 6, 1, 2}));
  battle->GetSide(0).mUnits[0].mDead = 1;
  battle->Update(true, false);
  EXPECT_EQ(Rows(), (std::vector<std::int32_t>{5, 6, 1, 0, 2}));
  press('L');
  EXPECT_FALSE(seams.ui.IsScreenShown("UnitList"));
  battle->GetSide(0).mUnits[6].mDead = 1;
  battle->Update(true, false);
  EXPECT_EQ(Rows(), (std::vector<std::int32_t>{5, 6, 1, 0, 2})) << "a hidden list is left alone";
}

}  // namespace
}  // namespace battletest
