// The game object's content list arrivals, with the main menu's announcement, its records of
// a won campaign battle, and the campaign screens' folder list and copy label.
#include "game/GameFixture.h"

#include "data/StringStore.h"
#include "game/campaign/CampaignProgress.h"
#include "game/saves/SaveHeader.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/text/KernelUtf8.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListBox.h"

#include <cstdio>
#include <filesystem>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using gametest::GameFixture;
using gametest::LinesStartingWith;
using gametest::UserFile;

// Both the SAVES folder and CONTENT_LAST_FILE lie in the user's folder and outlive a game object,
// so they are cleared before and after each test. A remembered list from an earlier run would make
// Alpha known from the start, and leftover saves would upset the slot checks.
class GameContentTest : public GameFixture {
 protected:
  GameContentTest() {
    fs::remove_all(UserFile("SAVES"));
    fs::remove_all(UserFile(CONTENT_LAST_FILE));
  }
  ~GameContentTest() override {
    fs::remove_all(UserFile("SAVES"));
    fs::remove_all(UserFile(CONTENT_LAST_FILE));
  }

  // The tests hand this answer straight to the game's handlers, so the list they see comes from no
  // server. The length is taken from the body so that the two agree; a failed request is made by
  // passing another status.
  static HTTPResult Reply(const std::string& body, int32_t status = 200) {
    HTTPResult result;
    result.body = body;
    result.length = static_cast<uint32_t>(body.size());
    result.status = status;
    return result;
  }
  // Each block ends with a newline, so blocks can be joined by plain string addition, as the extra
  // list does with its [H] block.
  static std::string Entry(const std::string& name) {
    return "[E]\nNAME " + name + "\nMAKER M\nDESC D\n#URL http://x/" + name + "\n";
  }
  // Needs the main menu, so it may be called only after Make(). The button is looked up afresh on
  // each call, which keeps it right after game.reset() and a second Make().
  CUIButton& MainCampaign() { return *dynamic_cast<CUIButton*>(UI().FindObject("MainCampaign")); }
};

TEST_F(GameContentTest, ANewNameInTheMainListIsAnnouncedOnTheMainMenu) {
  Make();
  // Copied before the announcement changes the tooltip; it is also what the second start is
  // compared with.
  const std::u16string tip = MainCampaign().GetTooltipText(0).GetText();
  // The body is a good list, so only the status can make the game refuse it. This goes first,
  // while no list has been remembered yet.
  game->OnMainCatalogueReceived(Reply(Entry("Alpha"), 404));
  EXPECT_FALSE(fs::exists(UserFile(CONTENT_LAST_FILE))) << "a failed request is no list";
  game->OnMainCatalogueReceived(Reply(Entry("Alpha")));
  EXPECT_TRUE(game->IsAnnouncingNewContent());
  EXPECT_EQ(game->GetCatalogue().Entries().size(), 1u);
  EXPECT_EQ(std::u16string(MainCampaign().GetTooltipText(0).GetText()),
            std::u16string(gStringStore->GetString("IDS_TT_NEW_CONTENT")));
  // Shows that the announcement differs from the usual text; otherwise the check before it could
  // pass with nothing changed.
  EXPECT_NE(std::u16string(MainCampaign().GetTooltipText(0).GetText()), tip);
  EXPECT_TRUE(MainCampaign().mSelected);
  // The offsets are given for a 1024 by 768 screen and scaled: at a width of 2048 this one is
  // -200. Multiplying before dividing keeps the integer result close.
  EXPECT_EQ(MainCampaign().mTooltipOffsetX, -100 * UI().GetScreenWidth() / 1024);
  EXPECT_EQ(MainCampaign().mTooltipOffsetY, 6 * UI().GetScreenHeight() / 768);
  game.reset();

  // The next start has seen it.
  Make();
  game->OnMainCatalogueReceived(Reply(Entry("Alpha")));
  EXPECT_FALSE(game->IsAnnouncingNewContent());
  EXPECT_FALSE(MainCampaign().mSelected);
  EXPECT_EQ(std::u16string(MainCampaign().GetTooltipText(0).GetText()), tip);
}

TEST_F(GameContentTest, AnExtraListIsAddedToTheCatalogue) {
  Make();
  game->OnMainCatalogueReceived(Reply(Entry("Alpha")));
  // The FILENAME in the [H] block names the file kept under SAVES, so Mine becomes Mine.LST. The
  // extra entry goes behind the main list's, at index 1.
  game->OnExtraCatalogueReceived(Reply("[H]\nFILENAME Mine\n" + Entry("Beta")));
  ASSERT_EQ(game->GetCatalogue().Entries().size(), 2u);
  EXPECT_EQ(game->GetCatalogue().Entries()[1].name, "Beta");
  EXPECT_TRUE(fs::exists(UserFile("SAVES/Mine.LST")));
}

