// The new-game catalogue over a data folder and a user folder of fixture campaigns.
#include "lobby/LobbyCatalogue.h"

#include "game/skirmish/SkirmishInfo.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyChallenges.h"
#include "support/Fatal.h"
#include "tools/support/RecordingLobby.h"
#include "support/ScopedEnv.h"
#include "support/ScopedStringStore.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <json/reader.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A string table as the game reads them: UTF-16 little-endian with its byte-order mark.
std::string Utf16Strings(const std::string& ascii) {
  // Each char gets a zero high byte, so A becomes 41 00; this holds for ASCII input alone.
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// A count of 2 gives [S0] and [S1], so the names differ and stay far below the length limit; lines
// is repeated under each header.
std::string ScenarioChunks(int count, const std::string& lines = "") {
  std::string text;
  for (int i = 0; i < count; ++i) text += "[S" + std::to_string(i) + "]\n" + lines;
  return text;
}

// Builds a data folder and a user folder whose campaigns each show a listing rule. The constructor
// body writes the files after the catalogue member exists, so a test has to call Refresh or
// LoadCampaigns before it looks at records. Members are initialised in the order declared:
// documents must stand before env, which takes its value from it.
class LobbyCatalogueTest : public ::testing::Test {
 protected:
  LobbyCatalogueTest() : documents(testsupport::MakeTempDir("catalogue-docs")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    strings.Set("IDS_SIDETYPE0", u"Valdora");
    strings.Set("IDS_SIDETYPE1", u"Kessia");
    data.Write("CORE/MANIFEST.TXT", "[CAMPAIGNS]\nALPHA\n");
    data.Write("MULTIPLAYER/ALPHA/CAMPAIGN.TXT", "[RIDGE]\n[FORD]\n");
    data.Write("MULTIPLAYER/ALPHA/TEXT1.TXT",
               Utf16Strings("IDS_CAMPAIGN_NAME,\"Alpha Front\",\r\nIDS_SCENARIO_RIDGE,\"The Ridge\",\r\n"
                     "IDS_SCENARIO_DESC_RIDGE,\"Hold it.\",\r\nIDS_SIDENAME7,\"Grey Guard\",\r\n"
                     "IDS_ARMY_LANCERS,\"Lancers\",\r\n"));
    // Side 7 has a name in the table above and side 9 has none. FORD gets neither strings nor a
    // map, so its record shows the fallbacks.
    data.Write("MULTIPLAYER/ALPHA/SCENARIOS/RIDGE.RKM", "SIDEID0 7\nSIDEID1 9\nRAIN 0\n");
    data.Write("MULTIPLAYER/ALPHA/ARMYLIST.TXT", "[LANCERS]\n[PIKES]\nNAME IDS_ARMY_LANCERS\n");
    data.Write("MULTIPLAYER/BETA/CAMPAIGN.TXT", "[PASS]\n");
    data.Write("CAMPAIGNS/SOLO/CAMPAIGN.TXT", "[ALONE]\n");
    // Co-op is a flag of the scenario, not of the campaign, so TEAM is listed with one of its two
    // scenarios.
    data.Write("CAMPAIGNS/TEAM/CAMPAIGN.TXT", "[TOGETHER]\nCOOP TRUE\n[APART]\nCOOP FALSE\n");
    User("MULTIPLAYER/MINE/CAMPAIGN.TXT", "[DUEL]\n");
    User("CAMPAIGNS/OURS/CAMPAIGN.TXT", "[PAIR]\nCOOP TRUE\n");
  }
  // path is relative to the game's folder under the documents root and has the same layout as in
  // the data folder.
  void User(const std::string& path, const std::string& text) {
    testsupport::WriteFileBytes(documents + "/My Games/Salient/" + path, text);
  }
  // Each record as "kind campaign*scenario".
  std::vector<std::string> Listed() const {
    // A campaign's own record has an empty scenario, so its text ends in the star, as in 128
    // ALPHA*.
    std::vector<std::string> out;
    for (const TLobbyRecord& record : catalogue.Records())
      out.push_back(std::to_string(record.entry.kind) + " " + record.entry.campaign + "*" + record.entry.scenario);
    return out;
  }

  testsupport::CTempDataFolder data;
  std::string documents;
  testsupport::ScopedEnv env;
  CScopedStringStore strings;
  CLobbyCatalogue catalogue;
};

TEST_F(LobbyCatalogueTest, TheFourSourcesInKindOrderThenTheTwoSkirmishes) {
  // Sources 0 to 3 are data multiplayer, user multiplayer, data co-op and user co-op. A campaign's
  // own record has 128 added to its source and comes before its scenarios, so TEAM gives 130 and
  // then 2.
  catalogue.Refresh();
  // Scenarios in their file's order. BETA is not in the manifest, SOLO has no co-op scenario,
  // APART is not co-op.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"128 ALPHA*", "0 ALPHA*RIDGE", "0 ALPHA*FORD", "129 MINE*", "1 MINE*DUEL",
                                                "130 TEAM*", "2 TEAM*TOGETHER", "131 OURS*", "3 OURS*PAIR",
                                                "128 ||SKIRMISH*", "130 ||SKIRMISH*"}));

  // Without a manifest every multiplayer campaign of the data folder counts.
  std::remove((data.Root() + "/CORE/MANIFEST.TXT").c_str());
  catalogue.Refresh();
  // Index 3 follows ALPHA and its two scenarios. Had the second Refresh added to the old records,
  // 129 MINE* would still stand there.
  EXPECT_EQ(Listed()[3], "128 BETA*");
}

