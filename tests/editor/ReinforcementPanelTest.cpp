// The reinforcement panel on the game's own UI file: its controls change the group edited,
// and the export writes the group's fragment to the first free file.
#include "editor/EditorPanelFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/UserFile.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace editortest {
namespace {

// Drives the reinforcement panel and checks what its controls do to the map's group entries, the
// editor's state and the string store. The set-up makes reinforcements the current tool and
// refreshes the panels, which shows this one on side 0, group 0. Presses and typing then act on
// the entry picked by the editor's side and the panel's group. The export tests go on to the file
// written in the user folder and the popup that reports the result.
class ReinforcementPanelTest : public EditorPanelFixture {
 protected:
  void SetUp() override {
    EditorPanelFixture::SetUp();
    // The exit button returns to this tool, so it has to differ from the reinforcement tool.
    ScreenState(battle).mEditorPreviousTool = 1;
    ScreenState(battle).mEditorTool = EDITOR_TOOL_REINFORCEMENTS;
    panels->RefreshForTool(EDITOR_TOOL_REINFORCEMENTS);
  }
  // Gives the map's own entry by reference, so tests can both prepare a group and see what the
  // panel did to it.
  ReinforcementEntry& Group(std::int32_t side, std::int32_t group) {
    return battle->GetMap()->mReinforcements[side][group];
  }
  std::string Export(std::int32_t n) {
    char path[KERNEL_MAX_PATH];
    EXPECT_TRUE(UserFilePath(("REINFORCEMENTS" + std::to_string(n) + ".BSF").c_str(), path));
    return testsupport::ReadFileBytes(path);
  }
};

TEST_F(ReinforcementPanelTest, ShownWithTheGroupOfTheEditorsSide) {
  EXPECT_TRUE(ui.Shown("ScenEdReinf"));
  EXPECT_EQ(Text("ScenEdReinfSide"), "Side: 0");
  EXPECT_EQ(Text("ScenEdReinfGroup"), "Group: 0");
  EXPECT_EQ(Text("ScenEdReinfTurn"), "Turn: 0");
  EXPECT_EQ(Text("ScenEdReinfCamera"), "No");
  // Another tool hides it.
  panels->RefreshForTool(0);
  EXPECT_FALSE(ui.Shown("ScenEdReinf"));
}

TEST_F(ReinforcementPanelTest, GroupWrapsTurnStaysInRangeCameraAndSideToggle) {
  // Groups run from 0 to 7, so one step back from 0 lands on 7.
  ui.Press("ScenEdReinfGroupPrev");
  EXPECT_EQ(panels->Reinforcements().GetGroup(), 7);
  ui.Press("ScenEdReinfGroupNext");
  EXPECT_EQ(panels->Reinforcements().GetGroup(), 0);

  ui.Press("ScenEdReinfTurnPrev");
  EXPECT_EQ(Group(0, 0).turn, 0);
  // 0x7FFFFFFC is 2147483644. The first press reaches the highest turn, 2147483645, and the second
  // changes nothing.
  Group(0, 0).turn = 0x7FFFFFFC;
  ui.Press("ScenEdReinfTurnNext");
  ui.Press("ScenEdReinfTurnNext");
  EXPECT_EQ(Group(0, 0).turn, 0x7FFFFFFD);
  EXPECT_EQ(Text("ScenEdReinfTurn"), "Turn: 2147483645");

  ui.Press("ScenEdReinfCameraNext");
  EXPECT_EQ(Group(0, 0).camera, 1);
  EXPECT_EQ(Text("ScenEdReinfCamera"), "Yes");
  ui.Press("ScenEdReinfCameraPrev");
  EXPECT_EQ(Group(0, 0).camera, 0);

  // There are two sides, so a step back from 0 gives 1. The group number stays, and the next turn
  // press changes group 0 of side 1.
  ui.Press("ScenEdReinfSidePrev");
  EXPECT_EQ(ScreenState(battle).mEditorSide, 1);
  EXPECT_EQ(pointRefreshes, 1);
  ui.Press("ScenEdReinfTurnNext");
  EXPECT_EQ(Group(1, 0).turn, 1);
  ui.Press("ScenEdReinfSideNext");
  EXPECT_EQ(ScreenState(battle).mEditorSide, 0);
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 1);
}