TEST_F(GameContentTest, AWonCampaignBattleRaisesTheProgressAndAsksForTheAutosaveBetweenScenarios) {
  Make();
  // The same facts serve every win below, so a field that is not set again keeps its last value.
  TCampaignWinFacts facts;
  facts.folder = "CAMPAIGNS/My Camp";
  facts.scenarios = {"One", "Two", "Three"};
  facts.carryOver = false;
  facts.playedScenario = "One";
  // The result is false while scenarios remain and true after the last. One stands at index 0, so
  // its win gives progress 1 and sets bit 0 of the mask.
  EXPECT_FALSE(game->OnCampaignBattleWon(facts));
  EXPECT_EQ(game->GetCampaignProgress(), 1);
  EXPECT_EQ(game->GetCompletedMask(), 1u);
  // The slash and the space of the folder both become underscores in the file's name.
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile("SAVES/CAMPAIGNS_My_Camp.DAT")), "PROG 1\nPROGMASK 1\n");
  EXPECT_TRUE(LinesStartingWith("Autosave").empty()) << "no carry-over";

  facts.carryOver = true;
  // A new autosave takes the slot after the highest, here 5 + 1 = 6.
  facts.highestSaveSlot = 5;
  facts.playedScenario = "Two";
  // Capitals here, mixed case in the facts and in the header of 5.LSF below: the run's own save
  // must be found all the same.
  std::snprintf(game->SaveHeader().campaign, sizeof game->SaveHeader().campaign, "%s", "CAMPAIGNS/MY CAMP");
  EXPECT_FALSE(game->OnCampaignBattleWon(facts));
  // The autosave is marked as one only in its file; the game goes on as a plain game.
  const std::string autosave = testsupport::ReadFileBytes(UserFile("SAVES/6.LSF"));
  EXPECT_NE(autosave.find("ISAUTO TRUE"), std::string::npos) << autosave;
  EXPECT_EQ(game->SaveHeader().isAuto, 0);
  // Removed so that the next win can show whether it writes one again.
  fs::remove(UserFile("SAVES/6.LSF"));
  facts.playedScenario = "Three";
  EXPECT_TRUE(game->OnCampaignBattleWon(facts));
  EXPECT_FALSE(fs::exists(UserFile("SAVES/6.LSF"))) << "the last scenario leaves none";
  EXPECT_FALSE(fs::exists(UserFile("SAVES/7.LSF")));

  // The run's own autosave among the campaign's saves is written over; a save of another
  // campaign with a higher number is never replaced.
  game->SaveHeader().autoNumber = 7;
  // Both files carry the run's number 7 and the autosave mark, so only the campaign tells them
  // apart.
  for (const auto& [file, campaign, isAuto] : {std::tuple{"5.LSF", "CAMPAIGNS/My Camp", true},
                                               std::tuple{"9.LSF", "CAMPAIGNS/Other", true}}) {
    TSaveHeader header;
    header.SetCampaign(campaign);
    header.autoNumber = 7;
    header.isAuto = isAuto ? 1 : 0;
    std::FILE* out = std::fopen(UserFile(std::string("SAVES/") + file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Only a header is written. It has no [CAMPAIGN] part, so finding that text later proves that
    // the game wrote the file over.
    header.Write(out);
    std::fclose(out);
  }
  // Three has been won already; going back to 0 makes the win of Two a fresh step.
  game->SetCampaignProgress(0);
  facts.playedScenario = "Two";
  facts.highestSaveSlot = 9;  // what the game's facts say: the highest of every save
  EXPECT_FALSE(game->OnCampaignBattleWon(facts));
  EXPECT_NE(testsupport::ReadFileBytes(UserFile("SAVES/5.LSF")).find("[CAMPAIGN]"), std::string::npos);
  // Slot 10 would be 9 + 1, so its absence shows that 5.LSF was used again.
  EXPECT_FALSE(fs::exists(UserFile("SAVES/10.LSF")));
  game->SaveHeader().autoNumber = 8;  // a new run of the campaign: a new file after every save
  game->SetCampaignProgress(0);
  EXPECT_FALSE(game->OnCampaignBattleWon(facts));
  EXPECT_TRUE(fs::exists(UserFile("SAVES/10.LSF")));
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile("SAVES/9.LSF")).find("[CAMPAIGN]"), std::string::npos);

  // The first win left PROG 1 in this file. Reading 0 now shows that the later carry-over wins did
  // not leave it there.
  game->ReadProgress("CAMPAIGNS/My Camp", false);
  EXPECT_EQ(game->GetCampaignProgress(), 0) << "a carry-over campaign's file is empty";
  EXPECT_EQ(CGame::GetProgressFileName("CAMPAIGNS/My Camp"), "CAMPAIGNS_My_Camp");
}