TEST_F(LobbyCatalogueTest, RecordsTakeTheCampaignsStringsElseTheirNamesAndTheDefaultSides) {
  catalogue.Refresh();
  // With the skirmish flag set, the scenario part SKIRMISH leads to the campaign's own record,
  // which carries the armies.
  const TLobbyRecord* alpha = catalogue.Find("ALPHA*SKIRMISH", true);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->displayName, u"Alpha Front");
  ASSERT_EQ(alpha->campaign.armies.size(), 2u);
  EXPECT_EQ(alpha->campaign.armies[0].name, "LANCERS");
  // LANCERS has no NAME line in the army list and still gets the text of IDS_ARMY_LANCERS.
  EXPECT_EQ(alpha->campaign.armies[0].text, u"Lancers");
  EXPECT_EQ(alpha->campaign.armies[1].text, u"Lancers");  // PIKES names its text tag

  const TLobbyRecord* ridge = catalogue.Find("alpha*ridge", false);
  ASSERT_NE(ridge, nullptr);
  EXPECT_EQ(ridge->displayName, u"The Ridge");
  EXPECT_EQ(ridge->description, u"Hold it.");
  // Side 7 has a name of its campaign; side 9 has none and keeps the default.
  EXPECT_EQ(ridge->sideNames[0], u"Grey Guard");
  // The default goes by slot and not by side id: slot 1 takes IDS_SIDETYPE1 although the map asks
  // for side 9.
  EXPECT_EQ(ridge->sideNames[1], u"Kessia");
  EXPECT_NE(ridge->mapCRC, 0u);

  const TLobbyRecord* ford = catalogue.Find("ALPHA*FORD", false);
  ASSERT_NE(ford, nullptr);
  EXPECT_EQ(ford->displayName, u"FORD");
  EXPECT_EQ(ford->description, u"");
  EXPECT_EQ(ford->mapCRC, 0u);  // no map
  EXPECT_EQ(ford->sideNames[0], u"Valdora");
  // The campaign's strings were for its records only.
  EXPECT_FALSE(gStringStore->HasString("IDS_SCENARIO_RIDGE"));
}

