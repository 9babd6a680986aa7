// What data/ ships for its campaigns, loaded as the game loads it: the Aster Valley's campaign
// and supply files parse (also in the refusing mode a downloaded copy would meet), every script
// of its folder and the core's campaign script compile, every string tag its scripts and UI
// files use is in the string tables, and every picture and UI file it has loads.
#include "battle/state/BattleStateAccess.h"
#include "game/GameFixture.h"
#include "support/ScopedEnv.h"

#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "engine/textures/DecodeTGA.h"
#include "engine/textures/Texture.h"
#include "battle/BattleDisplay.h"
#include "game/campaign/Campaign.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "script/ScriptManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kAster = "CAMPAIGNS/ASTERVALLEY";

class CampaignContentTest : public gametest::GameFixture {
 protected:
  CampaignContentTest()
      : documents(testsupport::MakeTempDir("content-docs")), env("SALIENT_DOCUMENTS", documents.c_str()) {
    fs::create_directories(documents + "/My Games/Salient");
  }

  // The files of the campaign folder with the extension, recursively, sorted.
  static std::vector<std::string> Files(const std::string& folder, const std::string& extension) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == extension) found.push_back(entry.path().generic_string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // A data file read as a downloaded campaign's is: any error is the file's, never fatal.
  static std::unique_ptr<CParserFile> Untrusted(const std::string& path) {
    std::vector<char> bytes;
    EXPECT_TRUE(ReadWholeFile(path.c_str(), bytes)) << path;
    auto file = std::make_unique<CParserFile>(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    EXPECT_FALSE(file->HasError()) << path << ": " << file->GetError();
    return file;
  }

  std::string documents;
  testsupport::ScopedEnv env;
};

TEST_F(CampaignContentTest, TheCampaignAndSupplyFilesHoldEveryMission) {
  std::unique_ptr<CParserFile> campaign = Untrusted(std::string(kAster) + "/CAMPAIGN.TXT");
  bool carryOver = false;
  EXPECT_TRUE(campaign->GetDefaultChunk()->GetBool("CARRYOVER", carryOver) && carryOver);
  std::set<std::string> vars;
  for (const char* name = nullptr; campaign->GetDefaultChunk()->GetString("VAR", name);) vars.insert(name);
  EXPECT_EQ(vars, (std::set<std::string>{"SUPPLY", "RESULT", "KILLS", "LOSSES", "$HELD"}));

  std::unique_ptr<CParserFile> supply = Untrusted(std::string(kAster) + "/SUPPLY.TXT");
  ASSERT_EQ(campaign->GetChunkCount(), 3u);
  ASSERT_EQ(supply->GetChunkCount(), campaign->GetChunkCount()) << "a supply chunk for each mission, in order";
  for (int32_t i = 0; i < 3; ++i) {
    CParserChunk* mission = campaign->GetChunk(i);
    EXPECT_TRUE(mission->HasTag("TAG")) << mission->GetName();
    EXPECT_TRUE(fs::is_regular_file(std::string(kAster) + "/SCENARIOS/" + mission->GetName() + ".RKM"));
    // The campaign script finds a mission's awards by the mission's index.
    CParserChunk* awards = supply->GetChunk(i);
    EXPECT_STREQ(awards->GetName(), mission->GetName());
    int32_t win = 0, decisive = 0;
    EXPECT_TRUE(awards->GetValue("WIN", win) && win > 0) << awards->GetName();
    EXPECT_TRUE(awards->GetValue("DECISIVE", decisive) && decisive > 0) << awards->GetName();
  }
  int32_t arrival = 0, early = 0;
  CParserChunk* orchard = supply->FindChunk("ORCHARD");
  ASSERT_NE(orchard, nullptr);
  EXPECT_TRUE(orchard->GetValue("ARRIVAL", arrival) && orchard->GetValue("EARLY", early));
  EXPECT_LT(early, arrival) << "a decisive win brings the reinforcements earlier";
}

TEST_F(CampaignContentTest, EveryScriptCompilesAndEveryStringTagItUsesExists) {
  Make();
  ASSERT_TRUE(game->SetCampaignPaths(kAster, true)) << "the campaign and its script load";
  ASSERT_NE(game->GetCampaignObject()->GetScript(), nullptr);
  std::vector<std::string> scripts = Files(kAster, ".BSF");
  scripts.push_back("CORE/CAMPAIGN.BSF");
  CScriptManager manager;
  uint32_t id = 0x7E570000;
  const std::regex tag("\"(IDS_[A-Z0-9_]+)\"");
  std::set<std::string> tags;
  for (const std::string& path : scripts) {
    EXPECT_NE(manager.AddScript(++id, path.c_str(), game->GetScriptHandler()), nullptr) << path;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    for (auto it = std::sregex_iterator(body.begin(), body.end(), tag); it != std::sregex_iterator(); ++it)
      tags.insert((*it)[1]);
  }
  // The campaign list's and view's own tags, and those of the campaign's UI files.
  for (const char* own : {"IDS_CAMPAIGN_NAME", "IDS_CAMPAIGN_TEXT"}) tags.insert(own);
  for (uint32_t i = 0; i < game->GetCampaignObject()->GetScenarioCount(); ++i)
    tags.insert(std::string("IDS_SCENARIO_DESC_") + game->GetCampaignObject()->GetScenarioName(static_cast<int32_t>(i)));
  for (const std::string& path : Files(std::string(kAster) + "/DATA/UI", ".TXT")) {
    CParserFile file(path.c_str());
    for (uint32_t c = 0; c < file.GetChunkCount(); ++c) {
      for (const char* value = nullptr; file.GetChunk(static_cast<int32_t>(c))->GetString("STRING", value);)
        tags.insert(value);
    }
  }
  // The pop-ups of the maps' reinforcement groups.
  for (const std::string& path : Files(std::string(kAster) + "/SCENARIOS", ".RKM")) {
    CBattleMap map(path.c_str(), nullptr);
    for (const auto& side : map.mReinforcements)
      for (const ReinforcementEntry& group : side)
        if (group.tag[0]) tags.insert(std::string(group.tag, strnlen(group.tag, sizeof group.tag)));
  }
  EXPECT_TRUE(tags.count("IDS_ORCHARD_REINFORCE0") && tags.count("IDS_RIDGE_REINFORCE"));
  EXPECT_GT(tags.size(), 8u);
  ASSERT_NE(gStringStore, nullptr);
  for (const std::string& each : tags) EXPECT_TRUE(gStringStore->HasString(each.c_str())) << each;
  // The campaign's name is its own, not the core's stand-in.
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_CAMPAIGN_NAME")), u"The Aster Valley");
  EXPECT_TRUE(gametest::LinesStartingWith("**WARNING**").empty());
}

TEST_F(CampaignContentTest, EveryPictureAndUIFileLoads) {
  std::vector<std::string> pictures = Files(kAster, ".TGA");
  for (const char* needed : {"ICON.TGA", "BACKDROP.TGA", "DATA/UI/TEXTURES/CAMPAIGNICON.TGA", "SCENARIOS/CROSSING.TGA",
                             "SCENARIOS/ORCHARD.TGA", "SCENARIOS/RIDGE.TGA"}) {
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), std::string(kAster) + "/" + needed), pictures.end()) << needed;
  }
  // The pictures the briefings name, among the game's UI textures.
  const std::regex briefing(R"re(SetBriefingScreen\([^)]*"[A-Za-z]+:([A-Z0-9_]+)"\))re");
  for (const std::string& path : Files(std::string(kAster) + "/SCENARIOS", ".BSF")) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    std::smatch picture;
    ASSERT_TRUE(std::regex_search(body, picture, briefing)) << path;
    const std::string file = "DATA/UI/TEXTURES/" + picture[1].str() + ".TGA";
    EXPECT_TRUE(fs::is_regular_file(file)) << path << " names " << picture[1];
    pictures.push_back(file);
  }
  for (const std::string& path : pictures) {
    std::vector<char> bytes;
    ASSERT_TRUE(ReadWholeFile(path.c_str(), bytes)) << path;
    CMTexture texture(1, 1, 0x8880);
    EXPECT_TRUE(DecodeTGA(texture, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) << path;
    EXPECT_TRUE(texture.mWidth == texture.mHeight && (texture.mWidth & (texture.mWidth - 1)) == 0)
        << path << " is not square in a power of two";
  }

  // The campaign's UI files load with the folder, without a warning, and their screens are there.
  Make();
  ASSERT_TRUE(game->SetCampaignPaths(kAster, true));
  EXPECT_NE(UI().FindObject("CAMPAIGN_OVERLAY"), nullptr);
  EXPECT_NE(UI().FindObject("SCENUI_CROSSING"), nullptr);
  EXPECT_TRUE(gametest::LinesStartingWith("**WARNING**").empty());
}

