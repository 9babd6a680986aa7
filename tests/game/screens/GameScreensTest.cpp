// The game object's small screens: the main menu's multiplayer button, the army-list panel,
// the way back to the main menu and the campaign view.
#include "game/GameFixture.h"

#include "data/Options.h"
#include "game/UIHandlerTable.h"
#include "ui/widgets/UIButton.h"

namespace {

using gametest::AddTestScreen;
using gametest::GameFixture;
using gametest::ScopedOptions;

TEST_F(GameFixture, TheMultiplayerButtonShowsItsInformationOnceThenGoesToTheLobby) {
  ScopedOptions options;
  // With MPHelp at 0 the first press goes to the information screen and sets the option to 1; that
  // stored 1 is what sends the second press to the lobby.
  options.Get().SetOption("MPHelp", 0);
  Make();
  AddTestScreen(UI(), "MPInfo");
  AddTestScreen(UI(), "Lobby", {}, 0);
  game->Update();
  CUIEvent event;
  // The handler is called directly, without a simulated click, so the button's ID is the only
  // field the test fills in to say what was pressed.
  event.ID = UI().FindObject("MainSkirmish")->GetId().value;

  EXPECT_FALSE(MainMenuHandler(&event));
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("MPInfo"));
  EXPECT_FALSE(UI().IsScreenActive("Lobby"));
  EXPECT_EQ(options.Get().GetOption("MPHelp"), 1);

  EXPECT_FALSE(MainMenuHandler(&event));
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("Lobby"));
  EXPECT_FALSE(UI().IsScreenActive("MPInfo"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));
}

// Lives outside the fixture and so keeps its value between tests; a test that counts presses must
// set it to 0 first.
int gHelpPresses = 0;
bool CountHelpPress(const CUIEvent*) {
  ++gHelpPresses;
  return true;
}

TEST_F(GameFixture, TheArmyListHelpOpensByItselfOnlyTheFirstTime) {
  Make();
  CUIObject* screen = AddTestScreen(UI(), "ARMYLIST", {"ARMYLISTSQUADNAME", "ARMYLISTSKILLBOX"});
  auto* help = new CUIButton(UI().NextObjectId(), screen, KernelRect{0, 0, 10, 10}, nullptr);
  help->SetName("ARMYLISTHELPBUTTON");
  help->AddEventHandler(CountHelpPress);
  UI().SetScreenHooks("ARMYLIST", game.get());
  gHelpPresses = 0;
  // Hidden beforehand, so that finding it visible later shows OnScreenShown did it and not the
  // starting state.
  UI().FindObject("ARMYLISTSQUADNAME")->SetVisible(false, true);

  game->OnScreenShown(0);
  EXPECT_EQ(gHelpPresses, 1);
  EXPECT_TRUE(UI().FindObject("ARMYLISTSQUADNAME")->IsVisible());
  EXPECT_FALSE(UI().FindObject("ARMYLISTSKILLBOX")->IsVisible());
  // The count is not reset between the two showings, so staying at 1 means the second one pressed
  // nothing.
  game->OnScreenShown(0);
  EXPECT_EQ(gHelpPresses, 1);
}

TEST_F(GameFixture, TheMainMenuComesBackAfterTheCampaignView) {
  Make();
  // False marks a game not entered from the lobby, so ShowMainMenu below leads to the main menu
  // itself.
  game->ShowCampaignView(false, 1);
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("GAMEVIEW"));
  EXPECT_TRUE(UI().IsScreenActive("GAMEVIEWINFO"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));

  game->ShowMainMenu();
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("MAINMENU"));
  EXPECT_TRUE(UI().IsScreenActive("MAINMENUOVERLAY"));
  EXPECT_FALSE(UI().IsScreenActive("GAMEVIEW"));
  EXPECT_FALSE(UI().IsScreenActive("GAMEVIEWINFO"));
}

TEST_F(GameFixture, AGameEnteredFromTheLobbyGoesBackToTheLobby) {
  Make();
  AddTestScreen(UI(), "Lobby", {}, 0);
  game->ShowCampaignView(true, 1);
  EXPECT_TRUE(game->IsFromLobby());
  // The same call as in the test above, but the true passed to ShowCampaignView turns its
  // destination into the lobby.
  game->ShowMainMenu();
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("Lobby"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));
}

TEST_F(GameFixture, TheCampaignViewRequestShowsTheCampaignView) {
  Make();
  // Nothing calls ShowCampaignView here: the pending request and one Update are enough to replace
  // the main menu.
  game->SetPendingRequest(GAME_REQUEST_CAMPAIGN_VIEW);
  game->Update();
  EXPECT_TRUE(UI().IsScreenActive("GAMEVIEW"));
  EXPECT_FALSE(UI().IsScreenActive("MAINMENU"));
}

}  // namespace
