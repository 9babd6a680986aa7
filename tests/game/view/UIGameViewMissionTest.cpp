// One campaign's missions in the campaign view, over the game built on data/ and campaigns of
// the player's folder written by the test: the pages' pictures and texts, the campaign's own
// display, the progress lock, the stars, Select in both modes, saving between battles and
// deleting a downloaded campaign.
#include "game/GameFixture.h"
#include "game/view/GameViewFixture.h"

#include "support/ScopedEnv.h"

#include "battle/BattleDisplay.h"
#include "data/Tweak.h"
#include "game/campaign/Campaign.h"
#include "game/UIHandlerTable.h"
#include "ui/widgets/UIInfoDisplay.h"
#include "ui/widgets/UIListBox.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace gameviewtest {
namespace {

// The achievements a player has met, by full name.
class CFakeRecord final : public CAchievementRecord {
 public:
  // The map argument is ignored, so a name in the set counts as met for whichever scenario asks.
  // The set compares exactly, so names must be given with the case and the ACHIEVEMENT_ prefix the
  // script uses.
  bool HasMet(const char*, const char* name) const override { return met.count(name) != 0; }
  std::set<std::string> met;
};

// Script text with one function per name, each returning 1. The names go in exactly as given, so a
// test can mix cases and add functions that are no achievements.
std::string Functions(std::initializer_list<const char*> names) {
  std::string text;
  for (const char* name : names) text += std::string("FUNCTION ") + name + "()\n{\n  RETURN 1\n}\n\n";
  return text;
}

// The tests write their campaigns first, then call Make, then drive the view through its handler.
// Helpers that look up UI objects need the game built by Make.
class UIGameViewMissionTest : public gametest::GameFixture {
 protected:
  UIGameViewMissionTest()
      : documents(testsupport::MakeTempDir("gameview_missions")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    start.ui.textures = &textures;
    userCampaigns = documents + "/My Games/Salient/CAMPAIGNS";
    // Saves and achievement records live under this folder too, so leftovers of an earlier run
    // would change run numbers and stars.
    std::filesystem::remove_all(documents + "/My Games");
    std::filesystem::create_directories(userCampaigns);
  }
  // Members of this class are destroyed before those of the base, which holds the game. Without
  // the reset here the game would outlive the textures and the environment it was given.
  ~UIGameViewMissionTest() override { game.reset(); }

  // A campaign of the player's own folder: its CAMPAIGN.TXT and other files.
  std::string Campaign(const std::string& name, const std::string& campaignFile,
                       std::initializer_list<std::pair<const char*, std::string>> files = {}) {
    // The paths in files are relative to this folder, and WriteFile makes the folders between. The
    // returned path is the campaign's full folder, which tests use to build map paths and to check
    // deletion.
    const std::string folder = userCampaigns + "/" + name;
    WriteFile(folder + "/CAMPAIGN.TXT", campaignFile);
    for (const auto& [path, bytes] : files) WriteFile(folder + "/" + path, bytes);
    return folder;
  }
  CUIGameView& View() { return *GetUIGameView(); }
  CUIInfoDisplay& Info() { return *dynamic_cast<CUIInfoDisplay*>(UI().FindObject("Info")); }
  CUIListBox& List(const char* name) { return *dynamic_cast<CUIListBox*>(UI().FindObject(name)); }
  // The row of the campaign list that shows the folder.
  int32_t RowOf(const std::string& name) {
    const std::vector<std::string> names = ListedNames(View());
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int32_t>(i);
    // The failure is recorded without ending the test, and callers then go on with -1.
    ADD_FAILURE() << name << " is not listed";
    return -1;
  }
  // The campaign list, then a press of Select on the campaign's row.
  void Choose(const std::string& name) {
    // Showing the list again reads the folders anew and leaves a campaign still open, so tests can
    // call this repeatedly without pressing QUESTQUIT between campaigns.
    game->ShowCampaignView(false, 1);
    const int32_t row = RowOf(name);
    List("CampaignList").SetSelected(row);
    Press("CampaignList");
    Press("GameViewSelect");
  }
  // Sends the control's id straight to the view's handler, with no mouse and no check whether the
  // control is shown or enabled. A press on a disabled arrow therefore still reaches the view. The
  // ASSERT leaves only this helper, not the test that called it.
  void Press(const char* control) {
    CUIObject* object = UI().FindObject(control);
    ASSERT_NE(object, nullptr) << control;
    CUIEvent event;
    event.ID = object->GetId().value;
    LookupUIHandler("QUESTHANDLER")(&event);
  }
  bool Enabled(const char* name) { return UI().FindObject(name)->IsEnabled(); }

