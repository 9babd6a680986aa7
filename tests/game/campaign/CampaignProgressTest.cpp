// Campaign progress: the file's name, its two values on disk, and what a won battle does to
// them and to the carry-over autosave.
#include "game/campaign/CampaignProgress.h"

#include "game/GameFixture.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsFolders.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gametest::UserFile;

// Ties a record to two plain values, so a test sets them, calls the record and reads the result
// straight from them. The kept log lines are emptied for each test.
class CampaignProgressTest : public ::testing::Test {
 protected:
  CampaignProgressTest() {
    fs::remove_all(UserFile("SAVES"));
    gametest::LoggedLines().clear();
    KernelSetLogHook(&gametest::KeepLogLine);
  }
  // The hook is global state; left in place, it would go on collecting lines after this fixture is
  // gone.
  ~CampaignProgressTest() override { KernelSetLogHook(nullptr); }

  static std::string FileOf(const char* folder) {
    return testsupport::ReadFileBytes(UserFile(CCampaignProgress::UserFileName(folder)));
  }
  static bool Logs(const std::string& text) {
    for (const std::string& line : gametest::LoggedLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Both values must stand before the record: members are initialised in order of declaration, and
  // the record is built on these two.
  int32_t progress = 0;
  uint32_t mask = 0;
  CCampaignProgress record{progress, mask};
};

TEST(CampaignProgressName, KeepsTheFolderPathsLast64CharactersAsLettersDigitsAndUnderscores) {
  const std::string tail64(64, 'x');
  struct TCase {
    std::string folder;
    std::string name;
  };
  // The rule works on bytes and cuts from the front. The two UTF-8 bytes of the accented letter
  // give two underscores, the path of 8 + 64 characters loses its first 8, and 2 + 62 + 1 = 65
  // characters lose just the A.
  const TCase cases[] = {
      {"CAMPAIGNS/My Camp", "CAMPAIGNS_My_Camp"},
      {"MULTIPLAYER/a.b-c", "MULTIPLAYER_a_b_c"},
      {"CAMPAIGNS/Caf\xC3\xA9", "CAMPAIGNS_Caf__"},
      {tail64, tail64},
      {"/home/x/" + tail64, tail64},
      {"AB" + std::string(62, '/') + "Z", "B" + std::string(62, '_') + "Z"},
      {"", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CCampaignProgress::FileName(c.folder.c_str()), c.name) << c.folder;
    EXPECT_EQ(CCampaignProgress::FormerFileName(c.folder.c_str()), c.name) << c.folder;
  }
  EXPECT_EQ(CCampaignProgress::UserFileName("CAMPAIGNS/My Camp"), "SAVES/CAMPAIGNS_My_Camp.DAT");
}

// A campaign of the user folder is named by its path inside the Documents folder, "::" in that
// folder's place, as a saved game names it; the whole path gave the name it had before.
TEST(CampaignProgressName, ACampaignOfTheDocumentsFolderIsNamedByItsPathInThere) {
  const std::string documents = OsDocumentsFolder();
  const std::string own = documents + "/My Games/Salient/CAMPAIGNS/Own";
  // The three leading underscores stand for the two colons and the slash after them.
  EXPECT_EQ(CCampaignProgress::FileName(own.c_str()), "___My_Games_Salient_CAMPAIGNS_Own");
  const std::string former = CCampaignProgress::FormerFileName(own.c_str());
  EXPECT_NE(former, "___My_Games_Salient_CAMPAIGNS_Own");
  // What comes before depends on the machine's Documents path, so just the last 31 characters, the
  // length of this text, are compared.
  EXPECT_EQ(former.substr(former.size() - 31), "_My_Games_Salient_CAMPAIGNS_Own") << former;
  const std::string longName = documents + "/My Games/Salient/CAMPAIGNS/" + std::string(70, 'L');
  // With 70 letters at the end, the 64 kept characters all come from the folder's own name.
  EXPECT_EQ(CCampaignProgress::FileName(longName.c_str()), std::string(64, 'L'));
  // A folder beside the Documents folder whose name only begins the same is no part of it.
  const std::string beside = documents + "2/CAMPAIGNS/Own";
  // The character after the Documents path is a 2, not a slash, so no "::" is put in and both
  // names come from the whole path.
  EXPECT_EQ(CCampaignProgress::FileName(beside.c_str()), CCampaignProgress::FormerFileName(beside.c_str()));
}

TEST_F(CampaignProgressTest, IsWrittenAsTwoLinesAndReadBack) {
  progress = 3;
  // The top bit shows that the mask is kept as unsigned: 0x80000004 is 2147483652 on disk, where a
  // signed value would give -2147483644.
  mask = 0x80000004u;
  ASSERT_TRUE(record.Write("CAMPAIGNS/My Camp", false));
  EXPECT_EQ(FileOf("CAMPAIGNS/My Camp"), "PROG 3\nPROGMASK 2147483652\n");
  progress = 9;
  mask = 9;
  record.Read("CAMPAIGNS/My Camp", false);
  EXPECT_EQ(progress, 3);
  EXPECT_EQ(mask, 0x80000004u);
}

TEST_F(CampaignProgressTest, ACarryOverCampaignLeavesAnEmptyFileAndReadsNothing) {
  progress = 2;
  mask = 3;
  ASSERT_TRUE(record.Write("CAMPAIGNS/Carry", true));
  EXPECT_TRUE(fs::exists(UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/Carry"))));
  EXPECT_EQ(FileOf("CAMPAIGNS/Carry"), "");
  // The file now holds valid progress, so the zeros show that a carry-over read ignores the
  // content and clears the 2 and 3 left in memory.
  testsupport::WriteFileBytes(UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/Carry")), "PROG 2\nPROGMASK 3\n");
  record.Read("CAMPAIGNS/Carry", true);
  EXPECT_EQ(progress, 0);
  EXPECT_EQ(mask, 0u);
}

TEST_F(CampaignProgressTest, AMissingOrDamagedFileReadsAsNoProgress) {
  struct TCase {
    const char* what;
    bool present;
    std::string text;
    int32_t progress;
    uint32_t mask;
  };
  // A value that is absent or not a number reads as 0 and leaves the other alone, but an overlong
  // line voids the whole file: its PROG 1 is good and still comes back as 0.
  const TCase cases[] = {
      {"missing", false, "", 0, 0},
      {"empty", true, "", 0, 0},
      {"no mask", true, "PROG 2\n", 2, 0},
      {"no progress", true, "PROGMASK 6\n", 0, 6},
      {"long line", true, "PROG 1\nPROGMASK " + std::string(300, '7') + "\n", 0, 0},
      {"bad number", true, "PROG two\nPROGMASK 6\n", 0, 6},
  };
  for (const TCase& c : cases) {
    const std::string path = UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/X"));
    fs::remove(path);
    if (c.present) testsupport::WriteFileBytes(path, c.text);
    progress = 7;
    mask = 7;
    EXPECT_NO_THROW(record.Read("CAMPAIGNS/X", false)) << c.what;
    EXPECT_EQ(progress, c.progress) << c.what;
    EXPECT_EQ(mask, c.mask) << c.what;
  }
}

TEST_F(CampaignProgressTest, AWriteThatFailsIsReportedAndKeepsTheOldFile) {
  // A folder where the file should be: nothing can replace it.
  fs::create_directories(UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/X")));
  EXPECT_FALSE(record.Write("CAMPAIGNS/X", false));
  EXPECT_TRUE(Logs("Could not write"));
  EXPECT_TRUE(fs::is_directory(UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/X"))));
}

TEST_F(CampaignProgressTest, AWonBattleOpensTheNextScenarioAndMarksItsOwn) {
  struct TCase {
    const char* what;
    std::vector<std::string> scenarios;
    const char* played;
    int32_t selected;
    int32_t progressBefore;
    uint32_t maskBefore;
    int32_t progress;
    uint32_t mask;
    bool finished;
  };
  const std::vector<std::string> five = {"Ford", "Hill", "Bridge", "Wood", "Town"};
  // A win at index i sets bit i and raises progress to i + 1, but not past the last index or below
  // its old value. Bridge is index 2: mask 4, progress 3. Town is index 4: mask 16, progress 4.
  // Ford again turns mask 4 into 5 and keeps 3. An unknown name sets no bit and goes on from the
  // selected index, so 1 gives progress 2.
  const TCase cases[] = {
      {"the third of five", five, "Bridge", 0, 0, 0, 3, 4, false},
      {"the last of five", five, "Town", 0, 0, 0, 4, 16, true},
      {"an earlier one again", five, "Ford", 0, 3, 4, 3, 5, false},
      {"case does not matter", five, "bRIDGE", 0, 0, 0, 3, 4, false},
      {"the later of two same names", {"Ford", "Hill", "FORD"}, "ford", 0, 0, 0, 2, 4, true},
      {"unknown: the selected one opens the next", five, "Elsewhere", 1, 0, 1, 2, 1, false},
      {"unknown and the last selected", five, "Elsewhere", 4, 0, 0, 4, 0, true},
      {"a single scenario", {"Only"}, "Only", 0, 0, 0, 0, 1, true},
      {"no scenarios", {}, "Only", 0, 0, 0, 0, 0, true},
  };
  for (const TCase& c : cases) {
    fs::remove_all(UserFile("SAVES"));
    progress = c.progressBefore;
    mask = c.maskBefore;
    TCampaignWinFacts facts;
    facts.folder = "CAMPAIGNS/My Camp";
    facts.scenarios = c.scenarios;
    facts.playedScenario = c.played;
    facts.selectedScenario = c.selected;
    EXPECT_EQ(record.RecordWin(facts), c.finished) << c.what;
    EXPECT_EQ(progress, c.progress) << c.what;
    EXPECT_EQ(mask, c.mask) << c.what;
    // No Write is called here: RecordWin saves the new values itself, even when the campaign is
    // finished.
    EXPECT_EQ(FileOf("CAMPAIGNS/My Camp"),
              "PROG " + std::to_string(c.progress) + "\nPROGMASK " + std::to_string(c.mask) + "\n")
        << c.what;
  }
  EXPECT_TRUE(Logs("Failed to find scenario in campaign... Elsewhere"));
}

TEST_F(CampaignProgressTest, ACampaignWithItsOwnDisplayFileKeepsNoProgress) {
  progress = 1;
  mask = 1;
  TCampaignWinFacts facts;
  facts.folder = "CAMPAIGNS/Shown";
  facts.scenarios = {"A", "B"};
  facts.playedScenario = "B";
  facts.ownDisplayFile = true;
  // B is index 1 of two, so a recorded win would have returned true and made the mask 3.
  EXPECT_FALSE(record.RecordWin(facts));
  EXPECT_EQ(progress, 1);
  EXPECT_EQ(mask, 1u);
  EXPECT_FALSE(fs::exists(UserFile(CCampaignProgress::UserFileName("CAMPAIGNS/Shown"))));
}

TEST(CampaignAutosave, IsLeftOnlyBetweenTheScenariosOfACarryOverCampaign) {
  TCampaignWinFacts facts;
  facts.carryOver = true;
  facts.autoValue = 7;
  facts.highestSaveSlot = 12;
  // With no slot given, the autosave goes one above the highest used, 12 + 1 = 13.
  TCampaignAutosave plan = CCampaignProgress::PlanAutosave(facts, false, u"Autosave", u"Winter");
  EXPECT_TRUE(plan.write);
  EXPECT_EQ(plan.slot, 13);
  EXPECT_EQ(plan.file, "SAVES/13.LSF");
  EXPECT_EQ(plan.name, u"Autosave 7 Winter");

  facts.autosaveSlot = 4;
  // A given slot wins over the highest one. The name is cut to 31 characters: 11 for "Autosave 7 "
  // and the first 20 of the campaign's name.
  plan = CCampaignProgress::PlanAutosave(facts, false, u"Autosave", u"A campaign with a long long name");
  EXPECT_EQ(plan.file, "SAVES/4.LSF");
  EXPECT_EQ(plan.name, u"Autosave 7 A campaign with a lo");
  EXPECT_EQ(plan.name.size(), CAMPAIGN_AUTOSAVE_NAME_MAX);

  EXPECT_FALSE(CCampaignProgress::PlanAutosave(facts, true, u"Autosave", u"Winter").write) << "finished";
  facts.carryOver = false;
  EXPECT_FALSE(CCampaignProgress::PlanAutosave(facts, false, u"Autosave", u"Winter").write) << "no carry-over";
}

}  // namespace
