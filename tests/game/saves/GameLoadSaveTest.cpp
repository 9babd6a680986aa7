// The load/save screen's lists, rows and confirmations, and the options screen's buttons, on a
// game over data/ whose Documents folder is the test's own.
#include "battle/state/BattleStateAccess.h"
#include "game/GameFixture.h"

#include "battle/BattleDisplay.h"
#include "data/Options.h"
#include "data/StringStore.h"
#include "game/GameText.h"
#include "game/UIHandlerTable.h"
#include "kernel/KernelVersion.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "game/saves/SaveHeader.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"
#include "support/ScopedEnv.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIProgressBar.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace gametest {
namespace {

// The top bit marks the row that stands for a file not yet written, and the low bits hold the
// number it would be saved under: kNewRow | 6 is a new save numbered 6. As a signed value the mark
// is negative, so it cannot equal the plain number of a listed file.
constexpr int32_t kNewRow = static_cast<int32_t>(0x80000000u);

// A test builds the game with Make(), looks up the widgets with MakeScreens(), and puts files
// under userFiles before InitLoadSave reads the folder into a list. It then plays the user: select
// a row or set a text, Send() the control's event, and answer any question through
// AnswerConfirm(). Results are read back from the rows, the texts and the files on disk.
class GameLoadSaveTest : public GameFixture {
 protected:
  // The folder is made inside env's initializer, so the variable already points at it when a test
  // later calls Make(). The game therefore reads and writes this folder and not the user's real
  // Documents.
  GameLoadSaveTest() : env("SALIENT_DOCUMENTS", (documents = testsupport::MakeTempDir("loadsave_docs")).c_str()) {
    userFiles = documents + "/My Games/Salient";
    std::filesystem::create_directories(userFiles);  // the shell makes it at start-up
  }

  // The load/save screen of the game's data.
  void MakeScreens() {
    // The widgets exist once Make() has run, so this comes second. A failed ASSERT here leaves
    // this helper alone, and the calling test carries on with null pointers.
    list = dynamic_cast<CUIListBox*>(UI().FindObject("LSLIST"));
    name = dynamic_cast<CUIEditBox*>(UI().FindObject("LSTEXT"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(name, nullptr);
  }

  // A save of the user folder with its header, written at a time of its own.
  void WriteSave(const std::string& file, const std::string& name, const std::string& campaign, int32_t autoNumber,
                 bool isAuto, int secondsAgo) {
    // The file gets a header and nothing behind it, which is enough for the lists: they take a
    // row's name, campaign and autosave data from the header and its number from the file name.
    TSaveHeader header;
    header.SetSaveName(Wide(name.c_str()).c_str());
    header.SetCampaign(campaign.c_str());
    header.autoNumber = autoNumber;
    header.isAuto = isAuto ? 1 : 0;
    const std::string path = userFiles + "/SAVES/" + file;
    std::filesystem::create_directories(userFiles + "/SAVES");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    header.Write(out);
    std::fclose(out);
    // The time is set after the close, since writing and closing would stamp the file with the
    // present. The lists sort by this time: a save of 300 seconds ago comes before one of 100
    // seconds ago.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::seconds(secondsAgo));
  }

  // Turns the list into pairs of shown text and row value, in display order, so one comparison
  // checks the wording, the numbering and the order together.
  std::vector<std::pair<std::string, int32_t>> Rows(const CUIListBox& rows) const {
    std::vector<std::pair<std::string, int32_t>> out;
    for (int32_t i = 0; i < rows.GetItemCount(); ++i) {
      out.emplace_back(uitest::Narrow(rows.GetItem(i).text.GetText()), rows.GetItem(i).data);
    }
    return out;
  }
  std::string Str(const char* tag) const { return uitest::Narrow(GameString(tag)); }
  // Hands the event straight to the game's load/save handler, past the UI. Neither visibility nor
  // the enabled state is looked at here, so a test checks those separately and must set the
  // selection or the text beforehand.
  void Send(const char* control, int32_t data = 0) {
    CUIObject* object = UI().FindObject(control);
    ASSERT_NE(object, nullptr) << control;
    CUIEvent event;
    event.ID = object->GetId().value;
    event.DATA = data;
    game->HandleLoadSave(&event);
  }
  // The answer travels through the UI's common handler, not through HandleLoadSave as Send() does.
  // A question must be open: without one the ASSERT ends this helper and nothing is answered.
  void AnswerConfirm(bool ok) {
    ASSERT_TRUE(UI().HasPendingConfirm());
    CUIEvent event;
    event.ID = UI().FindObject(ok ? "CONFIRMOK" : "CONFIRMCANCEL")->GetId().value;
    UI().HandleCommonEvent(&event);
  }
  // The control must exist, because the lookup's result is used directly. A wrong name ends the
  // run here and not in a readable failure, as it would in Send().
  std::string TextOf(const char* control) {
    CKString text;
    UI().FindObject(control)->GetText(text);
    return uitest::Narrow(text.GetText());
  }
  bool Enabled(const char* control) { return UI().FindObject(control)->IsEnabled(); }

  // Must stay declared ahead of env: members are built in declaration order, and env's initializer
  // assigns to this string.
  std::string documents;
  testsupport::ScopedEnv env;
  std::string userFiles;
  // Null until MakeScreens() finds them. They point at widgets of the game's UI, and the fixture
  // does not delete them.
  CUIListBox* list = nullptr;
  CUIEditBox* name = nullptr;
};

// With no saves the next number is 1, so the one row has the value kNewRow | 1 and is selected. It
// has no file behind it, which is why loading and deleting are both disabled.
TEST_F(GameLoadSaveTest, AnEmptyFolderOffersOnlyTheNewSaveRow) {
  Make();
  MakeScreens();
  game->SetCampaignViewAllowsSaving(true);
  game->InitLoadSave(0, 0, nullptr);
  EXPECT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{{Str("IDS_NEWSAVEGAME"), kNewRow | 1}}));
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  EXPECT_FALSE(Enabled("LSLOAD"));
  EXPECT_FALSE(Enabled("LSDELETE"));
  EXPECT_TRUE(UI().IsScreenActive("LOADSAVE"));
  EXPECT_EQ(game->GetLoadSaveMode(), 0);
}

TEST_F(GameLoadSaveTest, SavesListOldestFirstAndTheNewRowTakesTheNextNumberBelowTheLimit) {
  Make();
  MakeScreens();
  WriteSave("3.LSF", "Third", "CAMPAIGNS/SAMPLES", 0, false, 300);
  // An empty save name makes the row show the file name instead. The number 20000 is also above
  // what the numbering of new saves takes into account.
  WriteSave("20000.LSF", "", "CAMPAIGNS/SAMPLES", 0, false, 200);
  WriteSave("05.LSF", "Fifth", "CAMPAIGNS/SAMPLES", 0, false, 100);
  // Its number matters too: if the broken file were counted, the next save would be 8 and not 6.
  testsupport::WriteFileBytes(userFiles + "/SAVES/7.LSF", "[[X]]\n");  // broken: left out

  // Load only: no new row, the newest selected.
  game->InitLoadSave(0, 1, nullptr);
  // The value is the number read from the file name, so 05.LSF gives 5. The leading zero is lost
  // in it, and the file cannot be found again from the value alone.
  EXPECT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{{"Third", 3}, {"20000.LSF", 20000}, {"Fifth", 5}}));
  EXPECT_EQ(list->GetSelectedIndex(), 2);
  EXPECT_TRUE(Enabled("LSDELETE"));
  EXPECT_EQ(TextOf("LSPanellabelbacktext"), Str("IDS_LOAD"));

  // Saving allowed: 20000 is listed but the next number follows 5.
  game->SetCampaignViewAllowsSaving(true);
  game->InitLoadSave(0, 0, nullptr);
  ASSERT_EQ(list->GetItemCount(), 4);
  // Three saves and the new row. The highest number below the limit is 5, so the new row offers 6;
  // counting 20000 would have made it 20001.
  EXPECT_EQ(list->GetItem(3).data, kNewRow | 6);
  EXPECT_EQ(game->GetHighestSaveSlot(), 5);

  // A row keeps the file it was listed from: deleting "Fifth" removes 05.LSF, not 5.LSF.
  testsupport::WriteFileBytes(userFiles + "/SAVES/5.LSF.keep", "x");
  list->SetSelected(2);
  // SetSelected moves the selection, and this event tells the game about it, which then fills the
  // name box and enables the buttons.
  Send("LSLIST");
  EXPECT_EQ(TextOf("LSTEXT"), "Fifth");
  EXPECT_TRUE(Enabled("LSLOAD"));
  Send("LSDELETE");
  // A refused question must leave the file alone, so the same delete is asked twice, first
  // cancelled and then agreed.
  AnswerConfirm(false);
  EXPECT_TRUE(std::filesystem::exists(userFiles + "/SAVES/05.LSF"));
  Send("LSDELETE");
  AnswerConfirm(true);
  EXPECT_FALSE(std::filesystem::exists(userFiles + "/SAVES/05.LSF"));
  // "Third", 20000.LSF and the new row remain. A refill in load-only mode would have given two
  // rows.
  EXPECT_EQ(Rows(*list).size(), 3u);  // the list was filled again in the same mode
  EXPECT_EQ(list->GetItem(1).text.GetText(), std::u16string(u"20000.LSF"));
}

