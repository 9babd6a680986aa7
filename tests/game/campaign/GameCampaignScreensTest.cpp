// The campaign dialogs' handler: the language list, the new-campaign dialog, the editor's
// campaign chooser and the buttons that leave their work for the next frame.
#include "game/GameFixture.h"

#include "data/Options.h"
#include "data/Tweak.h"
#include "game/GameText.h"
#include "game/saves/SaveHeader.h"
#include "game/UIHandlerTable.h"
#include "support/ScopedEnv.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace gametest {
namespace {

// Each test calls Make() for the game and then MakeScreens() for the dialogs. It presses controls
// with Send() and reads the outcome from the widgets, the pending request, or files under a
// Documents folder of its own.
class GameCampaignScreensTest : public GameFixture {
 protected:
  // The folder is assigned inside env's own initialiser, so the variable already points at it when
  // env is built. This works only because documents is declared before env and is a constructed
  // string by then.
  GameCampaignScreensTest()
      : env("SALIENT_DOCUMENTS", (documents = testsupport::MakeTempDir("campscreens_docs")).c_str()) {
    userFiles = documents + "/My Games/Salient";
    std::filesystem::create_directories(userFiles);
    // Set before any test calls Make(), so that the game's textures go through the recorder whose
    // handles Check() looks up.
    start.ui.textures = &textures;
  }
  // The game's screens give their textures back as they go, so the game goes before the
  // recording textures it was lent.
  ~GameCampaignScreensTest() override { game.reset(); }

  // The dialogs as their UI files lay them out, made in code.
  void MakeScreens() {
    CUIManager& ui = UI();
    // A screen is a parentless root object registered with the manager under its own level. The
    // root is returned so that the controls can be hung below it.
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
    // The game's own dialog makes its check boxes buttons; an image serves as well.
    (new CUIButton(ui.NextObjectId(), newCamp, KernelRect{0, 0, 20, 20}, nullptr))->SetName("NewCampCarryover");
    // These two are images while NewCampCarryover is a button, so Check() has to read a texture
    // handle from either kind.
    for (const char* check : {"NewCampMultiplayer", "NewCampCopyLess"}) {
      (new CUIImage(ui.NextObjectId(), newCamp, KernelRect{0, 0, 20, 20}, nullptr, -1, -1))->SetName(check);
    }
    (new CUIText(ui.NextObjectId(), newCamp, KernelRect{0, 0, 200, 30}))->SetName("NewCampCopy");
    for (const char* button : {"NewCampOK", "NewCampCancel", "NewCampCopyLessLabel"}) {
      (new CUIObject(ui.NextObjectId(), newCamp))->SetName(button);
    }
    CUIObject* choose = screen("ChooseCamp", 7);
    list(choose, "ChooseCampList");
    for (const char* button : {"ChooseCampOK", "ChooseCampPackage", "ChooseCampNewCamp"}) {
      (new CUIObject(ui.NextObjectId(), choose))->SetName(button);
    }
    CUIObject* end = screen("EndCampaign", 8);
    (new CUIObject(ui.NextObjectId(), end))->SetName("EndCampaignOK");
    CUIObject* copy = screen("CampSel", 9);
    list(copy, "CampSelList");
    for (const char* button : {"CampSelOK", "CampSelCancel"}) (new CUIObject(ui.NextObjectId(), copy))->SetName(button);
  }
  // The picture a check box of the new-campaign dialog shows: "ON", "OFF" or "?".
  std::string Check(const char* box) {
    // The handle the widget shows is compared with those recorded for the two check box files. The
    // box must name an existing button or image, because the second cast is dereferenced without a
    // test.
    CUIObject* object = UI().FindObject(box);
    auto* button = dynamic_cast<CUIButton*>(object);
    const uint32_t handle = button ? button->mImage.handle : dynamic_cast<CUIImage*>(object)->GetTexture().handle;
    for (const char* state : {"ON", "OFF"}) {
      // For "ON" the key is DATA/UI/TEXTURES/CHECKBOXON.TGA. A picture that was never loaded has
      // no entry and is passed over, so a box showing neither picture ends in "?".
      const auto found = textures.handles.find(std::string("DATA/UI/TEXTURES/CHECKBOX") + state + ".TGA");
      if (found != textures.handles.end() && found->second == handle) return state;
    }
    return "?";
  }

