// The skirmish screen's buttons through the "SKIRMISHHANDLER" row, on the game's own screen, and
// what the refresh shows.
#include "game/GameFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "world/WorldFixtures.h"

#include "data/Tweak.h"
#include "game/UIHandlerTable.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/text/KernelString.h"
#include "platform/os/WinMessages.h"
#include "support/FakeSkirmishLobby.h"
#include "support/ScopedEnv.h"
#include "support/TestPaths.h"
#include "ui/widgets/UIListBox.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace gametest;

class SkirmishScreenTest : public GameFixture {
 protected:
  void SetUp() override {
    Make();
    // The Aster Valley's tile sets: the styles NOSTYLE, GENERIC, then those of data/.
    game->SetCampaignPaths("CAMPAIGNS/ASTERVALLEY", true);
    Info().SetDefaults();
    Info().mArmy[0] = Info().mArmy[1] = -1;
  }
  void TearDown() override {
    Release(VK_SHIFT);
    Info().SetDefaults();
    Info().FreeArmyList();
  }
  static CSkirmishInfo& Info() { return ProgramSkirmishInfo(); }

  // A button of that name pressed: its event reaches the screen's handler.
  void Press(const char* name) {
    CUIObject* button = UI().FindObject(name);
    if (!button) button = AddTestScreen(UI(), name);
    CUIEvent event;
    event.ID = button->GetId().value;
    LookupUIHandler("SKIRMISHHANDLER")(&event);
  }
  std::u16string TextOf(const char* name) {
    CKString text;
    UI().FindObject(name)->GetText(text);
    return text.GetText();
  }
  // Armies A0 (side 0), B1 (side 1), C0 (side 0), D1 (side 1), every year.
  void LoadArmies() {
    const std::string root = testsupport::MakeTempDir("screen-armies");
    testsupport::WriteFileBytes(root + "/CAMPAIGNS/X/ARMYLIST.TXT",
                                "REPLACE FALSE\n[A0]\nSIDE VALDORA\n[B1]\nSIDE KESSIA\n[C0]\nSIDE VALDORA\n[D1]\nSIDE KESSIA\n");
    Info().LoadArmyList((root + "/CAMPAIGNS/X").c_str(), true);
    ASSERT_EQ(Info().GetArmyCount(), 4);
  }
};

TEST_F(SkirmishScreenTest, EachButtonChangesItsValueWithinItsRange) {
  using Field = std::function<std::int32_t&()>;
  CSkirmishInfo& s = Info();
  // The buttons alone: without the data's random-map tool the refresh leaves the sizes as the
  // buttons set them.
  s.SetScriptHost(nullptr, nullptr);
  const Field width = [&]() -> std::int32_t& { return s.mWidth; };
  const Field preset = [&]() -> std::int32_t& { return s.mMapSizePreset; };
  const Field fort = [&]() -> std::int32_t& { return s.mFortification; };
  const Field damage = [&]() -> std::int32_t& { return s.mDamage; };
  const Field points = [&]() -> std::int32_t& { return s.mPoints[0]; };
  const Field force = [&]() -> std::int32_t& { return s.mForceSizePreset; };
  const Field turns = [&]() -> std::int32_t& { return s.mTurnLimit; };
  const Field date = [&]() -> std::int32_t& { return s.mDate; };
  struct TCase {
    const char* button;
    bool shift;
    Field field;
    std::int32_t before, after;
    Field other;  // a second value the button sets, and what it becomes
    std::int32_t otherAfter;
  };
  const TCase cases[] = {
      {"Skirmish_WidthUp", false, width, 64, 64, preset, 2},  // a size that stays keeps the preset
      {"Skirmish_WidthUp", false, width, 30, 31, preset, 99},
      {"Skirmish_WidthDown", false, width, 16, 16, preset, 2},
      {"Skirmish_FortificationDown", false, fort, 0, 100, nullptr, 0},
      {"Skirmish_FortificationDown", true, fort, 5, 100, nullptr, 0},
      {"Skirmish_FortificationUp", false, fort, 100, 0, nullptr, 0},
      {"Skirmish_DamageUp", true, damage, 20, 30, nullptr, 0},
      {"Skirmish_Points0Down", false, points, 150, 100, force, 99},
      {"Skirmish_Points0Down", true, points, 3000, 2000, force, 99},
      {"Skirmish_Points0Up", false, points, 150, 250, force, 99},
      {"Skirmish_MapSizeDown", false, preset, 99, 2, nullptr, 0},
      {"Skirmish_MapSizeDown", false, preset, 0, 0, nullptr, 0},
      {"Skirmish_MapSizeUp", false, preset, 4, 4, nullptr, 0},
      {"Skirmish_ForceSizeUp", false, force, 99, 2, nullptr, 0},
      {"Skirmish_TurnsDown", false, turns, 4, 4, preset, 99},
      {"Skirmish_TurnsUp", false, turns, 12, 13, preset, 99},
      {"Skirmish_MonthUp", false, date, 44 * 12 + 11, 44 * 12 + 11, nullptr, 0},
      {"Skirmish_MonthDown", false, date, 44 * 12, 44 * 12, nullptr, 0},
      {"Skirmish_YearUp", false, date, 45 * 12 + 3, 45 * 12 + 3, nullptr, 0},
      {"Skirmish_YearDown", false, date, 44 * 12 + 3, 43 * 12 + 3, nullptr, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.shift ? " with Shift" : "") + " from " + std::to_string(c.before));
    s.SetDefaults();
    s.mFirstYear = 41;
    s.mLastYear = 45;
    // The screen joins the extra points into the points: none here.
    s.mExtraPoints[0] = 0;
    c.field() = c.before;
    if (c.shift) {
      GameFixture::Press(VK_SHIFT);
    } else {
      Release(VK_SHIFT);
    }
    Press(c.button);
    EXPECT_EQ(c.field(), c.after);
    if (c.other) {
      EXPECT_EQ(c.other(), c.otherAfter);
    }
  }
}

