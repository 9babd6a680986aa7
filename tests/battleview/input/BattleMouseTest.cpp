#include "battleview/input/InputFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/Tweak.h"
#include "support/TestForcePanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using inputtest::InputFixture;

std::string MouseFn(const std::string& head, const std::string& body) {
  return "FUNCTION " + head + "\n{\n" + body + "}\n";
}

// GO costs TILEX - 30 (hidden below 29, and on row 40); the single-click order ONE is offered
// only on row 40; HOLD only on row 20, where the walkers stand.
const std::string kMouseScript =
    MouseFn("STARTTURN(ME)", "RETURN 0\n") +
    MouseFn("TILE_GO(TILEX, TILEY, ME)", "Log(\"go\", TILEX, TILEY, ME)\nRETURN 0\n") +
    MouseFn("CHECK_TILE_GO(TILEX, TILEY, UNIT, ME)", "IF (TILEY == 40)\n{\nRETURN -2\n}\nRETURN TILEX - 30\n") +
    MouseFn("UIBUTTON_TILE_GO(X)", "RETURN 0\n") +
    MouseFn("ALL_ONE(TILEX, TILEY, ME)", "Log(\"one\", TILEX, TILEY, ME)\nRETURN 0\n") +
    MouseFn("CHECK_ALL_ONE(TILEX, TILEY, UNIT, ME)",
            "IF (TILEY == 40)\n{\nAllowUISingleClick()\nRETURN TILEX - 30\n}\nRETURN -2\n") +
    MouseFn("UIBUTTON_ALL_ONE(X)", "RETURN 0\n") +
    MouseFn("ALL_HOLD(ME)", "Log(\"hold\", ME)\nRETURN 0\n") +
    MouseFn("CHECK_ALL_HOLD(TILEY)", "IF (TILEY == 20)\n{\nRETURN 1\n}\nRETURN -2\n") +
    MouseFn("UIBUTTON_ALL_HOLD(X)", "RETURN 0\n") +
    MouseFn("UNIT_BOARD(ME)", "Log(\"board\", ME)\nRETURN 0\n") +
    MouseFn("CHECK_UNIT_BOARD(TILEX, TILEY)", "IF (TILEX == 24 && TILEY == 20)\n{\nRETURN 2\n}\nRETURN -2\n") +
    MouseFn("UIBUTTON_UNIT_BOARD(X)", "RETURN 0\n");

class BattleMouseTest : public InputFixture {
 protected:
  BattleMouseTest() {
    UseScript(kMouseScript);
    mine = &Ready(0, "WALKER", 20, 20);
    other = &Ready(0, "WALKER", 22, 20);
  }
  void ControlMode(std::int32_t mode) { seams.game.options["ControlMode"] = mode; }
  // The mouse on the tile, the bar rebuilt for it (a battle tick), then a click there.
  void TickAndClick(std::int32_t x, std::int32_t y, bool right = false) {
    Hover(x, y);
    Tick();
    ClickTile(x, y, right);
  }
  std::vector<std::string> Issued() {
    battle->Orders().ExecutePendingOrders();
    return Log();
  }

  CUnit* mine = nullptr;
  CUnit* other = nullptr;
};

TEST_F(BattleMouseTest, TheHoveredTileFollowsTheMouseInsideTheBandOrAnywhereInTheEditor) {
  struct TCase {
    std::int32_t x, y;
    bool editor;
    bool hovered;
  } cases[] = {{16, 16, false, true}, {47, 47, false, true}, {15, 30, false, false},
               {30, 48, false, false}, {15, 30, true, true}, {0, 63, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.editor ? " editor" : ""));
    ScreenState(battle).mEditorMode = c.editor ? 1 : 0;
    Hover(c.x, c.y);
    EXPECT_EQ(HoverX(), c.hovered ? c.x : -1);
    EXPECT_EQ(HoverY(), c.hovered ? c.y : -1);
  }
}

