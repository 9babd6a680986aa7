// The campaign list of the campaign view over campaign folders the test writes: its order,
// what a campaign's files give its entry, the player's own campaigns, the list's arrows and
// the fatal texts of missing objects. Headless, without a game object (filter 0).
#include "game/view/GameViewFixture.h"

#include "support/Fatal.h"
#include "support/ScopedEnv.h"
#include "support/ScopedStringStore.h"
#include "support/TempDataFolder.h"
#include "support/UIDriver.h"

#include "data/Tweak.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "ui/widgets/UIInfoDisplay.h"
#include "ui/widgets/UIListBox.h"
#include "support/NumberedName.h"

#include <string>
#include <vector>

namespace gameviewtest {
namespace {

class UIGameViewListTest : public ::testing::Test {
 protected:
  UIGameViewListTest()
      : documents(testsupport::MakeTempDir("gameview_docs")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    char path[KERNEL_MAX_PATH];
    EXPECT_TRUE(UserFilePath("CAMPAIGNS", path));
    userCampaigns = path;
    std::filesystem::remove_all(userCampaigns);
    std::filesystem::create_directories(userCampaigns);
    ui.Manager().SetTypeFactory(UI_TYPE_GAMEVIEW, &CUIGameView::Make);
  }

  // The core screens as the game loads them, whole, so that they stay when a campaign's go;
  // without the files left out.
  void LoadScreens(std::initializer_list<const char*> leftOut = {}) {
    std::filesystem::create_directories(data.Root() + "/CORE/UI");
    for (const auto& file : std::filesystem::directory_iterator(testsupport::SourceDir() + "/data/CORE/UI")) {
      const std::string name = file.path().filename().string();
      bool skip = false;
      for (const char* out : leftOut) skip = skip || name == out;
      if (!skip) std::filesystem::copy_file(file.path(), data.Root() + "/CORE/UI/" + name);
    }
    ui.LoadAll("CORE/UI");
  }
  CUIGameView& View() { return *dynamic_cast<CUIGameView*>(ui.Find("GAMEVIEW")); }
  CUIListBox& List() { return *dynamic_cast<CUIListBox*>(ui.Find("CampaignList")); }
  CUIInfoDisplay& InfoC() { return *dynamic_cast<CUIInfoDisplay*>(ui.Find("InfoC")); }
  void Installed(const std::string& name, const std::string& file = "", const std::string& text = "") {
    if (file.empty()) {
      std::filesystem::create_directories(data.Root() + "/CAMPAIGNS/" + name);
    } else {
      WriteFile(data.Root() + "/CAMPAIGNS/" + name + "/" + file, text);
    }
  }
  void User(const std::string& name, const std::string& file = "", const std::string& text = "") {
    if (file.empty()) {
      std::filesystem::create_directories(userCampaigns + "/" + name);
    } else {
      WriteFile(userCampaigns + "/" + name + "/" + file, text);
    }
  }
  bool Shown(const char* name) { return ui.Find(name)->IsVisible(); }
  std::string Text(const char* name) {
    CKString text;
    ui.Find(name)->GetText(text);
    return uitest::Narrow(text.GetText());
  }