TEST_F(SkirmishScreenTest, TypesAndScenariosStepOverTagsTheStringsLackAndStylesSkipTheFirstTwo) {
  mStrings.Set("IDS_SKIRMISH_MAP_TYPE_0", u"Open");
  mStrings.Set("IDS_SKIRMISH_MAP_TYPE_5", u"River");
  mStrings.Set("IDS_SKIRMISH_MAP_TYPE_250", u"Town");
  mStrings.Set("IDS_SKIRMISH_TYPE_0", u"Meeting");
  mStrings.Set("IDS_SKIRMISH_TYPE_3", u"Attack");
  CSkirmishInfo& s = Info();
  // The data's own types 1 and 2 come first.
  Press("Skirmish_TypeUp");
  EXPECT_EQ(s.mMapType, 1);
  Press("Skirmish_TypeUp");
  EXPECT_EQ(s.mMapType, 2);
  s.mCustomOption = 2;
  Press("Skirmish_TypeUp");
  EXPECT_EQ(s.mMapType, 5);
  EXPECT_EQ(s.mCustomOption, 0);  // the types without a tag on the way reset it
  Press("Skirmish_TypeUp");
  EXPECT_EQ(s.mMapType, 250);
  Press("Skirmish_TypeUp");
  EXPECT_EQ(s.mMapType, 0);
  Press("Skirmish_TypeDown");
  EXPECT_EQ(s.mMapType, 250);
  s.mCustomOption = 2;
  Press("Skirmish_ScenarioDown");
  EXPECT_EQ(s.mScenarioType, 3);
  Press("Skirmish_ScenarioUp");
  EXPECT_EQ(s.mScenarioType, 0);
  EXPECT_EQ(s.mCustomOption, 2);

  const std::int32_t styles = s.GetStyleCount();
  ASSERT_GE(styles, 4);
  s.mStyleIndex = 2;
  Press("Skirmish_StyleDown");
  EXPECT_EQ(s.mStyleIndex, styles - 1);
  Press("Skirmish_StyleUp");
  EXPECT_EQ(s.mStyleIndex, 2);
  ASSERT_NE(gTileSets, nullptr);
  EXPECT_STREQ(s.mStyleName, gTileSets->GetStyleName(2));
}