TEST_F(BattleMouseTest, ALeftClickSelectsAnOwnSeenLiveUnitByItsIndex) {
  CUnit& hidden = Made(0, "WALKER", 24, 20);  // not seen by its side
  CUnit& dead = Ready(0, "WALKER", 26, 20);
  dead.mDead = 1;
  CUnit& enemy = Ready(1, "TANK", 28, 20);
  (void)hidden;
  (void)enemy;
  struct TCase {
    std::int32_t x;
    std::int32_t selected;
  } cases[] = {{22, 1}, {20, 0}, {24, -1}, {20, 0}, {26, -1}, {20, 0}, {28, -1}};
  // Unseen, dead and enemy units are not selected: a click on them drops the selection.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    ClickTile(c.x, 20);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.selected);
  }
  // An empty tile with nothing pending drops the selection (right-button order mode).
  ClickTile(30, 30);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);

  // Side 1 to move: its unit is selected by its index, not its id.
  ScreenState(battle).mSideToMove = 1;
  ClickTile(28, 20);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
  EXPECT_EQ(battle->GetSelectedUnit(), &enemy);
}

// A unit clicked on the map is where the player looks: the camera stays put under the pointer
// that goes on to the target, where a unit chosen another way (a key, a script) is brought
// into view.
TEST_F(BattleMouseTest, AUnitClickedOnTheMapIsNotBroughtIntoView) {
  ClickTile(22, 20);
  ASSERT_EQ(ScreenState(battle).mSelectedUnit, 1);
  seams.view.moves.clear();
  battle->CameraMoves().KeepSelectionInView();
  EXPECT_TRUE(seams.view.moves.empty());
  battle->SetCurrentSelectedUnit(0);
  battle->CameraMoves().KeepSelectionInView();
  ASSERT_EQ(seams.view.moves.size(), 1u);
  EXPECT_EQ(seams.view.moves[0].x, 20.5f);
}

TEST_F(BattleMouseTest, RightButtonModeTargetsOnTheFirstClickAndTheButtonIssues) {
  ControlMode(0);
  battle->SetCurrentSelectedUnit(0);
  TickAndClick(35, 30, true);
  EXPECT_EQ(ScreenState(battle).mTargetX, 35);
  EXPECT_EQ(ScreenState(battle).mTargetY, 30);
  EXPECT_TRUE(Issued().empty());
  // A second right click clears the target.
  TickAndClick(36, 30, true);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1);

  // Set again; the bar opens at the target and its button issues the order against it.
  TickAndClick(35, 30, true);
  Hover(25, 25);
  Tick();
  ASSERT_EQ(Bar().Count(), 1);
  ClickButton(0);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1);
  EXPECT_EQ(Issued(), std::vector<std::string>{"go:35,30,0"});
}

TEST_F(BattleMouseTest, OrderButtonsRightClickIssuesOnlyInRightButtonMode) {
  struct TCase {
    std::int32_t mode;
    bool issued;
    std::int32_t selected;
  } cases[] = {{0, true, 0}, {1, false, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    Log().clear();
    ControlMode(c.mode);
    battle->SetCurrentSelectedUnit(0);
    ScreenState(battle).mTargetX = 35;
    ScreenState(battle).mTargetY = 30;
    Hover(35, 30);
    Tick();
    ASSERT_EQ(Bar().Count(), 1);
    ClickButton(0, true);
    EXPECT_EQ(ScreenState(battle).mTargetX, -1);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.selected);
    EXPECT_EQ(Issued().size(), c.issued ? 1u : 0u);
  }
}

TEST_F(BattleMouseTest, ALoneSingleClickOrderIssuesAtOnceWhenEnabled) {
  for (std::int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Log().clear();
    ControlMode(mode);
    battle->SetCurrentSelectedUnit(0);
    // ONE costs 5 on (35, 40): one click, no target left behind.
    TickAndClick(35, 40, mode == 0);
    EXPECT_EQ(ScreenState(battle).mTargetX, -1);
    EXPECT_EQ(Issued(), std::vector<std::string>{"one:35,40,0"});
    // At (29, 40) it costs -1: disabled, the click does nothing.
    Log().clear();
    TickAndClick(29, 40, mode == 0);
    EXPECT_EQ(ScreenState(battle).mTargetX, -1);
    EXPECT_TRUE(Issued().empty());
  }
  // GO did not call AllowUISingleClick: its lone button takes two clicks.
  ControlMode(1);
  TickAndClick(35, 30);
  EXPECT_EQ(ScreenState(battle).mTargetX, 35);
  EXPECT_TRUE(Issued().empty());
}

TEST_F(BattleMouseTest, LeftButtonModeSecondClickOnTheTargetSelectsOrDropsAndNeverIssues) {
  ControlMode(1);
  battle->SetCurrentSelectedUnit(0);
  // On an empty tile: the second click drops the selection.
  TickAndClick(35, 30);
  ASSERT_EQ(ScreenState(battle).mTargetX, 35);
  TickAndClick(35, 30);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1);
  // A click elsewhere while a target is pending only clears it.
  battle->SetCurrentSelectedUnit(0);
  TickAndClick(35, 30);
  TickAndClick(36, 31);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
  EXPECT_TRUE(Issued().empty());
}