  // Puts the settings back even when an ASSERT ends a test early, for example while debug mode is
  // on.
  CScopedTweaks tweaks;
  // Must stay declared before env, whose initializer takes this string's characters.
  std::string documents;
  testsupport::ScopedEnv env;
  std::string userCampaigns;
  CRecordingUITextures textures;
};

TEST_F(UIGameViewMissionTest, EachMissionPageFallsBackFromItsOwnPictureAndText) {
  // One mission for each case: ALPHA has a picture of its own, BRAVO its own overlay screen,
  // CHARLIE a text in the string table, and DELTA nothing.
  Campaign("OPS", "[ALPHA]\n[BRAVO]\n[CHARLIE]\n[DELTA]\n",
           {{"SCENARIOS/ALPHA.TGA", "picture"},
            {"DATA/UI/SCENUI_BRAVO.TXT", "[ScenUI_Bravo]\nTYPE OBJECT\nLEVEL 5\nWIDTH 100\nHEIGHT 100\n"},
            {"TEXT0.TXT", StringTable({{"IDS_SCENARIO_DESC_CHARLIE", "Charlie's briefing"}})}});
  Make();
  Choose("OPS");
  ASSERT_FALSE(View().IsListMode());
  ASSERT_NE(GetCampaign(), nullptr);
  EXPECT_EQ(View().GetChosenIndex(), RowOf("OPS"));

  // Collects the items by page in the order they were added, so the comparisons below also check
  // that the picture comes before the text. There are four missions, so page numbers run from 0 to
  // 3.
  std::vector<std::vector<std::string>> pages(4);
  for (const CUIInfoDisplay::TItem& item : Info().Items()) {
    pages[static_cast<size_t>(item.page)].push_back(item.kind == CUIInfoDisplay::ITEM_TEXT
                                                        ? "text " + uitest::Narrow(item.text.GetText())
                                                        : std::string("image ") + item.data);
  }
  const std::string generic = "image DATA/UI/TEXTURES/GENERIC_MISSION_BACKGROUND.TGA";
  EXPECT_EQ(pages[0], (std::vector<std::string>{"image " + userCampaigns + "/OPS/SCENARIOS/ALPHA.TGA", "text ALPHA"}));
  // BRAVO gets the generic picture but no text, since its own overlay screen takes that place.
  // ALPHA and DELTA have no string and fall back to the scenario's name.
  EXPECT_EQ(pages[1], std::vector<std::string>{generic});
  EXPECT_EQ(pages[2], (std::vector<std::string>{generic, "text Charlie's briefing"}));
  EXPECT_EQ(pages[3], (std::vector<std::string>{generic, "text DELTA"}));
  EXPECT_STREQ(View().GetOverlayName(1), "SCENUI_BRAVO");
  EXPECT_STREQ(View().GetOverlayName(0), "");
  EXPECT_NE(UI().FindObject("ScenUI_Bravo"), nullptr);
  EXPECT_FALSE(UI().FindObject("InfoC")->IsVisible());
  EXPECT_FALSE(List("CampaignList").IsVisible());

  // Back to the list, and from there to the main menu.
  Press("QUESTQUIT");
  // The same button does two things: in the missions it closes the campaign and clears the chosen
  // index, and in list mode it leaves for the main menu.
  EXPECT_TRUE(View().IsListMode());
  EXPECT_EQ(GetCampaign(), nullptr);
  EXPECT_EQ(View().GetChosenIndex(), -1);
  Press("QUESTQUIT");
  EXPECT_TRUE(UI().IsScreenActive("MAINMENU"));
}

TEST_F(UIGameViewMissionTest, ACampaignWithItsOwnDisplayShowsItInsteadOfThePages) {
  Campaign("OWN", "CARRYOVER 1\n[ONE]\n",
           {{"DATA/UI/CAMPAIGNDISPLAY.TXT", "[CampaignDisplay]\nTYPE OBJECT\nLEVEL 4\nWIDTH 100\nHEIGHT 100\n"}});
  Make();
  Choose("OWN");
  EXPECT_TRUE(View().HasCustomDisplay());
  EXPECT_TRUE(UI().IsScreenActive("CAMPAIGNDISPLAY"));
  // Its saved games were looked at for the run's number, and saving is allowed at once.
  EXPECT_EQ(game->GetLoadSaveMode(), 2);
  // A new run takes the number after the highest one saved, so with a highest of 0 it is run 1.
  EXPECT_EQ(game->SaveHeader().autoNumber, game->GetHighestAuto() + 1);
  View().Update(true, false);
  // No progress has been set here. A carry-over campaign shown as ordinary pages cannot save at
  // that point, as the CanSave test below checks.
  EXPECT_TRUE(View().CanSave());
}

TEST_F(UIGameViewMissionTest, TheProgressLockDecidesWhichMissionsCanBeSelected) {
  struct TCase {
    const char* campaign;
    bool debug;
    int32_t progress;
    bool selectable[3];
  };
  Campaign("FREE", "[A]\n[B]\n[C]\n");
  Campaign("LOCKED", "LOCKED 1\n[A]\n[B]\n[C]\n");
  Campaign("CARRY", "CARRYOVER 1\n[A]\n[B]\n[C]\n");
  Make();
  // Without a lock every page can be selected. LOCKED opens the pages up to the progress, so
  // progress 1 gives pages 0 and 1 but not 2. CARRYOVER opens only the page equal to the progress,
  // so progress 2 gives page 2 alone. Debug mode lifts the lock.
  const TCase cases[] = {
      {"FREE", false, 0, {true, true, true}},      {"LOCKED", false, 0, {true, false, false}},
      {"LOCKED", false, 1, {true, true, false}},   {"CARRY", false, 0, {true, false, false}},
      {"CARRY", false, 2, {false, false, true}},   {"CARRY", true, 2, {true, true, true}},
  };
  for (const TCase& c : cases) {
    Choose(c.campaign);
    gTweak.Set(TWEAK_DEBUG_MODE, c.debug ? 1 : 0);
    game->SetCampaignProgress(c.progress);
    for (int32_t page = 0; page < 3; ++page) {
      Info().SetPage(page);
      // The button's state is worked out in the view's frame, so it is read only after an Update
      // that follows the page change.
      View().Update(true, false);
      EXPECT_EQ(Enabled("GameViewSelect"), c.selectable[page])
          << c.campaign << " debug " << c.debug << " progress " << c.progress << " page " << page;
    }
    // Cleared within the loop so that the next case opens its campaign with debug mode off.
    gTweak.Set(TWEAK_DEBUG_MODE, 0);
  }
  // The ends of the pages disable their arrows.
  Info().SetPage(0);
  View().Update(true, false);
  EXPECT_FALSE(Enabled("GameViewLeft"));
  EXPECT_TRUE(Enabled("GameViewRight"));
  // Three presses for three pages: the first two go from page 0 to page 2, and the third must stay
  // there.
  Press("GameViewRight");
  Press("GameViewRight");
  Press("GameViewRight");
  EXPECT_EQ(View().GetCurrentPage(), 2);
  EXPECT_STREQ(View().GetCurrentScenarioName(), "C");
  View().Update(true, false);
  EXPECT_FALSE(Enabled("GameViewRight"));
}

TEST_F(UIGameViewMissionTest, StarsComeFromTheScenarioScriptsAchievementsAtMostFive) {
  // HELPER lacks the prefix and is no star, while the lower-case achievement_Two is one. That
  // makes two from the script and four from FIRST_AUTOACH.BSF, six in all, so the cap of five
  // drops AUTO4.
  Campaign("STARS", "[FIRST]\n[SECOND]\n",
           {{"SCENARIOS/FIRST.BSF", Functions({"ACHIEVEMENT_ONE", "HELPER", "achievement_Two"})},
            {"SCENARIOS/FIRST_AUTOACH.BSF",
             Functions({"ACHIEVEMENT_AUTO1", "ACHIEVEMENT_AUTO2", "ACHIEVEMENT_AUTO3", "ACHIEVEMENT_AUTO4"})}});
  Make();
  CFakeRecord record;
  record.met = {"ACHIEVEMENT_AUTO1"};
  // Set before the campaign is opened, so that the stars read on opening are looked up in this
  // record.
  View().SetAchievementRecord(&record);
  Choose("STARS");
  const std::vector<TScenarioStars>& stars = View().GetStars();
  ASSERT_EQ(stars.size(), 2u);
  ASSERT_EQ(stars[0].count, 5u);
  std::vector<std::string> names;
  std::vector<int> met;
  for (uint32_t i = 0; i < stars[0].count; ++i) {
    names.emplace_back(stars[0].slots[i].name);
    met.push_back(stars[0].slots[i].met);
  }
  // Slot names lose the prefix but keep their case, and the scenario's own script comes before the
  // automatic one.
  EXPECT_EQ(names, (std::vector<std::string>{"ONE", "Two", "AUTO1", "AUTO2", "AUTO3"}));
  EXPECT_EQ(met, (std::vector<int>{0, 0, 1, 0, 0}));
  EXPECT_EQ(stars[1].count, 0u);
  EXPECT_TRUE(UI().FindObject("GameViewAchStar4")->IsVisible());

  // The scenario is matched without regard to case, and the number is the slot's index from 0, so
  // this marks Two. The two calls after it must change nothing.
  View().MarkAchievement("first", 1);
  View().MarkAchievement("first", 7);     // no such star
  View().MarkAchievement("NOSUCH", 0);    // no such scenario
  EXPECT_EQ(View().GetStars()[0].slots[1].met, 1);

  // The second page has no stars to show.
  Press("GameViewRight");
  EXPECT_FALSE(UI().FindObject("GameViewAchStar0")->IsVisible());
}

TEST_F(UIGameViewMissionTest, TheStarsComeFromThePlayersRecordOfTheCampaignAndAStarMetLaterIsMarked) {
  // The campaign has a script but no FIRST.RKM: the map's path serves as a key in the record and
  // need not name a file here.
  const std::string folder = Campaign("RECORDED", "[FIRST]\n",
                                      {{"SCENARIOS/FIRST.BSF", Functions({"ACHIEVEMENT_ONE", "ACHIEVEMENT_TWO"})}});
  // The record of the campaign, as written on another machine: its key names the scenario
  // inside the user folder with "::".
  WriteFile(documents + "/My Games/Salient/SAVES/" + CGame::GetProgressFileName(folder.c_str()) + ".ach",
            "ACH ::/My Games/Salient/CAMPAIGNS/recorded/SCENARIOS/first.rkm#achievement_one\n");
  Make();
  Choose("RECORDED");
  ASSERT_EQ(View().GetStars().size(), 1u);
  EXPECT_EQ(View().GetStars()[0].slots[0].met, 1);
  EXPECT_EQ(View().GetStars()[0].slots[1].met, 0);
  // The battle's results add TWO: its star turns in the view, and the record keeps it.
  CAchievementRecord& record = game->Achievements();
  const std::string map = folder + "/SCENARIOS/FIRST.RKM";
  // The file's key is partly lower case and starts with "::", yet it answers for the full path
  // under this documents folder.
  EXPECT_TRUE(record.HasMet(map.c_str(), "ACHIEVEMENT_ONE"));
  EXPECT_FALSE(record.HasMet(map.c_str(), "ACHIEVEMENT_TWO"));
  record.AddMet(map.c_str(), "ACHIEVEMENT_TWO", 1);
  EXPECT_EQ(View().GetStars()[0].slots[1].met, 1);
  // The campaign is opened again below and takes its stars from the file, so TWO must be written
  // out before that.
  EXPECT_TRUE(record.Save());
  // Opened again, the campaign reads both from the file.
  Press("QUESTQUIT");
  Choose("RECORDED");
  EXPECT_EQ(View().GetStars()[0].slots[1].met, 1);
}

TEST_F(UIGameViewMissionTest, SelectInACarryOverCampaignFirstOffersItsSavedGames) {
  Campaign("CARRY", "CARRYOVER 1\n[A]\n[B]\n");
  Make();
  Choose("CARRY");
  // Choose has already pressed Select once to open the campaign. This second press, on a mission,
  // brings up the Carryover screen.
  Press("GameViewSelect");
  EXPECT_TRUE(UI().IsScreenActive("Carryover"));
  EXPECT_EQ(game->GetLoadSaveMode(), 2);
  EXPECT_FALSE(UI().IsScreenActive("LOADSAVE"));
  // No save of this run yet: a new run takes the next number.
  EXPECT_EQ(game->GetHighestAuto(), 0);
}

TEST_F(UIGameViewMissionTest, CanSaveOnlyInACarryOverCampaignsMissionsAfterItsFirstBattle) {
  Campaign("CARRY", "CARRYOVER 1\n[A]\n[B]\n");
  Campaign("FREE", "[A]\n[B]\n");
  Make();
  game->ShowCampaignView(false, 1);
  EXPECT_FALSE(View().CanSave());
  Choose("CARRY");
  // The campaign is open but its progress is still 0, and saving starts at 1. FREE below has
  // progress 1 too and still cannot save, because it has no carry-over.
  EXPECT_FALSE(View().CanSave());
  game->SetCampaignProgress(1);
  EXPECT_TRUE(View().CanSave());
  // The load/save screen learns it with the view's next frame.
  View().Update(true, false);
  game->InitLoadSave(0, 0, nullptr);
  EXPECT_TRUE(UI().FindObject("LSSave")->IsVisible());
  Choose("FREE");
  game->SetCampaignProgress(1);
  EXPECT_FALSE(View().CanSave());
}

TEST_F(UIGameViewMissionTest, DeletingADownloadedCampaignRemovesItsFolderAndListsAgain) {
  const std::string folder = Campaign("GONE", "[A]\n", {{"SCENARIOS/A.BSF", "// nothing\n"}});
  Campaign("KEPT", "[A]\n");
  Make();
  game->ShowCampaignView(false, 1);
  const int32_t row = RowOf("GONE");
  Info().SetPage(0);
  // The row depends on how many installed campaigns data/ lists ahead of the player's own, so it
  // is looked up and reached one press at a time.
  for (int32_t i = 0; i < row; ++i) Press("GameViewRight");
  ASSERT_EQ(View().GetCurrentPage(), row);

  // Cancel keeps it.
  Press("CampaignDeleteCampaign");
  // The button only raises the question. The folder is removed when OK is clicked.
  ASSERT_TRUE(UI().HasPendingConfirm());
  UI().FindObject("ConfirmCancel")->Click(0, 0);
  EXPECT_TRUE(std::filesystem::exists(folder));

  Press("CampaignDeleteCampaign");
  UI().FindObject("ConfirmOK")->Click(0, 0);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(userCampaigns + "/KEPT"));
  const std::vector<std::string> names = ListedNames(View());
  // Names are counted instead of comparing the whole list, because the campaigns of data/ are
  // listed as well.
  EXPECT_EQ(std::count(names.begin(), names.end(), "GONE"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "KEPT"), 1);

