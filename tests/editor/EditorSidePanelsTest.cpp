// The editor's side panels: the bonus scripts offered and the side's slots, the AI team data,
// the map-wide style buttons and the conversion, the copy options and the copy itself, and
// the new-scenario panel's OK.
#include "editor/EditorFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "support/TestPaths.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"
#include "world/units/SquadAppearance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace editortest {
namespace {

class EditorSidePanelsTest : public EditorFixture {
 protected:
  ~EditorSidePanelsTest() override {
    if (gTileSets == &sets) gTileSets = nullptr;
  }
  // Empty bonus scripts named `names` in `folder`/BONUS of the test's folder.
  void Scripts(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) testsupport::WriteFileBytes(root + "/" + folder + "/BONUS/" + name, "");
  }
  std::vector<std::string> Offered() {
    battle->FillScenEdBonusList();
    return ScreenState(battle).mScenEdBonusNames;
  }

  CTileSets sets;
};

TEST_F(EditorSidePanelsTest, TheCampaignsBonusScriptsComeFirstAndTheCoresFillUpTo48) {
  seams.game.campaign = "CAMP";
  std::vector<std::string> many;
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "b%02d.bsf", i);
    many.push_back(name);
  }
  Scripts("CAMP", many);
  Scripts("CORE", {"CORE1.BSF"});
  std::vector<std::string> offered = Offered();
  ASSERT_EQ(offered.size(), 48u);
  EXPECT_EQ(offered.front(), "B00.BSF");
  EXPECT_EQ(offered.back(), "B47.BSF");

  // A core script of a campaign script's name (in another case) is listed once; a name too
  // long for a slot keeps its place under a stand-in.
  seams.game.campaign = "CAMP2";
  Scripts("CAMP2", {"Barrage.bsf", std::string(70, 'L') + ".BSF"});
  Scripts("CORE", {"BARRAGE.BSF"});
  offered = Offered();
  EXPECT_EQ(offered, (std::vector<std::string>{"BARRAGE.BSF", "*Filename too long*", "CORE1.BSF"}));
}

TEST_F(EditorSidePanelsTest, TheBonusToolFillsTheSidesSixteenSlotsAndCountsThem) {
  Scripts("CORE", {"SMOKE.BSF", "BARRAGE.BSF"});
  battle->FillScenEdBonusList();
  ScreenState(battle).mEditorTool = 3;
  ScreenState(battle).mEditorSide = 1;
  battle->EditMode().RefreshScenEdUI();
  ASSERT_EQ(Rows("ScenEdTileList"), (std::vector<std::u16string>{u"BARRAGE.BSF", u"SMOKE.BSF"}));
  CBattleMap& map = *battle->GetMap();
  for (int i = 0; i < 17; ++i) Choose("ScenEdTileList", 1);
  EXPECT_EQ(map.mBonusCount[1], 16u);
  EXPECT_EQ(map.mBonusCount[0], 0u);
  EXPECT_EQ(Rows("ScenEdTileList")[1], u"16x SMOKE.BSF");
  EXPECT_EQ(List("ScenEdTileList").GetItem(1).colour, EDITOR_ROW_ON_MAP);
  // The other click takes one away.
  Choose("ScenEdTileList", 1, 1);
  EXPECT_EQ(map.mBonusCount[1], 15u);
  EXPECT_EQ(Rows("ScenEdTileList")[1], u"15x SMOKE.BSF");
  EXPECT_EQ(Rows("ScenEdTileList")[0], u"BARRAGE.BSF");
}