// In the left-button mode another own unit is chosen by one click, though the selection has
// orders on its tile (HOLD there is not about the unit). A unit that an order aims at (BOARD
// onto the third walker) takes the click as that order's target instead.
TEST_F(BattleMouseTest, LeftButtonModeOneClickChoosesAnotherOwnUnit) {
  ControlMode(1);
  battle->SetCurrentSelectedUnit(0);
  TickAndClick(22, 20);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1);
  Ready(0, "WALKER", 24, 20);
  TickAndClick(24, 20);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
  EXPECT_EQ(ScreenState(battle).mTargetX, 24);
  EXPECT_TRUE(Issued().empty());
}

TEST_F(BattleMouseTest, TheHelpersClickHandlerStopsSelectionAndOrders) {
  ScreenState(battle).mHelpersScript = Script("HELPERS.BSF",
                                  MouseFn("MOUSE_CLICK_HANDLER(ACTION, TILEX, TILEY)",
                                          "Log(\"helper\", ACTION, TILEX, TILEY)\nIF (TILEX == 22)\n{\nRETURN 1\n}\nRETURN 0\n"),
                                  0x7200);
  for (std::int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ControlMode(mode);
    battle->SetCurrentSelectedUnit(0);
    Log().clear();
    TickAndClick(22, 20);  // taken: the other walker is not selected, no target is set
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
    EXPECT_EQ(ScreenState(battle).mTargetX, -1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"helper:0,22,20"}));
    TickAndClick(20, 20);  // left to the battle: the walker there is selected again
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
  }
  ScreenState(battle).mHelpersScript = nullptr;
}

// In map-pin mode a click on the map picks the pin's tile for the panel and does nothing else:
// no selection, no target, and no order bar offered.
TEST_F(BattleMouseTest, InMapPinModeAClickPicksThePinsTile) {
  for (std::int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ControlMode(mode);
    battle->SetCurrentSelectedUnit(0);
    ScreenState(battle).mMapPinMode = 1;
    TickAndClick(22, 20);
    EXPECT_EQ(ScreenState(battle).mMapPinEditTile[0], 22);
    EXPECT_EQ(ScreenState(battle).mMapPinEditTile[1], 20);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
    EXPECT_EQ(ScreenState(battle).mTargetX, -1);
    EXPECT_EQ(Bar().Count(), 0);
    ScreenState(battle).mMapPinMode = 0;
  }
  // Out of the mode the same click selects the walker there again.
  ControlMode(0);
  TickAndClick(22, 20);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
}

TEST_F(BattleMouseTest, AMapClickWithACardInHandOffersTheCardBackInTheModesThatSaySo) {
  // The card's SELECT_BONUS agrees each time: chosen again, the card is put away and the unit
  // put aside for it comes back. Left clicks in the right-button mode and right clicks in the
  // left-button mode offer it back; the other clicks are the card's order clicks.
  ScreenState(battle).mBonusScripts[0][0] = Script("BONUS.BSF", MouseFn("SELECT_BONUS()", "Log(\"select\")\nRETURN 1\n"), 0x7200);
  ScreenState(battle).mBonusScriptCount[0] = 1;
  struct TCase {
    std::int32_t mode;
    bool right;
    bool offered;
    std::int32_t selectedAfter;  // a left click in the right-button mode goes on to select
  } cases[] = {{0, false, true, -1}, {0, true, false, -1}, {1, false, false, -1}, {1, true, true, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode * 10 + (c.right ? 1 : 0));
    ControlMode(c.mode);
    battle->SetCurrentSelectedUnit(0);
    battle->SelectBonus(0);
    ASSERT_EQ(ScreenState(battle).mSelectedBonus, 0);
    ASSERT_EQ(ScreenState(battle).mSelectedUnit, -1);
    Log().clear();
    TickAndClick(35, 30, c.right);
    EXPECT_EQ(Log().size(), c.offered ? 1u : 0u);
    EXPECT_EQ(ScreenState(battle).mSelectedBonus, c.offered ? -1 : 0);
    if (c.offered) {
      EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.selectedAfter);
    }
    EXPECT_LT(ScreenState(battle).mTargetX, 0);
    ScreenState(battle).mSelectedBonus = -1;
    ScreenState(battle).mBonusPutAside = -1;
  }
  ScreenState(battle).mBonusScripts[0][0] = nullptr;
  ScreenState(battle).mBonusScriptCount[0] = 0;
}

