// From the main menu to a battle with the mouse alone: the game built over data/ as the shell
// builds it, headless, its frames run one by one, and the clicks given as the window procedure
// hands them to the UI, at the places data/'s UI files give the buttons.
#include "game/GameFixture.h"
#include "game/view/GameViewFixture.h"

#include "support/ScopedEnv.h"

#include "battle/BattleDisplay.h"
#include "platform/win/WinMessages.h"
#include "ui/widgets/UIListBox.h"

#include <string>
#include <vector>

namespace gameviewtest {
namespace {

class CampaignScreenEndToEndTest : public gametest::GameFixture {
 protected:
  CampaignScreenEndToEndTest()
      : documents(testsupport::MakeTempDir("campaign_e2e")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    std::filesystem::remove_all(documents + "/My Games");
    start.ui.input = &input;
  }

  // The pointer to a point of the screen, a press and release of the left button there, then a
  // frame.
  void ClickAt(int32_t x, int32_t y) {
    input.mouseX = x;
    input.mouseY = y;
    UI().HandleInput(WM_MOUSEMOVE, 0, WinPackPoint(x, y));
    // The screens shown by the click before take no input until their transition is over.
    for (int frame = 0; frame < 200 && UI().IsTransitionRunning(); ++frame) game->Update();
    game->Update();
    input.leftDown = true;
    EXPECT_TRUE(UI().HandleInput(WM_LBUTTONDOWN, MK_LBUTTON, WinPackPoint(x, y))) << x << "," << y;
    input.leftDown = false;
    UI().HandleInput(WM_LBUTTONUP, 0, WinPackPoint(x, y));
    game->Update();
  }
  void ClickOn(const char* name) {
    CUIObject* object = UI().FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(UI().IsObjectShown(object)) << name;
    ClickAt(object->GetX() + object->GetWidth() / 2, object->GetY() + object->GetHeight() / 2);
  }

  CScopedTweaks tweaks;
  std::string documents;
  testsupport::ScopedEnv env;
  CRecordingUIInputState input;
};

TEST_F(CampaignScreenEndToEndTest, MainMenuCampaignsSamplesSelectStartsTheBattle) {
  Make();
  game->Update();
  ASSERT_TRUE(UI().IsScreenActive("MAINMENU"));

  ClickOn("MainCampaign");
  ASSERT_TRUE(UI().IsScreenActive("GAMEVIEW"));
  EXPECT_TRUE(UI().IsScreenActive("GAMEVIEWINFO"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));
  CUIGameView& view = *GetUIGameView();
  ASSERT_TRUE(view.IsListMode());
  const std::vector<std::string> names = ListedNames(view);
  int32_t row = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == "SAMPLES") row = static_cast<int32_t>(i);
  ASSERT_GE(row, 0);

  // The row of the samples in the list: the list shows eight rows in its height.
  auto* list = dynamic_cast<CUIListBox*>(UI().FindObject("CampaignList"));
  ASSERT_NE(list, nullptr);
  const int32_t rowHeight = list->GetRowHeight();
  ASSERT_EQ(rowHeight, list->GetHeight() / 8);
  ClickAt(list->GetX() + list->GetWidth() / 3, list->GetY() + rowHeight * (row - list->GetFirstRow()) + rowHeight / 2);
  EXPECT_EQ(list->GetSelectedIndex(), row);
  EXPECT_EQ(view.GetCurrentPage(), row);

  ClickOn("GameViewSelect");
  ASSERT_FALSE(view.IsListMode());
  EXPECT_STREQ(view.GetCurrentScenarioName(), "DUEL");

  ClickOn("GameViewSelect");
  EXPECT_TRUE(game->GetBattleDisplay()->HasBattle());
  EXPECT_EQ(game->GetBattleDisplay()->GetScenarioName(), std::string("DUEL"));
  EXPECT_FALSE(UI().IsScreenActive("GAMEVIEW"));
}

}  // namespace
}  // namespace gameviewtest