  testsupport::CTempDataFolder data;
  CScopedTweaks tweaks;
  std::string documents;
  testsupport::ScopedEnv env;
  std::string userCampaigns;
  CScopedStringStore strings;
  CUIDriver ui;
};

TEST_F(UIGameViewListTest, ListsTheInstalledOrderFirstThenTheRestThenThePlayersOwn) {
  for (const char* name : {"ALPHA", "BRAVO", "CHARLIE", "DELTA", ".HIDDEN"}) Installed(name);
  // A file among the folders is no campaign; a line naming no folder is skipped.
  Installed("", "NOTES.TXT", "not a campaign");
  Installed("", "CAMPAIGNS.TXT", "bravo\r\nNOSUCH\n  Alpha \n\n");
  User("ZULU");
  User("MIKE");
  LoadScreens();
  View().ShowCampaignList();

  EXPECT_EQ(ListedNames(View()), (std::vector<std::string>{"BRAVO", "ALPHA", "CHARLIE", "DELTA", "MIKE", "ZULU"}));
  ASSERT_EQ(List().GetItemCount(), 6);
  EXPECT_EQ(InfoC().GetPageCount(), 6);
  EXPECT_EQ(List().GetSelectedIndex(), 0);
  const std::vector<TCampaignListEntry>& campaigns = View().GetCampaigns();
  EXPECT_EQ(campaigns[0].folder, "CAMPAIGNS/BRAVO");
  EXPECT_TRUE(campaigns[0].installed);
  EXPECT_EQ(campaigns[4].folder, userCampaigns + "/MIKE");
  EXPECT_FALSE(campaigns[4].installed);
  EXPECT_TRUE(View().IsListMode());
}

// The list's rows stand on a framed back of their own: a campaign opened hides both, and the
// list shown again brings both back, never a bare frame over the mission pages.
TEST_F(UIGameViewListTest, TheListsFramedBackComesAndGoesWithIt) {
  Installed("ALPHA");
  LoadScreens();
  View().ShowCampaignList();
  EXPECT_TRUE(Shown("CampaignList"));
  EXPECT_TRUE(Shown("CampaignListBack"));
  View().OpenCampaign("CAMPAIGNS/ALPHA");
  EXPECT_FALSE(Shown("CampaignList"));
  EXPECT_FALSE(Shown("CampaignListBack"));
  View().ShowCampaignList();
  EXPECT_TRUE(Shown("CampaignList"));
  EXPECT_TRUE(Shown("CampaignListBack"));
}

TEST_F(UIGameViewListTest, ACampaignsFilesGiveItsEntry) {
  // No CAMPAIGN.TXT: type 0 without carry-over.
  Installed("PLAIN");
  Installed("CARRY", "CAMPAIGN.TXT", "CARRYOVER 1\nLOCKED 1\n[FIRST]\n");
  // Another type is left out at the filter 0; bare keys read as the campaign object reads them.
  Installed("OTHER", "CAMPAIGN.TXT", "TYPE 1\n");
  Installed("BARE", "CAMPAIGN.TXT", "CARRYOVER\nTYPE\n[ONLY]\n");
  Installed("NAMED", "TEXT0.TXT",
            StringTable({{"IDS_CAMPAIGN_NAME", "The Named"}, {"IDS_CAMPAIGN_TEXT", "A longer text"}}));
  Installed("NAMED", "ICON.TGA", "icon");
  Installed("NAMED", "DATA/UI/TEXTURES/CAMPAIGNICON.TGA", "icon");
  Installed("OWNUI", "DATA/UI/CAMPAIGNDISPLAY.TXT", "");
  Installed("OWNUI", "DATA/UI/CAMPAIGN_OVERLAY.TXT", "");
  LoadScreens();
  View().ShowCampaignList();

  ASSERT_EQ(ListedNames(View()), (std::vector<std::string>{"BARE", "CARRY", "NAMED", "OWNUI", "PLAIN"}));
  EXPECT_EQ(View().GetCampaigns()[0].carryOver, 1);
  // The rest as they come after it.
  List().SetSelected(-1);
  std::filesystem::remove_all(data.Root() + "/CAMPAIGNS/BARE");
  View().ShowCampaignList();
  ASSERT_EQ(ListedNames(View()), (std::vector<std::string>{"CARRY", "NAMED", "OWNUI", "PLAIN"}));
  const std::vector<TCampaignListEntry>& c = View().GetCampaigns();
  EXPECT_EQ(c[0].carryOver, 1);
  EXPECT_EQ(c[3].carryOver, 0);
  EXPECT_EQ(c[3].displayFlags, 0u);
  EXPECT_EQ(c[2].displayFlags, GAMEVIEW_HAS_OVERLAY | GAMEVIEW_HAS_DISPLAY);
  // The row shows the name, the page the longer text; without strings the folder's name.
  EXPECT_EQ(uitest::Narrow(List().GetItem(1).text.GetText()), "The Named");
  EXPECT_EQ(uitest::Narrow(c[1].text.c_str()), "A longer text");
  EXPECT_NE(c[1].icon.handle, 0u);
  EXPECT_EQ(c[3].icon.handle, 0u);
  EXPECT_EQ(uitest::Narrow(List().GetItem(3).text.GetText()), "PLAIN");

  // Each page's items: the campaign's own icon or the generic one; the text, except where the
  // campaign draws its own overlay.
  std::vector<std::vector<std::string>> pages(4);
  for (const CUIInfoDisplay::TItem& item : InfoC().Items()) {
    pages[static_cast<size_t>(item.page)].push_back(item.kind == CUIInfoDisplay::ITEM_TEXT
                                                        ? "text " + uitest::Narrow(item.text.GetText())
                                                        : std::string("image ") + item.data);
  }
  EXPECT_EQ(pages[1], (std::vector<std::string>{"text A longer text", "image CAMPAIGNS/NAMED/ICON.TGA"}));
  EXPECT_EQ(pages[2], std::vector<std::string>{});  // the generic overlay is not in this data folder
  EXPECT_EQ(pages[3], (std::vector<std::string>{"text PLAIN"}));
}

TEST_F(UIGameViewListTest, OnlyThePlayersOwnCampaignsShowDeleteAndTheirMaker) {
  Installed("HOME");
  User("AWAY", "MAKER.TXT", std::string("A. Maker of maps, who writes a long line about it all and more") + '\0' + "x");
  LoadScreens();
  View().ShowCampaignList();
  ASSERT_EQ(ListedNames(View()), (std::vector<std::string>{"HOME", "AWAY"}));
  EXPECT_EQ(std::string(View().GetCampaigns()[1].maker),
            std::string("A. Maker of maps, who writes a long line about it all and more").substr(0, 63));

  View().Update(true, false);
  EXPECT_FALSE(Shown("CampaignDeleteCampaign"));
  EXPECT_EQ(Text("CampaignMakerName"), "");
  View().HandleCommand(nullptr, ui.Find("GameViewRight"));
  EXPECT_EQ(List().GetSelectedIndex(), 1);
  View().Update(true, false);
  EXPECT_TRUE(Shown("CampaignDeleteCampaign"));
  EXPECT_EQ(Text("CampaignMakerName"), std::string("A. Maker of maps, who writes a long line about it all and more").substr(0, 63));
}

TEST_F(UIGameViewListTest, TheArrowsShowOnlyWhenTheListIsLongerThanItsPage) {
  struct TCase {
    int campaigns;
    bool up, down;
  };
  ASSERT_EQ(gTweak[TWEAK_LAYOUT_CAMPAIGN_LIST_COUNT], 8);
  LoadScreens();
  for (const TCase& c : {TCase{8, false, false}, TCase{9, false, true}}) {
    std::filesystem::remove_all(data.Root() + "/CAMPAIGNS");
    for (int i = 0; i < c.campaigns; ++i) Installed(NumberedName("C", i));
    View().ShowCampaignList();
    EXPECT_EQ(Shown("CampaignListUp"), c.up) << c.campaigns;
    EXPECT_EQ(Shown("CampaignListDown"), c.down) << c.campaigns;
  }
  // Down a page less a row, not past the last page; then back up.
  for (int i = 9; i < 20; ++i) Installed(NumberedName("C", i));
  View().ShowCampaignList();
  View().HandleCommand(nullptr, ui.Find("CampaignListDown"));
  EXPECT_EQ(List().GetFirstRow(), 7);
  EXPECT_TRUE(Shown("CampaignListUp"));
  View().HandleCommand(nullptr, ui.Find("CampaignListDown"));
  EXPECT_EQ(List().GetFirstRow(), 12);
  EXPECT_FALSE(Shown("CampaignListDown"));
  View().HandleCommand(nullptr, ui.Find("CampaignListUp"));
  View().HandleCommand(nullptr, ui.Find("CampaignListUp"));
  EXPECT_EQ(List().GetFirstRow(), 0);
  EXPECT_FALSE(Shown("CampaignListUp"));
}

TEST_F(UIGameViewListTest, AnUnreadableCampaignFileOfThePlayerLeavesThatCampaignOut) {
  User("BROKEN", "CAMPAIGN.TXT", "[UNCLOSED\nTYPE 0\n");
  User("GOOD", "CAMPAIGN.TXT", "CARRYOVER 1\n");
  LoadScreens();
  View().ShowCampaignList();
  EXPECT_EQ(ListedNames(View()), std::vector<std::string>{"GOOD"});
}

TEST_F(UIGameViewListTest, MissingObjectsAreFatalWithTheirOwnTexts) {
  LoadScreens({"GAMEVIEWINFO.TXT", "QUESTCONTROLS.TXT"});
  EXPECT_FATAL(View().ShowCampaignList(), "Missing CampaignList UI object");
  auto* root = new CUIObject(ui.Manager().NextObjectId(), nullptr);
  root->SetName("Panel");
  (new CUIListBox(ui.Manager().NextObjectId(), root, KernelRect{0, 0, 300, 300}, KernelRect{280, 0, 300, 300}, nullptr,
                  nullptr, nullptr))
      ->SetName("CampaignList");
  ui.Manager().AddScreen(root, UILevel{2}, UI_SCREEN_PLAIN);
  EXPECT_FATAL(View().ShowCampaignList(), "Failed to find INFOC UI object for the gameview...");
  (new CUIInfoDisplay(ui.Manager().NextObjectId(), root, KernelRect{0, 0, 300, 300}))->SetName("InfoC");
  View().ShowCampaignList();
  EXPECT_FATAL(View().OpenCampaign("CAMPAIGNS/NONE"), "Failed to find INFO UI object for the gameview...");
}

}  // namespace
}  // namespace gameviewtest