TEST_F(BattleMouseTest, WheelStepsAreAtLeastAFifthAndScaleWithTheFrame) {
  EXPECT_FLOAT_EQ(WheelZoomStep(120), -0.24f);
  EXPECT_FLOAT_EQ(WheelZoomStep(60), -0.2f);
  EXPECT_FLOAT_EQ(WheelZoomStep(-60), 0.2f);
  EXPECT_FLOAT_EQ(WheelZoomStep(-240), 0.48f);

  Hover(30, 30);
  ui.Manager().Frame().frameLength = 66;
  const float before = ScreenState(battle).mCameraZoom;
  Wheel(1);
  const float oneNotch = ScreenState(battle).mCameraZoom - before;
  ScreenState(battle).mCameraZoom = before;
  battle->CameraMoves().ZoomCamera(-0.48f);
  EXPECT_FLOAT_EQ(oneNotch, ScreenState(battle).mCameraZoom - before);
  ScreenState(battle).mCameraZoom = before;
  gTweak.Set(TWEAK_DISABLE_MOUSE_ZOOM, 1);
  Wheel(1);
  gTweak.Set(TWEAK_DISABLE_MOUSE_ZOOM, 0);
  EXPECT_EQ(ScreenState(battle).mCameraZoom, before);
}

TEST_F(BattleMouseTest, TheMinimapJumpsAndDragsTheCameraWhileTheButtonIsHeld) {
  // The minimap: the screen's top-left 100 x 100 pixels, a tile every 2 pixels.
  Mouse().minimapTile = [](std::int32_t x, std::int32_t y, std::int32_t& tx, std::int32_t& ty) {
    if (x >= 100 || y >= 100) return false;
    tx = x / 2;
    ty = y / 2;
    return true;
  };
  ScreenState(battle).mTargetX = ScreenState(battle).mTargetY = 30;
  MoveTo(40, 60);
  EXPECT_EQ(HoverX(), -1);  // no map hover over the minimap
  Button(40, 60, true, false);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 20.5f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 30.5f);
  EXPECT_TRUE(Mouse().IsMinimapDragging());
  MoveTo(60, 80);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 30.5f);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], 40.5f);
  Button(60, 80, false, false);
  EXPECT_FALSE(Mouse().IsMinimapDragging());
  MoveTo(20, 20);
  EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], 30.5f);
}

TEST_F(BattleMouseTest, ADeploymentDragStartsOnlyOffThePressTile) {
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  battle->SetCurrentSelectedUnit(1);
  std::int32_t px = 0, py = 0;
  Pixel(20, 20, px, py);
  MoveTo(px, py);
  Button(px, py, true, false);
  EXPECT_EQ(Mouse().PendingDragUnit(), mine->GetId());
  MoveTo(px + 2, py + 2);  // still on the press tile
  EXPECT_EQ(Mouse().DragUnit(), -1);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
  Hover(21, 23);
  EXPECT_EQ(Mouse().DragUnit(), mine->GetId());
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
  EXPECT_EQ(mine->mTileX, 21);
  EXPECT_EQ(mine->mTileY, 23);
  std::int32_t qx = 0, qy = 0;
  Pixel(21, 23, qx, qy);
  Button(qx, qy, false, false);
  EXPECT_EQ(Mouse().DragUnit(), -1);
  // A plain click selects without moving.
  ClickTile(22, 20);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
  EXPECT_EQ(other->mTileX, 22);
}

TEST_F(BattleMouseTest, ForcePurchaseClicksBuyAndSellTheTemplateAndSelectNothing) {
  class CRecordingForcePanel : public CTestForcePanel {
   public:
    using CTestForcePanel::CTestForcePanel;
    void SelectTemplate(std::uint32_t squad) override { calls.push_back("select " + std::to_string(squad)); }
    void Buy(std::int32_t x, std::int32_t y) override {
      calls.push_back("buy " + std::to_string(x) + "," + std::to_string(y));
    }
    void Sell() override { calls.push_back("sell"); }
    std::vector<std::string> calls;
  };
  auto* panel = new CRecordingForcePanel(battle);
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  Ready(0, "TANK", 25, 25);
  ClickTile(25, 25);
  ClickTile(25, 25, true);
  ClickTile(30, 30);  // no unit there
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"select " + std::to_string(Template("TANK")), "buy 25,25",
                                                    "select " + std::to_string(Template("TANK")), "sell"}));
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_EQ(ScreenState(battle).mTargetX, -1);
}

