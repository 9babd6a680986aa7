// The game's way into a skirmish: the campaign view's skirmish button and the main menu's, the
// set-up's battle built on the SKIRMISH scenario (a campaign's own here),
// a skirmish a script starts, and the campaign view after it.
#include "battle/state/BattleStateAccess.h"
#include "game/GameFixture.h"
#include "support/ScopedEnv.h"
#include "support/WorkingFolder.h"

#include "battle/BattleDisplay.h"
#include "builtins/BattleScriptHandler.h"
#include "game/GameText.h"
#include "game/UIHandlerTable.h"
#include "game/skirmish/SkirmishInfo.h"
#include "game/view/UIGameView.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace gametest;

class GameSkirmishTest : public GameFixture {
 protected:
  GameSkirmishTest()
      : documents(testsupport::MakeTempDir("skirmish-docs")),
        env("SALIENT_DOCUMENTS", documents.c_str()),
        campaign(documents + "/My Games/Salient/CAMPAIGNS/Skirm") {
    std::filesystem::create_directories(documents + "/My Games/Salient");
    const std::string fixture = testsupport::SourceDir() + "/tests/headless/fixtures/skirmish/CORE";
    testsupport::WriteFileBytes(campaign + "/CAMPAIGN.TXT", "[ONE]\n");
    testsupport::WriteFileBytes(campaign + "/ARMYLIST.TXT", testsupport::ReadFileBytes(fixture + "/ARMYLIST.TXT"));
    testsupport::WriteFileBytes(campaign + "/SCENARIOS/SKIRMISH.BSF",
                                testsupport::ReadFileBytes(fixture + "/SCENARIOS/SKIRMISH.BSF"));
    testsupport::WriteFileBytes(
        campaign + "/SCENARIOS/SKIRMISH.RKM",
        testsupport::ReadFileBytes(testsupport::SourceDir() + "/data/CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM"));
  }
  ~GameSkirmishTest() override { Info().SetDefaults(); }

  static CSkirmishInfo& Info() { return ProgramSkirmishInfo(); }
  CBattleDisplay& Battle() { return *game->GetBattleDisplay(); }
  // The set-up uses the fixture campaign's data.
  void UseCampaign() {
    ASSERT_TRUE(game->SetCampaignPaths(campaign.c_str(), true));
    std::snprintf(Info().mCampaignEntry, sizeof Info().mCampaignEntry, "%s", "SKIRM");
    Info().mCampaignKind = 1;
    Info().mMapSizePreset = 99;
    Info().mWidth = 46;
    Info().mHeight = 50;
    // The data's squads are in service from the year 61.
    Info().mDate = 62 * 12;
  }
  std::int32_t Builtin(const char* name) {
    auto& handler = static_cast<CBattleScriptHandler&>(*Battle().GetBuiltinHandler());
    std::int32_t low = 0, high = 0;
    const std::int32_t index = handler.FindFunction(name, low, high);
    return handler.CallFunction(index, nullptr, 0, nullptr);
  }
  std::size_t UnitCount(std::uint32_t side) { return Battle().GetSide(side).mUnitCount; }

  std::string documents;
  testsupport::ScopedEnv env;
  std::string campaign;
};

TEST_F(GameSkirmishTest, TheCampaignsSkirmishIsBuiltByItsScenarioAndWaitsForTheForceSelection) {
  Make();
  UseCampaign();
  // The campaign's data paths loaded its army list after the core's: its two armies have the
  // names of core armies, so the core's five are all there is.
  ASSERT_TRUE(Info().HasArmyList());
  ASSERT_EQ(Info().GetArmyCount(), 5);
  ASSERT_EQ(Info().mCoreArmyCount, 5);
  Info().SelectArmiesByName("VALDORAN_FIELD_FORCE", "KESSIAN_VANGUARD");
  EXPECT_EQ(game->FindSkirmishScenario(), campaign + "/SCENARIOS/SKIRMISH");

  ASSERT_TRUE(game->StartSkirmish());
  EXPECT_TRUE(game->IsSkirmish());
  EXPECT_EQ(game->GetGameType(), 0);
  ASSERT_TRUE(Battle().HasBattle());
  EXPECT_STREQ(Battle().GetScenarioName(), "SKIRMISH");
  CBattleMap& map = *Battle().GetMap();
  EXPECT_EQ(map.GetWidth(), 46);
  EXPECT_EQ(map.GetHeight(), 50);
  // The builder placed four squads a side; the computer's are fixed, the player's wait for
  // the force selection.
  EXPECT_EQ(map.mPlacementCount[0], 4u);
  EXPECT_EQ(map.mPlacementCount[1], 4u);
  EXPECT_TRUE(UI().IsScreenActive("Force"));
  EXPECT_EQ(UnitCount(0), 0u);
  EXPECT_EQ(Builtin("GetSkirmishState"), 1);
}

