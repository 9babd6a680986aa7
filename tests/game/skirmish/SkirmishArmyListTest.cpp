// The skirmish set-up's army lists: the core file then the campaign's, each name once; the
// years and the side of each army; the checksum; the choice of side 1's army.
#include "game/skirmish/SkirmishFixture.h"

#include "data/ParserFile.h"
#include "support/Fatal.h"
#include "support/ScopedStringStore.h"

#include <climits>
#include <string>
#include <vector>

namespace skirmishtest {
namespace {

constexpr const char* kCoreList =
    "YEARS 61 64\nTURNLIMIT 12\n"
    "[NORTH_A]\nSIDE ALPHA\nYEARS 61 62\n"
    "[SOUTH_B]\nNAME IDS_SOUTH\nSIDE bravo\nYEARS 63\n"
    "[ANY]\nSIDE BRAVO\nYEARS\n";
// A campaign army named like a core one is dropped; the core army keeps its index.
constexpr const char* kCampaignList = "YEARS 70\n[north_a]\nSIDE BRAVO\n[LATE]\nSIDE BRAVO\nYEARS 70 75\n";

std::vector<std::string> Names(const CSkirmishInfo& info) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < info.GetArmyCount(); ++i) names.emplace_back(info.GetArmyEntryName(i));
  return names;
}

std::uint32_t FileCRC(const std::string& path) { return CParserFile(path.c_str(), false, true).GetCRC(); }

using SkirmishArmyListTest = SkirmishFixture;

TEST_F(SkirmishArmyListTest, TheCoreArmiesComeFirstThenTheCampaignsOwnEachNameOnce) {
  Write(SKIRMISH_CORE_ARMY_LIST, kCoreList);
  Write("CAMPAIGNS/FIX/ARMYLIST.TXT", kCampaignList);
  ASSERT_EQ(info.LoadArmyList("CAMPAIGNS/FIX", false), 4);
  EXPECT_EQ(Names(info), (std::vector<std::string>{"NORTH_A", "SOUTH_B", "ANY", "LATE"}));
  EXPECT_EQ(info.mCoreArmyCount, 3);
  EXPECT_EQ(info.GetArmyListCRC(), FileCRC(SKIRMISH_CORE_ARMY_LIST) ^ FileCRC("CAMPAIGNS/FIX/ARMYLIST.TXT"));
  EXPECT_NE(info.GetArmyListCRC(), FileCRC(SKIRMISH_CORE_ARMY_LIST));
  // Two years on the core's default line; the campaign's single year is ignored.
  EXPECT_EQ(info.mFirstYear, 61);
  EXPECT_EQ(info.mLastYear, 64);
  EXPECT_EQ(info.mArmyListTurnLimit, 12);

  struct TCase {
    std::int32_t index;
    std::uint32_t side;
    std::int32_t first, last;
    const char* tag;
  };
  const TCase cases[] = {
      {0, 0, 61, 62, "IDS_ARMY_NORTH_A"},     // the core's, not the campaign's BRAVO army
      {1, 1, 63, 63, "IDS_SOUTH"},            // one year; the side's name in any case
      {2, 1, 0, INT_MAX, "IDS_ARMY_ANY"},     // no years: every year
      {3, 1, 70, 75, "IDS_ARMY_LATE"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.index);
    const TArmyEntry& army = info.GetArmy(c.index);
    EXPECT_EQ(army.side, c.side);
    EXPECT_EQ(army.firstYear, c.first);
    EXPECT_EQ(army.lastYear, c.last);
    EXPECT_STREQ(army.textTag, c.tag);
  }
  EXPECT_EQ(info.GetArmyEntryName(4), nullptr);
  EXPECT_EQ(info.GetArmyEntryName(-1), nullptr);

  // Only the campaign's: its own army of that name is listed (as the file writes it), the
  // years stay.
  info.mFirstYear = 1;
  ASSERT_EQ(info.LoadArmyList("CAMPAIGNS/FIX", true), 2);
  EXPECT_EQ(Names(info), (std::vector<std::string>{"north_a", "LATE"}));
  EXPECT_EQ(info.GetArmy(0).side, 1u);
  EXPECT_EQ(info.mCoreArmyCount, 0);
  EXPECT_EQ(info.mFirstYear, 1);
  EXPECT_EQ(info.GetArmyListCRC(), FileCRC("CAMPAIGNS/FIX/ARMYLIST.TXT"));

  // The core data has no campaign list; a campaign without one adds nothing.
  EXPECT_EQ(info.LoadArmyList(SKIRMISH_CORE_CAMPAIGN, false), 3);
  EXPECT_EQ(info.LoadArmyList("CAMPAIGNS/NONE", false), 3);
  EXPECT_EQ(info.GetArmyListCRC(), FileCRC(SKIRMISH_CORE_ARMY_LIST));
}