TEST_F(EditorSidePanelsTest, TheSquadTextureRowsAreTheVariantsTheTemplateHas) {
  const std::uint32_t walker = Template("WALKER");
  for (const char* folder : {"DESERT", "SNOW"})
    testsupport::WriteFileBytes(root + "/DATA/BATTLE/UNITTEXTURES/" + folder + "/KEEP.TXT", "");
  testsupport::WriteFileBytes(root + "/DATA/BATTLE/UNITTEXTURES/DESERT/WALKER.DDS", "x");
  CSquadAppearance& looks = battle->SquadAppearance();
  looks.SetTemplateTextureName(walker, "WALKER.DDS");
  const std::uint8_t desert = looks.FindFolder("DESERT");
  ASSERT_NE(desert, 0);
  battle->GetMap()->mSquadTextures[walker] = desert;
  ScreenState(battle).mEditorTool = 2;
  ui.Show("ScenEdSquadTex");
  battle->EditMode().RefreshScenEdUI();
  Choose("ScenEdTileList", 0);   // the walker's row (the scout's is the other)
  ASSERT_EQ(ScreenState(battle).mEditorTileDef, static_cast<std::int32_t>(walker));
  // Its own textures, then only the variant whose folder has its texture; the map's choice
  // selected.
  EXPECT_EQ(Data("ScenEdSquadTexList"), (std::vector<std::int32_t>{0, desert}));
  EXPECT_EQ(Rows("ScenEdSquadTexList")[1], u"DESERT");
  EXPECT_EQ(List("ScenEdSquadTexList").GetSelectedIndex(), 1);
  Choose("ScenEdSquadTexList", 0);
  EXPECT_EQ(battle->GetMap()->mSquadTextures[walker], 0);
  EXPECT_EQ(List("ScenEdSquadTexList").GetSelectedIndex(), 0);
}

TEST_F(EditorSidePanelsTest, TheAIDataStaysWithinItsBounds) {
  MapAITeam& team0 = battle->GetMap()->mAITeams[0][0];
  team0.d[0] = 22;
  struct {
    const char* control;
    bool shift;
    const char16_t* target;   // the shown target point afterwards
  } presses[] = {
      {"ScenData0UP", false, u"23"}, {"ScenData0UP", false, u"23"}, {"ScenData0DOWN", true, u"13"},
      {"ScenData0DOWN", true, u"3"}, {"ScenData0DOWN", true, u""},  {"ScenData0UP", false, u"0"},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.control);
    seams.input.held.clear();
    if (p.shift) seams.input.held.insert(BATTLE_KEY_SHIFT);
    Press(p.control);
    const std::u16string shown = Text("ScenData0");
    // Without strings the label is ": <point>", and ": " for none.
    EXPECT_EQ(shown, u": " + std::u16string(p.target));
  }
  seams.input.held.clear();

  // Teams wrap within 0..7; the AI point goes round 0..23.
  Press("ScenDataTeamDown");
  EXPECT_EQ(editor.State().team, 7);
  Press("ScenDataTeamUp");
  EXPECT_EQ(editor.State().team, 0);
  editor.State().aiPoint = 23;
  Press("ScenDataPoint");
  EXPECT_EQ(editor.State().aiPoint, 0);
  EXPECT_EQ(Text("ScenDataPoint"), u": 0");
  // The place button arms the next map click for that point, and the click stores it.
  Press("ScenDataPointPlace");
  EXPECT_EQ(ScreenState(battle).mAIPointPlacing, 0);
  battle->EditMode().OnEditorClick(0x201, 30, 31, false);
  EXPECT_EQ(battle->GetMap()->mAIPoints[0].x, 30);
  EXPECT_EQ(battle->GetMap()->mAIPoints[0].y, 31);
  EXPECT_EQ(ScreenState(battle).mAIPointPlacing, -1);
}

