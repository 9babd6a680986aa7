// Saving the scenario being edited: the achievement script, the map with its goals and the
// checksum of the script, the editor's texts, and what is shown when a part cannot be saved.
#include "EditorFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "editor/achievements/AchievementScriptText.h"
#include "editor/scenario/ScenarioSave.h"
#include "support/ScopedStringStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class ScenarioSaveTest : public editortest::EditorFixture {
 protected:
  ScenarioSaveTest() {
    seams.game.campaign = campaign;
    strings.Set("IDS_SCEN_ED_ERROR_SAVE", u"map not saved");
    strings.Set("IDS_SCEN_ED_ERROR_AUTOACH", u"script edited by hand");
    CBattleMap& map = *battle->GetMap();
    map.mGoalBlock = std::make_unique<TAutoAchievementGoal[]>(MAX_MAP_GOALS);
    TAutoAchievementGoal& kill = map.mGoalBlock[0];
    std::snprintf(kill.tag, sizeof kill.tag, "AUTO_0");
    kill.prop[0] = 2;
    kill.type = ACH_GOAL_KILL;
    map.mGoalCount = 1;
    strings.Set("IDS_ACH_AUTO_0", u"Kill at least 2 units");
  }

  bool Save() { return SaveScenario(*battle, editor.AchievementScript(), mapPath); }
  std::string ScriptPath() const { return AchievementScriptPath(mapPath); }
  // The [AUTOACH] checksum of the saved map file; the names of its chunks in file order.
  std::uint32_t SavedChecksum() {
    CParserFile file(mapPath.c_str(), false);
    std::uint32_t crc = 0;
    CParserChunk* goals = file.FindChunk("AUTOACH");
    EXPECT_TRUE(goals && goals->GetUnsigned("CRC", crc));
    return crc;
  }
  std::vector<std::string> SavedChunks() {
    CParserFile file(mapPath.c_str(), false);
    std::vector<std::string> names;
    for (std::uint32_t c = 0; c < file.GetChunkCount(); ++c) names.push_back(file.GetChunk(static_cast<std::int32_t>(c))->GetName());
    return names;
  }

  CScopedStringStore strings;
  std::string campaign = testsupport::MakeTempDir("scenario_save") + "/CAMPAIGNS/MINE";
  std::string mapPath = campaign + "/SCENARIOS/HILLTOP.RKM";
};

TEST_F(ScenarioSaveTest, TheScriptTheMapAndTheTextsAreSavedAndTheScenarioTakesTheFilesName) {
  Made(0, "WALKER", 20, 20);
  Made(1, "TANK", 30, 30);
  ScreenState(battle).mEditorUnsaved = 1;
  ASSERT_TRUE(Save());

  // The map keeps the checksum of the script as written, and its goals, groups and plug-ins.
  const std::uint32_t crc = battle->GetMap()->mGoalChecksum;
  EXPECT_NE(crc, 0u);
  EXPECT_EQ(crc, CAchievementScript::FileChecksum(ScriptPath()));
  EXPECT_EQ(testsupport::ReadFileBytes(ScriptPath()), AchievementScriptText(battle->GetMap()->mGoalBlock.get(), 1));
  EXPECT_EQ(SavedChecksum(), crc);
  const std::vector<std::string> chunks = SavedChunks();
  const auto at = [&chunks](const char* name) { return std::find(chunks.begin(), chunks.end(), name) - chunks.begin(); };
  EXPECT_LT(at("REINF_1_7"), at("PLUGIN"));
  EXPECT_LT(at("AUTOACH"), at("PLUGIN"));
  EXPECT_EQ(at("PLUGIN"), static_cast<std::ptrdiff_t>(chunks.size()) - 1);
  EXPECT_EQ(battle->GetMap()->mPlacementCount[0], 1u);
  EXPECT_EQ(battle->GetMap()->mPlacementCount[1], 1u);

  // The texts the editor made are the campaign's own now.
  EXPECT_NE(testsupport::ReadFileBytes(campaign + "/TEXT9.TXT"), "");
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_ACH_AUTO_0")), u"Kill at least 2 units");

  EXPECT_STREQ(battle->GetScenarioName(), "HILLTOP");
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 0);
  EXPECT_TRUE(seams.ui.errorTexts.empty());
}