TEST_F(SkirmishArmyListTest, DefaultLineYearsNeedExactlyTwoValuesAndReplaceIsTheLastFilesSay) {
  struct TCase {
    const char* core;
    const char* campaign;
    std::int32_t first, last;
    std::uint8_t replace;
  };
  const TCase cases[] = {
      {"YEARS 50 55\n", "", 50, 55, 0},
      {"YEARS 50\n", "", 41, 45, 0},
      {"YEARS 50 55 60\n", "", 41, 45, 0},
      {"REPLACE TRUE\n", "", 41, 45, 1},
      {"REPLACE TRUE\n", "REPLACE FALSE\n", 41, 45, 0},
      {"", "REPLACE true\nYEARS 1 2\n", 1, 2, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.core) + "|" + c.campaign);
    Write(SKIRMISH_CORE_ARMY_LIST, c.core);
    Write("CAMPAIGNS/FIX/ARMYLIST.TXT", c.campaign);
    info.LoadArmyList("CAMPAIGNS/FIX", false);
    EXPECT_EQ(info.mFirstYear, c.first);
    EXPECT_EQ(info.mLastYear, c.last);
    EXPECT_EQ(info.mReplace, c.replace);
  }
}

TEST_F(SkirmishArmyListTest, ALongArmyNameStopsTheGameOnlyInTheGamesOwnData) {
  const std::string longName(28, 'X');
  Write(SKIRMISH_CORE_ARMY_LIST, "[" + longName + "]\n");
  EXPECT_FATAL(info.LoadArmyList(nullptr, false), "Army name too long: " + longName);
  Write(SKIRMISH_CORE_ARMY_LIST, "[" + std::string(27, 'Y') + "]\n");
  Write("CAMPAIGNS/FIX/ARMYLIST.TXT", "[" + longName + "]\n");
  EXPECT_FATAL(info.LoadArmyList("CAMPAIGNS/FIX", false), "Army name too long: " + longName);

  // A campaign of the player's folder warns and goes on without that army; a list it cannot
  // parse is refused whole and adds nothing to the checksum.
  const std::string user = root + "/USER/MINE";
  Write("USER/MINE/ARMYLIST.TXT", "[" + longName + "]\n[KEPT]\nSIDE BRAVO\n");
  EXPECT_EQ(info.LoadArmyList(user.c_str(), false), 2);
  EXPECT_EQ(Names(info), (std::vector<std::string>{std::string(27, 'Y'), "KEPT"}));
  Write("USER/MINE/ARMYLIST.TXT", "[KEPT]\nSIDE BRAVO\n[[WINDOWS]] SIDE ALPHA\n");
  EXPECT_EQ(info.LoadArmyList(user.c_str(), false), 1);
  EXPECT_EQ(info.GetArmyListCRC(), FileCRC(SKIRMISH_CORE_ARMY_LIST));
}

TEST_F(SkirmishArmyListTest, NoListLoadedWarnsThenLoadsForTheCrcAndTheNames) {
  Write(SKIRMISH_CORE_ARMY_LIST, kCoreList);
  EXPECT_FALSE(info.HasArmyList());
  EXPECT_EQ(info.GetArmyListCRC(), FileCRC(SKIRMISH_CORE_ARMY_LIST));
  info.FreeArmyList();
  info.mArmy[0] = 1;
  std::string names[2];
  info.GetSelectedArmyNames(names[0], names[1]);
  EXPECT_TRUE(info.HasArmyList());
  EXPECT_EQ(names[0], "SOUTH_B");
  EXPECT_EQ(names[1], "");
  info.FreeArmyList();
  EXPECT_EQ(info.GetArmyCount(), 0);
  EXPECT_EQ(info.mArmyListCRC, 0u);
}

