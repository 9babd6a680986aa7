// The scenario UI wizard on the game's own UI file: the title screen it exports and the
// texts it keeps, the questions it asks first, and the scenario name popup.
#include "editor/EditorPanelFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "editor/panels/ScenarioNamePopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace editortest {
namespace {

class ScenarioUIWizardTest : public EditorPanelFixture {
 protected:
  void SetUp() override {
    EditorPanelFixture::SetUp();
    campaign = testsupport::MakeTempDir("editor_wizard_campaign");
    seams.game.campaign = campaign;
    ScreenState(battle).mSetup.scenarioName = "Ridge";
    // Comes after the campaign and the scenario name are set, because the tags under which the
    // wizard's texts are stored contain that name.
    panels->UIWizard().Refresh();
  }
  // Replaces the whole text of a box and then fires the box's own event by hand, in place of a
  // user typing. The tests need both steps: the text is what gets exported, and the event tells
  // the panel of the edit.
  void Fill(const char* box, const char16_t* text) {
    ui.Find(box)->SetText(text);
    ui.Find(box)->FireEvent(ui.Find(box)->GetId(), 0, 0);
  }
  // The file name holds the scenario name in upper case, so Ridge is looked for as
  // SCENUI_RIDGE.TXT.
  std::string Exported() { return testsupport::ReadFileBytes(campaign + "/DATA/UI/SCENUI_RIDGE.TXT"); }
  std::string Golden(const char* name) {
    return testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/editor/golden/" + name);
  }
  std::string campaign;
};

// The cases run one after another on the same wizard and campaign, so the table checks after the
// loop see the last case's texts plus whatever tags the earlier cases left behind.
TEST_F(ScenarioUIWizardTest, TheTitleScreenForOneTwoAndFourLines) {
  struct TCase {
    const char* golden;
    const char16_t* lines[5];
  };
  const TCase cases[] = {
      {"SCENUI_ONE_LINE.TXT", {u"Hold the ridge.", u"", u"", u"", u""}},
      {"SCENUI_TWO_LINES.TXT", {u"Hold the ridge.", u"Until dusk.", u"", u"", u""}},
      // Lines 0 and 3 only: four lines' places, two boxes (a and d).
      {"SCENUI_LINES_A_AND_D.TXT", {u"Hold the ridge.", u"", u"  ", u"Until \"dusk\".", u""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    Fill("ScenEdUIWizardName", u"  The Ridge ");
    for (int i = 0; i < 5; ++i) Fill(("ScenEdUIWizardDesc" + std::to_string(i)).c_str(), c.lines[i]);
    EXPECT_TRUE(panels->UIWizard().IsDirty());
    // A direct call asks nothing and writes over the file of the case before; the question about
    // overwriting belongs to the button.
    ASSERT_TRUE(panels->UIWizard().Export());
    EXPECT_FALSE(panels->UIWizard().IsDirty());
    EXPECT_EQ(Exported(), Golden(c.golden));
  }
  // The texts went to the campaign's string table, which the store reads again.
  CStringStore table(campaign.c_str());
  // The blanks typed around the title are gone: "  The Ridge " is stored as "The Ridge".
  EXPECT_EQ(std::u16string(table.GetString("IDS_SCENARIO_Ridge")), u"The Ridge");
  // Box 0 uses the tag without a suffix; the later boxes add a letter, so box 1 is _b and box 3 is
  // _d.
  EXPECT_EQ(std::u16string(table.GetString("IDS_SCENARIO_DESC_Ridge")), u"Hold the ridge.");
  // Typed double quotes are stored as single ones, since the table file itself puts double quotes
  // around each text.
  EXPECT_EQ(std::u16string(table.GetString("IDS_SCENARIO_DESC_Ridge_d")), u"Until 'dusk'.");
  // Line 1 was filled once: its tag stays, emptied.
  EXPECT_EQ(std::u16string(table.GetString("IDS_SCENARIO_DESC_Ridge_b")), u"");
  // Box 2 was empty in two cases and held only blanks in the third. Blanks count as empty, so no
  // tag was ever made for it.
  EXPECT_FALSE(table.HasString("IDS_SCENARIO_DESC_Ridge_c"));
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_SCENARIO_Ridge")), u"The Ridge");
}

TEST_F(ScenarioUIWizardTest, ShownAgainTheWizardReadsTheStoredTexts) {
  strings.Set("IDS_SCENARIO_Ridge", u"The Ridge");
  strings.Set("IDS_SCENARIO_DESC_Ridge_c", u"Third line");
  // SetUp refreshed the wizard before these strings existed, so it has to be closed and shown
  // again to read them.
  ui.Hide("ScenEdUIWizard");
  ui.Show("ScenEdUIWizard");
  EXPECT_EQ(Text("ScenEdUIWizardName"), "The Ridge");
  EXPECT_EQ(Text("ScenEdUIWizardDesc2"), "Third line");
  EXPECT_EQ(Text("ScenEdUIWizardDesc0"), "");
  // An empty title box keeps the title the scenario has.
  Fill("ScenEdUIWizardName", u"");
  ASSERT_TRUE(panels->UIWizard().Export());
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_SCENARIO_Ridge")), u"The Ridge");
}

TEST_F(ScenarioUIWizardTest, ExportAsksFirstWhenItCannotOrWouldOverwrite) {
  // Not saved yet.
  ScreenState(battle).mSetup.scenarioName = "?New";
  // The leading question mark in the name is what makes the scenario count as not saved yet.
  ui.Press("ScenEdUIWizardExportButton");
  ASSERT_EQ(seams.ui.errorTexts.size(), 1u);
  EXPECT_EQ(seams.ui.errorTexts.back(), u"Save the scenario before you export its title screen.");
  // A name that cannot be a file name.
  ScreenState(battle).mSetup.scenarioName = "../Up";
  ui.Press("ScenEdUIWizardExportButton");
  EXPECT_EQ(seams.ui.errorTexts.size(), 2u);
  // Neither refusal got as far as creating the output folder.
  EXPECT_FALSE(std::filesystem::exists(campaign + "/DATA"));

  ScreenState(battle).mSetup.scenarioName = "Ridge";
  Fill("ScenEdUIWizardDesc0", u"First");
  ui.Press("ScenEdUIWizardExportButton");
  // No file exists yet, so the first export goes through without a question.
  EXPECT_TRUE(seams.ui.confirmTexts.empty());
  ASSERT_NE(Exported(), "");
  // Known content in the file shows whether a later press really wrote: it must survive the answer
  // 0 and be gone after the answer 1.
  testsupport::WriteFileBytes(campaign + "/DATA/UI/SCENUI_RIDGE.TXT", "by hand");
  ui.Press("ScenEdUIWizardExportButton");
  ASSERT_EQ(seams.ui.confirmTexts.size(), 1u);
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"Save over this game?");
  seams.ui.confirm(0);
  EXPECT_EQ(Exported(), "by hand");
  ui.Press("ScenEdUIWizardExportButton");
  seams.ui.confirm(1);
  EXPECT_NE(Exported(), "by hand");
}

TEST_F(ScenarioUIWizardTest, AUIFileThatCannotBeWrittenLeavesTheWizardDirty) {
  // A plain file called DATA keeps the folder DATA/UI from being created, so the write fails
  // whatever the permissions are.
  testsupport::WriteFileBytes(campaign + "/DATA", "a file where the folder should be");
  Fill("ScenEdUIWizardDesc0", u"First");
  EXPECT_FALSE(panels->UIWizard().Export());
  // The flag stays set after a failed export, so closing the wizard still asks about the changes.
  EXPECT_TRUE(panels->UIWizard().IsDirty());
  EXPECT_EQ(testsupport::ReadFileBytes(campaign + "/DATA"), "a file where the folder should be");
}

TEST_F(ScenarioUIWizardTest, ClosingWithChangesAsksFirst) {
  ui.Press("ScenEdUIWizardExit");
  EXPECT_FALSE(ui.Shown("ScenEdUIWizard"));
  EXPECT_TRUE(seams.ui.confirmTexts.empty());

  // Brings the closed window back with no changes pending; the check below that answer 0 leaves it
  // shown depends on this.
  panels->UIWizard().Refresh();
  Fill("ScenEdUIWizardDesc4", u"changed");
  ui.Press("ScenEdUIWizardExit");
  ASSERT_EQ(seams.ui.confirmTexts.size(), 1u);
  EXPECT_EQ(seams.ui.confirmTexts.back(), u"Close without exporting the changes?");
  seams.ui.confirm(0);
  EXPECT_TRUE(ui.Shown("ScenEdUIWizard"));
  ui.Press("ScenEdUIWizardExit");
  seams.ui.confirm(1);
  EXPECT_FALSE(ui.Shown("ScenEdUIWizard"));
  // Answer 1 drops the changes along with the window.
  EXPECT_FALSE(panels->UIWizard().IsDirty());
}

// The popup tries the scenario's own title first, then for a mission name the first description
// line of that number (mission7 reads the tag with SCENARIO7_a), and falls back to the bare name.
TEST_F(ScenarioUIWizardTest, TheNamePopupShowsTheTitleOrTheMissionsLine) {
  strings.Set("IDS_SCENARIO_Ridge", u"The Ridge");
  strings.Set("IDS_SCENARIO_DESC_SCENARIO7_a", u"Mission seven");
  struct TCase {
    const char* name;
    const char* shown;
  };
  const TCase cases[] = {{"Ridge", "The Ridge"},
                         {"mission7", "Mission seven"},
                         {"MISSION8", "MISSION8"},   // no line for mission 8
                         {"Other", "Other"}};
  for (const TCase& c : cases) {
    // Hidden before each case, so that finding it shown proves this call opened it and not the one
    // before.
    ui.Hide("ScenarioNamePop");
    ScreenState(battle).mSetup.scenarioName = c.name;
    panels->ShowScenarioName();
    EXPECT_TRUE(ui.Shown("ScenarioNamePop")) << c.name;
    EXPECT_EQ(Text("ScenarioNamePop"), c.shown);
  }
}

}  // namespace
}  // namespace editortest