TEST_F(LobbyCatalogueTest, FindMatchesKindCampaignAndScenario) {
  catalogue.Refresh();
  struct TCase {
    const char* text;
    bool skirmish;
    const char* found;  // "kind campaign*scenario", or "" for none
  };
  // A leading star selects source 1 and < selects source 2; without a mark it is source 0. The
  // flag moves the search to the kinds from 128 up, so the same ||SKIRMISH text is found with it
  // and not without it. Letter case does not matter.
  const TCase cases[] = {
      {"ALPHA*RIDGE", false, "0 ALPHA*RIDGE"},
      {"*ALPHA*RIDGE", false, ""},  // kind 1: the user folder has no ALPHA
      {"*MINE*DUEL", false, "1 MINE*DUEL"},
      {"*MINE*SKIRMISH", true, "129 MINE*"},
      {"MINE*DUEL", false, ""},
      {"<team*together", false, "2 TEAM*TOGETHER"},
      {"<TEAM*APART", false, ""},
      {"||SKIRMISH*SKIRMISH", true, "128 ||SKIRMISH*"},
      {"<||SKIRMISH*SKIRMISH", true, "130 ||SKIRMISH*"},
      {"||SKIRMISH*SKIRMISH", false, ""},
      {"no entry at all", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TLobbyRecord* record = catalogue.Find(c.text, c.skirmish);
    const std::string found =
        record ? std::to_string(record->entry.kind) + " " + record->entry.campaign + "*" + record->entry.scenario : "";
    EXPECT_EQ(found, c.found);
  }
}

// 32 scenarios are accepted and 33 refused, while a name of 32 characters is already too long. A
// refused campaign leaves no record at all: MANY is not cut down to its first 32 scenarios.
TEST_F(LobbyCatalogueTest, AUserCampaignOverALimitIsLeftOutButTheProgramsIsFatal) {
  User("MULTIPLAYER/MANY/CAMPAIGN.TXT", ScenarioChunks(33));
  User("MULTIPLAYER/LONG/CAMPAIGN.TXT", "[A_SCENARIO_NAME_OF_32_CHARACTERS]\n");
  User("MULTIPLAYER/FULL/CAMPAIGN.TXT", ScenarioChunks(32));
  User("MULTIPLAYER/BROKEN/CAMPAIGN.TXT", "[ONE\n");
  catalogue.LoadCampaigns(1);
  size_t full = 0;
  for (const TLobbyRecord& record : catalogue.Records()) {
    EXPECT_NE(record.entry.campaign, "MANY");
    EXPECT_NE(record.entry.campaign, "LONG");
    EXPECT_NE(record.entry.campaign, "BROKEN");
    if (record.entry.campaign == "FULL") ++full;
  }
  EXPECT_EQ(full, 33u);  // the campaign and its 32 scenarios
  EXPECT_NE(testsupport::ReadFileBytes(KernelGetLogPath()).find("Too many scenarios in campaign, max is 32"),
            std::string::npos);

  data.Write("MULTIPLAYER/ALPHA/CAMPAIGN.TXT", ScenarioChunks(33));
  // The same 33 scenarios that were skipped and logged for source 1 stop the program when they
  // come from source 0.
  EXPECT_FATAL_CONTAINS(catalogue.LoadCampaigns(0), "Too many scenarios in campaign, max is 32:\nMULTIPLAYER/ALPHA");
  // A single scenario keeps the count within its limit, so the length of the name alone is tested.
  data.Write("MULTIPLAYER/ALPHA/CAMPAIGN.TXT", "[A_SCENARIO_NAME_OF_32_CHARACTERS]\n");
  EXPECT_FATAL(catalogue.LoadCampaigns(0), "Campaign name too long:\nMULTIPLAYER/ALPHA\nA_SCENARIO_NAME_OF_32_CHARACTERS");
}

// The skirmish set-up reads a challenge's campaign armies from the catalogue of the open lobby:
// numbered after the core armies.
TEST_F(LobbyCatalogueTest, TheOpenLobbyGivesTheSkirmishSetUpItsCampaignArmies) {
  // Core armies take the numbers 0 and 1, so ALPHA's LANCERS and PIKES follow as 2 and 3.
  data.Write("CORE/ARMYLIST.TXT", "[NORTH]\n[SOUTH]\n");
  testsupport::CRecordingLobbyHost host;
  testsupport::CRecordingLobbyTransport transport;
  CLanLobby lobby(host, transport, TLobbyServer{"https://pbem.example", "SALIENT_pc"});
  CSkirmishInfo& setup = ProgramSkirmishInfo();
  ASSERT_EQ(gSkirmishInfo, &setup);
  setup.LoadArmyList(nullptr, false);
  CLobbyChallenges challenges(lobby, setup);
  // challenges has a catalogue of its own, apart from the fixture's, and it needs its records
  // before a summary is read.
  challenges.Catalogue().Refresh();
  challenges.Activate();
  ASSERT_EQ(gSkirmishLobby, &challenges);

  const std::string text = "{\"skType\":1,\"skCamp\":\"ALPHA\",\"skCTyp\":0,\"skA0\":\"SOUTH\",\"skA1\":\"PIKES\"}";
  Json::Value object;
  ASSERT_TRUE(Json::Reader().parse(text, object));
  TSkirmishSummary summary;
  // ReadGameSummary is static and is handed no lobby, so it depends on gSkirmishLobby, which
  // Activate has set. SOUTH gives the core number 1 and PIKES the campaign number 3.
  CSkirmishInfo::ReadGameSummary(summary, object);
  EXPECT_EQ(summary.army[0], 1);
  EXPECT_EQ(summary.army[1], 3);

  // gSkirmishLobby points to a local object, so it has to be cleared before this scope ends. The
  // set-up belongs to the program and not to this test, so its army list is freed for the tests
  // that follow.
  challenges.Deactivate();
  EXPECT_EQ(gSkirmishLobby, nullptr);
  setup.FreeArmyList();
}

}  // namespace