TEST_F(GameSkirmishTest, AScriptsStartBattleStartsTheSetUpSkirmishAndTheViewThenDoesNotReopenItsScreen) {
  Make();
  UseCampaign();
  Builtin("StartBattle");
  ASSERT_TRUE(Battle().HasBattle());
  EXPECT_EQ(Builtin("GetSkirmishState"), 2);
  // Back on the campaign view: a script's skirmish leaves its screen closed, and the word
  // that said so is cleared.
  UI().HideScreen("Skirmish");
  GetUIGameView()->PrepareMissionScreen();
  EXPECT_FALSE(UI().IsScreenActive("Skirmish"));
  EXPECT_EQ(ScreenState(Battle()).mStateWord, 0u);
  GetUIGameView()->PrepareMissionScreen();
  EXPECT_TRUE(UI().IsScreenActive("Skirmish"));
}

// A script's SkirmishReset reaches the program's set-up through the built-ins' seam.
TEST_F(GameSkirmishTest, AScriptsSkirmishResetGivesTheSetUpItsDefaults) {
  Make();
  Info().mFortification = 3;
  Info().mOpenness = 4;
  Info().mDamage = 5;
  Builtin("SkirmishReset");
  EXPECT_EQ(Info().mFortification, 50);
  EXPECT_EQ(Info().mOpenness, 50);
  EXPECT_EQ(Info().mDamage, 20);
}

TEST_F(GameSkirmishTest, WithoutASkirmishScenarioTheGameSaysItFailedToLoad) {
  Make();
  game->SetCampaignPaths(SKIRMISH_CORE_CAMPAIGN, true);
  Info().SetDefaults();
  EXPECT_EQ(game->FindSkirmishScenario(), "CORE/SCENARIOS/SKIRMISH");
  {
    // A data folder without the core data's SKIRMISH scenario.
    testsupport::ScopedWorkingFolder bare(testsupport::MakeTempDir("no-skirmish"));
    EXPECT_EQ(game->FindSkirmishScenario(), "");
    EXPECT_FALSE(game->StartSkirmish());
  }
  EXPECT_FALSE(Battle().HasBattle());
  CUIObject* text = UI().FindObject("ERRORTEXT");
  ASSERT_NE(text, nullptr);
  CKString shown;
  text->GetText(shown);
  EXPECT_EQ(shown.GetText(), std::u16string(GameString("IDS_FAILED_GAME_LOAD")));
}

// A campaign of the player's folder whose SKIRMISH map is damaged: the box names the fault and
// the set-up stays on screen, no battle begun.
TEST_F(GameSkirmishTest, ADamagedSkirmishMapOfAPlayersCampaignKeepsThePlayerAtTheSetUp) {
  testsupport::WriteFileBytes(campaign + "/SCENARIOS/SKIRMISH.RKM",
                              "VERSION 2\n[TILES]\nWIDTH 30\nHEIGHT 30\n[OBJECTS]\nOBJECTCOUNT 100000\n");
  Make();
  UseCampaign();
  Info().SelectArmiesByName("VALDORAN_FIELD_FORCE", "KESSIAN_VANGUARD");
  UI().ShowScreen("Skirmish");
  EXPECT_FALSE(game->StartSkirmish());
  EXPECT_FALSE(Battle().HasBattle());
  EXPECT_TRUE(UI().IsScreenActive("Skirmish"));
  CUIObject* text = UI().FindObject("ERRORTEXT");
  ASSERT_NE(text, nullptr);
  CKString shown;
  text->GetText(shown);
  EXPECT_EQ(shown.GetText(), std::u16string(GameString("IDS_SCENARIO_REFUSED")) + u"\nindex<MAX_MAP_OBJECTS");
}

