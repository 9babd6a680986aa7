// Scenarios of the player's folder (a campaign copied from another player, a download) are
// someone else's work: a damaged map is refused with a box and the player stays where the
// battle was asked for, the game running on; an intact copy plays as the shipped one does.
#include "game/GameFixture.h"
#include "support/ScopedEnv.h"

#include "battle/BattleDisplay.h"
#include "game/campaign/Campaign.h"
#include "game/GameText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class PlayerScenarioTest : public gametest::GameFixture {
 protected:
  PlayerScenarioTest()
      : documents(testsupport::MakeTempDir("player-scenario")), env("SALIENT_DOCUMENTS", documents.c_str()),
        copy(documents + "/My Games/Salient/CAMPAIGNS/COPIED") {
    // The shipped duel, copied whole as a player hands a campaign on.
    fs::create_directories(copy);
    fs::copy("CAMPAIGNS/SAMPLES", copy, fs::copy_options::recursive);
    shipped = testsupport::ReadFileBytes(copy + "/SCENARIOS/DUEL.RKM");
  }

  CBattleDisplay& Battle() { return *game->GetBattleDisplay(); }

  std::string ErrorText() {
    CUIObject* text = UI().FindObject("ERRORTEXT");
    CKString out;
    if (text) text->GetText(out);
    return Narrow(out.GetText());
  }

  // The copy's duel with one line of the shipped file replaced (or a line added after it).
  void Alter(const std::string& line, const std::string& replacement) {
    std::string text = shipped;
    const size_t at = text.find("\n" + line + "\n");
    ASSERT_NE(at, std::string::npos) << line;
    text.replace(at + 1, line.size(), replacement);
    testsupport::WriteFileBytes(copy + "/SCENARIOS/DUEL.RKM", text);
  }

  bool StartDuel(const std::string& folder) {
    game->SetCampaignPaths(folder.c_str(), true);
    EXPECT_NE(game->GetCampaignObject(), nullptr);
    game->SetSelectedScenario(game->GetCampaignObject() ? game->GetCampaignObject()->FindScenario("DUEL") : -1);
    return game->StartSelectedScenario();
  }

  std::string documents;
  testsupport::ScopedEnv env;
  std::string copy;
  std::string shipped;
};

TEST_F(PlayerScenarioTest, ADamagedMapIsRefusedAndThePlayerStaysAtTheMissionList) {
  const struct {
    const char* fault;
    std::string line, replacement, reason;
  } damaged[] = {
      {"map size", "WIDTH 44", "WIDTH 100000", "Map size 100000 x 44 in"},
      {"unit count", "UNITCOUNT_0 2", "UNITCOUNT_0 65", "Bad UNITCOUNT_0 = 65 in map file"},
      {"unknown template", "UNITTS_1_1 KS_MG", "UNITTS_1_1 KS_TANK", "Failed to find squad type KS_TANK"},
      {"unit far off the map", "UNITX_0_0 17", "UNITX_0_0 100000", "Unit 0 of side 0 at 100000, 21 is off the 44 x 44 map"},
      {"unit left of the map", "UNITX_1_0 26", "UNITX_1_0 -5", "Unit 0 of side 1 at -5, 21 is off the 44 x 44 map"},
      {"object count", "OBJECTCOUNT 5", "OBJECTCOUNT 100000", "index<MAX_MAP_OBJECTS"},
      {"object index", "O 0", "O 100000", "Missing OBJ entry O"},
      {"tile-data side", "[TILEDATA]", "[TILEDATA]\nD20_20_0 255", "side>=0 && side<MAX_CAMPAIGN_SCENARIOS"},
  };
  Make();
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.fault);
    Alter(c.line, c.replacement);
    UI().SetObjectText("ERRORTEXT", u"");
    EXPECT_FALSE(StartDuel(copy));
    EXPECT_FALSE(Battle().HasBattle());
    EXPECT_FALSE(UI().IsScreenActive("LOADINGBATTLE"));
    const std::string shown = ErrorText();
    EXPECT_EQ(shown.rfind(Narrow(GameString("IDS_SCENARIO_REFUSED")) + "\n", 0), 0u) << shown;
    EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
    // The box names the file, not the player's whole folder.
    EXPECT_EQ(shown.find(documents), std::string::npos) << shown;
    // The campaign stays chosen: the player picks again from its missions.
    EXPECT_NE(game->GetCampaignObject(), nullptr);
  }

  // The game runs on: the shipped duel, and the copy put right, both start.
  EXPECT_TRUE(StartDuel("CAMPAIGNS/SAMPLES"));
  EXPECT_TRUE(Battle().HasBattle());
  testsupport::WriteFileBytes(copy + "/SCENARIOS/DUEL.RKM", shipped);
  EXPECT_TRUE(StartDuel(copy));
  EXPECT_TRUE(Battle().HasBattle());
}

// A refused map changes nothing of the battle on screen: the editor's scenario stays open.
TEST_F(PlayerScenarioTest, ARefusedMapLeavesTheBattleOnScreenAsItWas) {
  Make();
  ASSERT_TRUE(StartDuel(copy));
  const int32_t width = Battle().GetMap()->GetWidth();
  Alter("WIDTH 44", "WIDTH 0");
  game->LoadScenarioFile((copy + "::DUEL").c_str(), false);
  EXPECT_TRUE(Battle().HasBattle());
  EXPECT_EQ(Battle().GetMap()->GetWidth(), width);
  EXPECT_NE(ErrorText().find("Map size 0 x 44"), std::string::npos) << ErrorText();
}

}  // namespace