TEST_F(SkirmishArmyListTest, ArmiesAreSelectedByTheirLastNameMatchAndShownByTheirTexts) {
  Write(SKIRMISH_CORE_ARMY_LIST, kCoreList);
  Write("CAMPAIGNS/FIX/ARMYLIST.TXT", kCampaignList);
  info.LoadArmyList("CAMPAIGNS/FIX", false);
  info.SelectArmiesByName("late", "South_B");
  EXPECT_EQ(info.mArmy[0], 3);
  EXPECT_EQ(info.mArmy[1], 1);
  info.SelectArmiesByName("NOBODY", "");
  EXPECT_EQ(info.mArmy[0], -1);
  EXPECT_EQ(info.mArmy[1], -1);

  CScopedStringStore strings;
  strings.Set("IDS_SOUTH", u"Southern Host");
  strings.Set("IDS_ARMY_LATE", u"Late Guard");
  strings.Set("IDS_ARMY_UNKNOWN", u"?");
  TSkirmishCampaignRecord record;
  record.armies = {{"FIRST", u"Their First"}, {"SECOND", u"Their Second"}};
  EXPECT_EQ(info.GetArmyName(1, nullptr), u"Southern Host");
  EXPECT_EQ(info.GetArmyName(3, nullptr), u"Late Guard");
  EXPECT_EQ(info.GetArmyName(1, &record), u"Southern Host");
  // With a lobby record the campaign armies are the record's.
  EXPECT_EQ(info.GetArmyName(3, &record), u"Their First");
  EXPECT_EQ(info.GetArmyName(4, &record), u"Their Second");
  EXPECT_EQ(info.GetArmyName(5, &record), u"?");
  EXPECT_EQ(info.GetArmyName(9, nullptr), u"?");
}

// The armies: 0 A0 side 0, 61-62; 1 B1 side 1, 63-64; 2 C1 side 1, 60-61; 3 D0 side 0, 63-64;
// 4 E1 side 1, every year; 5 F1 side 1, 50.
TEST_F(SkirmishArmyListTest, SideOnesArmySuitsSideZerosBySideAndYears) {
  Write(SKIRMISH_CORE_ARMY_LIST,
        "[A0]\nSIDE ALPHA\nYEARS 61 62\n[B1]\nSIDE BRAVO\nYEARS 63 64\n[C1]\nSIDE BRAVO\nYEARS 60 61\n"
        "[D0]\nSIDE ALPHA\nYEARS 63 64\n[E1]\nSIDE BRAVO\n[F1]\nSIDE BRAVO\nYEARS 50\n");
  ASSERT_EQ(info.LoadArmyList(nullptr, false), 6);
  struct TCase {
    const char* what;
    std::int32_t army0, selection, direction;
    std::uint8_t filter, swap, replace;
    std::int32_t expected;
  };
  const TCase cases[] = {
      {"overlapping years upwards", 0, 1, 1, 1, 0, 0, 2},
      {"downwards, wrapping past side 0", 0, 1, -1, 1, 0, 0, 4},
      {"direction 0 goes down", 0, 5, 0, 1, 0, 0, 4},
      {"swapped: a side 0 army", 1, 0, 1, 1, 1, 0, 3},
      {"filter off: the selection itself", 0, 5, 1, 0, 0, 0, 5},
      {"filter off, replaced: the first past the core", 0, 0, -1, 0, 0, 1, 5},
      {"none suitable", 0, 2, 1, 1, 1, 1, 2},
      {"side 0 has no army", -1, 3, 1, 1, 0, 0, 3},
      {"no selection", 0, -1, 1, 1, 0, 0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    info.mArmy[0] = c.army0;
    info.mArmyFilter = c.filter;
    info.mSwapSides = c.swap;
    // Replacing core armies: here the first two count as core.
    info.mReplace = c.replace;
    info.mCoreArmyCount = c.replace ? 2 : 6;
    EXPECT_EQ(info.ValidateArmyOne(c.selection, c.direction), c.expected);
  }
}

}  // namespace
}  // namespace skirmishtest
