// The battle screen's seams as the game gives them.
#include "battle/state/BattleStateAccess.h"
#include "game/GameFixture.h"

#include "battle/BattleDisplay.h"
#include "game/battle/GameBattleSeams.h"
#include "ui/widgets/UIListBox.h"

#include <string>

namespace {

using gametest::AddTestScreen;
using gametest::GameFixture;

TEST_F(GameFixture, TheBattlesScreensAndObjectsAreTheUIManagers) {
  Make();
  AddTestScreen(UI(), "BattleResults", {"ResultsTitle"});
  CGameBattleUI seam(UI());
  seam.ShowScreen("BattleResults");
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("BattleResults"));
  seam.ShowObject("ResultsTitle", false, true);
  EXPECT_FALSE(UI().FindObject("ResultsTitle")->IsVisible());
  seam.HideScreen("BattleResults");
  game->Update();
  EXPECT_FALSE(UI().IsScreenActive("BattleResults"));
  // Unknown names do nothing.
  seam.ShowScreen("NoSuchScreen");
  seam.ShowObject("NoSuchObject", true, true);
  int32_t width = 0;
  int32_t height = 0;
  seam.GetScreenSize(width, height);
  EXPECT_EQ(width, UI_VIRTUAL_WIDTH);
  EXPECT_EQ(height, UI_VIRTUAL_HEIGHT);
}

// A script's log line is a row of the list box it named, with the newest row in view; a name
// that is no list box takes nothing.
TEST_F(GameFixture, ALogLineIsARowOfTheNamedListScrolledToTheEnd) {
  Make();
  CUIObject* screen = AddTestScreen(UI(), "Debug", {"NotAList"});
  auto* list = new CUIListBox(UI().NextObjectId(), screen, KernelRect{0, 0, 200, 40}, KernelRect{180, 0, 200, 40},
                              nullptr, nullptr, nullptr);
  list->SetName("ScriptLog");
  list->SetFont(0);  // as a UI file's list is laid out
  CGameBattleUI seam(UI());
  // More rows than 40 pixels hold, whatever the font's height.
  for (int i = 0; i < 100; ++i) seam.AddLogLine("ScriptLog", ("line " + std::to_string(i) + " \xE9").c_str());
  ASSERT_EQ(list->GetItemCount(), 100);
  EXPECT_EQ(std::u16string(list->GetItem(99).text.GetText()), u"line 99 \u00E9");
  EXPECT_GT(list->GetFirstRow(), 0) << "scrolled to the newest row";
  EXPECT_EQ(list->GetFirstRow() + list->GetVisibleRows(), 100) << "the newest row at the bottom";
  seam.AddLogLine("NotAList", "lost");
  seam.AddLogLine("NoSuchObject", "lost");
  EXPECT_EQ(list->GetItemCount(), 100);
}

TEST_F(GameFixture, TheScenarioInterfaceAreaGrowsByWhatTheScriptsDraw) {
  Make();
  CGameBattleUI seam(UI());
  KernelRect& area = ScreenState(game->GetBattleDisplay()).mScenarioUIRect;
  area = KernelRect{};
  ScreenState(game->GetBattleDisplay()).mScenarioUIDrawing = 1;
  seam.ExtendDirtyRect(KernelRect{8, 8, 228, 80});
  EXPECT_EQ(area, (KernelRect{8, 8, 228, 80}));
  seam.ExtendDirtyRect(KernelRect{500, 0, 600, 20});
  EXPECT_EQ(area, (KernelRect{8, 0, 600, 80}));
  // Text drawn outside the scenario's interface (an order button's cost, the clock placed by
  // the area) leaves the area as it is.
  ScreenState(game->GetBattleDisplay()).mScenarioUIDrawing = 0;
  seam.ExtendDirtyRect(KernelRect{700, 300, 760, 320});
  EXPECT_EQ(area, (KernelRect{8, 0, 600, 80}));
}

TEST_F(GameFixture, TheBattlesTooltipAreasAreKeptForItsTooltip) {
  Make();
  CGameBattleUI seam(UI());
  seam.AddTooltipRegion(KernelRect{100, 100, 150, 120}, u"Points won", 0);
  CKString text;
  seam.Regions().GetTooltip(120, 110, text);
  EXPECT_EQ(std::u16string(text.GetText()), u"Points won");
  EXPECT_EQ(seam.Regions().GetRect(0), (KernelRect{100, 100, 150, 120}));  // a 1024 x 768 screen
}

int gConfirmAnswer = -1;
void KeepConfirmAnswer(int32_t answer) { gConfirmAnswer = answer; }

TEST_F(GameFixture, TheBattlesQuestionsAreAnsweredThroughTheSharedConfirmation) {
  Make();
  CGameBattleUI seam(UI());
  gConfirmAnswer = -1;
  seam.ShowConfirm(u"Surrender?", KeepConfirmAnswer);
  ASSERT_TRUE(UI().HasPendingConfirm());
  CUIObject* ok = UI().FindObject("CONFIRMOK");
  ASSERT_NE(ok, nullptr);
  CUIEvent event;
  event.ID = ok->GetId().value;
  UI().HandleCommonEvent(&event);
  EXPECT_EQ(gConfirmAnswer, 1);
}

TEST_F(GameFixture, TheBattlesKeysAreTheShellsKeyTableAndItsTimeTheUIClock) {
  Make();
  CGameBattleInput input;
  EXPECT_FALSE(input.AnyKeyPressed());
  Press(GAME_KEY_F1);
  EXPECT_TRUE(input.AnyKeyPressed());
  EXPECT_TRUE(input.IsKeyDown(GAME_KEY_F1));
  EXPECT_TRUE(input.WasKeyPressed(GAME_KEY_F1));
  EXPECT_FALSE(input.WasKeyPressed(GAME_KEY_F1));  // reading takes the edge
  EXPECT_FALSE(input.AnyKeyPressed());             // held, but no edge left to read
  EXPECT_FALSE(input.IsKeyDown(GAME_KEY_F2));

  CGameBattleClock battleClock(clock);
  clock.now = 1000;
  battleClock.StartFrame();
  EXPECT_EQ(battleClock.GetFrameTimeMs(), 0u);
  clock.now = 1040;
  battleClock.StartFrame();
  EXPECT_EQ(battleClock.GetTimeMs(), 1040u);
  EXPECT_EQ(battleClock.GetFrameTimeMs(), 40u);
}

}  // namespace