TEST_F(SkirmishScreenTest, TheRefreshShowsTheValuesAndJoinsTheExtraPointsIntoThePoints) {
  CSkirmishInfo& s = Info();
  // The refresh's own work: without the data's random-map tool, whose hooks set sizes and
  // points of their own.
  s.SetScriptHost(nullptr, nullptr);
  mStrings.Set("IDS_SKIRMISH_POINTS", u"Points");
  mStrings.Set("IDS_SIDETYPE0", u"Attacker");
  mStrings.Set("IDS_SIDETYPE1", u"Defender");
  s.mWidth = 40;
  s.mPoints[0] = 500;
  s.mExtraPoints[0] = 50;
  s.OpenScreen(false);
  EXPECT_EQ(TextOf("Skirmish_Width"), u"40");
  EXPECT_EQ(TextOf("Skirmish_Points0"), u"550");
  EXPECT_EQ(s.mPoints[0], 550);
  EXPECT_EQ(s.mExtraPoints[0], 0);
  EXPECT_EQ(TextOf("Skirmish_Points0Label"), u"Points: Attacker");
  s.mSwapSides = 1;
  s.RefreshScreen();
  EXPECT_EQ(TextOf("Skirmish_Points0Label"), u"Points: Defender");
  // A year outside the years offered is brought within them, the month kept.
  s.mDate = (s.mLastYear + 5) * 12 + 4;
  s.RefreshScreen();
  EXPECT_EQ(s.mDate, s.mLastYear * 12 + 4);
  // A hand-edited default year too large for a month count gives a year the screen offers.
  {
    worldtest::ScopedTweak year{TWEAK_SKIRMISH_DEFAULT_YEAR, INT32_MAX};
    s.SetDefaults();
    s.RefreshScreen();
    EXPECT_LE(s.mDate / 12, s.mLastYear);
  }
}

TEST_F(SkirmishScreenTest, WithAnArmyTheForceSelectionIsTheArmyListsUnlessTheSettingAllowsNone) {
  LoadArmies();
  CSkirmishInfo& s = Info();
  s.RefreshScreen();
  EXPECT_TRUE(UI().FindObject("Skirmish_ForceSelectUp")->IsEnabled());
  // Random forces: the other side's army row goes whole, leaving no empty arrows to click.
  const char* const armyRow[] = {"Skirmish_ArmyList1", "Skirmish_ArmyList1Label", "Skirmish_ArmyList1Down",
                                 "Skirmish_ArmyList1Up"};
  for (const char* name : armyRow) {
    ASSERT_NE(UI().FindObject(name), nullptr) << name;
    EXPECT_FALSE(UI().FindObject(name)->IsVisible()) << name;
  }
  s.mForceSelection = 1;
  s.mReinforcements = 1;
  Press("Skirmish_ArmyList0Up");
  EXPECT_EQ(s.mArmy[0], 0);
  EXPECT_EQ(s.mArmy[1], 1);  // side 1's first army that suits
  EXPECT_EQ(s.mForceSelection, 2);
  EXPECT_EQ(s.mReinforcements, 0);
  EXPECT_FALSE(UI().FindObject("Skirmish_ForceSelectUp")->IsEnabled());
  EXPECT_FALSE(UI().FindObject("Skirmish_ForceSelectDown")->IsEnabled());
  EXPECT_FALSE(UI().FindObject("Skirmish_ReinforceUp")->IsEnabled());
  // The army dates the forces: the year's whole row goes, not its value alone.
  const char* const yearRow[] = {"Skirmish_Year", "Skirmish_YearLabel", "Skirmish_YearDown", "Skirmish_YearUp"};
  for (const char* name : yearRow) {
    ASSERT_NE(UI().FindObject(name), nullptr) << name;
    EXPECT_FALSE(UI().FindObject(name)->IsVisible()) << name;
  }
  for (const char* name : armyRow) EXPECT_TRUE(UI().FindObject(name)->IsVisible()) << name;
  Press("Skirmish_ForceSelectUp");
  EXPECT_EQ(s.mForceSelection, 0);  // the script decides; here it only steps

  worldtest::ScopedTweak allow(TWEAK_SKIRMISH_ARMY_LIST_ALLOW_NO_FORCE_SEL, 1);
  s.mForceSelection = 2;
  Press("Skirmish_ForceSelectUp");
  EXPECT_EQ(s.mForceSelection, 0);
  Press("Skirmish_ForceSelectDown");
  EXPECT_EQ(s.mForceSelection, 2);
  EXPECT_TRUE(UI().FindObject("Skirmish_ForceSelectUp")->IsEnabled());
}