TEST_F(GameLoadSaveTest, TheCampaignsSavesFillAGivenListAndFindTheCurrentAutosave) {
  Make();
  MakeScreens();
  const std::string campaign = userFiles + "/CAMPAIGNS/Mine";
  testsupport::WriteFileBytes(campaign + "/CAMPAIGN.TXT", "CARRYOVER TRUE\n[ONE]\n");
  ASSERT_NE(game->CreateCampaign(campaign.c_str()), nullptr);
  game->SaveHeader().SetCampaign(campaign.c_str());
  // The run being played has number 4. An autosave belongs to it when the campaign, the number and
  // the auto flag all fit, which the four saves below try one at a time.
  game->SaveHeader().autoNumber = 4;
  std::string upper = campaign;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The one save that fits in full, so GetAutosaveSlot() gives its number, 1, although the
  // campaign path is in capitals.
  WriteSave("1.LSF", "Auto one", upper, 4, true, 300);  // the campaign compares without case
  // The same campaign but another run: it is listed and raises the highest autosave number to 9,
  // yet it is not the current run's autosave.
  WriteSave("2.LSF", "Other run", campaign, 9, true, 200);
  // Its 12 is higher than 9 but belongs to another campaign, so it is neither listed nor counted.
  WriteSave("3.LSF", "Other campaign", "CAMPAIGNS/SAMPLES", 12, true, 100);
  // Has the run's number but was saved by hand, so it is listed and not taken for the autosave.
  WriteSave("4.LSF", "By hand", campaign, 4, false, 50);

  auto* carry = new CUIListBox(UI().NextObjectId(), UI().FindObject("LOADSAVE"), KernelRect{0, 0, 10, 10},
                               KernelRect{0, 0, 1, 1}, nullptr, nullptr, nullptr);
  carry->SetName("CarryoverList");
  // With a list passed in, the rows go there, LSLIST stays empty and the load/save screen is not
  // shown.
  game->InitLoadSave(2, 0, carry);
  EXPECT_EQ(Rows(*carry), (std::vector<std::pair<std::string, int32_t>>{{"Auto one", 1}, {"Other run", 2}, {"By hand", 4}}));
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(UI().IsScreenActive("LOADSAVE"));
  EXPECT_EQ(game->GetHighestAuto(), 9);
  EXPECT_EQ(game->GetAutosaveSlot(), 1);

  // A confirmed delete fills the carry-over list again, not LSLIST.
  Send("LSDELETE");
  AnswerConfirm(true);
  EXPECT_EQ(Rows(*carry).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(userFiles + "/SAVES/4.LSF"));
}