TEST_F(EditorSidePanelsTest, TheStyleButtonsSkipTheAnyStyleValueAndConvertNeedsAnotherStyle) {
  gTileSets = &sets;   // NOSTYLE 0, GENERIC 1
  CBattleMap& map = *battle->GetMap();
  std::snprintf(map.mStyle, sizeof map.mStyle, "GENERIC");
  // Two styles: the buttons do nothing.
  Press("ScenEdMoreButton");
  EXPECT_EQ(editor.State().chosenStyle, 1u);
  EXPECT_TRUE(PressPanel("ScenEdMoreStyleUp"));
  EXPECT_EQ(editor.State().chosenStyle, 1u);

  const std::uint32_t temperate = sets.FindStyle("TEMPERATE", true);
  const std::uint32_t winter = sets.FindStyle("WINTER", true);
  std::snprintf(map.mStyle, sizeof map.mStyle, "TEMPERATE");
  Press("ScenEdMoreButton");
  EXPECT_EQ(editor.State().chosenStyle, temperate);
  EXPECT_FALSE(ui.Find("ScenEdMoreConvertButton")->IsEnabled());
  const std::uint32_t up[] = {winter, temperate, winter};
  for (std::uint32_t expected : up) {
    PressPanel("ScenEdMoreStyleUp");
    EXPECT_EQ(editor.State().chosenStyle, expected);
  }
  PressPanel("ScenEdMoreStyleDown");
  EXPECT_EQ(editor.State().chosenStyle, temperate);
  PressPanel("ScenEdMoreStyleDown");
  EXPECT_EQ(editor.State().chosenStyle, winter);
  EXPECT_TRUE(ui.Find("ScenEdMoreConvertButton")->IsEnabled());

  EXPECT_TRUE(PressPanel("ScenEdMoreConvertButton"));
  EXPECT_STREQ(map.mStyle, "WINTER");
  EXPECT_EQ(ScreenState(battle).mStyleIndex, winter);
  EXPECT_FALSE(ui.Find("ScenEdMoreConvertButton")->IsEnabled());
}

TEST_F(EditorSidePanelsTest, TheCopyOptionsAreThreeBitsAndTheCopyTakesTheChosenCorners) {
  struct {
    const char* control;
    std::int32_t flags;
  } flips[] = {{"ScenEdCopyUnitsButton", 4}, {"ScenEdCopyObjectsButton", 6}, {"ScenEdCopyTilesButton", 7},
               {"ScenEdCopyUnitsButton", 3}};
  for (const auto& f : flips) {
    EXPECT_TRUE(PressPanel(f.control));
    EXPECT_EQ(seams.game.options["EditorCopyFlags"], f.flags) << f.control;
  }

  // The corners are chosen on the map, in any order; the copy takes their rectangle.
  EXPECT_TRUE(PressPanel("ScenEdCopyButton"));
  battle->EditMode().OnEditorClick(0x201, 30, 24, false);
  EXPECT_FALSE(ScreenState(battle).mCopySelected);
  battle->EditMode().OnEditorClick(0x201, 20, 21, false);
  EXPECT_TRUE(ScreenState(battle).mCopySelected);
  battle->EditMode().OnEditorClick(0x201, 31, 25, false);   // the nearer corner moves
  EXPECT_EQ(ScreenState(battle).mCopyCorners[0][0], 31);
  EXPECT_EQ(ScreenState(battle).mCopyCorners[1][0], 20);
  EXPECT_TRUE(PressPanel("ScenEdCopyCopyButton"));
  CClipboard& clipboard = editor.SidePanels().Clipboard();
  EXPECT_EQ(clipboard.GetWidth(), 12);
  EXPECT_EQ(clipboard.GetHeight(), 5);
  EXPECT_FALSE(ScreenState(battle).mCopySelected);
  EXPECT_EQ(ScreenState(battle).mCopyCornerStep, 0);
}

TEST_F(EditorSidePanelsTest, NewScenariosOKMakesTheMapOfThePanelsSize) {
  ASSERT_TRUE(ui.LoadFile((worldtest::RealDataFolder() + "/DATA/UI/NEWSCEN.TXT").c_str()));
  ScreenState(battle).mNewScenario.width = 20;
  ScreenState(battle).mNewScenario.height = 20;
  ScreenState(battle).mNewScenario.offsetX = ScreenState(battle).mNewScenario.offsetY = 0;
  Press("NewScenOK");
  EXPECT_EQ(battle->GetMap()->GetWidth(), 52);
  EXPECT_EQ(battle->GetMap()->GetHeight(), 52);
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 1);
}

}  // namespace
}  // namespace editortest