  // An installed campaign has no delete.
  Info().SetPage(RowOf("SAMPLES"));
  Press("CampaignDeleteCampaign");
  EXPECT_FALSE(UI().HasPendingConfirm());
}

TEST_F(UIGameViewMissionTest, TheListShowsOnlyCampaignsOfTheScreensType) {
  Campaign("ZERO", "[A]\n");
  Campaign("ONE", "TYPE 1\n[A]\n");
  Make();
  game->ShowCampaignView(false, 1);
  std::vector<std::string> names = ListedNames(View());
  EXPECT_EQ(std::count(names.begin(), names.end(), "ONE"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ZERO"), 1);
  // The filter shows in the list once the view is shown again. ZERO has no TYPE line and so counts
  // as type 0.
  game->SetCampaignScreenFilter(1);
  game->ShowCampaignView(false, 1);
  EXPECT_EQ(ListedNames(View()), std::vector<std::string>{"ONE"});
}

TEST_F(UIGameViewMissionTest, SelectingTheSampleDuelStartsItsBattle) {
  Make();
  Choose("SAMPLES");
  ASSERT_FALSE(View().IsListMode());
  // Searching backwards from position 0 can match only at the start, so this tests that the last
  // item's text begins with "Duel:" whatever follows it.
  EXPECT_EQ(uitest::Narrow(Info().Items().back().text.GetText()).rfind("Duel:", 0), 0u);
  // With no carry-over to offer saved games for, Select on the mission goes straight into the
  // battle.
  Press("GameViewSelect");
  EXPECT_TRUE(game->GetBattleDisplay()->HasBattle());
  EXPECT_EQ(game->GetBattleDisplay()->GetScenarioName(), std::string("DUEL"));
}

}  // namespace
}  // namespace gameviewtest