TEST_F(GameLoadSaveTest, TheCarryOverListLoadsItsOwnRowsFileWhileTheSavesListIsOpenToo) {
  Make();
  MakeScreens();
  const std::string campaign = userFiles + "/CAMPAIGNS/Mine";
  testsupport::WriteFileBytes(campaign + "/CAMPAIGN.TXT", "CARRYOVER TRUE\n[ONE]\n");
  ASSERT_NE(game->CreateCampaign(campaign.c_str()), nullptr);
  game->SaveHeader().SetCampaign(campaign.c_str());
  // Older than "Ours" and from another campaign, so it takes row 0 of the saves list and is absent
  // from the carry-over list. Row 0 then means a different file in each list.
  WriteSave("07.LSF", "Theirs", "CAMPAIGNS/SAMPLES", 0, false, 300);
  WriteSave("1.LSF", "Ours", campaign, 4, true, 100);

  // Supplies a CarryoverLoad control, so that Send() has an object whose id it can put in the
  // event.
  CUIObject* screen = AddTestScreen(UI(), "Carryover", {"CarryoverLoad"}, 4);
  auto* carry = new CUIListBox(UI().NextObjectId(), screen, KernelRect{0, 0, 10, 10}, KernelRect{0, 0, 1, 1}, nullptr,
                               nullptr, nullptr);
  carry->SetName("CarryoverList");
  game->InitLoadSave(2, 0, carry);
  ASSERT_EQ(Rows(*carry), (std::vector<std::pair<std::string, int32_t>>{{"Ours", 1}}));
  // The saves list is filled after it, its first row another file.
  game->InitLoadSave(0, 1, nullptr);
  ASSERT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{{"Theirs", 7}, {"Ours", 1}}));

  carry->SetSelected(0);
  Send("CarryoverLoad");
  // The header now in the game shows which file was read. Looking up row 0 in the list filled last
  // would have loaded "Theirs".
  EXPECT_EQ(std::u16string(game->SaveHeader().saveName), u"Ours");
}

TEST_F(GameLoadSaveTest, VolumesSpeedsAndModesStepAndWrapAndAreKept) {
  ScopedOptions options;
  Make();
  MakeScreens();
  // Volumes run from 0 to 127. The buttons stop at the ends: 125 up gives 127, and 2 down gives 0.
  // The bar sends a percentage, and the result is cut to a whole number: 127 * 50 / 100 = 63.5
  // becomes 63.
  struct {
    int32_t sfx;
    const char* control;
    int32_t data;
    int32_t expected;
  } volumes[] = {
      {125, "OptionsSFXUp", 0, 127},
      {2, "OptionsSFXDown", 0, 0},
      {10, "OptionsSFXBar", 50, 63},
      {10, "OptionsSFXBar", 100, 127},
  };
  for (const auto& v : volumes) {
    gOptions->SetOption("SFX", v.sfx);
    game->RefreshOptions();  // the sound system takes the option's volume
    Send(v.control, v.data);
    EXPECT_EQ(gOptions->GetOption("SFX"), v.expected) << v.control << " " << v.sfx;
  }
  // The last case left the volume at 127, which the bar shows as 100 percent. The file check below
  // relies on the same case, so a row added to the table must keep 127 last.
  EXPECT_EQ(static_cast<CUIProgressBar*>(UI().FindObject("OptionsSFXBar"))->GetValue(), 100);
  // The volume reached OPTIONS.TXT.
  EXPECT_NE(testsupport::ReadFileBytes(userFiles + "/OPTIONS.TXT").find("SFX 127"), std::string::npos);

  // A press adds one and wraps to 0 after the last value: 4 for ScrollSpeed, 2 for DisableMinimap,
  // 7 for GameSpeed and 1 for ControlMode.
  struct {
    const char* option;
    const char* control;
    int32_t from, to;
  } steps[] = {
      {"ScrollSpeed", "OptionsScrollSpeedButton", 4, 0}, {"ScrollSpeed", "OptionsScrollSpeedButton", 1, 2},
      {"DisableMinimap", "OptionsToggleMiniButton", 2, 0}, {"DisableMinimap", "OptionsToggleMiniButton", 0, 1},
      {"GameSpeed", "OptionsGameSpeedButton", 7, 0},       {"ControlMode", "OptionsUIModeButton", 1, 0},
  };
  for (const auto& s : steps) {
    gOptions->SetOption(s.option, s.from);
    Send(s.control);
    EXPECT_EQ(gOptions->GetOption(s.option), s.to) << s.option << " from " << s.from;
  }
  // ScrollSpeed 2 and GameSpeed 0 reach the battle screen as factors.
  gOptions->SetOption("ScrollSpeed", 2);
  gOptions->SetOption("GameSpeed", 3);
  // Turns the stored steps into factors: ScrollSpeed 2 gives 0.5 + 2 * 0.25 = 1.0, and GameSpeed 3
  // gives 1 - 3 * 0.1 = 0.7.
  game->ApplySpeedOptions();
  EXPECT_FLOAT_EQ(ScreenState(game->GetBattleDisplay()).mScrollSpeed, 1.0f);
  EXPECT_FLOAT_EQ(ScreenState(game->GetBattleDisplay()).mTickRate, 0.7f);
  game->RefreshOptions();
  // The version is packed one part to a byte, so 0x010203 would show as (1.2.3). Bits above the
  // lowest 24 are masked off and do not appear.
  const uint32_t number = GetGameVersion();
  EXPECT_EQ(TextOf("OptionsVersionText"), Str("IDS_LOAD_BETA") + " (" + std::to_string((number >> 16) & 0xFF) +
                                                   "." + std::to_string((number >> 8) & 0xFF) + "." +
                                                   std::to_string(number & 0xFF) + ")");
}

