// The editor's tool panels opened from its main panel on the game's own UI files: the
// reinforcement tool groups the units clicked and exports them, and a text marker being
// placed goes where the map is clicked.
#include "editor/EditorFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/map/BattleTextManager.h"
#include "data/UserFile.h"
#include "platform/os/WinMessages.h"
#include "support/ScopedEnv.h"
#include "support/TestPaths.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace editortest {
namespace {

class ScenarioEditorToolsTest : public EditorFixture {
 protected:
  ScenarioEditorToolsTest() {
    for (const char* file : {"SCENEDREINF.TXT", "SCENEDTEXT.TXT", "SCENEDLIGHTING.TXT", "SCENEDUIWIZARD.TXT",
                             "SCENARIONAMEPOP.TXT", "HELPPOPUP.TXT"}) {
      const std::string path = worldtest::RealDataFolder() + "/CORE/UI/" + file;
      EXPECT_TRUE(ui.LoadFile(path.c_str())) << file << ": " << ui.Loader().GetLastError();
    }
    ScreenState(battle).mEditorMode = 0;
  }

  // The unit tool's click with a template for a side.
  void PlaceUnit(std::int32_t side, const char* squad, std::int32_t x, std::int32_t y) {
    ScreenState(battle).mEditorTool = 2;
    ScreenState(battle).mEditorSide = side;
    ScreenState(battle).mEditorTileDef = static_cast<std::int32_t>(Template(squad));
    battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, x, y, false);
  }
  std::uint8_t GroupBits(std::int32_t x, std::int32_t y) {
    CUnit* unit = battle->GetMap()->GetTile(x, y).unit;
    EXPECT_NE(unit, nullptr) << x << ", " << y;
    return unit ? static_cast<std::uint8_t>(unit->mReinforcement >> 1) : 0xFF;
  }

  std::string docs = testsupport::MakeTempDir("editor_tools_docs");
  testsupport::ScopedEnv documents{"SALIENT_DOCUMENTS", docs.c_str()};
};

TEST_F(ScenarioEditorToolsTest, TheReinforcementToolGroupsClickedUnitsAndExportsThem) {
  battle->EditMode().EnterScenarioEditor();
  ASSERT_EQ(ScreenState(battle).mEditorMode, 1);
  EXPECT_TRUE(ui.Shown("ScenarioNamePop"));
  // A tank of side 0 with a walker loaded into it, and a walker of side 1.
  PlaceUnit(0, "TANK", 30, 31);
  PlaceUnit(0, "WALKER", 30, 31);
  PlaceUnit(1, "WALKER", 34, 31);
  ScreenState(battle).mEditorSide = 0;

  Press("ScenEdReinfButton");
  EXPECT_EQ(ScreenState(battle).mEditorTool, 6);
  ASSERT_TRUE(ui.Shown("ScenEdReinf"));
  ui.Press("ScenEdReinfGroupNext");
  EXPECT_EQ(editor.ToolPanels().Reinforcements().GetGroup(), 1);

  // Only the editor's side's units join; the carried walker goes with its carrier, and the
  // map's placements keep the group.
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 30, 31, false);
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 34, 31, false);
  EXPECT_EQ(GroupBits(30, 31), 2);
  EXPECT_EQ(GroupBits(34, 31), 0);
  EXPECT_EQ(battle->GetSide(0).mUnits[1].mReinforcement >> 1, 2);
  ASSERT_EQ(battle->GetMap()->mPlacementCount[0], 1u);
  EXPECT_EQ(battle->GetMap()->mPlacements[0][0].flags >> 1, 2);

  ui.Press("ScenEdReinfExportButton");
  char path[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("REINFORCEMENTS0.BSF", path));
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string text = testsupport::ReadFileBytes(path);
  EXPECT_NE(text.find("group 1 on side 0"), std::string::npos) << text;
  EXPECT_NE(text.find("PlaceUnit(30, 31, 8, 0, 0, \"WALKER\")"), std::string::npos) << text;
  EXPECT_EQ(text.find("(34, 31"), std::string::npos) << text;

  // A right click takes the unit and its cargo out of every group, whatever the side.
  battle->EditMode().OnEditorClick(WM_RBUTTONDOWN, 30, 31, false);
  battle->EditMode().OnEditorClick(WM_RBUTTONUP, 30, 31, false);
  EXPECT_EQ(GroupBits(30, 31), 0);
  EXPECT_EQ(battle->GetSide(0).mUnits[1].mReinforcement >> 1, 0);
  EXPECT_EQ(battle->GetMap()->mPlacements[0][0].flags >> 1, 0);

  // The panel's exit goes back to the unit tool and the panel goes.
  ui.Press("ScenEdReinfExitButton");
  EXPECT_EQ(ScreenState(battle).mEditorTool, 2);
  EXPECT_FALSE(ui.Shown("ScenEdReinf"));
}