TEST_F(GameContentTest, ProgressIsReadAndWrittenForTheLoadedCampaign) {
  testsupport::WriteFileBytes(UserFile("SAVES/CAMPAIGNS_Old.DAT"), "PROG 2\nPROGMASK 3\n");
  Make();
  game->ReadProgress("CAMPAIGNS/Old", false);
  EXPECT_EQ(game->GetCampaignProgress(), 2);
  EXPECT_EQ(game->GetCompletedMask(), 3u);
  // The numbers come from the game's state, not from a file of that name, so New receives what was
  // read for Old.
  EXPECT_TRUE(game->WriteProgress("CAMPAIGNS/New", false));
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile("SAVES/CAMPAIGNS_New.DAT")), "PROG 2\nPROGMASK 3\n");
}

}  // namespace

namespace {

using gametest::GameFixture;

TEST_F(GameFixture, TheCampaignFolderListHoldsTheFoldersOfCampaignsThenMultiplayer) {
  Make();
  auto* root = new CUIObject(UI().NextObjectId(), nullptr);
  root->SetName("CampSel");
  auto* list = new CUIListBox(UI().NextObjectId(), root, KernelRect{0, 0, 200, 200}, KernelRect{180, 0, 200, 200},
                              nullptr, nullptr, nullptr);
  list->SetName("CampSelList");
  // A row with other data, which must be gone after the fill.
  list->AddItem(u"stale", 3, 0, {}, nullptr);
  // FillCampaignFolderList() is given no list, so the screen must be in place, with its names set,
  // before the call.
  UI().AddScreen(root, UILevel{1}, UI_SCREEN_PLAIN);

  testsupport::CTempDataFolder folder;
  // The hidden folder, the loose file and the folder outside the two roots must be left out. Duel
  // has no CAMPAIGN.TXT and is still listed.
  for (const char* file : {"CAMPAIGNS/Beta/CAMPAIGN.TXT", "CAMPAIGNS/alpha/CAMPAIGN.TXT", "CAMPAIGNS/.hidden/X",
                           "CAMPAIGNS/loose.txt", "MULTIPLAYER/Duel/X", "OTHER/Not/X"}) {
    folder.Write(file, "");
  }
  game->FillCampaignFolderList();
  std::vector<std::string> rows;
  for (int32_t i = 0; i < list->GetItemCount(); ++i) {
    rows.push_back(KernelWideToUtf8(list->GetItem(i).text.GetText()));
    EXPECT_EQ(list->GetItem(i).data, 0);
  }
  // Letter case does not count in the order: by character codes Beta would come before alpha.
  EXPECT_EQ(rows, (std::vector<std::string>{"CAMPAIGNS/alpha", "CAMPAIGNS/Beta", "MULTIPLAYER/Duel"}));
}

TEST_F(GameFixture, TheCopyLabelNamesTheChosenCampaignOrNone) {
  Make();
  auto* root = new CUIObject(UI().NextObjectId(), nullptr);
  root->SetName("NewCamp");
  auto* label = new CUIButton(UI().NextObjectId(), root, KernelRect{0, 0, 200, 20}, nullptr);
  label->SetName("NewCampCopy");
  auto* less = new CUIObject(UI().NextObjectId(), root);
  less->SetName("NewCampCopyLess");
  UI().AddScreen(root, UILevel{1}, UI_SCREEN_PLAIN);
  const std::string copy = KernelWideToUtf8(gStringStore->GetString("IDS_ED_COPY_CAMPAIGN"));

  CKString text;
  game->UpdateNewCampaignCopyLabel("Winter War");
  label->GetText(text);
  EXPECT_EQ(KernelWideToUtf8(text.GetText()), copy + " Winter War");
  EXPECT_TRUE(less->IsVisible());
  // Called on the same screen after a real name, so CampCopyLess has to be hidden again, not
  // merely left hidden.
  game->UpdateNewCampaignCopyLabel("");
  label->GetText(text);
  EXPECT_EQ(KernelWideToUtf8(text.GetText()), copy + " " + KernelWideToUtf8(gStringStore->GetString("IDS_ED_COPY_NONE")));
  EXPECT_FALSE(less->IsVisible());
}

}  // namespace