TEST_F(ReinforcementPanelTest, ATypedMessageGetsTheFirstFreeTagAndKeepsIt) {
  ui.Press("ScenEdReinfGroupNext");
  TypeInto("ScenEdReinfMessage", u"Help");
  EXPECT_STREQ(Group(0, 1).tag, "IDS_AUTO_REINF_0_BP0TEXT");
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_AUTO_REINF_0_BP0TEXT")), u"Help");
  // The group already has a tag, so the longer text replaces the one stored under it and no second
  // number is used up.
  TypeInto("ScenEdReinfMessage", u" is near");
  EXPECT_STREQ(Group(0, 1).tag, "IDS_AUTO_REINF_0_BP0TEXT");
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_AUTO_REINF_0_BP0TEXT")), u"Help is near");
  // Another group's message takes the next number; back on the first the box shows its text.
  ui.Press("ScenEdReinfGroupNext");
  EXPECT_EQ(Text("ScenEdReinfMessage"), "");
  TypeInto("ScenEdReinfMessage", u"More");
  EXPECT_STREQ(Group(0, 2).tag, "IDS_AUTO_REINF_1_BP0TEXT");
  ui.Press("ScenEdReinfGroupPrev");
  EXPECT_EQ(Text("ScenEdReinfMessage"), "Help is near");
  // Emptied, the tag stays with an empty text.
  Clear("ScenEdReinfMessage");
  EXPECT_STREQ(Group(0, 1).tag, "IDS_AUTO_REINF_0_BP0TEXT");
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_AUTO_REINF_0_BP0TEXT")), u"");
}

TEST_F(ReinforcementPanelTest, AMessageTagThatIsNoPlainNameIsNotStored) {
  // The tag is put straight into the entry, as the panel itself only makes tags from the fixed
  // prefix and suffix.
  std::snprintf(Group(0, 0).tag, sizeof Group(0, 0).tag, "%s", "IDS_X/../Y");
  TypeInto("ScenEdReinfMessage", u"x");
  EXPECT_FALSE(gStringStore->HasString("IDS_X/../Y"));
}

TEST_F(ReinforcementPanelTest, ExportWritesTheGroupsUnitsToTheFirstFreeFile) {
  // Group 0 of side 1: a tank carrying a walker, and a walker; another group's unit stays out.
  CUnit& tank = Unit(1, 0, 1, 30, 31);
  // The bits above bit 0 hold the group number plus one, with 0 for no group: 1 << 1 means group
  // 0, and 2 << 1 further down means group 1.
  tank.mReinforcement = 1 << 1;
  CUnit& carried = Unit(1, 1, 0, 40, 40);   // aboard: its own tile does not count
  carried.mReinforcement = 1 << 1;
  // The carrier is named by its unit index, here the tank at index 0. The export places the walker
  // at the tank's 30, 31 instead of its own 40, 40.
  carried.mCarrier = 0;
  CUnit& walker = Unit(1, 2, 0, 33, 31);
  // Bit 0 is set as well and must not affect which group the unit is in.
  walker.mReinforcement = (1 << 1) | 1;
  walker.mMen[0].heading = 270;
  walker.mTeam = 1;
  Unit(1, 3, 0, 35, 35).mReinforcement = 2 << 1;
  ScreenState(battle).mEditorSide = 1;
  Group(1, 0).turn = 3;
  Group(1, 0).camera = 1;
  // With number 0 taken the export has to go to file 1; the last check makes sure that file 0 was
  // left alone.
  testsupport::WriteFileBytes(docs + "/My Games/Salient/REINFORCEMENTS0.BSF", "taken");

  ui.Press("ScenEdReinfExportButton");
  const std::string text = Export(1);
  // The script counts half-turns, two to a turn plus the side: turn 3 of side 1 is 3 * 2 + 1 = 7.
  EXPECT_NE(text.find("\tif (GetTurn() == 7)\n"), std::string::npos) << text;
  // A unit aboard is written right after its carrier, with 8 in the place of the direction.
  EXPECT_NE(text.find("\t\tid = PlaceUnit(30, 31, 0, 1, 0, \"TANK\")\n\t\tPlaceUnit(30, 31, 8, 1, 0, \"WALKER\")\n"),
            std::string::npos)
      << text;
  // The direction is in steps of 45 degrees, so heading 270 becomes 6. The two numbers after it
  // are side 1 and team 1.
  EXPECT_NE(text.find("\t\tid = PlaceUnit(33, 31, 6, 1, 1, \"WALKER\")\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(35, 35"), std::string::npos) << text;
  EXPECT_TRUE(ui.Shown("HelpPopup"));
  EXPECT_EQ(Text("HelpPopupText").rfind("The reinforcement script was written to ", 0), 0u);
  EXPECT_NE(Text("HelpPopupText").find("REINFORCEMENTS1.BSF"), std::string::npos);
  EXPECT_EQ(Export(0), "taken");
}

