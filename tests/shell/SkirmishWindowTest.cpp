// A skirmish set up and played in the program as a player does it, offscreen at 640 x 480, with
// the mouse messages posted to its window (InProcessProgram.h), over a copy of data/ that holds
// the skirmish fixture (tests/headless/fixtures/skirmish: the army list, the random-map tool and
// the SKIRMISH scenario's builder, on the Crossing's map): the main menu's Skirmish, a map size
// and an army on the skirmish screen, Create, Done on the force screen (its tip giving way to
// the battle's), the battle drawn, and a save made from the battle's options; then the program
// started again and that save loaded.
#include "shell/InProcessProgram.h"

#include "battle/BattleDisplay.h"
#include "data/StringStore.h"
#include "game/Game.h"
#include "game/force/UIForceControl.h"
#include "game/skirmish/SkirmishInfo.h"
#include "support/ImageFile.h"
#include "support/TestPaths.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// data/ with the skirmish fixture laid over it, made afresh for the test.
std::string SkirmishDataFolder() {
  const std::string source = testsupport::SourceDir();
  const std::string root = testsupport::MakeTempDir("skirmish_window_data");
  const std::string data = root + "/data";
  fs::remove_all(data);
  fs::copy(source + "/data", data, fs::copy_options::recursive);
  const std::string fixture = source + "/tests/headless/fixtures/skirmish";
  for (const char* folder : {"CORE", "TOOLS"})
    fs::copy(fixture + "/" + folder, data + "/" + folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(source + "/data/CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM", data + "/CORE/SCENARIOS/SKIRMISH.RKM",
                fs::copy_options::overwrite_existing);
  return data;
}

// What the first start leaves for the second to compare.
struct TSkirmishState {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t units[2] = {0, 0};
};

class SkirmishWindowTest : public InProcessProgramTest {
 protected:
  SkirmishWindowTest() : InProcessProgramTest(SkirmishDataFolder()) {
    documents = testsupport::MakeTempDir("skirmish_window_docs");
    user = documents + "/My Games/Salient";
    fs::remove_all(user);
    fs::create_directories(user + "/SAVES");
    std::ofstream(user + "/OPTIONS.TXT") << "RezX 640\nRezY 480\nFullscreen 0\nFirstRun 1\n";
  }

  // The state of the battle shown, written to a file of the user folder for the next start.
  void Keep(CBattleDisplay& battle) {
    const CBattleMap& map = *battle.GetMap();
    std::ofstream(user + "/kept.txt") << map.GetWidth() << ' ' << map.GetHeight() << ' ' << battle.GetSide(0).mUnitCount
                                      << ' ' << battle.GetSide(1).mUnitCount << '\n';
  }
  TSkirmishState Kept() {
    TSkirmishState kept;
    std::ifstream(user + "/kept.txt") >> kept.width >> kept.height >> kept.units[0] >> kept.units[1];
    return kept;
  }

  void SetUpAndSave();
  void LoadTheSave();

  std::string documents;
  std::string user;
};

TEST_F(SkirmishWindowTest, ASkirmishSetUpOnItsScreenIsPlayedAndItsSaveLoadsInANewStart) {
  ASSERT_TRUE(InChild([this] { SetUpAndSave(); })) << "the first start failed: its failures are above";
  ASSERT_TRUE(InChild([this] { LoadTheSave(); })) << "the second start failed: its failures are above";
}

void SkirmishWindowTest::SetUpAndSave() {
  ASSERT_TRUE(StartProgram(documents));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  ASSERT_TRUE(ui.IsScreenActive("MAINMENU"));

  Click("MainActualSkirmish");
  ASSERT_TRUE(ui.IsScreenActive("Skirmish"));
  CSkirmishInfo& info = ProgramSkirmishInfo();
  ASSERT_EQ(info.GetArmyCount(), 2) << "the fixture's army list";
  // The next map size (the fixture's tool makes preset 3 56 tiles square), and side 0's first
  // army, which gives side 1 the army that suits it.
  Click("Skirmish_MapSizeUp");
  EXPECT_EQ(info.mMapSizePreset, 3);
  Click("Skirmish_ArmyList0Up");
  EXPECT_STREQ(info.GetArmyEntryName(info.mArmy[0]), "VALDORAN_FIELD_FORCE");
  EXPECT_STREQ(info.GetArmyEntryName(info.mArmy[1]), "KESSIAN_VANGUARD");

  Click("Skirmish_Create");
  EXPECT_FALSE(ui.IsScreenActive("Skirmish"));
  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_TRUE(battle.HasBattle());
  EXPECT_TRUE(game.IsSkirmish());
  EXPECT_STREQ(battle.GetScenarioName(), "SKIRMISH");
  EXPECT_EQ(battle.GetMap()->GetWidth(), 56);
  ASSERT_TRUE(ui.IsScreenActive("Force"));
  EXPECT_EQ(battle.GetSide(0).mUnitCount, 0u) << "side 0's squads wait for the force selection";
  // A first start: the force screen's tip is up with it.
  const auto tip = [&ui]() {
    CKString text;
    if (CUIObject* string = ui.FindObject("TutorialString")) string->GetText(text);
    return std::u16string(ui.IsScreenActive("Tutorial") && text.GetText() ? text.GetText() : u"");
  };
  EXPECT_EQ(tip(), gStringStore->GetString("IDS_TUT_FORCE"));

  // One squad bought with a click on the force panel's first entry, then Done: side 0's squads
  // take the field.
  auto* panel = dynamic_cast<CUIForceControl*>(ui.FindObject("ForceControl"));
  ASSERT_NE(panel, nullptr);
  ASSERT_GT(panel->GetPurchase()->GetEntryCount(), 0u);
  CUIButton* entry = panel->GetButton(panel->GetPurchase()->GetEntry(0).slot);
  ASSERT_TRUE(ui.IsObjectShown(entry));
  const KernelRect rect = entry->GetRect();
  ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  Click("ForceDone");
  // Points left over: the game asks whether the player is done.
  if (ui.IsScreenActive("Confirm")) Click("ConfirmOK");
  ASSERT_TRUE(Frames(5));
  EXPECT_FALSE(ui.IsScreenActive("Force"));
  // The purchase is over: its tip gives way to the battle's own.
  EXPECT_EQ(tip(), gStringStore->GetString("IDS_TUT_BATTLE"));
  ASSERT_GT(battle.GetSide(0).mUnitCount, 0u);
  ASSERT_GT(battle.GetSide(1).mUnitCount, 0u);

  // The battle is drawn: the screenshot of a frame is more than one colour.
  const std::string shot = game.TakeScreenshot(-1);
  ASSERT_FALSE(shot.empty());
  ASSERT_TRUE(Frames(2));
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = testsupport::DecodeImageFile(shot, width, height);
  ASSERT_FALSE(pixels.empty()) << "no screenshot at " << shot;
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  const std::uint32_t middle = pixels[static_cast<std::size_t>(height / 2) * width + width / 2];
  int drawn = 0;
  for (std::uint32_t p : pixels) drawn += (p & 0xFFFFFF) != (middle & 0xFFFFFF) ? 1 : 0;
  EXPECT_GT(drawn, 640 * 480 / 10);

  // The battle's options, their file button, a new save.
  Keep(battle);
  Click("BattleLoadSave");
  ASSERT_TRUE(ui.IsScreenActive("Options"));
  Click("OptionsFile");
  ASSERT_TRUE(ui.IsScreenActive("LOADSAVE"));
  Click("LSSave");
  EXPECT_TRUE(fs::is_regular_file(user + "/SAVES/1.LSF"));
}

void SkirmishWindowTest::LoadTheSave() {
  const TSkirmishState kept = Kept();
  ASSERT_GT(kept.width, 0) << "the first start kept nothing";
  ASSERT_TRUE(StartProgram(documents));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();

  LoadTheOnlySave();
  ASSERT_TRUE(Frames(3));

  // The skirmish's own map came back from the save, with both sides on it.
  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_TRUE(battle.HasBattle()) << testsupport::ReadFileBytes(user + "/error.log");
  EXPECT_TRUE(game.IsSkirmish());
  EXPECT_FALSE(ui.IsScreenActive("Force"));
  EXPECT_EQ(battle.GetMap()->GetWidth(), kept.width);
  EXPECT_EQ(battle.GetMap()->GetHeight(), kept.height);
  EXPECT_EQ(battle.GetSide(0).mUnitCount, kept.units[0]);
  EXPECT_EQ(battle.GetSide(1).mUnitCount, kept.units[1]);
}

}  // namespace