TEST_F(SkirmishScreenTest, ArmyRingsFollowTheSideAndTheFilter) {
  LoadArmies();
  CSkirmishInfo& s = Info();
  struct TStep {
    const char* button;
    std::int32_t army0, army1;
  };
  const TStep steps[] = {
      {"Skirmish_ArmyList0Up", 0, 1},     // side 1's -1 becomes 0, then the first that suits
      {"Skirmish_ArmyList0Up", 2, 1},     // over B1, a side 1 army
      {"Skirmish_ArmyList0Up", -1, -1},   // past the last: no army, and none for side 1
      {"Skirmish_ArmyList0Down", 2, 1},   // round to C0
      {"Skirmish_ArmyList1Up", 2, 3},     // over C0
      {"Skirmish_ArmyList1Down", 2, 1},
      {"Skirmish_ArmyListFilter", 2, 1},  // off
      {"Skirmish_ArmyList1Up", 2, 2},     // any army once the filter is off
      {"Skirmish_ArmyListFilter", 2, 3},  // on: side 1's army made to suit
      {"Skirmish_Side0Up", 3, 2},         // the other side: the armies change places
      {"Skirmish_ArmyList0Down", 1, 2},   // side 0 now plays side 1's armies
      {"Skirmish_ArmyListFilter", 1, 2},
      {"Skirmish_Side0Down", -1, -1},     // without the filter the armies go
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.button);
    Press(step.button);
    EXPECT_EQ(s.mArmy[0], step.army0);
    EXPECT_EQ(s.mArmy[1], step.army1);
  }
  EXPECT_EQ(s.mSwapSides, 0);
}

}  // namespace

namespace {

// The chooser over data/'s campaigns and two of the player's: MINE (co-operative) and HIDDEN
// (no skirmishes).
class SkirmishChooserTest : public SkirmishScreenTest {
 protected:
  SkirmishChooserTest()
      : documents(testsupport::MakeTempDir("chooser-docs")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    const std::string campaigns = documents + "/My Games/Salient/CAMPAIGNS/";
    testsupport::WriteFileBytes(campaigns + "MINE/CAMPAIGN.TXT", "COOP TRUE\n[ONE]\n");
    testsupport::WriteFileBytes(campaigns + "HIDDEN/CAMPAIGN.TXT", "NOSKIRMISH TRUE\n[ONE]\n");
  }
  void SetUp() override {
    SkirmishScreenTest::SetUp();
    mStrings.Set("IDS_SKIRMISH_CAMPAIGN_DEFAULT", u"Standard");
    list = static_cast<CUIListBox*>(UI().FindObject("SkirmishCampaign_List"));
    ASSERT_NE(list, nullptr);
  }
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> rows;
    for (std::int32_t i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItem(i).text.GetText());
    return rows;
  }
  std::int32_t RowOf(const std::u16string& text) const {
    for (std::int32_t i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItem(i).text.GetText() == text) return i;
    return -1;
  }

  std::string documents;
  testsupport::ScopedEnv env;
  CUIListBox* list = nullptr;
};

TEST_F(SkirmishChooserTest, ListsTheProgramsCampaignsThenThePlayersButNotThoseWithoutSkirmishes) {
  Press("Skirmish_CampaignButton");
  EXPECT_TRUE(UI().IsScreenActive("SkirmishCampaign"));
  const std::vector<std::u16string> rows = Rows();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows.front(), u"Standard");
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  // The player's campaign has no name of its own: its folder's name.
  EXPECT_EQ(rows.back(), u"MINE");
  EXPECT_EQ(RowOf(u"HIDDEN"), -1);
  const std::vector<TCampaignChoice>& choices = *Info().GetCampaignChoices();
  ASSERT_EQ(choices.size(), rows.size());  // HIDDEN is a choice, not a row
  EXPECT_STREQ(choices[choices.size() - 2].folder, "HIDDEN");
  EXPECT_EQ(choices.back().origin, 2);
  EXPECT_EQ(choices.back().flags, SKIRMISH_CHOICE_COOP);
  EXPECT_EQ(choices[choices.size() - 2].flags, SKIRMISH_CHOICE_NO_SKIRMISH);
  EXPECT_EQ(choices.front().origin, 1);

  // A co-operative game of the lobby offers only the co-operative campaigns.
  {
    CFakeSkirmishLobby coop;
    coop.coop = true;
    Info().OpenCampaignChooser();
  }
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Standard", u"MINE"}));
}