TEST_F(GameSkirmishTest, SwappedSidesChangeTheSideStoreAtTheStartAndBackOnTheCampaignView) {
  Make();
  UseCampaign();
  const std::string first = gSideArena->GetSide(0).name;
  const std::string second = gSideArena->GetSide(1).name;
  const std::uint32_t rifles = static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("VR_RIFLES"));
  const std::uint32_t tank = static_cast<std::uint32_t>(gSideArena->FindSquadTemplate("KS_HVTANK"));
  Info().mSwapSides = 1;
  ASSERT_TRUE(game->StartSkirmish());
  EXPECT_EQ(gSideArena->GetSide(0).name, second);
  EXPECT_EQ(gSideArena->GetSide(1).name, first);
  EXPECT_EQ(gSideArena->GetSquadTemplate(rifles).mMadeBy, 2u);
  EXPECT_EQ(gSideArena->GetSquadTemplate(tank).mMadeBy, 1u);
  GetUIGameView()->PrepareMissionScreen();
  EXPECT_EQ(gSideArena->GetSide(0).name, first);
  EXPECT_EQ(gSideArena->GetSquadTemplate(rifles).mMadeBy, 1u);
}

// The side store is read afresh for a save: the map's side ids say the player had the second
// side, and the sides, their units and the map come back as they were played.
TEST_F(GameSkirmishTest, ASaveOfASkirmishWithSwappedSidesLoadsWithThePlayerOnTheSecondSide) {
  Make();
  UseCampaign();
  const std::string first = gSideArena->GetSide(0).name;
  const std::string second = gSideArena->GetSide(1).name;
  Info().mSwapSides = 1;
  ASSERT_TRUE(game->StartSkirmish());
  ASSERT_EQ(gSideArena->GetSide(0).name, second);
  Battle().FinishForceSelection();
  const std::int32_t width = Battle().GetMap()->GetWidth(), height = Battle().GetMap()->GetHeight();
  const std::size_t units[2] = {UnitCount(0), UnitCount(1)};
  ASSERT_GT(units[0] + units[1], 0u);
  ASSERT_TRUE(game->SaveGameToFile("SAVES/SWAPPED.LSF", u"Swapped"));

  // Another game in between leaves the side store as its data reads.
  ASSERT_TRUE(game->SetCampaignPaths(campaign.c_str(), true));
  Info().SetDefaults();
  ASSERT_EQ(gSideArena->GetSide(0).name, first);
  ASSERT_TRUE(game->LoadSaveGame("SAVES/SWAPPED.LSF"));
  EXPECT_EQ(gSideArena->GetSide(0).name, second);
  EXPECT_EQ(gSideArena->GetSide(1).name, first);
  EXPECT_EQ(Info().mSwapSides, 1);
  EXPECT_EQ(Battle().GetMap()->GetWidth(), width);
  EXPECT_EQ(Battle().GetMap()->GetHeight(), height);
  EXPECT_EQ(UnitCount(0), units[0]);
  EXPECT_EQ(UnitCount(1), units[1]);
  // Each side's units are of its own nation's squads.
  for (std::uint32_t side = 0; side < 2; ++side) {
    const CSide& own = Battle().GetSide(side);
    for (std::size_t u = 0; u < own.mUnitCount; ++u) {
      const std::uint32_t madeBy = gSideArena->GetSquadTemplate(own.mUnits[u].mSquadTemplate).mMadeBy;
      EXPECT_TRUE(madeBy == 0 || madeBy == 1u << side) << "side " << side << " unit " << u << " made by " << madeBy;
    }
  }

  // Back on the campaign view the side store is as the data reads again.
  GetUIGameView()->PrepareMissionScreen();
  EXPECT_EQ(gSideArena->GetSide(0).name, first);

  // A skirmish played unswapped loads unswapped.
  Info().SetDefaults();
  UseCampaign();
  ASSERT_TRUE(game->StartSkirmish());
  ASSERT_TRUE(game->SaveGameToFile("SAVES/PLAIN.LSF", u"Plain"));
  Info().mSwapSides = 1;
  ASSERT_TRUE(game->LoadSaveGame("SAVES/PLAIN.LSF"));
  EXPECT_EQ(gSideArena->GetSide(0).name, first);
  EXPECT_EQ(Info().mSwapSides, 0);
}