TEST_F(GameLoadSaveTest, TheSpeedLabelsMusicScreenSizeAndExitButtonsOfTheOptions) {
  ScopedOptions options;
  Make();
  MakeScreens();
  // Each press steps the speed on and the label shows the factor the battle screen took.
  gOptions->SetOption("ScrollSpeed", 4);
  // Starting from the last step, 4, the first press wraps to 0.50. Five more presses go once round
  // and show the wrap again.
  for (const char* shown : {"0.50", "0.75", "1.00", "1.25", "1.50", "0.50"}) {
    Send("OptionsScrollSpeedButton");
    EXPECT_EQ(TextOf("OptionsScrollSpeedLabel"), Str("IDS_SCROLLSPEED") + ": " + shown);
  }
  gOptions->SetOption("GameSpeed", 7);
  // Step 7 wraps to 100% first, then a press takes off ten down to 30% at step 7, and the ninth
  // press wraps once more.
  for (int32_t percent : {100, 90, 80, 70, 60, 50, 40, 30, 100}) {
    Send("OptionsGameSpeedButton");
    EXPECT_EQ(TextOf("OptionsGameSpeedLabel"), Str("IDS_GAMESPEED") + ": " + std::to_string(percent) + "%");
  }

  // The same rules as for the effects volume. The bar's 99 gives 127 * 99 / 100 = 125.73, cut to
  // 125.
  struct {
    int32_t music;
    const char* control;
    int32_t data;
    int32_t expected;
  } volumes[] = {{125, "OptionsMusicUp", 0, 127}, {3, "OptionsMusicDown", 0, 0}, {60, "OptionsMusicBar", 99, 125}};
  for (const auto& v : volumes) {
    gOptions->SetOption("Music", v.music);
    // The buttons step from the volume the sound system holds, so the option just set has to reach
    // it before the press.
    game->RefreshOptions();
    Send(v.control, v.data);
    EXPECT_EQ(gOptions->GetOption("Music"), v.expected) << v.control;
  }

  auto* sizes = dynamic_cast<CUIListBox*>(UI().FindObject("OptionsRezList"));
  ASSERT_NE(sizes, nullptr);
  // The modes are given by hand, so the sizes do not depend on the display of the machine running
  // the test. Row 1 carries 1280 and 1024 in its value, and the event stores them as RezX and
  // RezY.
  CGame::FillScreenModes(*sizes, {{800, 600}, {1280, 1024}}, 800, 600);
  sizes->SetSelected(1);
  Send("OptionsRezList");
  EXPECT_EQ(gOptions->GetOption("RezX"), 1280);
  EXPECT_EQ(gOptions->GetOption("RezY"), 1024);

  // Leaving the game asks first; only OK asks the game to quit.
  Send("OptionsExitGame");
  EXPECT_EQ(TextOf("CONFIRMTEXT"), Str("IDS_EXITGAME_CONFIRM"));
  AnswerConfirm(false);
  EXPECT_EQ(game->GetPendingRequest(), 0);
  Send("OptionsExitGame");
  AnswerConfirm(true);
  EXPECT_EQ(game->GetPendingRequest(), GAME_REQUEST_QUIT);
}

TEST_F(GameLoadSaveTest, TheSpeedsOfTheOptionsFileHoldFromTheStartAndCloseClosesBothHalves) {
  ScopedOptions options;
  // As read from the options file of the last game: the battle screen has them before the
  // options screen is ever opened.
  gOptions->SetOption("ScrollSpeed", 4);
  gOptions->SetOption("GameSpeed", 3);
  Make();
  MakeScreens();
  EXPECT_FLOAT_EQ(ScreenState(game->GetBattleDisplay()).mScrollSpeed, 1.5f);
  EXPECT_FLOAT_EQ(ScreenState(game->GetBattleDisplay()).mTickRate, 0.7f);
  // Opening the screen writes the labels from the same options: step 4 is 0.5 + 4 * 0.25 = 1.50,
  // and step 3 is 70%.
  game->ToggleOptions();
  EXPECT_EQ(TextOf("OptionsScrollSpeedLabel"), Str("IDS_SCROLLSPEED") + ": 1.50");
  EXPECT_EQ(TextOf("OptionsGameSpeedLabel"), Str("IDS_GAMESPEED") + ": 70%");

  // Outside a game by mail the options carry the load/save panel, whose Close ends both.
  ASSERT_TRUE(UI().IsScreenActive("Options"));
  ASSERT_TRUE(UI().IsScreenActive("LoadSave"));
  Send("LSEXIT");
  EXPECT_FALSE(UI().IsScreenActive("Options"));
}

TEST_F(GameLoadSaveTest, ScreenSizesAreThe32BitOnesFromTheAdapterEachOnceSorted) {
  GfxRecordingConfig config;
  // 1280x1024 comes twice, with different rates and formats, and must give one entry. 1024x768 has
  // a 16-bit mode, which is dropped, and a 32-bit one, which keeps the size in the list.
  config.adapterModes = {{1280, 1024, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
                         {640, 480, 60, D3DFMT_X8R8G8B8},   {1280, 1024, 75, D3DFMT_A8R8G8B8},
                         {1024, 768, 60, D3DFMT_R5G6B5},     {1024, 768, 60, D3DFMT_A8R8G8B8}};
  GfxRecordingBackend backend(config);
  IDirect3D9* d3d = backend.CreateDirect3D9();
  const auto modes = CGame::ListScreenModes(d3d);
  EXPECT_EQ(modes, (std::vector<std::pair<int32_t, int32_t>>{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}));
  // The list holds plain numbers, so it stays usable after the interface is released.
  d3d->Release();

  Make();
  MakeScreens();
  CGame::FillScreenModes(*list, modes, 1024, 768);
  // A row's value packs the height into the upper 16 bits and the width into the lower: 640x480 is
  // 480 * 65536 + 640 = 31457920. The size passed in, 1024x768, selects row 2.
  EXPECT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{{"640x480", (480 << 16) | 640},
                                                                       {"800x600", (600 << 16) | 800},
                                                                       {"1024x768", (768 << 16) | 1024},
                                                                       {"1280x1024", (1024 << 16) | 1280}}));
  EXPECT_EQ(list->GetSelectedIndex(), 2);

  // A window smaller than the desktop runs at a size the display does not list, and a display
  // may list nothing the game can use: the size played at is still a row, in its place, chosen.
  const struct {
    // In the last case 1024x768 is not offered, so it is put between 800x600 and 1280x1024 and
    // selected there, at index 1. With nothing offered, the current size is the whole list.
    std::vector<std::pair<int32_t, int32_t>> offered;
    int32_t width, height;
    std::vector<std::string> rows;
    int32_t selected;
  } cases[] = {
      {{{1024, 768}}, 640, 480, {"640x480", "1024x768"}, 0},
      {{}, 640, 480, {"640x480"}, 0},
      {{{800, 600}, {1280, 1024}}, 1024, 768, {"800x600", "1024x768", "1280x1024"}, 1},
  };
  for (const auto& c : cases) {
    // A fill replaces what the list held before, so the cases can share one list.
    CGame::FillScreenModes(*list, c.offered, c.width, c.height);
    std::vector<std::string> rows;
    for (const auto& row : Rows(*list)) rows.push_back(row.first);
    EXPECT_EQ(rows, c.rows) << c.width << "x" << c.height;
    EXPECT_EQ(list->GetSelectedIndex(), c.selected) << c.width << "x" << c.height;
  }
}