// A saved string the map no longer uses (its marker was deleted) leaves the campaign's table
// with the save; the table's other strings stay.
TEST_F(ScenarioSaveTest, AStringTheSavedMapNoLongerUsesLeavesTheCampaignsTable) {
  std::filesystem::create_directories(campaign);
  const auto utf16 = [](const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text) bytes += {c, '\0'};
    return bytes;
  };
  testsupport::WriteFileBytes(campaign + "/TEXT9.TXT",
                              utf16("IDS_AUTO_MARKER_7,\"Ford\",\r\nIDS_AUTO_MARKER_8,\"Mill\",\r\n"));
  gStringStore->LoadLanguage(campaign.c_str(), 1);
  ASSERT_TRUE(gStringStore->HasString("IDS_AUTO_MARKER_7"));
  ASSERT_TRUE(SaveScenario(*battle, editor.AchievementScript(), mapPath, {"IDS_AUTO_MARKER_7"}));
  const std::string table = testsupport::ReadFileBytes(campaign + "/TEXT9.TXT");
  EXPECT_EQ(table.find(utf16("IDS_AUTO_MARKER_7").substr(2)), std::string::npos);
  EXPECT_NE(table.find(utf16("IDS_AUTO_MARKER_8,\"Mill\",").substr(2)), std::string::npos);
  EXPECT_NE(table.find(utf16("IDS_ACH_AUTO_0").substr(2)), std::string::npos) << "the texts made stay";
  EXPECT_FALSE(gStringStore->HasString("IDS_AUTO_MARKER_7"));
  EXPECT_TRUE(gStringStore->HasString("IDS_AUTO_MARKER_8"));
}

TEST_F(ScenarioSaveTest, AMapThatCannotBeWrittenIsReportedAndNoTextIsWritten) {
  ScreenState(battle).mSetup.scenarioName = "OLD";
  testsupport::WriteFileBytes(mapPath + "/in the way", "a folder where the map should go");
  EXPECT_FALSE(Save());
  EXPECT_EQ(seams.ui.errorTexts, std::vector<std::u16string>{u"map not saved"});
  EXPECT_FALSE(std::filesystem::exists(campaign + "/TEXT9.TXT"));
  EXPECT_STREQ(battle->GetScenarioName(), "OLD");
  // The script came first and was written.
  EXPECT_EQ(battle->GetMap()->mGoalChecksum, CAchievementScript::FileChecksum(ScriptPath()));
}

TEST_F(ScenarioSaveTest, AScriptEditedByHandIsLeftTheMapIsSavedAndTheAuthorIsTold) {
  ASSERT_TRUE(Save());
  const std::uint32_t crc = battle->GetMap()->mGoalChecksum;
  const std::string edited = testsupport::ReadFileBytes(ScriptPath()) + "// mine\n";
  testsupport::WriteFileBytes(ScriptPath(), edited);
  battle->GetMap()->mGoalBlock[0].prop[0] = 5;
  std::filesystem::remove(mapPath);

  ASSERT_TRUE(Save());
  EXPECT_EQ(testsupport::ReadFileBytes(ScriptPath()), edited);
  EXPECT_TRUE(std::filesystem::exists(mapPath));
  EXPECT_EQ(SavedChecksum(), crc);
  EXPECT_EQ(seams.ui.errorTexts, std::vector<std::u16string>{u"script edited by hand"});

  // Agreed to overwrite: this save and every later one of the battle write the goals.
  editor.ConfirmAchievementOverwrite();
  ASSERT_NE(seams.ui.confirm, nullptr);
  seams.ui.confirm(1);
  seams.ui.errorTexts.clear();
  ASSERT_TRUE(Save());
  EXPECT_NE(testsupport::ReadFileBytes(ScriptPath()).find("GetCasualties(1) >= 5"), std::string::npos);
  testsupport::WriteFileBytes(ScriptPath(), edited);
  ASSERT_TRUE(Save());
  EXPECT_NE(testsupport::ReadFileBytes(ScriptPath()), edited);
  EXPECT_TRUE(seams.ui.errorTexts.empty());

  // A battle set up again asks first.
  editor.ResetAutoAchievements(mapPath.c_str());
  testsupport::WriteFileBytes(ScriptPath(), edited);
  ASSERT_TRUE(Save());
  EXPECT_EQ(testsupport::ReadFileBytes(ScriptPath()), edited);
  EXPECT_EQ(seams.ui.errorTexts.size(), 1u);
}

TEST_F(ScenarioSaveTest, WithoutGoalsNoScriptIsWrittenAndNothingIsReported) {
  battle->GetMap()->mGoalCount = 0;
  ASSERT_TRUE(Save());
  EXPECT_FALSE(std::filesystem::exists(ScriptPath()));
  EXPECT_EQ(SavedChecksum(), 0u);
  EXPECT_TRUE(seams.ui.errorTexts.empty());
}

}  // namespace
