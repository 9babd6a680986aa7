/*
 * Loads small CARDS.TXT files into a CGlobalValueTable and reads the rows back by name, side and
 * prefix. Paths are relative to a temporary working folder, and each load replaces what the table
 * held before, also when it fails for a user campaign or a missing file. The last test goes
 * through LoadBonusValues, which fills the global gGlobalValueTable, and clears it when done.
 */
#include "game/cards/GlobalValueTable.h"

#include "data/ParserFile.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::MakeTempDir;
using testsupport::ReadFileBytes;
using testsupport::ScopedWorkingFolder;
using testsupport::WriteFileBytes;

// Row i holds i * 3 - 7, so VALUE0 is -7 and VALUE3 is 2: values differ from row to row and some
// are negative. The leading comment line must not count as a row.
std::string CardLines(int count) {
  std::string text = "// bonus values\n";
  for (int i = 0; i < count; ++i) text += "VALUE" + std::to_string(i) + " " + std::to_string(i * 3 - 7) + "\n";
  return text;
}

class GlobalValueTableTest : public ::testing::Test {
 protected:
  GlobalValueTableTest() : mRoot(MakeTempDir("global_values")), mHere(mRoot) {}
  std::unique_ptr<CGlobalValueTable> mTable = std::make_unique<CGlobalValueTable>();
  std::string mRoot;
  ScopedWorkingFolder mHere;
};

TEST_F(GlobalValueTableTest, SixHundredFortyLinesLoadAndOneMoreIsFatalForTheGamesOwnCards) {
  WriteFileBytes("CARDS.TXT", CardLines(640));
  mTable->Load("CARDS.TXT", false);
  EXPECT_EQ(mTable->GetCount(), 640u);
  // The last row that fits, 639 * 3 - 7 = 1910, read for side 1 to show that a loaded value goes
  // to both sides.
  EXPECT_EQ(mTable->GetGlobalBaseValue("VALUE639", 1), 639 * 3 - 7);
  // The checksum covers the raw bytes of the file, comment line included, not the parsed rows.
  EXPECT_EQ(mTable->GetChecksum(), ParserFileCRC(ReadFileBytes("CARDS.TXT").data(),
                                                 static_cast<uint32_t>(ReadFileBytes("CARDS.TXT").size())));
  WriteFileBytes("CARDS.TXT", CardLines(641));
  EXPECT_FATAL(mTable->Load("CARDS.TXT", false), "Too many global values in CARDS.TXT (max is 640)");
}

TEST_F(GlobalValueTableTest, AUserCampaignsCardsThatDoNotFitOrParseWarnAndLeaveTheTableEmpty) {
  WriteFileBytes("CARDS.TXT", CardLines(3));
  mTable->Load("CARDS.TXT", true);
  EXPECT_EQ(mTable->GetCount(), 3u);
  // The three rows loaded above must go when the first bad file fails: old values never stay
  // behind a failed load. The second file fails in the parser, on a section header left open.
  for (const std::string& bad : {CardLines(641), std::string("[broken\nVALUE 1\n")}) {
    WriteFileBytes("CARDS.TXT", bad);
    mTable->Load("CARDS.TXT", true);
    EXPECT_EQ(mTable->GetCount(), 0u);
    EXPECT_EQ(mTable->Find("VALUE0"), -1);
  }
  // A missing file leaves the table empty too.
  WriteFileBytes("CARDS.TXT", CardLines(3));
  mTable->Load("CARDS.TXT", false);
  mTable->Load("NONE.TXT", false);
  EXPECT_EQ(mTable->GetCount(), 0u);
}

TEST_F(GlobalValueTableTest, NamesMatchWithoutCaseAndEachSideKeepsItsOwnValue) {
  WriteFileBytes("CARDS.TXT", "ARTILLERY_RANGE 12\nMorale 3\nARTILLERY_RANGE 99\n");
  mTable->Load("CARDS.TXT", false);
  // The name stands on two lines, and the lookup gives the first row.
  EXPECT_EQ(mTable->Find("artillery_range"), 0);
  EXPECT_EQ(mTable->GetGlobalBaseValue("morale", 0), 3);
  EXPECT_EQ(mTable->GetGlobalBaseValue("MORALE", 1), 3);
  mTable->SetGlobalBaseValue("Morale", 1, 8);
  EXPECT_EQ(mTable->GetGlobalBaseValue("MORALE", 1), 8);
  EXPECT_EQ(mTable->GetGlobalBaseValue("MORALE", 0), 3);
  EXPECT_EQ(mTable->GetGlobalValue("morale", 1, nullptr), 8);
  EXPECT_EQ(mTable->GetGlobalBaseValue("MISSING", 0), 0);
  mTable->SetGlobalBaseValue("MISSING", 0, 5);
  // Setting an unknown name adds no row. The count of 3 includes the repeated ARTILLERY_RANGE,
  // which takes a row of its own.
  EXPECT_EQ(mTable->GetCount(), 3u);
}

TEST_F(GlobalValueTableTest, APrefixJoinsTheNameUpTo31Characters) {
  const std::string name31(31, 'N');
  WriteFileBytes("CARDS.TXT", "ARTILLERY_RANGE 12\n" + name31 + " 4\n");
  mTable->Load("CARDS.TXT", false);
  EXPECT_EQ(mTable->GetGlobalValue("RANGE", 0, "ARTILLERY_"), 12);
  EXPECT_EQ(mTable->GetGlobalValue("range", 1, "artillery_"), 12);
  EXPECT_EQ(mTable->GetGlobalValue("NOTHING", 0, "ARTILLERY_"), 0);
  // The 31 letters are split into a prefix of 10 and a name of 21, and found again once joined.
  EXPECT_EQ(mTable->GetGlobalValue(name31.substr(10).c_str(), 0, name31.substr(0, 10).c_str()), 4);
  // 32 together do not fit a row's name.
  EXPECT_EQ(mTable->GetGlobalValue((name31.substr(10) + "N").c_str(), 0, name31.substr(0, 10).c_str()), 0);
}

TEST_F(GlobalValueTableTest, TheCampaignsCardsComeFirstThenTheCores) {
  WriteFileBytes("CORE/CARDS/CARDS.TXT", "CORE_VALUE 1\n");
  WriteFileBytes("CAMPAIGNS/RIDGE/CARDS/CARDS.TXT", "RIDGE_VALUE 2\n");
  LoadBonusValues("CAMPAIGNS/RIDGE");
  EXPECT_EQ(gGlobalValueTable.GetGlobalBaseValue("RIDGE_VALUE", 0), 2);
  // The campaign's file stands in for the core's and is not merged with it.
  EXPECT_EQ(gGlobalValueTable.Find("CORE_VALUE"), -1);
  LoadBonusValues("CAMPAIGNS/PLAIN");
  EXPECT_EQ(gGlobalValueTable.GetGlobalBaseValue("CORE_VALUE", 1), 1);
  LoadBonusValues(nullptr);
  // With no campaign the core's single row is loaded afresh; a count of 1 shows it was not added
  // to the one already there.
  EXPECT_EQ(gGlobalValueTable.GetCount(), 1u);
  gGlobalValueTable.Clear();
}

}  // namespace