// A game against another player of the lobby: the screen says so, and the chooser offers the
// multiplayer campaigns (data/'s Crossroads and one of the player's), whose data paths it then
// sets.
TEST_F(SkirmishChooserTest, AGameAgainstAnotherPlayerChoosesAmongTheMultiplayerCampaigns) {
  testsupport::WriteFileBytes(documents + "/My Games/Salient/MULTIPLAYER/Versus/CAMPAIGN.TXT", "[ONE]\n");
  mStrings.Set("IDS_SKIRMISH_PLAYER", u"Player");
  mStrings.Set("IDS_SKIRMISH_PLAYER_MP", u"Challenger");
  CFakeSkirmishLobby lobby;
  lobby.versus = true;
  Info().OpenScreen(true);
  EXPECT_EQ(TextOf("Skirmish_Side0Label"), u"Challenger");

  Press("Skirmish_CampaignButton");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Standard", u"The Crossroads", u"Versus"}));
  list->SetSelected(RowOf(u"Versus"));
  Press("SkirmishCampaign_OK");
  EXPECT_STREQ(Info().mCampaignEntry, "VERSUS");
  EXPECT_EQ(Info().mCampaignKind, 1);
  EXPECT_EQ(std::string(game->SaveHeader().campaign), documents + "/My Games/Salient/MULTIPLAYER/Versus");
}

// The campaign whose data is loaded now knows its own name too: it is listed by that name
// still, not by its folder's.
TEST_F(SkirmishChooserTest, TheLoadedCampaignKeepsItsNameInTheList) {
  Press("Skirmish_CampaignButton");
  const std::int32_t aster = RowOf(u"The Aster Valley");
  ASSERT_GE(aster, 0);
  list->SetSelected(aster);
  Press("SkirmishCampaign_OK");
  EXPECT_STREQ(Info().mCampaignEntry, "ASTERVALLEY");
  for (int reopened = 0; reopened < 2; ++reopened) {
    Press("Skirmish_CampaignButton");
    EXPECT_GE(RowOf(u"The Aster Valley"), 0) << reopened;
    EXPECT_EQ(RowOf(u"ASTERVALLEY"), -1) << reopened;
    EXPECT_GE(RowOf(u"Sample battles"), 0) << reopened;
    EXPECT_EQ(Rows().back(), u"MINE") << reopened;
    Press("SkirmishCampaign_Cancel");
  }
}

TEST_F(SkirmishChooserTest, TheChosenCampaignsDataIsLoadedOnlyWhenItChanges) {
  game->SetCampaignPaths(SKIRMISH_CORE_CAMPAIGN, true);
  CSkirmishInfo& s = Info();
  // The turn limit as the army lists propose it: the data's random-map tool, which sets it by
  // the map size, stays out.
  s.SetScriptHost(nullptr, nullptr);
  s.mArmy[0] = 1;
  // The default twice: the data stays, and so do the armies.
  for (int i = 0; i < 2; ++i) {
    Press("Skirmish_CampaignButton");
    Press("SkirmishCampaign_OK");
    EXPECT_STREQ(s.mCampaignEntry, SKIRMISH_CORE_CAMPAIGN);
    EXPECT_STREQ(game->SaveHeader().campaign, SKIRMISH_CORE_CAMPAIGN);
    EXPECT_EQ(s.mArmy[0], 1);
    EXPECT_EQ(s.GetCampaignChoices(), nullptr);
  }
  // The player's campaign: its data paths, armies to choose again, the turn limit its lists'.
  s.mTurnLimit = s.mArmyListTurnLimit;
  Press("Skirmish_CampaignButton");
  list->SetSelected(RowOf(u"MINE"));
  Press("SkirmishCampaign_OK");
  EXPECT_STREQ(s.mCampaignEntry, "MINE");
  EXPECT_EQ(s.mCampaignKind, 1);
  EXPECT_EQ(std::string(game->SaveHeader().campaign), documents + "/My Games/Salient/CAMPAIGNS/MINE");
  EXPECT_EQ(s.mArmy[0], -1);
  EXPECT_EQ(s.mTurnLimit, s.mArmyListTurnLimit);
  EXPECT_FALSE(UI().IsScreenActive("SkirmishCampaign"));

  Press("Skirmish_CampaignButton");
  Press("SkirmishCampaign_Cancel");
  EXPECT_EQ(s.GetCampaignChoices(), nullptr);
  EXPECT_STREQ(s.mCampaignEntry, "MINE");
}

}  // namespace