TEST_F(ScenarioEditorToolsTest, AMarkerBeingPlacedGoesWhereTheMapIsClicked) {
  battle->EditMode().EnterScenarioEditor();
  Press("ScenEdTextButton");
  ASSERT_TRUE(ui.Shown("ScenEdText"));
  const std::int32_t id = editor.ToolPanels().TextMarkers().GetCurrentId();
  ASSERT_GE(id, 1000);

  // Not placing: a click leaves the marker where it was.
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 12, 14, false);
  EXPECT_FALSE(editor.ToolPanels().TextMarkers().IsMoving());
  EXPECT_EQ(editor.ToolPanels().TextMarkers().Current()->position[0], -1.0f);

  // A marker with a text may be placed.
  std::char_traits<char16_t>::copy(editor.ToolPanels().TextMarkers().Current()->text, u"Mill", 5);
  ui.Press("ScenEdTextMarkerPlaceButton");
  ASSERT_TRUE(editor.ToolPanels().TextMarkers().IsMoving());
  battle->EditMode().OnEditorClick(WM_LBUTTONDOWN, 12, 14, false);
  EXPECT_FALSE(editor.ToolPanels().TextMarkers().IsMoving());
  const TBattleText* marker = editor.ToolPanels().TextMarkers().Current();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, id);
  EXPECT_EQ(marker->position[0], 12.5f * 32.0f);
  EXPECT_EQ(marker->position[2], -14.5f * 32.0f);
}

// The main panel's buttons open the lighting panel and the UI wizard on the real screens, and
// each hears its own controls from then on.
TEST_F(ScenarioEditorToolsTest, TheLightingPanelAndTheWizardOpenFromTheMainPanel) {
  seams.ui.screens = &ui.Manager();
  const std::string campaign = testsupport::MakeTempDir("editor_tools_campaign");
  seams.game.campaign = campaign;
  ScreenState(battle).mSetup.scenarioName = "Ridge";
  battle->EditMode().EnterScenarioEditor();
  battle->GetMap()->mStartTime = 570;

  Press("ScenEdLightingButton");
  ASSERT_TRUE(ui.Shown("ScenEdLighting"));
  EXPECT_EQ(Text("ScenEdLightingStart"), u"0930");
  ui.Press("ScenEdLightingWeatherUp");
  EXPECT_EQ(ScreenState(battle).mWeather, 1);
  ui.Press("ScenEdLightingExitButton");
  EXPECT_FALSE(ui.Shown("ScenEdLighting"));

  Press("ScenEdUIWizButton");
  ASSERT_TRUE(ui.Shown("ScenEdUIWizard"));
  CUIObject* line = ui.Find("ScenEdUIWizardDesc0");
  ASSERT_NE(line, nullptr);
  line->SetText(u"Hold the ridge.");
  line->FireEvent(line->GetId(), 0, 0);
  ui.Press("ScenEdUIWizardExportButton");
  const std::string exported = testsupport::ReadFileBytes(campaign + "/DATA/UI/SCENUI_RIDGE.TXT");
  EXPECT_NE(exported.find("IDS_SCENARIO_DESC_Ridge"), std::string::npos) << exported;
}

// A new scenario is "???" until its first save: the save names it after its file, and the
// panel's title and the name popup say so at once; so does a map loaded under another name.
TEST_F(ScenarioEditorToolsTest, TheTitleAndTheNamePopupTakeTheNameTheSaveGives) {
  const std::string campaign = testsupport::MakeTempDir("editor_tools_named") + "/CAMPAIGNS/MINE";
  std::filesystem::create_directories(campaign + "/SCENARIOS");
  seams.game.campaign = campaign;
  ScreenState(battle).mSetup.scenarioName = "???";
  battle->EditMode().EnterScenarioEditor();
  ASSERT_TRUE(ui.Shown("ScenarioNamePop"));
  EXPECT_EQ(Text("ScenarioNamePop"), u"???");
  ui.Hide("ScenarioNamePop");

  ASSERT_TRUE(editor.SaveScenario((campaign + "/SCENARIOS/Ambush.RKM").c_str()));
  EXPECT_TRUE(ui.Shown("ScenarioNamePop"));
  EXPECT_EQ(Text("ScenarioNamePop"), u"Ambush");
  EXPECT_EQ(Text("ScenEdTitle").rfind(u"Ambush (", 0), 0u) << std::string(Text("ScenEdTitle").begin(), Text("ScenEdTitle").end());

  // Saved again under the same name, the popup is not brought back over the map.
  ui.Hide("ScenarioNamePop");
  ASSERT_TRUE(editor.SaveScenario((campaign + "/SCENARIOS/Ambush.RKM").c_str()));
  EXPECT_FALSE(ui.Shown("ScenarioNamePop"));
}

}  // namespace
}  // namespace editortest
