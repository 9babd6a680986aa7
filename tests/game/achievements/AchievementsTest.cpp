// The player's record of met achievements: its keys and how they are found, its file in the
// user folder read back whole or line by line, and the names and keys it refuses.
#include "game/achievements/Achievements.h"

#include "game/GameFixture.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsFolders.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace achievementstest {
namespace {

namespace fs = std::filesystem;
using gametest::UserFile;

constexpr const char* kRidge = "CAMPAIGNS/ASTERVALLEY/SCENARIOS/RIDGE.RKM";

class AchievementsTest : public ::testing::Test {
 protected:
  AchievementsTest() {
    fs::remove_all(UserFile("SAVES"));
    Mark();
  }

  static std::string FileOf(const char* name) { return testsupport::ReadFileBytes(UserFile(CAchievements::FileName(name))); }
  static void WriteRecord(const char* name, const std::string& text) {
    testsupport::WriteFileBytes(UserFile(CAchievements::FileName(name)), text);
  }
  static std::string LogText() { return testsupport::ReadFileBytes(KernelGetLogPath()); }
  // The log from here on is what Warned looks at.
  void Mark() { mark = LogText().size(); }
  // Whether a warning line written since the mark holds the text.
  bool Warned(const std::string& text) const {
    const std::string log = LogText();
    for (size_t at = log.find("WARNING: ", mark); at != std::string::npos; at = log.find("WARNING: ", at + 1)) {
      const size_t end = log.find('\n', at);
      if (log.substr(at, end == std::string::npos ? std::string::npos : end - at).find(text) != std::string::npos)
        return true;
    }
    return false;
  }