  // MakeScreens() gives its controls no handler, so the handler's name is passed along with each
  // press.
  void Send(const char* control) { gametest::SendToHandler(UI(), control, "ARMYLISTHANDLER"); }
  // The name must belong to an existing list box; anything else would dereference null.
  CUIListBox& List(const char* name) { return *dynamic_cast<CUIListBox*>(UI().FindObject(name)); }
  // ERRORTEXT is not among the objects MakeScreens() builds, so it has to come from the game
  // itself.
  std::string ErrorText() {
    CKString text;
    UI().FindObject("ERRORTEXT")->GetText(text);
    return uitest::Narrow(text.GetText());
  }

  // Must stay declared before env, whose initialiser assigns to it.
  std::string documents;
  testsupport::ScopedEnv env;
  std::string userFiles;
  CRecordingUITextures textures;
};

TEST_F(GameCampaignScreensTest, TheLanguageListShowsEachLanguageAfterABlankAndLanguageOkNeedsARow) {
  // LanguageOK writes Lang into the global options, so a ScopedOptions is held for the whole test.
  ScopedOptions options;
  Make();
  MakeScreens();
  game->FillLanguageList();
  CUIListBox& list = List("LanguageList");
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(uitest::Narrow(list.GetItem(0).text.GetText()), " " + uitest::Narrow(GameString("IDS_LANG_ENG")));
  // The row's data packs the three letters of the language with the first in the lowest byte: 'E'
  // 0x45, 'N' 0x4E and 'G' 0x47 give 0x474E45. The same number is what LanguageOK stores in Lang.
  EXPECT_EQ(list.GetItem(0).data, 'E' | 'N' << 8 | 'G' << 16);

  const int32_t before = gOptions->GetOption("Lang");
  // An index of -1 means no row is selected; the press must then leave both the request and the
  // option as they were.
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
  // Stands in for the editor and records prefix and name joined, as in "MULTIPLAYER/" and
  // "Winter".
  game->SetEditorStarter([&](const char* campaign, const char* prefix) { opened.push_back(std::string(prefix) + campaign); });
  game->OpenNewCampaignDialog();
  EXPECT_TRUE(UI().IsScreenActive("NEWCAMP"));
  // Pressed once and so left on. The flag has to survive the four refused presses of OK below,
  // since the accepted campaign is expected under MULTIPLAYER.
  Send("NewCampMultiplayer");
  Send("NewCampCarryover");
  Send("NewCampCarryover");  // switched back off

  // Two rows lack one of the texts and two have a slash in the name, which would lead out of a
  // single plain folder.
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
  // Lists files and folders alike. The order of a directory walk is unspecified, so the paths are
  // sorted to make two listings comparable.
  auto everyFile = [&] {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(documents)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  // Taken after the game and the dialog are up, so whatever they create themselves does not count
  // as a change.
  const std::vector<std::string> before = everyFile();
  for (const auto& r : refused) {
    // Both fields are set in each round, because text left from the round before would otherwise
    // decide the result.
    UI().FindObject("NewCampName")->SetText(r.name);
    UI().FindObject("NewCampDesc")->SetText(r.description);
    Send("NewCampOK");
    EXPECT_EQ(ErrorText(), uitest::Narrow(GameString(r.error))) << uitest::Narrow(r.name);
  }
  // A refused OK must neither start the editor nor leave a file or folder anywhere below
  // Documents.
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(std::filesystem::exists(documents + "/My Games/Winter"));
  EXPECT_EQ(everyFile(), before);

  UI().FindObject("NewCampName")->SetText(u"Winter");
  UI().FindObject("NewCampDesc")->SetText(u"Snow on the pass");
  Send("NewCampOK");
  // Comparing the whole vector also shows that the editor was started exactly once.
  EXPECT_EQ(opened, std::vector<std::string>{"MULTIPLAYER/Winter"});
  // Either spelling of the folder is accepted; on a case-sensitive file system they are two
  // different paths.
  EXPECT_TRUE(std::filesystem::exists(userFiles + "/MULTIPLAYER/WINTER/CAMPAIGN.TXT") ||
              std::filesystem::exists(userFiles + "/MULTIPLAYER/Winter/CAMPAIGN.TXT"));
}

TEST_F(GameCampaignScreensTest, TheChooserListsTheUsersCampaignsOrAsksForANewOneFirst) {
  Make();
  MakeScreens();
  // The user folder holds no campaigns yet, so a message with its OK button hidden appears in
  // place of the list. Cancel is the answer that leads on to the new-campaign dialog.
  game->OpenCampaignChooser();
  EXPECT_TRUE(UI().HasPendingConfirm());
  EXPECT_FALSE(UI().FindObject("ConfirmOK")->IsVisible());
  CUIEvent answer;
  // The message is answered through the manager's common events, by the button's id, and not
  // through the dialogs' handler.
  answer.ID = UI().FindObject("CONFIRMCANCEL")->GetId().value;
  UI().HandleCommonEvent(&answer);
  EXPECT_TRUE(UI().IsScreenActive("NEWCAMP"));

  // Empty folders are enough to be listed; neither has a CAMPAIGN.TXT.
  std::filesystem::create_directories(userFiles + "/CAMPAIGNS/Alpha");
  std::filesystem::create_directories(userFiles + "/MULTIPLAYER/Duo");
  game->OpenCampaignChooser();
  EXPECT_TRUE(UI().IsScreenActive("ChooseCamp"));
  CUIListBox& list = List("ChooseCampList");
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItem(0).text.GetText(), std::u16string(u"CAMPAIGNS/Alpha"));
  // The row's data tells the kind apart: 0 below CAMPAIGNS, 2 below MULTIPLAYER.
  EXPECT_EQ(list.GetItem(0).data, 0);
  EXPECT_EQ(list.GetItem(1).text.GetText(), std::u16string(u"MULTIPLAYER/Duo"));
  EXPECT_EQ(list.GetItem(1).data, 2);
  EXPECT_EQ(list.GetSelectedIndex(), 0);
  // The package button is shown only when the debug tweak is non-zero. The expectation follows the
  // tweak's current value, so the test holds with either setting.
  EXPECT_EQ(UI().FindObject("ChooseCampPackage")->IsVisible(), gTweak[TWEAK_DEBUG_MODE] != 0);
}

TEST_F(GameCampaignScreensTest, TheEndOfACampaignShowsTheCampaignViewOnlyInTheNextFrame) {
  Make();
  MakeScreens();
  // No Update() follows, so the press shows up only as a pending request.
  Send("EndCampaignOK");
  EXPECT_EQ(game->GetPendingRequest(), GAME_REQUEST_CAMPAIGN_VIEW);
}

TEST_F(GameCampaignScreensTest, TheNewCampaignChecksShowTheirStateAndTheCopySourceIsCopied) {
  Make();
  MakeScreens();
  std::vector<std::string> opened;
  game->SetEditorStarter([&](const char* campaign, const char* prefix) { opened.push_back(std::string(prefix) + campaign); });
  game->OpenNewCampaignDialog();
  for (const char* box : {"NewCampCarryover", "NewCampMultiplayer", "NewCampCopyLess"}) EXPECT_EQ(Check(box), "OFF");
  Send("NewCampCarryover");
  EXPECT_EQ(Check("NewCampCarryover"), "ON");
  EXPECT_EQ(Check("NewCampMultiplayer"), "OFF");

  // The copy choice lists the installed campaigns; OK takes the selected one.
  Send("NewCampCopy");
  EXPECT_TRUE(UI().IsScreenActive("CampSel"));
  CUIListBox& sources = List("CampSelList");
  // The row is searched by its text, so the test does not depend on how many campaigns are
  // installed or in what order. If SAMPLES is not there, the index stays -1 and the assertion
  // stops the test before selecting it.
  int32_t samples = -1;
  for (int32_t i = 0; i < sources.GetItemCount(); ++i) {
    if (sources.GetItem(i).text.GetText() == std::u16string(u"CAMPAIGNS/SAMPLES")) samples = i;
  }
  ASSERT_GE(samples, 0);
  sources.SetSelected(samples);
  Send("CampSelOK");
  EXPECT_FALSE(UI().IsScreenActive("CampSel"));
  CKString label;
  UI().FindObject("NewCampCopy")->GetText(label);
  // Only a part of the label is compared, which leaves room for other words around the source's
  // name.
  EXPECT_NE(uitest::Narrow(label.GetText()).find("CAMPAIGNS/SAMPLES"), std::string::npos);
  UI().FindObject("NewCampName")->SetText(u"Copied");
  UI().FindObject("NewCampDesc")->SetText(u"From the samples");
  Send("NewCampOK");
  EXPECT_EQ(opened, std::vector<std::string>{"CAMPAIGNS/Copied"});
  // The editor is given the name as typed, "Copied", while the folder on disk is in capitals.
  const std::string copied = userFiles + "/CAMPAIGNS/COPIED";
  EXPECT_TRUE(std::filesystem::exists(copied + "/SCENARIOS/DUEL.RKM"));
  // The exact match shows that CAMPAIGN.TXT holds the dialog's carry-over flag and nothing else,
  // although the scenario file came over from the source.
  EXPECT_EQ(testsupport::ReadFileBytes(copied + "/CAMPAIGN.TXT"), "CARRYOVER\n");

  // A new dialog starts afresh: no flags, no source; a cancelled choice leaves none either.
  game->OpenNewCampaignDialog();
  EXPECT_EQ(Check("NewCampCarryover"), "OFF");
  Send("NewCampCopy");
  // The index found earlier is used again, which relies on the list being filled in the same
  // order. A row is selected on purpose, to show that Cancel discards it.
  List("CampSelList").SetSelected(samples);
  Send("CampSelCancel");
  // The description is not set again. An empty one would be refused, so this OK relies on the
  // earlier text still being in its box.
  UI().FindObject("NewCampName")->SetText(u"Plain");
  Send("NewCampOK");
  // The SCENARIOS folder is made even without a source to copy from.
  EXPECT_TRUE(std::filesystem::exists(userFiles + "/CAMPAIGNS/PLAIN/SCENARIOS"));
  EXPECT_FALSE(std::filesystem::exists(userFiles + "/CAMPAIGNS/PLAIN/SCENARIOS/DUEL.RKM"));
  EXPECT_EQ(testsupport::ReadFileBytes(userFiles + "/CAMPAIGNS/PLAIN/CAMPAIGN.TXT"), "");
}

TEST_F(GameCampaignScreensTest, TheChoosersRowsOpenTheEditorAndExportAPackageThatKeepsItsKind) {
  Make();
  MakeScreens();
  testsupport::WriteFileBytes(userFiles + "/CAMPAIGNS/Alpha/CAMPAIGN.TXT", "[ONE]\n");
  testsupport::WriteFileBytes(userFiles + "/MULTIPLAYER/Duo/CAMPAIGN.TXT", "[TWO]\n");
  std::vector<std::string> opened;
  game->SetEditorStarter([&](const char* campaign, const char* prefix) { opened.push_back(std::string(prefix) + campaign); });
  game->OpenCampaignChooser();
  CUIListBox& list = List("ChooseCampList");
  ASSERT_EQ(list.GetItemCount(), 2);
  // No row is selected first, because the chooser opens with row 0 selected.
  Send("ChooseCampOK");
  EXPECT_EQ(opened, std::vector<std::string>{"CAMPAIGNS/Alpha"});

  // The package's caller value is the row's: 0 for a campaign, 2 for a multiplayer one.
  struct {
    int32_t row;
    const char* package;
    uint32_t value;
  } packages[] = {{0, "/CAMPAIGNS/Alpha.CPF", 0}, {1, "/MULTIPLAYER/Duo.CPF", 2}};
  for (const auto& p : packages) {
    list.SetSelected(p.row);
    Send("ChooseCampPackage");
    const std::string bytes = testsupport::ReadFileBytes(userFiles + p.package);
    // Guards the read of bytes 20 to 23 below.
    ASSERT_GE(bytes.size(), 32u) << p.package;
    // Read as unsigned bytes, so that a value of 0x80 or more is not sign-extended when the word
    // is put together.
    const auto* word = reinterpret_cast<const unsigned char*>(bytes.data()) + 20;
    // The word is stored lowest byte first, so bytes 2, 0, 0, 0 give 2. The top byte is widened to
    // unsigned before its shift of 24, to keep it out of an int's sign bit.
    EXPECT_EQ(word[0] | word[1] << 8 | word[2] << 16 | uint32_t(word[3]) << 24, p.value) << p.package;
  }
  // Without a selected row the buttons do nothing.
  list.SetSelected(-1);
  // The package from the loop is removed first; otherwise its presence would say nothing about the
  // press that follows.
  std::filesystem::remove(userFiles + "/CAMPAIGNS/Alpha.CPF");
  Send("ChooseCampPackage");
  Send("ChooseCampOK");
  EXPECT_FALSE(std::filesystem::exists(userFiles + "/CAMPAIGNS/Alpha.CPF"));
  // Still the one start from the press with row 0 selected.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(GameCampaignScreensTest, TheCarryOverStartBeginsANewRunAfterTheHighestOfTheCampaign) {
  Make();
  MakeScreens();
  const std::string campaign = userFiles + "/CAMPAIGNS/Mine";
  testsupport::WriteFileBytes(campaign + "/CAMPAIGN.TXT", "CARRYOVER TRUE\n[ONE]\n");
  ASSERT_NE(game->CreateCampaign(campaign.c_str()), nullptr);
  // The header names the current campaign, and the two saves below carry the same path.
  game->SaveHeader().SetCampaign(campaign.c_str());
  // The run numbers 3 and 6 differ from the file numbers 1 and 2, so the result shows which of
  // them is counted from.
  for (const auto& [file, run] : {std::pair{"1.LSF", 3}, std::pair{"2.LSF", 6}}) {
    TSaveHeader header;
    header.SetCampaign(campaign.c_str());
    header.autoNumber = run;
    std::filesystem::create_directories(userFiles + "/SAVES");
    std::FILE* out = std::fopen((userFiles + "/SAVES/" + file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The save consists of a header alone, which is enough for it to be listed.
    header.Write(out);
    std::fclose(out);
  }
  // MakeScreens() builds no carry-over screen, so the test adds one with its own list.
  CUIObject* carry = AddTestScreen(UI(), "Carryover", {"CarryoverStart"}, 4);
  auto* rows = new CUIListBox(UI().NextObjectId(), carry, KernelRect{0, 0, 10, 10}, KernelRect{0, 0, 1, 1}, nullptr,
                              nullptr, nullptr);
  rows->SetName("CarryoverList");
  game->InitLoadSave(2, 0, rows);
  EXPECT_EQ(rows->GetItemCount(), 2);
  Send("CarryoverStart");
  // The highest run is 6, so the new one is 7. Counting from the number of saves or from the
  // highest file name would give 3.
  EXPECT_EQ(game->SaveHeader().autoNumber, 7);
}

TEST_F(GameCampaignScreensTest, TheEndOfACampaignShowsTheCampaignViewInTheFrameAfterThePress) {
  Make();
  MakeScreens();
  // The screen is shown first, so that the test can see it stay after the press and go with the
  // next frame.
  UI().ShowScreen("EndCampaign");
  Send("EndCampaignOK");
  EXPECT_TRUE(UI().IsScreenActive("EndCampaign"));
  // Update() carries out the pending request and clears it.
  game->Update();
  EXPECT_FALSE(UI().IsScreenActive("EndCampaign"));
  // GAMEVIEW is checked only if the loaded UI has such an object.
  EXPECT_TRUE(UI().FindObject("GAMEVIEW") == nullptr || UI().IsScreenActive("GAMEVIEW"));
  EXPECT_EQ(game->GetPendingRequest(), 0);
}

TEST_F(GameCampaignScreensTest, TheCardScreensExitShowsTheCampaignViewAtOnce) {
  Make();
  MakeScreens();
  AddTestScreen(UI(), "Card", {"CardExit"}, 6);
  UI().ShowScreen("Card");
  ASSERT_FALSE(UI().IsScreenActive("GAMEVIEW"));
  // Unlike EndCampaignOK, this press changes the screens within the handler, so no Update() is
  // called before the checks.
  Send("CardExit");
  EXPECT_TRUE(UI().IsScreenActive("GAMEVIEW"));
  EXPECT_FALSE(UI().IsScreenActive("Card"));
}

}  // namespace
}  // namespace gametest