// The Orchard played as the campaign's second mission: the Crossing's survivors take the tiles
// marked for them, where the map's own Valdorans stand when the Orchard is played alone; after
// a decisive Crossing the scout car's group leaves the map's reinforcements for turn 2.
TEST_F(CampaignContentTest, TheOrchardStandsTheCrossingsSurvivorsOnTheirMarkedTiles) {
  struct TCase {
    const char* name;
    int32_t carried;   // rifle squads the Crossing carried over
    int32_t result;    // the Crossing's RESULT
    int32_t onMarks;   // side-0 units on the marked tiles
    bool carriedThere;
    int32_t early;     // EarlyArrival
    bool groupOnMap;   // the scout car's group still a reinforcement of the map
  };
  const TCase cases[] = {
      {"no survivors: the map's own", 0, 0, 3, false, 0, true},
      {"two survivors of a plain win", 2, 1, 2, true, 0, true},
      {"two survivors of a decisive win", 2, 2, 2, true, 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    game->SetAISideMask(3);
    ASSERT_TRUE(game->SetCampaignPaths(kAster, true));
    CCampaign* campaign = game->GetCampaignObject();
    const int32_t rifles = gSideArena->FindSquadTemplate("VR_RIFLES");
    ASSERT_GE(rifles, 0);
    for (int32_t i = 0; i < c.carried; ++i) {
      int32_t* slot = campaign->GetCarriedSlot(0, 0, i);
      slot[0] = rifles + 1;
      slot[1] = static_cast<int32_t>(CARRYOVER_HAS_DATA | 1u);
      slot[2] = 5;
    }
    campaign->FindVar("RESULT")[0] = c.result;
    game->SetGameType(0);
    game->SetSelectedScenario(campaign->FindScenario("ORCHARD"));
    ASSERT_TRUE(game->StartSelectedScenario());
    CBattleDisplay& battle = *game->GetBattleDisplay();
    const CBattleMap& map = *battle.GetMap();
    int32_t onMarks = 0;
    const CSide& side = battle.GetSide(0);
    for (uint32_t i = 0; i < side.mUnitCount; ++i) {
      const CUnit& unit = side.mUnits[i];
      if (map.GetTileDataByte(unit.mTileX, unit.mTileY, 0) != 1) continue;
      ++onMarks;
      EXPECT_EQ(unit.GetAttrib("System_Carryover") == 1 && unit.mSquadTemplate == uint32_t(rifles), c.carriedThere)
          << "unit " << unit.GetId();
    }
    EXPECT_EQ(onMarks, c.onMarks);
    EXPECT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("EarlyArrival"), c.early);
    bool groupOnMap = false;
    for (uint32_t i = 0; i < map.mPlacementCount[0]; ++i) groupOnMap |= (map.mPlacements[0][i].flags >> 1) == 1;
    EXPECT_EQ(groupOnMap, c.groupOnMap);
    EXPECT_TRUE(gametest::LinesStartingWith("**WARNING**").empty());
    game.reset();
  }
}

}  // namespace
