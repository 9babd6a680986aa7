// The campaign dialogs' handler: the language list, the new-campaign dialog, the editor's
// campaign chooser and the buttons that leave their work for the next frame.
#include "game/GameFixture.h"

#include "data/Options.h"
#include "data/Tweak.h"
#include "game/GameText.h"
#include "game/UIHandlerTable.h"
#include "support/ScopedEnv.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"

#include <filesystem>
#include <string>
#include <vector>

namespace gametest {
namespace {

// Drives the campaign dialogs without a mouse or a drawn frame. A test first builds the game with
// Make, then adds the dialogs with MakeScreens, and Send passes a control's id straight to the
// handler found in the table. Results are read from the UI, the options, the pending request and
// the disk. No test here calls the game's Update, so work left for the next frame stays visible as
// a pending request. The user folder lies in a temporary documents folder, set before the game is
// built.
class GameCampaignScreensTest : public GameFixture {
 protected:
  // documents is assigned inside env's initializer, so it must stay declared before env: members
  // are built in the order of their declaration.
  GameCampaignScreensTest()
      : env("SALIENT_DOCUMENTS", (documents = testsupport::MakeTempDir("campscreens_docs")).c_str()) {
    userFiles = documents + "/My Games/Salient";
    std::filesystem::create_directories(userFiles);
  }

  // The dialogs as their UI files lay them out, made in code.
  void MakeScreens() {
    // UI() goes through the game object, so Make has to come first.
    CUIManager& ui = UI();
    auto screen = [&](const char* name, int level) {
      auto* root = new CUIObject(ui.NextObjectId(), nullptr);
      root->SetName(name);
      ui.AddScreen(root, UILevel{level}, UI_SCREEN_PLAIN);
      return root;
    };
    auto list = [&](CUIObject* parent, const char* name) {
      auto* rows = new CUIListBox(ui.NextObjectId(), parent, KernelRect{0, 0, 300, 300}, KernelRect{280, 0, 300, 300},
                                  nullptr, nullptr, nullptr);
      rows->SetName(name);
      return rows;
    };
    CUIObject* language = screen("Language", 5);
    list(language, "LanguageList");
    (new CUIObject(ui.NextObjectId(), language))->SetName("LanguageOK");
    CUIObject* newCamp = screen("NEWCAMP", 6);
    for (const char* box : {"NewCampName", "NewCampDesc"}) {
      (new CUIEditBox(ui.NextObjectId(), newCamp, KernelRect{0, 0, 200, 30}))->SetName(box);
    }
    for (const char* check : {"NewCampCarryover", "NewCampMultiplayer", "NewCampCopyLess"}) {
      (new CUIImage(ui.NextObjectId(), newCamp, KernelRect{0, 0, 20, 20}, nullptr, -1, -1))->SetName(check);
    }
    for (const char* button : {"NewCampOK", "NewCampCancel", "NewCampCopy", "NewCampCopyLessLabel"}) {
      (new CUIObject(ui.NextObjectId(), newCamp))->SetName(button);
    }
    CUIObject* choose = screen("ChooseCamp", 7);
    list(choose, "ChooseCampList");
    for (const char* button : {"ChooseCampOK", "ChooseCampPackage", "ChooseCampNewCamp"}) {
      (new CUIObject(ui.NextObjectId(), choose))->SetName(button);
    }
    CUIObject* end = screen("EndCampaign", 8);
    (new CUIObject(ui.NextObjectId(), end))->SetName("EndCampaignOK");
  }

  // Only the id is filled in, so the handler must tell its controls apart by it. A failed ASSERT
  // leaves this helper alone; the calling test runs on.
  void Send(const char* control) {
    CUIObject* object = UI().FindObject(control);
    ASSERT_NE(object, nullptr) << control;
    CUIEvent event;
    event.ID = object->GetId().value;
    LookupUIHandler("ARMYLISTHANDLER")(&event);
  }
  // The name must belong to an existing list box, since the result of the cast is dereferenced
  // unchecked.
  CUIListBox& List(const char* name) { return *dynamic_cast<CUIListBox*>(UI().FindObject(name)); }
  std::string ErrorText() {
    // ERRORTEXT is not one of the objects made by MakeScreens; it has to come with the game's own
    // screens.
    CKString text;
    UI().FindObject("ERRORTEXT")->GetText(text);
    return uitest::Narrow(text.GetText());
  }