TEST_F(GameLoadSaveTest, AClipboardRowLoadsItsFileWithTheExtensionAddedAndATypedPathIsRefused) {
  ScopedOptions options;
  Make();
  MakeScreens();
  CClipboard clipboard;
  game->SetClipboard(&clipboard);
  ASSERT_TRUE(clipboard.Save((userFiles + "/abc.CLP").c_str()));
  game->InitLoadSave(3, 0, nullptr);  // an empty clipboard: load only
  // The row is abc.CLP. The empty clipboard has nothing to save, so no new row is offered and the
  // save button is hidden.
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_FALSE(UI().FindObject("LSSAVE")->IsVisible());

  // "abc" gets its extension added, and "ABC.clp" finds abc.CLP although the case differs.
  // "../abc" leaves the folder and is refused as a path, while "missing" is a plain name with no
  // file behind it.
  struct {
    const char16_t* typed;
    bool refused;
  } cases[] = {{u"abc", false}, {u"ABC.clp", false}, {u"../abc", true}, {u"missing", true}};
  CBattleDisplay* battle = game->GetBattleDisplay();
  ASSERT_NE(battle, nullptr);
  for (const auto& c : cases) {
    name->SetText(c.typed);
    Send("LSTEXT");
    // The log grows from case to case. Remembering its length first means the search below sees
    // just what this load wrote, not the refusal of an earlier case.
    const size_t logged = testsupport::ReadFileBytes(KernelGetLogPath()).size();
    // A load that worked in an earlier case has set this, so it is cleared before the next one.
    ScreenState(battle).mEditorPastePending = 0;
    Send("LSLOAD");
    const std::string added = testsupport::ReadFileBytes(KernelGetLogPath()).substr(logged);
    EXPECT_EQ(added.find("No map clipboard named") != std::string::npos, c.refused) << uitest::Narrow(c.typed);
    // A copy loaded waits for the editor's next click on the map; a refused one does not.
    EXPECT_EQ(ScreenState(battle).mEditorPastePending, c.refused ? 0 : 1) << uitest::Narrow(c.typed);
    // A question left open would stay over the screen during the next case.
    if (UI().HasPendingConfirm()) AnswerConfirm(true);
  }
  // The clipboard is a local object and ends with this function, before the fixture and its game
  // do, so the game must let go of the pointer first.
  game->SetClipboard(nullptr);
}

TEST_F(GameLoadSaveTest, AnOverwriteAsksFirstAndWritesTheListedFileWhileTheNewRowSavesAtOnce) {
  Make();
  MakeScreens();
  game->SaveHeader().SetCampaign("CAMPAIGNS/SAMPLES");
  game->SetCampaignViewAllowsSaving(true);
  WriteSave("05.LSF", "Fifth", "CAMPAIGNS/SAMPLES", 0, false, 100);
  game->InitLoadSave(0, 0, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(TextOf("LSPanellabelbacktext"), Str("IDS_LOADSAVE"));
  EXPECT_TRUE(UI().FindObject("LSSAVE")->IsVisible());
  EXPECT_FALSE(UI().FindObject("LSNewCampaign")->IsVisible());
  EXPECT_TRUE(UI().FindObject("LSTextBack")->IsVisible());

  list->SetSelected(0);
  Send("LSLIST");
  name->SetText(u"Evening");
  Send("LSTEXT");  // the typed name becomes the row's, the row keeps its number
  EXPECT_EQ(list->GetItem(0).data, 5);
  // The file's bytes tell whether a save happened: they must be the same after Cancel and
  // different after OK.
  const std::string before = testsupport::ReadFileBytes(userFiles + "/SAVES/05.LSF");
  Send("LSSAVE");
  EXPECT_EQ(TextOf("CONFIRMTEXT"), Str("IDS_OVERWRITE_CHECK"));
  AnswerConfirm(false);
  EXPECT_EQ(testsupport::ReadFileBytes(userFiles + "/SAVES/05.LSF"), before);
  Send("LSSAVE");
  AnswerConfirm(true);
  EXPECT_NE(testsupport::ReadFileBytes(userFiles + "/SAVES/05.LSF"), before);
  // The overwrite goes to the file the row was listed from. A name rebuilt from the row's number 5
  // would have left a second file here.
  EXPECT_FALSE(std::filesystem::exists(userFiles + "/SAVES/5.LSF"));
  game->InitLoadSave(0, 1, nullptr);
  EXPECT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{{"Evening", 5}}));

  // The new-file row is written at once under the next number.
  game->InitLoadSave(0, 0, nullptr);
  // Refilling selects the new row again, behind the one listed save, so the press that follows
  // writes a new file: 5 + 1 gives 6.LSF.
  ASSERT_EQ(list->GetSelectedIndex(), 1);
  Send("LSSAVE");
  EXPECT_FALSE(UI().HasPendingConfirm());
  EXPECT_TRUE(std::filesystem::exists(userFiles + "/SAVES/6.LSF"));

  // The delete question names the row; LSEXIT leaves the screen's mode.
  list->SetSelected(0);
  Send("LSDELETE");
  EXPECT_EQ(TextOf("CONFIRMTEXT"), Str("IDS_DELETE_CONFIRM") + "\n\nEvening");
  AnswerConfirm(false);
  Send("LSEXIT");
  // -1 means that no load/save mode is active.
  EXPECT_EQ(game->GetLoadSaveMode(), -1);
}