  size_t mark = 0;
  CAchievements record;
};

TEST_F(AchievementsTest, KeysAreFoundWithoutRegardToCaseAndOnlyForTheirOwnScenario) {
  ASSERT_TRUE(record.Load("CAMPAIGNS_ASTERVALLEY"));
  ASSERT_TRUE(record.Add(kRidge, "ACHIEVEMENT_AUTO_0"));
  struct TCase {
    const char* scenario;
    const char* function;
    bool found;
  };
  const TCase cases[] = {
      {kRidge, "ACHIEVEMENT_AUTO_0", true},
      {"campaigns/astervalley/scenarios/ridge.rkm", "ACHIEVEMENT_AUTO_0", true},
      {kRidge, "achievement_auto_0", true},
      {"CAMPAIGNS\\ASTERVALLEY\\SCENARIOS\\RIDGE.RKM", "ACHIEVEMENT_AUTO_0", true},
      {kRidge, "ACHIEVEMENT_AUTO_1", false},
      {"CAMPAIGNS/ASTERVALLEY/SCENARIOS/ORCHARD.RKM", "ACHIEVEMENT_AUTO_0", false},
      {"CAMPAIGNS/ASTERVALLEY/SCENARIOS/RIDGE", "ACHIEVEMENT_AUTO_0", false},
      {kRidge, "ACHIEVEMENT_AUTO_", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(record.Has(c.scenario, c.function), c.found) << c.scenario << "#" << c.function;
  EXPECT_EQ(record.Keys(), std::vector<std::string>{std::string(kRidge) + "#ACHIEVEMENT_AUTO_0"});
}

TEST_F(AchievementsTest, AScenarioOfTheUserFolderIsKeyedAsASaveNamesItsCampaign) {
  const std::string documents = OsDocumentsFolder();
  const std::string own = documents + "/My Games/Salient/CAMPAIGNS/MINE/SCENARIOS/HILL.RKM";
  EXPECT_EQ(CAchievements::MakeKey(own.c_str(), "ACHIEVEMENT_X"), "::/My Games/Salient/CAMPAIGNS/MINE/SCENARIOS/HILL.RKM#ACHIEVEMENT_X");
  EXPECT_EQ(CAchievements::MakeKey(kRidge, "ACHIEVEMENT_X"), std::string(kRidge) + "#ACHIEVEMENT_X");
  // The record moves with the user folder: a key written elsewhere is found here.
  WriteRecord("MINE", "ACH ::/My Games/Salient/CAMPAIGNS/MINE/SCENARIOS/HILL.RKM#ACHIEVEMENT_X\n");
  ASSERT_TRUE(record.Load("MINE"));
  EXPECT_TRUE(record.Has(own.c_str(), "ACHIEVEMENT_X"));
}

TEST_F(AchievementsTest, SaveWritesOneLinePerKeyAndLoadReadsThemBackInOrder) {
  ASSERT_TRUE(record.Load("CAMP"));
  EXPECT_TRUE(record.Keys().empty());  // no file yet
  // An empty list still leaves its file, empty.
  ASSERT_TRUE(record.Save());
  EXPECT_TRUE(fs::is_regular_file(UserFile("SAVES/CAMP.ach")));
  EXPECT_EQ(FileOf("CAMP"), "");

  record.Add(kRidge, "ACHIEVEMENT_B");
  record.Add(kRidge, "ACHIEVEMENT_A");
  ASSERT_TRUE(record.Save());
  EXPECT_EQ(FileOf("CAMP"), std::string("ACH ") + kRidge + "#ACHIEVEMENT_B\nACH " + kRidge + "#ACHIEVEMENT_A\n");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(UserFile("SAVES")), fs::directory_iterator()), 1);

  CAchievements again;
  ASSERT_TRUE(again.Load("camp"));
  EXPECT_EQ(again.Keys(), record.Keys());

  // Loading another record empties the list first.
  WriteRecord("OTHER", "ACH X/SCENARIOS/Y.RKM#ACHIEVEMENT_Z\n");
  ASSERT_TRUE(again.Load("OTHER"));
  EXPECT_EQ(again.Keys(), std::vector<std::string>{"X/SCENARIOS/Y.RKM#ACHIEVEMENT_Z"});
  EXPECT_FALSE(again.Has(kRidge, "ACHIEVEMENT_A"));
  ASSERT_TRUE(again.Load("NONE"));
  EXPECT_TRUE(again.Keys().empty());
  EXPECT_EQ(again.Name(), "NONE");
}

TEST_F(AchievementsTest, ReadingTakesEveryAchLineItCanHoldAndSkipsTheRest) {
  const std::string longest = "S/" + std::string(517 - 2, 'k') + "#F";  // 519 characters
  const std::string tooLong = longest + "G";                             // 520
  ASSERT_EQ(longest.size(), 519u);
  const std::string text = "// the player's record\n"
                           "ACH A.RKM#ACHIEVEMENT_1\n"
                           "ach  \tB.RKM#ACHIEVEMENT_2   // a comment after the key\r\n"
                           "ACHX C.RKM#ACHIEVEMENT_3\n"
                           "OTHER D.RKM#ACHIEVEMENT_4\n"
                           "ACH\n"
                           "# ACH F.RKM#ACHIEVEMENT_6://x\n"
                           "[CHUNK]\n"
                           "ACH " + tooLong + "\n"
                           "ACH " + longest + "\n"
                           "  ACH E.RKM#ACHIEVEMENT_5";
  EXPECT_EQ(CAchievements::ReadKeys(text.data(), text.size()),
            (std::vector<std::string>{"A.RKM#ACHIEVEMENT_1", "B.RKM#ACHIEVEMENT_2", longest, "E.RKM#ACHIEVEMENT_5"}));
  // A key longer than a data file's text does not cost the record its other keys.
  WriteRecord("LONG", "ACH " + longest + "\nACH A.RKM#ACHIEVEMENT_1\n");
  ASSERT_TRUE(record.Load("LONG"));
  EXPECT_EQ(record.Keys().size(), 2u);
  // Bytes that are no text at all read as no keys, never as a stop.
  const std::string binary("\0\xff\x01[[\n\0ACH", 9);
  EXPECT_TRUE(CAchievements::ReadKeys(binary.data(), binary.size()).empty());
}

TEST_F(AchievementsTest, NamesThatAreNoPlainFileNameAreRefusedAndNothingIsWrittenForThem) {
  const std::string tooLong(ACHIEVEMENT_RECORD_NAME_SIZE, 'N');
  for (const std::string& name : {tooLong, std::string("../OUT"), std::string("A/B"), std::string(""),
                                  std::string("C:X"), std::string("A\nB")}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(record.Load("GOOD"));
    record.Add(kRidge, "ACHIEVEMENT_A");
    Mark();
    EXPECT_FALSE(record.Load(name.c_str()));
    EXPECT_TRUE(Warned("achievement record name"));
    EXPECT_TRUE(record.Name().empty());
    EXPECT_TRUE(record.Keys().empty());
    // What is met now has no file to go to: said, never written anywhere.
    record.Add(kRidge, "ACHIEVEMENT_A");
    EXPECT_FALSE(record.Save());
    EXPECT_TRUE(Warned("not kept"));
  }
  EXPECT_FALSE(fs::exists(UserFile("OUT.ach")));
  EXPECT_FALSE(fs::exists(UserFile("SAVES")));
  // The longest name a progress file has is taken.
  EXPECT_TRUE(record.Load(std::string(64, 'P').c_str()));
}

TEST_F(AchievementsTest, AKeyThatWouldNotReadBackIsNotKept) {
  ASSERT_TRUE(record.Load("KEYS"));
  const std::string longPath = "CAMPAIGNS/" + std::string(600, 'L') + "/SCENARIOS/S.RKM";
  struct TCase {
    std::string scenario;
    const char* function;
  } cases[] = {
      {longPath, "ACHIEVEMENT_A"},
      {"CAMPAIGNS//X/SCENARIOS/S.RKM", "ACHIEVEMENT_A"},  // "//" begins a comment
      {"CAMPAIGNS/X\nACH Y", "ACHIEVEMENT_A"},
      {" CAMPAIGNS/X.RKM", "ACHIEVEMENT_A"},
  };
  for (const TCase& c : cases) {
    Mark();
    EXPECT_FALSE(record.Add(c.scenario.c_str(), c.function)) << c.scenario;
    EXPECT_TRUE(Warned("cannot be recorded")) << c.scenario;
  }
  EXPECT_TRUE(record.Keys().empty());
}

TEST_F(AchievementsTest, ARecordThatCannotBeWrittenIsReportedAndTheOldFileStays) {
  ASSERT_TRUE(record.Load("STUCK"));
  record.Add(kRidge, "ACHIEVEMENT_A");
  // A folder where the file should be: the rename over it fails.
  fs::create_directories(UserFile("SAVES/STUCK.ach/inside"));
  EXPECT_FALSE(record.Save());
  EXPECT_TRUE(Warned("could not be written"));
  EXPECT_TRUE(fs::is_directory(UserFile("SAVES/STUCK.ach/inside")));
}

TEST_F(AchievementsTest, AnAchievementMetMarksItsScenariosStar) {
  std::vector<std::pair<std::string, std::uint32_t>> marked;
  record.SetMarkHook([&marked](const char* scenario, std::uint32_t slot) { marked.emplace_back(scenario, slot); });
  ASSERT_TRUE(record.Load("MARKS"));
  CAchievementRecord& seam = record;
  EXPECT_FALSE(seam.HasMet(kRidge, "ACHIEVEMENT_A"));
  seam.AddMet(kRidge, "ACHIEVEMENT_A", 3);
  EXPECT_TRUE(seam.HasMet(kRidge, "ACHIEVEMENT_A"));
  // A key that is not kept marks nothing.
  seam.AddMet((std::string(kRidge) + std::string(600, 'x')).c_str(), "ACHIEVEMENT_B", 1);
  EXPECT_EQ(marked, (std::vector<std::pair<std::string, std::uint32_t>>{{"RIDGE", 3}}));
  EXPECT_TRUE(seam.Save());
  EXPECT_EQ(FileOf("MARKS"), std::string("ACH ") + kRidge + "#ACHIEVEMENT_A\n");
}

}  // namespace
}  // namespace achievementstest