  std::string documents;
  testsupport::ScopedEnv env;
  std::string userFiles;
};

TEST_F(GameCampaignScreensTest, TheLanguageListShowsEachLanguageAfterABlankAndLanguageOkNeedsARow) {
  // Stands in for gOptions, so the Lang value written below does not outlast the test.
  ScopedOptions options;
  Make();
  MakeScreens();
  game->FillLanguageList();
  CUIListBox& list = List("LanguageList");
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(uitest::Narrow(list.GetItem(0).text.GetText()), " " + uitest::Narrow(GameString("IDS_LANG_ENG")));
  // The letters are packed with the first in the lowest byte: 0x45, 0x4E and 0x47 give 0x474E45,
  // the same number Lang holds after OK.
  EXPECT_EQ(list.GetItem(0).data, 'E' | 'N' << 8 | 'G' << 16);

  const int32_t before = gOptions->GetOption("Lang");
  // With no row selected, OK must leave both the request and the option alone.
  list.SetSelected(-1);
  Send("LanguageOK");
  EXPECT_EQ(game->GetPendingRequest(), 0);
  EXPECT_EQ(gOptions->GetOption("Lang"), before);
  list.SetSelected(0);
  Send("LanguageOK");
  EXPECT_EQ(game->GetPendingRequest(), GAME_REQUEST_LANGUAGE);
  EXPECT_EQ(gOptions->GetOption("Lang"), 'E' | 'N' << 8 | 'G' << 16);
}

TEST_F(GameCampaignScreensTest, ANewCampaignNeedsANameADescriptionAndAPlainFolderName) {
  Make();
  MakeScreens();
  std::vector<std::string> opened;
  // Recording the call replaces opening an editor. The folder prefix arrives as the second
  // argument but goes in front.
  game->SetEditorStarter([&](const char* campaign, const char* prefix) { opened.push_back(std::string(prefix) + campaign); });
  game->OpenNewCampaignDialog();
  EXPECT_TRUE(UI().IsScreenActive("NEWCAMP"));
  // One press leaves multiplayer on. That choice must survive the refusals below, as it decides
  // the MULTIPLAYER folder at the end.
  Send("NewCampMultiplayer");
  Send("NewCampCarryover");
  Send("NewCampCarryover");  // switched back off

  struct {
    const char16_t* name;
    const char16_t* description;
    const char* error;
  } refused[] = {
      {u"", u"A campaign", "IDS_NEWCAMP_NOSTRING"},
      {u"Winter", u"", "IDS_NEWCAMP_NOSTRING"},
      {u"../Winter", u"A campaign", "IDS_NEWCAMP_BADNAME"},
      {u"Win/ter", u"A campaign", "IDS_NEWCAMP_BADNAME"},
  };
  for (const auto& r : refused) {
    UI().FindObject("NewCampName")->SetText(r.name);
    UI().FindObject("NewCampDesc")->SetText(r.description);
    Send("NewCampOK");
    EXPECT_EQ(ErrorText(), uitest::Narrow(GameString(r.error))) << uitest::Narrow(r.name);
  }
  EXPECT_TRUE(opened.empty());
  // Taken from the user folder My Games/Salient, "../Winter" would end up here, one level higher.
  EXPECT_FALSE(std::filesystem::exists(documents + "/My Games/Winter"));

  UI().FindObject("NewCampName")->SetText(u"Winter");
  UI().FindObject("NewCampDesc")->SetText(u"Snow on the pass");
  Send("NewCampOK");
  // Exactly one entry: the starter ran for the accepted name and for none of the refused ones.
  EXPECT_EQ(opened, std::vector<std::string>{"MULTIPLAYER/Winter"});
  // Either spelling of the folder will do; on a case-sensitive file system they are two different
  // paths.
  EXPECT_TRUE(std::filesystem::exists(userFiles + "/MULTIPLAYER/WINTER/CAMPAIGN.TXT") ||
              std::filesystem::exists(userFiles + "/MULTIPLAYER/Winter/CAMPAIGN.TXT"));
}

TEST_F(GameCampaignScreensTest, TheChooserListsTheUsersCampaignsOrAsksForANewOneFirst) {
  Make();
  MakeScreens();
  // The temporary user folder holds no campaigns yet, so a question comes up instead of the list,
  // with its OK button hidden.
  game->OpenCampaignChooser();
  EXPECT_TRUE(UI().HasPendingConfirm());
  EXPECT_FALSE(UI().FindObject("ConfirmOK")->IsVisible());
  CUIEvent answer;
  answer.ID = UI().FindObject("CONFIRMCANCEL")->GetId().value;
  UI().HandleCommonEvent(&answer);
  EXPECT_TRUE(UI().IsScreenActive("NEWCAMP"));

  // Empty folders are enough to be listed. They are made after the first call, so the chooser has
  // to look at the disk again.
  std::filesystem::create_directories(userFiles + "/CAMPAIGNS/Alpha");
  std::filesystem::create_directories(userFiles + "/MULTIPLAYER/Duo");
  game->OpenCampaignChooser();
  EXPECT_TRUE(UI().IsScreenActive("ChooseCamp"));
  CUIListBox& list = List("ChooseCampList");
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItem(0).text.GetText(), std::u16string(u"CAMPAIGNS/Alpha"));
  EXPECT_EQ(list.GetItem(0).data, 0);
  EXPECT_EQ(list.GetItem(1).text.GetText(), std::u16string(u"MULTIPLAYER/Duo"));
  // The data is not the row number: row 1 carries 2, for a campaign under MULTIPLAYER.
  EXPECT_EQ(list.GetItem(1).data, 2);
  EXPECT_EQ(list.GetSelectedIndex(), 0);
  // Compared with the live tweak, so the check holds with debug mode on or off.
  EXPECT_EQ(UI().FindObject("ChooseCampPackage")->IsVisible(), gTweak[TWEAK_DEBUG_MODE] != 0);
}

TEST_F(GameCampaignScreensTest, TheEndOfACampaignShowsTheCampaignViewOnlyInTheNextFrame) {
  Make();
  MakeScreens();
  Send("EndCampaignOK");
  EXPECT_EQ(game->GetPendingRequest(), GAME_REQUEST_CAMPAIGN_VIEW);
}

}  // namespace
}  // namespace gametest