TEST_F(ReinforcementPanelTest, AnExportThatCannotBeWrittenSaysSo) {
  struct TCase {
    const char* what;
    std::int32_t turn;
    bool blockFolder;
  };
  // Turn 0x7FFFFFFD is one the panel accepts, but doubled it is 4294967290, more than a signed
  // 32-bit number holds.
  const TCase cases[] = {{"a half-turn beyond 32 bits", 0x7FFFFFFD, false}, {"no user folder to write in", 3, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = testsupport::MakeTempDir("editor_blocked");
    // A plain file named like the folder keeps the folders below it from being made.
    if (c.blockFolder) testsupport::WriteFileBytes(root + "/My Games", "a file where the folder should be");
    testsupport::ScopedEnv elsewhere("SALIENT_DOCUMENTS", root.c_str());
    Group(0, 0).turn = c.turn;
    // Hidden first, so that the popup seen afterwards comes from this case's export.
    ui.Hide("HelpPopup");
    EXPECT_FALSE(panels->Reinforcements().Export());
    EXPECT_TRUE(ui.Shown("HelpPopup"));
    EXPECT_EQ(Text("HelpPopupText"), "The reinforcement script could not be written.");
    EXPECT_FALSE(std::filesystem::exists(root + "/My Games/Salient/REINFORCEMENTS0.BSF"));
  }
}

TEST_F(ReinforcementPanelTest, ExitGoesBackToThePreviousToolAndAdvancedShowsItsHelp) {
  ui.Press("ScenEdReinfAdvancedButton");
  EXPECT_TRUE(panels->Reinforcements().IsAdvanced());
  EXPECT_TRUE(ui.Find("ScenEdReinfAdvancedBack")->IsVisible());
  ui.Press("ScenEdReinfAdvancedButton");
  EXPECT_FALSE(ui.Find("ScenEdReinfAdvancedBack")->IsVisible());
  ui.Press("ScenEdReinfExitButton");
  EXPECT_EQ(ScreenState(battle).mEditorTool, 1);
  // The main panel is told once, with the tool gone back to.
  EXPECT_EQ(mainRefreshes, std::vector<std::int32_t>{1});
}

// The groups are the scenario's: a resize (or a size the map refuses) keeps them with their
// message; a new scenario starts without them, its first message taking the first tag again.
TEST_F(ReinforcementPanelTest, AResizedScenarioKeepsItsGroupsANewOneStartsWithout) {
  TypeInto("ScenEdReinfMessage", u"Help");
  ui.Press("ScenEdReinfTurnNext");
  ui.Press("ScenEdReinfCameraNext");
  const auto kept = [this] {
    EXPECT_STREQ(Group(0, 0).tag, "IDS_AUTO_REINF_0_BP0TEXT");
    EXPECT_EQ(Group(0, 0).turn, 1);
    EXPECT_EQ(Group(0, 0).camera, 1);
    EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_AUTO_REINF_0_BP0TEXT")), u"Help");
  };
  // The call asks for a new scenario, which would drop the groups, so the refusal has to come
  // before anything is cleared.
  ScreenState(battle).mNewScenario = {0, 0, 300, 30, 0};
  ASSERT_FALSE(battle->EditMode().NewScenario(false));
  kept();
  ScreenState(battle).mNewScenario = {0, 0, 40, 40, 0};
  ASSERT_TRUE(battle->EditMode().NewScenario(true));
  kept();

  // The accepted 40 by 40 size is still set, so only the argument differs from the resize: true
  // keeps the groups, false drops them.
  ASSERT_TRUE(battle->EditMode().NewScenario(false));
  EXPECT_STREQ(Group(0, 0).tag, "");
  EXPECT_EQ(Group(0, 0).turn, 0);
  EXPECT_EQ(Group(0, 0).camera, 0);
  // The old text must leave the store too, or its tag would still count as taken and the next
  // message would get number 1.
  EXPECT_FALSE(gStringStore->HasString("IDS_AUTO_REINF_0_BP0TEXT"));
  panels->RefreshForTool(EDITOR_TOOL_REINFORCEMENTS);
  EXPECT_EQ(Text("ScenEdReinfMessage"), "");
  ui.Press("ScenEdReinfGroupNext");
  TypeInto("ScenEdReinfMessage", u"More");
  EXPECT_STREQ(Group(0, 1).tag, "IDS_AUTO_REINF_0_BP0TEXT");
}

}  // namespace
}  // namespace editortest