TEST_F(BattleMouseTest, EditorClicksGoToTheEditorsTools) {
  std::vector<std::string> clicks;
  Mouse().editorClick = [&clicks](std::uint32_t message, std::int32_t x, std::int32_t y, bool ctrl) {
    clicks.push_back(std::to_string(message) + " " + std::to_string(x) + "," + std::to_string(y) + (ctrl ? " ctrl" : ""));
  };
  ScreenState(battle).mEditorMode = 1;
  ClickTile(10, 12);
  seams.input.held.insert(BATTLE_KEY_CONTROL);
  ClickTile(20, 20, true);
  EXPECT_EQ(clicks, (std::vector<std::string>{"513 10,12", "514 10,12", "516 20,20 ctrl", "517 20,20 ctrl"}));
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
}

}  // namespace


// The middle button takes hold of the ground: the map point under the press stays under the
// pointer, however many moves the drag takes, until the button is let go.
TEST_F(BattleMouseTest, TheMiddleButtonDragsTheMap) {
  auto middle = [this](std::int32_t px, std::int32_t py, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_MIDDLE;
    e.button.x = px;
    e.button.y = py;
    Pump(e);
  };
  // Straight down from above (north up): a drag 70 pixels right and 35 down pulls the map that
  // way, so the camera goes as many tiles left and up.
  std::int32_t px = 0, py = 0, farX = 0, farY = 0;
  Pixel(30, 30, px, py);
  Pixel(40, 40, farX, farY);
  const float tilesAcross = 70.0f * 10.0f / static_cast<float>(farX - px);
  const float tilesDown = 35.0f * 10.0f / static_cast<float>(farY - py);
  const float x = 32.0f, y = 32.0f;
  for (const int steps : {1, 7}) {
    ScreenState(battle).mCameraTarget[0] = x;
    ScreenState(battle).mCameraTarget[1] = y;
    ScreenState(battle).mCameraFollowHeld = 0;
    MoveTo(px, py);
    middle(px, py, true);
    for (int i = 1; i <= steps; ++i) MoveTo(px + 70 * i / steps, py + 35 * i / steps);
    middle(px + 70, py + 35, false);
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[0], x - tilesAcross, 0.05f) << steps;
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[1], y - tilesDown, 0.05f) << steps;
    EXPECT_EQ(ScreenState(battle).mCameraFollowHeld, 1) << "the player has the camera";
  }
  const float after = ScreenState(battle).mCameraTarget[0];
  MoveTo(px, py);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[0], after) << "let go, the pointer moves alone";
}

// A pointer resting at an edge of the screen over the map pans it that way at the scroll
// speed; not before the map has had the pointer, nor a pixel inside the band, nor once the
// pointer has left the window (the system's last place for it then lies outside).
TEST_F(BattleMouseTest, APointerAtTheScreensEdgePansTheMap) {
  const std::int32_t w = UIScreenWidth(), h = UIScreenHeight();
  ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = 32.0f;
  Mouse().StepEdgeScroll(100.0f);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[0], 32.0f) << "no pointer yet";
  struct Case {
    std::int32_t x, y;
    float dx, dy;
  } cases[] = {{w / 2, h / 2, 0.0f, 0.0f}, {0, h / 2, -1.2f, 0.0f},   {w - 1, h / 2, 1.2f, 0.0f},
               {w / 2, 0, 0.0f, -1.2f},   {w / 2, h - 1, 0.0f, 1.2f}, {6, 6, 0.0f, 0.0f},
               {5, 5, -1.2f, -1.2f},      {w / 2, h + 40, 0.0f, 0.0f}, {-3, h / 2, 0.0f, 0.0f},
               {w, h / 2, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = 32.0f;
    MoveTo(c.x, c.y);
    Mouse().StepEdgeScroll(100.0f);
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[0] - 32.0f, c.dx, 1e-4f) << c.x << "," << c.y;
    EXPECT_NEAR(ScreenState(battle).mCameraTarget[1] - 32.0f, c.dy, 1e-4f) << c.x << "," << c.y;
  }
}