TEST_F(GameLoadSaveTest, SavesOfTheSameTimeKeepNameOrder) {
  Make();
  MakeScreens();
  for (const char* file : {"2.LSF", "10.LSF", "1.LSF"}) WriteSave(file, file, "CAMPAIGNS/SAMPLES", 0, false, 0);
  // WriteSave reads the clock on each call, so even age 0 gives slightly different times. Copying
  // one file's time onto the others makes a true tie.
  const auto same = std::filesystem::last_write_time(userFiles + "/SAVES/1.LSF");
  for (const char* file : {"2.LSF", "10.LSF"}) std::filesystem::last_write_time(userFiles + "/SAVES/" + file, same);
  // Its name would come last, so its place at the top shows that time is compared before the name.
  WriteSave("3.LSF", "older", "CAMPAIGNS/SAMPLES", 0, false, 500);
  game->InitLoadSave(0, 1, nullptr);
  // The tie is settled by text and not by number: 1.LSF comes before 10.LSF because '.' sorts
  // before '0', and 10.LSF comes before 2.LSF.
  EXPECT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{
                             {"older", 3}, {"1.LSF", 1}, {"10.LSF", 10}, {"2.LSF", 2}}));
}

TEST_F(GameLoadSaveTest, ScenarioMapsListTheCampaignsFilesAndATypedNameMustBePlain) {
  Make();
  MakeScreens();
  const std::string campaign = testsupport::MakeTempDir("loadsave_campaign") + "/CAMPAIGNS/MINE";
  // B is the older file, so it must be listed ahead of A; sorting by name would turn them round.
  for (const auto& [file, age] : {std::pair{"B.RKM", 100}, std::pair{"A.RKM", 50}}) {
    testsupport::WriteFileBytes(campaign + "/SCENARIOS/" + file, "map");
    std::filesystem::last_write_time(campaign + "/SCENARIOS/" + file,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  testsupport::WriteFileBytes(campaign + "/SCENARIOS/NOTES.TXT", "not a map");
  game->SaveHeader().SetCampaign(campaign.c_str());
  game->InitLoadSave(1, 0, nullptr);
  // Scenario files are known by name, so their value is 0 and the new row stays at number 1.
  // NOTES.TXT is left out because of its extension.
  EXPECT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{
                             {"B.RKM", 0}, {"A.RKM", 0}, {Str("IDS_NEWSCENARIO"), kNewRow | 1}}));
  // The rows above are compared with the same lookup that fills them, so the wording itself is
  // pinned down once here.
  EXPECT_EQ(Str("IDS_NEWSCENARIO"), "New scenario");
  EXPECT_EQ(TextOf("LSTEXT"), Str("IDS_NEWSCENARIO"));
  EXPECT_TRUE(UI().FindObject("LSNewCampaign")->IsVisible());
  EXPECT_FALSE(UI().FindObject("LSDELETE")->IsVisible());
  EXPECT_FALSE(Enabled("LSLOAD"));
  EXPECT_EQ(TextOf("LSPanellabelbacktext"), Str("IDS_LOADSAVE_SCENARIO"));
  list->SetSelected(1);
  Send("LSLIST");
  // Row 1 is A.RKM, a real file, so it can be loaded. Deleting stays off in this mode even for a
  // file.
  EXPECT_TRUE(Enabled("LSLOAD"));
  EXPECT_FALSE(Enabled("LSDELETE"));

  // A typed name that is not a plain file name is neither opened nor saved under.
  struct {
    const char16_t* typed;
    const char* button;
    const char* error;
  } refused[] = {{u"../../OTHER/SCENARIOS/A", "LSLOAD", "IDS_FAILED_GAME_LOAD"},
                 {u"CAMPAIGNS/SAMPLES::DUEL", "LSLOAD", "IDS_FAILED_GAME_LOAD"},
                 {u"../A.RKM", "LSSAVE", "IDS_FAILED_GAME_SAVE"}};
  for (const auto& r : refused) {
    // Emptied before each case, so that a message left by the one before cannot pass for this
    // one's.
    UI().SetObjectText("ERRORTEXT", u"");
    name->SetText(r.typed);
    Send("LSTEXT");
    Send(r.button);
    if (UI().HasPendingConfirm()) AnswerConfirm(true);
    EXPECT_EQ(TextOf("ERRORTEXT"), Str(r.error)) << uitest::Narrow(r.typed);
  }
  // A refused load must stop before a battle is started, whatever message it showed.
  EXPECT_FALSE(game->GetBattleDisplay()->HasBattle());
}