// The cards the builder gave are named in the map the save carries: they come back with it.
TEST_F(GameSkirmishTest, ASavedSkirmishKeepsTheCardsItsBuilderGave) {
  Make();
  ASSERT_TRUE(game->SetCampaignPaths(SKIRMISH_CORE_CAMPAIGN, true));
  Info().SetDefaults();
  ASSERT_TRUE(game->StartSkirmish());
  Battle().FinishForceSelection();
  const std::uint32_t cards = ScreenState(Battle()).mBonusScriptCount[0];
  ASSERT_GT(cards, 0u);
  // Which card plays the barrage.
  auto barrages = [this](std::uint32_t card) {
    std::int32_t params = 0;
    return ScreenState(Battle()).mBonusScripts[0][card]->FindFunction("BONUS_BARRAGE", params) >= 0;
  };
  std::vector<bool> played;
  for (std::uint32_t card = 0; card < cards; ++card) played.push_back(barrages(card));
  ASSERT_NE(std::find(played.begin(), played.end(), true), played.end());
  ASSERT_TRUE(game->SaveGameToFile("SAVES/CARDS.LSF", u"Cards"));

  ASSERT_TRUE(game->SetCampaignPaths(SKIRMISH_CORE_CAMPAIGN, true));
  ASSERT_TRUE(game->LoadSaveGame("SAVES/CARDS.LSF"));
  ASSERT_EQ(ScreenState(Battle()).mBonusScriptCount[0], cards);
  for (std::uint32_t card = 0; card < cards; ++card) {
    ASSERT_NE(ScreenState(Battle()).mBonusScripts[0][card], nullptr) << card;
    EXPECT_EQ(barrages(card), played[card]) << card;
  }
}

TEST_F(GameSkirmishTest, TheSkirmishButtonsGoToTheCoreDataWithTheDefaults) {
  Make();
  Info().mFortification = 3;
  Info().mArmy[0] = 1;
  for (const char* handler : {"MAINMENU", "QUESTHANDLER"}) {
    SCOPED_TRACE(handler);
    Info().mFortification = 3;
    CUIObject* button = AddTestScreen(UI(), handler[0] == 'M' ? "MAINACTUALSKIRMISH" : "QuestRandom");
    CUIEvent event;
    event.ID = button->GetId().value;
    if (handler[0] == 'M') {
      MainMenuHandler(&event);
    } else {
      GetUIGameView()->HandleCommand(&event, button);
    }
    EXPECT_STREQ(game->SaveHeader().campaign, SKIRMISH_CORE_CAMPAIGN);
    EXPECT_EQ(Info().mFortification, 50);
    EXPECT_EQ(Info().mArmy[0], -1);
    EXPECT_TRUE(Info().HasArmyList());
  }
}

}  // namespace

namespace {

// The player's way through the game's own screens: the main menu's Skirmish, the screen's
// buttons, the campaign chooser to the player's campaign, an army, Create.
TEST_F(GameSkirmishTest, FromTheMainMenuThroughTheSkirmishScreenToTheForceSelection) {
  Make();
  auto click = [this](const char* name) {
    CUIObject* object = UI().FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(object->IsEnabled()) << name;
    object->Click(0, 0);
  };
  click("MainActualSkirmish");
  ASSERT_TRUE(UI().IsScreenActive("Skirmish"));
  EXPECT_FALSE(UI().FindObject("Skirmish_Advanced")->IsVisible());
  click("Skirmish_WidthUp");
  EXPECT_EQ(Info().mMapSizePreset, 99);
  click("Skirmish_Toggle");
  EXPECT_TRUE(UI().FindObject("Skirmish_Advanced")->IsVisible());

  click("Skirmish_CampaignButton");
  ASSERT_TRUE(UI().IsScreenActive("SkirmishCampaign"));
  auto* list = static_cast<CUIListBox*>(UI().FindObject("SkirmishCampaign_List"));
  std::int32_t row = -1;
  for (std::int32_t i = 0; i < list->GetItemCount(); ++i)
    if (std::u16string(list->GetItem(i).text.GetText()) == u"Skirm") row = i;
  ASSERT_GE(row, 0);
  list->SetSelected(row);
  click("SkirmishCampaign_OK");
  EXPECT_STREQ(Info().mCampaignEntry, "SKIRM");
  EXPECT_EQ(std::string(game->SaveHeader().campaign), campaign);
  ASSERT_EQ(Info().GetArmyCount(), 5);

  click("Skirmish_ArmyList0Up");
  EXPECT_EQ(Info().mArmy[0], 0);
  EXPECT_EQ(Info().mArmy[1], 1);
  click("Skirmish_Create");
  EXPECT_FALSE(UI().IsScreenActive("Skirmish"));
  ASSERT_TRUE(Battle().HasBattle());
  EXPECT_STREQ(Battle().GetScenarioName(), "SKIRMISH");
  // The random-map tool made the default preset 52 tiles wide; one up is a custom 53.
  EXPECT_EQ(Battle().GetMap()->GetWidth(), 53);
  EXPECT_TRUE(UI().IsScreenActive("Force"));
}

}  // namespace
