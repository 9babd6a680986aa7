// From the main menu to a battle with the mouse alone: the game built over data/ as the shell
// builds it, headless, its frames run one by one, and the clicks given as the window procedure
// hands them to the UI, at the places data/'s UI files give the buttons.
#include "game/GameFixture.h"
#include "game/view/GameViewFixture.h"

#include "support/ScopedEnv.h"

#include "battle/BattleDisplay.h"
#include "game/cards/BonusControl.h"
#include "platform/os/WinMessages.h"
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
    start.ui.textures = &textures;
  }
  // The game goes before the seams it was lent.
  ~CampaignScreenEndToEndTest() override { game.reset(); }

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
  // From the main menu to the campaign list, then a click on the row of the campaign's folder:
  // the list shows eight rows in its height.
  void ClickCampaignRow(const char* folder) {
    ClickOn("MainCampaign");
    ASSERT_TRUE(UI().IsScreenActive("GAMEVIEW"));
    CUIGameView& view = *GetUIGameView();
    ASSERT_TRUE(view.IsListMode());
    const std::vector<std::string> names = ListedNames(view);
    int32_t row = -1;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == folder) row = static_cast<int32_t>(i);
    ASSERT_GE(row, 0) << folder;
    auto* list = dynamic_cast<CUIListBox*>(UI().FindObject("CampaignList"));
    ASSERT_NE(list, nullptr);
    const int32_t rowHeight = list->GetRowHeight();
    ASSERT_EQ(rowHeight, list->GetHeight() / 8);
    ClickAt(list->GetX() + list->GetWidth() / 3,
            list->GetY() + rowHeight * (row - list->GetFirstRow()) + rowHeight / 2);
    EXPECT_EQ(list->GetSelectedIndex(), row);
    EXPECT_EQ(view.GetCurrentPage(), row);
  }

  CScopedTweaks tweaks;
  std::string documents;
  testsupport::ScopedEnv env;
  CRecordingUIInputState input;
  CRecordingUITextures textures;
};

TEST_F(CampaignScreenEndToEndTest, MainMenuCampaignsSamplesSelectStartsTheBattle) {
  Make();
  game->Update();
  ASSERT_TRUE(UI().IsScreenActive("MAINMENU"));

  ClickCampaignRow("SAMPLES");
  EXPECT_TRUE(UI().IsScreenActive("GAMEVIEWINFO"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));
  CUIGameView& view = *GetUIGameView();

  ClickOn("GameViewSelect");
  ASSERT_FALSE(view.IsListMode());
  EXPECT_STREQ(view.GetCurrentScenarioName(), "DUEL");

  ClickOn("GameViewSelect");
  EXPECT_TRUE(game->GetBattleDisplay()->HasBattle());
  EXPECT_EQ(game->GetBattleDisplay()->GetScenarioName(), std::string("DUEL"));
  EXPECT_FALSE(UI().IsScreenActive("GAMEVIEW"));
}

TEST_F(CampaignScreenEndToEndTest, TheCardsButtonShowsWithACampaignsMissionsAndATypeClickChangesThePicture) {
  Make();
  game->Update();
  ClickCampaignRow("ASTERVALLEY");
  CUIObject* cards = UI().FindObject("GAMEVIEWCARDS");
  ASSERT_NE(cards, nullptr);
  EXPECT_FALSE(cards->IsVisible()) << "the list of campaigns has no cards";

  // Choosing the campaign shows its missions without activating the view again.
  ClickOn("GameViewSelect");
  ASSERT_FALSE(GetUIGameView()->IsListMode());
  ClickOn("GAMEVIEWCARDS");
  ASSERT_TRUE(UI().IsScreenActive("Cards"));
  auto* control = dynamic_cast<CBonusControl*>(UI().FindObject("CardControl"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetCardType(), 0);
  EXPECT_EQ(control->GetCardImage().handle, textures.handles["CORE/CARDS/TYPE0.TGA"]);

  // The second type's button (the campaign has no cards of its own: the core's pictures).
  CUIObject* second = UI().FindObjectById(UIObjectId{UI_ID_BONUS_TYPES + 1});
  ASSERT_NE(second, nullptr);
  ClickAt(second->GetX() + second->GetWidth() / 2, second->GetY() + second->GetHeight() / 2);
  EXPECT_EQ(control->GetCardType(), 1);
  EXPECT_EQ(control->GetCardImage().handle, textures.handles["CORE/CARDS/TYPE1.TGA"]) << "the second type's picture";
  EXPECT_NE(textures.handles["CORE/CARDS/TYPE1.TGA"], textures.handles["CORE/CARDS/TYPE0.TGA"]);

  // Back to the missions, then to the list: the button goes with the missions.
  ClickOn("CardsClose");
  EXPECT_FALSE(UI().IsScreenActive("Cards"));
  EXPECT_TRUE(UI().IsObjectShown(cards) && cards->IsVisible());
  ClickOn("QuestQuit");
  ASSERT_TRUE(GetUIGameView()->IsListMode());
  EXPECT_FALSE(cards->IsVisible());
}

}  // namespace
}  // namespace gameviewtest