TEST_F(GameLoadSaveTest, TheScenariosSaveHandsTheEditorTheMapFileOfTheCampaign) {
  Make();
  MakeScreens();
  const std::string campaign = testsupport::MakeTempDir("loadsave_scensave") + "/CAMPAIGNS/MINE";
  testsupport::WriteFileBytes(campaign + "/SCENARIOS/RIDGE.RKM", "map");
  game->SaveHeader().SetCampaign(campaign.c_str());
  std::vector<std::string> saved;
  // Records the path and writes nothing, so RIDGE.RKM stays the one map in the folder and row 0
  // still means it later on.
  game->SetScenarioEditorHooks(
      [&saved](const char* path) {
        saved.push_back(path);
        return true;
      },
      nullptr);
  game->InitLoadSave(1, 0, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2);

  // A new row saves at once under the typed name; the listed file is overwritten once agreed.
  list->SetSelected(1);
  Send("LSLIST");
  // "Hilltop" gets the extension added, and the "ford.rkm" typed in small letters comes out as
  // ford.RKM. No question is answered here, as both are new names.
  for (const char16_t* typed : {u"Hilltop", u"ford.rkm"}) {
    name->SetText(typed);
    Send("LSTEXT");
    Send("LSSAVE");
  }
  list->SetSelected(0);
  Send("LSLIST");
  Send("LSSAVE");
  AnswerConfirm(false);
  Send("LSSAVE");
  AnswerConfirm(true);
  // Exactly three paths: the cancelled overwrite must not have reached the hook.
  EXPECT_EQ(saved, (std::vector<std::string>{campaign + "/SCENARIOS/Hilltop.RKM", campaign + "/SCENARIOS/ford.RKM",
                                             campaign + "/SCENARIOS/RIDGE.RKM"}));
  // The hook holds a reference to the local vector, so it is taken away before that vector ends.
  game->SetScenarioEditorHooks(nullptr, nullptr);
}

TEST_F(GameLoadSaveTest, TheFileJustSavedIsChosenAndCanBeLoadedBackAtOnce) {
  ScopedOptions options;
  Make();
  MakeScreens();
  const std::string campaign = testsupport::MakeTempDir("loadsave_saved_row") + "/CAMPAIGNS/MINE";
  testsupport::WriteFileBytes(campaign + "/SCENARIOS/OLD.RKM", "map");
  game->SaveHeader().SetCampaign(campaign.c_str());
  // This hook really writes the file. The list is filled from the folder, so a save that left
  // nothing on disk could not appear as a row.
  game->SetScenarioEditorHooks(
      [](const char* path) {
        testsupport::WriteFileBytes(path, "map");
        return true;
      },
      nullptr);
  CClipboard clipboard;
  CBattleMap map;
  // One copied cell is enough. An empty clipboard would make mode 3 load-only, with no new row to
  // save through.
  ASSERT_GT(clipboard.Copy(0, 0, 1, 1, map), 0u);
  game->SetClipboard(&clipboard);
  struct {
    int32_t mode;
    const char16_t* typed;
    const char* row;
  } cases[] = {{1, u"HILL", "HILL.RKM"}, {3, u"FORD", "FORD.CLP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    game->InitLoadSave(c.mode, 0, nullptr);
    // The new row is selected after the fill and has nothing to load; the save below has to move
    // the selection and enable the button.
    EXPECT_FALSE(Enabled("LSLOAD"));
    name->SetText(c.typed);
    Send("LSTEXT");
    Send("LSSAVE");
    // The selection is read without another InitLoadSave by the test, so the save itself must have
    // refilled the list and chosen the written file.
    const CUIListBoxItem* chosen = list->GetSelectedItem();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(uitest::Narrow(chosen->text.GetText()), c.row);
    EXPECT_EQ(TextOf("LSTEXT"), c.row);
    EXPECT_TRUE(Enabled("LSLOAD")) << "the file just written loads back";
    // The new row is still offered for the next save.
    EXPECT_EQ(list->GetItem(list->GetItemCount() - 1).data & kNewRow, kNewRow);
  }
  game->SetClipboard(nullptr);
  game->SetScenarioEditorHooks(nullptr, nullptr);
}

TEST_F(GameLoadSaveTest, AClipboardIsSavedUnderItsTypedNameWithTheExtensionAdded) {
  ScopedOptions options;
  Make();
  MakeScreens();
  CClipboard clipboard;
  CBattleMap map;
  ASSERT_GT(clipboard.Copy(0, 0, 1, 1, map), 0u);
  game->SetClipboard(&clipboard);
  game->InitLoadSave(3, 0, nullptr);
  EXPECT_EQ(Rows(*list), (std::vector<std::pair<std::string, int32_t>>{{Str("IDS_NEWCLIPBOARD"), kNewRow | 1}}));
  EXPECT_EQ(TextOf("LSTEXT"), Str("IDS_NEWCLIPBOARD"));
  EXPECT_FALSE(UI().FindObject("LSDELETE")->IsVisible());

  // An extension already typed is kept as it is, small letters included, unlike for scenario maps.
  // A name with a folder in it is refused, whether it climbs out of the user folder or starts at
  // the root.
  struct {
    const char16_t* typed;
    const char* file;  // written, or null when refused
  } cases[] = {{u"hill", "hill.CLP"}, {u"ford.clp", "ford.clp"}, {u"../hill", nullptr}, {u"/tmp/hill", nullptr}};
  for (const auto& c : cases) {
    // Refilling selects the new row again. Otherwise the file saved in the case before would still
    // be the chosen one.
    game->InitLoadSave(3, 0, nullptr);
    UI().SetObjectText("ERRORTEXT", u"");
    name->SetText(c.typed);
    Send("LSTEXT");
    Send("LSSAVE");
    if (c.file) {
      EXPECT_TRUE(std::filesystem::exists(userFiles + "/" + c.file)) << c.file;
      EXPECT_EQ(TextOf("ERRORTEXT"), "");
    } else {
      EXPECT_EQ(TextOf("ERRORTEXT"), Str("IDS_FAILED_GAME_SAVE")) << uitest::Narrow(c.typed);
    }
  }
  // This is where "../hill" would have landed, one level above the user folder.
  EXPECT_FALSE(std::filesystem::exists(documents + "/My Games/hill.CLP"));
  // Both written files are listed, oldest first, each with value 0.
  game->InitLoadSave(3, 0, nullptr);
  EXPECT_EQ(TextOf("LSPanellabelbacktext"), Str("IDS_LOADSAVE_CLIPBOARD"));
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItem(0).data, 0);
  // Two files are listed and the new row is still number 1, because clipboards go by name and are
  // not numbered.
  EXPECT_EQ(list->GetItem(2).data, kNewRow | 1);
  game->SetClipboard(nullptr);
}

TEST_F(GameLoadSaveTest, TheMenusLoadButtonAndTheOptionsOpenTheScreensOfTheGamesData) {
  ScopedOptions options;
  Make();
  game->Update();
  // Written before the button is pressed, since the press fills the list from the folder.
  WriteSave("2.LSF", "Evening", "CAMPAIGNS/SAMPLES", 0, false, 10);
  CUIObject* play = UI().FindObject("MainPlay");
  ASSERT_TRUE(play->IsEnabled());
  CUIEvent event;
  event.ID = play->GetId().value;
  // The button's event is given to the main menu's handler, not to HandleLoadSave, so Send() does
  // not serve here. The handler itself opens the load/save screen in load-only mode.
  MainMenuHandler(&event);
  EXPECT_TRUE(UI().IsScreenActive("LOADSAVE"));
  auto* rows = dynamic_cast<CUIListBox*>(UI().FindObject("LSLIST"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(Rows(*rows), (std::vector<std::pair<std::string, int32_t>>{{"Evening", 2}}));
  EXPECT_FALSE(UI().FindObject("LSSAVE")->IsVisible());  // from the menu: load only
  // Nothing is typed here, so the name box's framed back goes with the box.
  EXPECT_FALSE(UI().FindObject("LSTEXT")->IsVisible());
  EXPECT_FALSE(UI().FindObject("LSTextBack")->IsVisible());

  game->ToggleOptions();
  EXPECT_TRUE(UI().IsScreenActive("OPTIONS"));
  EXPECT_FALSE(UI().FindObject("OptionsExitGame")->IsVisible());  // no battle to leave
  EXPECT_TRUE(UI().FindObject("OptionsExit")->IsVisible());
  EXPECT_EQ(TextOf("OptionsUIModeButton"),
            Str(gOptions->GetOption("ControlMode") == 1 ? "IDS_CONTROL_MODE1" : "IDS_CONTROL_MODE0"));
}

// Esc as the window procedure hands it on: to the UI first, and to the game's own keys only
// when no hot key of the shown screens took it.
void EscapeThroughWindow(CGame& game) {
  // The result decides who gets the key. If a shown screen used it, the game must not see the same
  // press and act on it a second time.
  const bool taken = game.UI().HandleInput(WM_KEYDOWN, VK_ESCAPE, 0);
  // The key counts as held even when the UI took it, since it is physically down; the press alone
  // is kept back.
  KeyStateEntry(VK_ESCAPE).held = 1;
  if (!taken) KeyStateEntry(VK_ESCAPE).pressed = 1;
  game.Update();
  // The key is released and the game runs once more, so that the next call starts from a key that
  // is up.
  KeyStateEntry(VK_ESCAPE).held = 0;
  game.Update();
}

TEST_F(GameLoadSaveTest, EscClosesWhatIsOpenTopFirstAndTheOptionsAlwaysHaveAClose) {
  ScopedOptions options;
  Make();
  game->Update();  // the main menu, whose own Esc button quits
  MakeScreens();
  // A failed ASSERT in here leaves the lambda and not the test, so the steps after it still run.
  auto open = [&] {
    game->ToggleOptions();
    ASSERT_TRUE(UI().IsScreenActive("Options"));
    ASSERT_TRUE(UI().IsScreenActive("LoadSave"));
    ASSERT_TRUE(UI().FindObject("OptionsExit")->IsVisible());
  };
  auto closed = [&](const char* what) {
    EXPECT_FALSE(UI().IsScreenActive("Options")) << what;
    EXPECT_FALSE(UI().IsScreenActive("LoadSave")) << what;
    // The main menu lies below and its Esc button quits, so a quit request would mean the key had
    // gone through the panels.
    EXPECT_EQ(window.quitRequests, 0) << what;
  };

  // Both halves: Esc closes both, whether or not the name box has the keys.
  open();
  EscapeThroughWindow(*game);
  closed("both halves");
  open();
  // The name box is shown by hand here so that it can take the focus, and Esc is then tried while
  // typed keys go to the box.
  UI().ShowObjectWithBack("LSTEXT", true, true);
  UI().SetFocus(name);
  EscapeThroughWindow(*game);
  closed("typing a name");
  UI().ReleaseFocus();

  // The options left alone (their load/save half closed or replaced): their own Close, and
  // Esc, take them away instead of reaching the screen below.
  open();
  // Takes the load/save half away without the handler that closes both, leaving the options open
  // alone.
  UI().HideScreen("LoadSave");
  EscapeThroughWindow(*game);
  closed("options alone");
  open();
  UI().HideScreen("LoadSave");
  UI().FindObject("OptionsExit")->ExecuteCommands();  // the button's command, then its event
  Send("OptionsExit");
  closed("options' Close");
  open();
  UI().FindObject("OptionsExit")->ExecuteCommands();  // the button's command, then its event
  Send("OptionsExit");
  closed("options' Close with both halves");

  // A question over the panels: Esc answers it and leaves the panels, even from the name box.
  WriteSave("1.LSF", "Morning", "CAMPAIGNS/SAMPLES", 0, false, 10);
  // Opened after the save is written, so that row 0 exists and there is something to ask about.
  open();
  list->SetSelected(0);
  Send("LSLIST");
  UI().ShowObjectWithBack("LSTEXT", true, true);
  UI().SetFocus(name);
  Send("LSDELETE");
  ASSERT_TRUE(UI().HasPendingConfirm());
  EscapeThroughWindow(*game);
  EXPECT_FALSE(UI().HasPendingConfirm());
  EXPECT_TRUE(UI().IsScreenActive("Options"));
  EXPECT_TRUE(UI().IsScreenActive("LoadSave"));
  // Esc counts as Cancel: the question is gone, but the save it asked about is still there.
  EXPECT_TRUE(std::filesystem::exists(userFiles + "/SAVES/1.LSF"));
  UI().ReleaseFocus();
  // With the question answered, the same key now reaches the panels and closes both.
  EscapeThroughWindow(*game);
  closed("after the question");
}

}  // namespace
}  // namespace gametest
