// The achievement dialog on the game's own UI file, over a battle of the flow fixture whose
// map keeps goals as the editor's map does: new and deleted goals, typed counts and names,
// the pickers, the announcement, and the achievements the scenario script holds by hand.
#include "editor/EditorPanelFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/StringStore.h"
#include "editor/achievements/AchievementEditor.h"
#include "editor/achievements/AchievementGoals.h"
#include "editor/scenario/ScenarioSave.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace editortest {
namespace {

class AchievementEditorTest : public EditorPanelFixture {
 protected:
  void SetUp() override {
    EditorPanelFixture::SetUp();
    ASSERT_TRUE(ui.LoadFile((testsupport::SourceDir() + "/data/CORE/UI/SCENEDACH.TXT").c_str()));
    panels->Attach();
    ASSERT_EQ(gSideArena, arena.get());
    // WALKER is side 0's, TANK side 1's.
    arena->GetSquadTemplate(0).mMadeBy = 1;
    arena->GetSquadTemplate(1).mMadeBy = 2;
    Map().mGoalBlock = std::make_unique<TAutoAchievementGoal[]>(MAX_MAP_GOALS);
    ui.Show("ScenEdAch");
  }
  CBattleMap& Map() { return *battle->GetMap(); }
  CAchievementEditor& Dialog() { return panels->Achievements(); }
  TAutoAchievementGoal& Goal(std::uint32_t g) { return Map().mGoalBlock[g]; }
  CUIListBox& List(const char* name) {
    auto* list = dynamic_cast<CUIListBox*>(ui.Find(name));
    EXPECT_TRUE(list) << name;
    return *list;
  }
  std::vector<std::string> Rows(const char* name) {
    std::vector<std::string> rows;
    CUIListBox& list = List(name);
    for (std::int32_t r = 0; r < list.GetItemCount(); ++r) rows.push_back(uitest::Narrow(list.GetItem(r).text.GetText()));
    return rows;
  }
  // Whether every row can be under the pointer: a list row is hit only when it has a tooltip.
  bool EveryRowHasATooltip(const char* name) {
    CUIListBox& list = List(name);
    for (std::int32_t r = 0; r < list.GetItemCount(); ++r) {
      if (list.GetItem(r).tooltip.IsEmpty()) return false;
    }
    return list.GetItemCount() > 0;
  }
  std::string Selected(const char* name) {
    const CUIListBoxItem* row = List(name).GetSelectedItem();
    return row ? uitest::Narrow(row->text.GetText()) : "<none>";
  }
  // A row of a list chosen as a click on it gives.
  void Choose(const char* name, std::int32_t row) {
    CUIListBox& list = List(name);
    list.SetSelected(row);
    list.FireEvent(list.GetId(), 0, row);
  }
  // A row of the picker chosen by its text.
  void Pick(const std::string& text) {
    const std::vector<std::string> rows = Rows("ScenAdAchParamList");
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r] == text) return Choose("ScenAdAchParamList", static_cast<std::int32_t>(r));
    }
    ADD_FAILURE() << "no picker row " << text;
  }
  // A box holding a whole text at once (as a paste leaves it), and its event.
  void Enter(const char* box, const char16_t* text) {
    CUIObject* object = ui.Find(box);
    ASSERT_TRUE(object) << box;
    object->SetText(text);
    object->FireEvent(object->GetId(), 0, 0);
  }
  std::string Str(const std::string& tag) {
    return gStringStore->HasString(tag.c_str()) ? uitest::Narrow(gStringStore->GetString(tag.c_str())) : "<none>";
  }
  bool Visible(const char* name) {
    CUIObject* object = ui.Find(name);
    return object && object->IsVisible();
  }
  bool Enabled(const char* name) { return ui.Find(name)->IsEnabled(); }
  // Goal g made a goal of the type through the type picker.
  void SetType(std::uint32_t g, const char* typeText) {
    Choose("ScenEdAchAchList", static_cast<std::int32_t>(g));
    ui.Press("ScenEdAchTypeButton");
    Pick(typeText);
  }
  // The hand-written achievement FUNCTIONs of the scenario script, as the set-up collects them.
  void Scripted(const std::vector<const char*>& names) {
    std::memset(ScreenState(battle).mAchievementSlots, 0, sizeof ScreenState(battle).mAchievementSlots);
    for (std::size_t s = 0; s < names.size(); ++s) std::snprintf(ScreenState(battle).mAchievementSlots[s].name, 52, "%s", names[s]);
  }
};

TEST_F(AchievementEditorTest, NewGoalsTakeFreshTagsUntilFiveAreMade) {
  EXPECT_TRUE(Rows("ScenEdAchAchList").empty());
  EXPECT_FALSE(Visible("ScenEdAchLower"));
  EXPECT_FALSE(Enabled("ScenEdAchDeleteButton"));
  // A description of a saved scenario holds its number.
  gStringStore->SetString("IDS_ACH_AUTO_1", u"Hold 3 VPs");
  std::vector<std::string> tags;
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Enabled("ScenEdAchNewButton"));
    ui.Press("ScenEdAchNewButton");
    tags.push_back(Goal(static_cast<std::uint32_t>(i)).tag);
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"AUTO_0", "AUTO_2", "AUTO_3", "AUTO_4", "AUTO_5"}));
  EXPECT_EQ(Map().mGoalCount, 5u);
  EXPECT_FALSE(Enabled("ScenEdAchNewButton"));
  ui.Press("ScenEdAchNewButton");
  EXPECT_EQ(Map().mGoalCount, 5u);
  // The last made is chosen: a hold of one VP, described under its tag.
  EXPECT_EQ(Dialog().SelectedGoal(), 4);
  EXPECT_EQ(Selected("ScenEdAchAchList"), "Hold 1 VP");
  EXPECT_EQ(uitest::Narrow(List("ScenEdAchAchList").GetItem(4).tooltip.GetText()), "ACHIEVEMENT_AUTO_5");
  EXPECT_TRUE(EveryRowHasATooltip("ScenEdAchAchList"));
  EXPECT_EQ(Goal(4).type, 0);
  EXPECT_EQ(Goal(4).prop[GOAL_PROP_COUNT], 1u);
  EXPECT_EQ(Str("IDS_ACH_AUTO_5"), "Hold 1 VP");
  EXPECT_TRUE(Visible("ScenEdAchLower"));
  EXPECT_TRUE(Enabled("ScenEdAchDeleteButton"));
  EXPECT_EQ(Text("ScenEdAchTypeButton"), "Hold VP total");
  EXPECT_EQ(Text("ScenEdAchParam0Label"), "Number");
  EXPECT_EQ(Text("ScenEdAchParam0Text"), "1");
  EXPECT_EQ(ScreenState(battle).mEditorUnsaved, 1);
}

TEST_F(AchievementEditorTest, DeletingTheMiddleOfThreeKeepsTheOthersInOrderAndTakesItsTexts) {
  for (int i = 0; i < 3; ++i) ui.Press("ScenEdAchNewButton");
  SetType(1, "Kill units");
  TypeInto("ScenEdAchMessageText", u"Got them");
  const std::string message = Goal(1).message;
  EXPECT_EQ(message, "IDS_AUTO_ACH_0_BHEAD0TEXT");
  EXPECT_EQ(Str(message), "Got them");
  Choose("ScenEdAchAchList", 1);
  ui.Press("ScenEdAchDeleteButton");
  EXPECT_EQ(Map().mGoalCount, 2u);
  EXPECT_STREQ(Goal(0).tag, "AUTO_0");
  EXPECT_STREQ(Goal(1).tag, "AUTO_2");
  EXPECT_STREQ(Goal(2).tag, "");
  EXPECT_EQ(Rows("ScenEdAchAchList"), (std::vector<std::string>{"Hold 1 VP", "Hold 1 VP"}));
  EXPECT_EQ(Str("IDS_ACH_AUTO_1"), "<none>");
  EXPECT_EQ(Str(message), "<none>");
  EXPECT_EQ(Dialog().DeletedTags(), std::vector<std::string>{"AUTO_1"});
  // Nothing is chosen after a delete: another press deletes nothing.
  EXPECT_FALSE(Visible("ScenEdAchLower"));
  ui.Press("ScenEdAchDeleteButton");
  EXPECT_EQ(Map().mGoalCount, 2u);
}

TEST_F(AchievementEditorTest, TypedCountsAreKeptWithinTheKindsLimits) {
  struct TCase {
    const char* type;
    const char16_t* typed;
    bool whole;  // the box holds the text at once rather than typed key by key
    std::uint32_t count;
    const char* description;
  };
  const TCase cases[] = {
      {"Hold VP total", u"20", false, 8, "Hold 8 VPs"},
      {"Hold VP total", u"0", false, 1, "Hold 1 VP"},
      {"Hold VP total", u"x", true, 1, "Hold 1 VP"},
      {"Kill units", u"200", false, 64, "Kill at least 64 units"},
      {"Kill units", u"-5", true, 64, "Kill at least 64 units"},
      {"Lose fewer units", u"3", false, 3, "Lose less than 3 units"},
      {"Capture VP total", u"-1", true, 8, "Capture 8 VPs"},
  };
  ui.Press("ScenEdAchNewButton");
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + uitest::Narrow(c.typed));
    SetType(0, c.type);
    Clear("ScenEdAchParam0Text");
    if (c.whole) {
      Enter("ScenEdAchParam0Text", c.typed);
    } else {
      TypeInto("ScenEdAchParam0Text", c.typed);
    }
    EXPECT_EQ(Goal(0).prop[GOAL_PROP_COUNT], c.count);
    EXPECT_EQ(Text("ScenEdAchParam0Text"), std::to_string(c.count));
    EXPECT_EQ(Str("IDS_ACH_AUTO_0"), c.description);
    EXPECT_EQ(Rows("ScenEdAchAchList"), std::vector<std::string>{c.description});
  }
  // An emptied box stays empty for the next number.
  Clear("ScenEdAchParam0Text");
  EXPECT_EQ(Text("ScenEdAchParam0Text"), "");
}

TEST_F(AchievementEditorTest, ChangingTheKindResetsTheParametersButKeepsTagAndMessage) {
  ui.Press("ScenEdAchNewButton");
  SetType(0, "Kill units");
  Clear("ScenEdAchParam0Text");
  TypeInto("ScenEdAchParam0Text", u"5");
  ui.Press("ScenEdAchParam2Button");
  Pick("3");
  TypeInto("ScenEdAchMessageText", u"Done");
  EXPECT_EQ(Str("IDS_ACH_AUTO_0"), "Kill at least 5 units by turn 3");

  struct TCase {
    const char* type;
    std::uint32_t count;
    const char* detail;
    const char* description;
  };
  const TCase cases[] = {
      {"Kill a unit", 1, "TANK", "Kill at least 1 Valdoran Command"},
      {"Lose fewer of a unit", 1, "WALKER", "Lose no Valdoran Rifle Squad"},
      {"Capture a VP", 0, "", "Capture  VP"},
      {"Kill a type", 1, arena->GetSquadTypeName(0), nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type);
    SetType(0, c.type);
    EXPECT_STREQ(Goal(0).tag, "AUTO_0");
    EXPECT_STREQ(Goal(0).message, "IDS_AUTO_ACH_0_BHEAD0TEXT");
    EXPECT_EQ(Str(Goal(0).message), "Done");
    EXPECT_EQ(Goal(0).prop[GOAL_PROP_COUNT], c.count);
    EXPECT_EQ(Goal(0).prop[GOAL_PROP_TURNS], 0u);
    EXPECT_EQ(GoalDetail(Goal(0)), c.detail);
    if (c.description) {
      EXPECT_EQ(Str("IDS_ACH_AUTO_0"), c.description);
    }
    EXPECT_EQ(Text("ScenEdAchTypeButton"), c.type);
    EXPECT_EQ(Dialog().Picker(), EAchievementPicker::None);
  }
  // Choosing the kind it has changes nothing.
  Goal(0).prop[GOAL_PROP_COUNT] = 7;
  SetType(0, "Kill a type");
  EXPECT_EQ(Goal(0).prop[GOAL_PROP_COUNT], 7u);
}

TEST_F(AchievementEditorTest, EachKindShowsTheParametersItUses) {
  struct TCase {
    const char* type;
    const char* firstLabel;
    bool countBox, pointButton, secondButton, secondBox, turns;
    const char* second;
  };
  const TCase cases[] = {
      {"Defend VP total", "Number", true, false, false, false, false, ""},
      {"Hold a VP", "VP", false, true, false, true, false, "VP name"},
      {"Capture a VP", "VP", false, true, false, true, true, "VP name"},
      {"Lose fewer units", "Number", true, false, false, false, false, ""},
      {"Kill a unit", "Number", true, false, true, false, true, "Unit type"},
      {"Lose fewer of a type", "Number", true, false, true, false, false, "Unit type"},
  };
  ui.Press("ScenEdAchNewButton");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type);
    SetType(0, c.type);
    EXPECT_EQ(Text("ScenEdAchParam0Label"), c.firstLabel);
    EXPECT_EQ(Visible("ScenEdAchParam0Text"), c.countBox);
    EXPECT_EQ(Visible("ScenEdAchParam0TextBack"), c.countBox);
    EXPECT_EQ(Visible("ScenEdAchParam0Button"), c.pointButton);
    EXPECT_EQ(Visible("ScenEdAchParam1Button"), c.secondButton);
    EXPECT_EQ(Visible("ScenEdAchParam1Text"), c.secondBox);
    EXPECT_EQ(Visible("ScenEdAchParam1TextBack"), c.secondBox);
    EXPECT_EQ(Visible("ScenEdAchParam1Label"), c.second[0] != 0);
    if (c.second[0]) {
      EXPECT_EQ(Text("ScenEdAchParam1Label"), c.second);
    }
    for (const char* name : {"ScenEdAchParam2Label", "ScenEdAchParam2Button", "ScenEdAchMessageLabel", "ScenEdAchMessageText",
                             "ScenEdAchMessageTextBack"})
      EXPECT_EQ(Visible(name), c.turns) << name;
    EXPECT_FALSE(Visible("ScenEdAchParam2Text"));
    EXPECT_FALSE(Visible("ScenEdAchParam2TextBack"));
    if (c.turns) {
      EXPECT_EQ(Text("ScenEdAchParam2Button"), "Any turn");
    }
  }
}

TEST_F(AchievementEditorTest, ThePickersListWhatEachParameterMayBe) {
  ui.Press("ScenEdAchNewButton");
  EXPECT_FALSE(Visible("ScenAdAchParamList"));
  EXPECT_FALSE(Visible("ScenAdAchParamListBack"));

  // The kinds, the goal's own chosen; the button asks for a choice meanwhile.
  ui.Press("ScenEdAchTypeButton");
  EXPECT_EQ(Dialog().Picker(), EAchievementPicker::Type);
  EXPECT_TRUE(Visible("ScenAdAchParamList"));
  EXPECT_TRUE(Visible("ScenAdAchParamListBack"));
  EXPECT_EQ(Rows("ScenAdAchParamList").size(), 12u);
  EXPECT_EQ(Selected("ScenAdAchParamList"), "Hold VP total");
  EXPECT_EQ(Text("ScenEdAchTypeButton"), "Select...");
  EXPECT_TRUE(EveryRowHasATooltip("ScenAdAchParamList"));
  Pick("Hold a VP");
  EXPECT_TRUE(Rows("ScenAdAchParamList").empty());
  EXPECT_FALSE(Visible("ScenAdAchParamList"));
  EXPECT_FALSE(Visible("ScenAdAchParamListBack"));

  // Victory points: all eight without the victory-points script; else those in use.
  ui.Press("ScenEdAchParam0Button");
  EXPECT_EQ(Rows("ScenAdAchParamList"), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(Selected("ScenAdAchParamList"), "0");
  EXPECT_EQ(Text("ScenEdAchParam0Button"), "Select...");
  Pick("6");
  EXPECT_EQ(Goal(0).prop[GOAL_PROP_COUNT], 6u);
  EXPECT_EQ(Text("ScenEdAchParam0Button"), "6");
  CScriptInstance* points = Script("Quarv_VictoryPoints.BSF", "FUNCTION Nothing()\n{\n\treturn 0\n}\n", 0x7700);
  ASSERT_TRUE(points);
  for (int i = 0; i < 8; ++i) points->GetGlobals().SetGlobal(("VP#" + std::to_string(i)).c_str(), i == 2 || i == 6 ? 0 : -1);
  ui.Press("ScenEdAchParam0Button");
  EXPECT_EQ(Rows("ScenAdAchParamList"), (std::vector<std::string>{"2", "6"}));
  EXPECT_EQ(Selected("ScenAdAchParamList"), "6");
  Pick("2");
  for (int i = 0; i < 8; ++i) points->GetGlobals().SetGlobal(("VP#" + std::to_string(i)).c_str(), -1);
  ui.Press("ScenEdAchParam0Button");
  EXPECT_EQ(Rows("ScenAdAchParamList"), std::vector<std::string>{"No VPs"});
  EXPECT_EQ(List("ScenAdAchParamList").GetItem(0).colour, ACHIEVEMENT_GREY_ROW);
  Pick("No VPs");
  EXPECT_EQ(Goal(0).prop[GOAL_PROP_COUNT], 0u);

  // Units of the goal's side, sorted by the name the player reads.
  SetType(0, "Kill a unit");
  ui.Press("ScenEdAchParam1Button");
  EXPECT_EQ(Rows("ScenAdAchParamList"), std::vector<std::string>{"Valdoran Command"});
  Pick("Valdoran Command");
  arena->GetSquadTemplate(0).mMadeBy = 3;
  ui.Press("ScenEdAchParam1Button");
  EXPECT_EQ(Rows("ScenAdAchParamList"), (std::vector<std::string>{"Valdoran Command", "Valdoran Rifle Squad"}));
  EXPECT_TRUE(EveryRowHasATooltip("ScenAdAchParamList"));
  EXPECT_EQ(Selected("ScenAdAchParamList"), "Valdoran Command");
  Pick("Valdoran Rifle Squad");
  EXPECT_EQ(GoalDetail(Goal(0)), "WALKER");
  EXPECT_EQ(Text("ScenEdAchParam1Button"), "Valdoran Rifle Squad");
  EXPECT_EQ(Str("IDS_ACH_AUTO_0"), "Kill at least 1 Valdoran Rifle Squad");

  // Squad types, each by its text (its name when it has none).
  SetType(0, "Lose fewer of a type");
  ui.Press("ScenEdAchParam1Button");
  std::vector<std::string> types;
  for (std::uint32_t t = 0; t < arena->mNumSquadTypes; ++t) {
    const std::string name = arena->GetSquadTypeName(t);
    const std::string text = Str("IDS_SQUAD_TYPE_" + name);
    types.push_back(text == "<none>" ? name : text);
  }
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(Rows("ScenAdAchParamList"), types);
  EXPECT_TRUE(EveryRowHasATooltip("ScenAdAchParamList"));
  EXPECT_EQ(Selected("ScenAdAchParamList"), types[0]);
  Pick(types[1]);
  EXPECT_EQ(GoalDetail(Goal(0)), arena->GetSquadTypeName(1));

  // Turn limits: none, or turn 1 to 99.
  SetType(0, "Kill units");
  ui.Press("ScenEdAchParam2Button");
  const std::vector<std::string> limits = Rows("ScenAdAchParamList");
  ASSERT_EQ(limits.size(), 100u);
  EXPECT_EQ(limits.front(), "Any turn");
  EXPECT_EQ(limits.back(), "99");
  Pick("12");
  EXPECT_EQ(Goal(0).prop[GOAL_PROP_TURNS], 12u);
  EXPECT_EQ(Text("ScenEdAchParam2Button"), "12");
  EXPECT_EQ(Str("IDS_ACH_AUTO_0"), "Kill at least 1 unit by turn 12");
  ui.Press("ScenEdAchParam2Button");
  EXPECT_EQ(Selected("ScenAdAchParamList"), "12");
  Pick("Any turn");
  EXPECT_EQ(Str("IDS_ACH_AUTO_0"), "Kill at least 1 unit");
}

TEST_F(AchievementEditorTest, APickerServesOnlyTheGoalItWasOpenedFor) {
  ui.Press("ScenEdAchNewButton");
  ui.Press("ScenEdAchNewButton");
  SetType(0, "Kill a unit");
  ui.Press("ScenEdAchParam1Button");
  ASSERT_EQ(Dialog().Picker(), EAchievementPicker::Detail);
  // Another goal chosen: the picker closes, and a late pick changes nothing.
  Choose("ScenEdAchAchList", 1);
  EXPECT_EQ(Dialog().Picker(), EAchievementPicker::None);
  EXPECT_TRUE(Rows("ScenAdAchParamList").empty());
  const TAutoAchievementGoal before = Goal(1);
  List("ScenAdAchParamList").FireEvent(List("ScenAdAchParamList").GetId(), 0, 0);
  EXPECT_EQ(std::memcmp(&before, &Goal(1), sizeof before), 0);
  // Buttons of parameters a kind does not choose open nothing.
  ui.Press("ScenEdAchParam2Button");
  EXPECT_EQ(Dialog().Picker(), EAchievementPicker::None);
}

TEST_F(AchievementEditorTest, DoubleQuotesBecomeSingleInTheNameAndTheMessage) {
  ui.Press("ScenEdAchNewButton");
  SetType(0, "Capture a VP");
  TypeInto("ScenEdAchParam1Text", u"\"Hill\" 112");
  EXPECT_EQ(GoalDetail(Goal(0)), "'Hill' 112");
  EXPECT_EQ(Str("IDS_ACH_AUTO_0"), "Capture 'Hill' 112 VP");
  EXPECT_EQ(Rows("ScenEdAchAchList"), std::vector<std::string>{"Capture 'Hill' 112 VP"});
  // A name longer than a script line keeps takes its first 31 characters.
  Enter("ScenEdAchParam1Text", u"abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(GoalDetail(Goal(0)), "abcdefghijklmnopqrstuvwxyz01234");
  EXPECT_EQ(Text("ScenEdAchParam1Text"), "abcdefghijklmnopqrstuvwxyz01234");

  TypeInto("ScenEdAchMessageText", u"Say \"now\"");
  EXPECT_EQ(Str(Goal(0).message), "Say 'now'");
  // One message tag for the goal, however often it is typed into.
  TypeInto("ScenEdAchMessageText", u"!");
  EXPECT_STREQ(Goal(0).message, "IDS_AUTO_ACH_0_BHEAD0TEXT");
  EXPECT_EQ(Str(Goal(0).message), "Say 'now'!");
}

TEST_F(AchievementEditorTest, ScriptedAchievementsAreGreyAndCannotBeChosen) {
  for (int i = 0; i < 4; ++i) ui.Press("ScenEdAchNewButton");
  EXPECT_TRUE(Enabled("ScenEdAchNewButton"));
  gStringStore->SetString("IDS_ACH_FARM", u"Farm held");
  // The last generated script holds the goals' functions (found again whatever their case)
  // and one written by hand.
  Scripted({"AUTO_0", "auto_1", "FARM", "AUTO_2", "AUTO_3"});
  ui.Hide("ScenEdAch");
  ui.Show("ScenEdAch");
  EXPECT_EQ(Rows("ScenEdAchAchList"), (std::vector<std::string>{"Hold 1 VP", "Hold 1 VP", "Hold 1 VP", "Hold 1 VP", "Farm held"}));
  const CUIListBoxItem& farm = List("ScenEdAchAchList").GetItem(4);
  EXPECT_EQ(farm.colour, ACHIEVEMENT_GREY_ROW);
  EXPECT_EQ(farm.data, ACHIEVEMENT_NO_GOAL);
  EXPECT_EQ(uitest::Narrow(farm.tooltip.GetText()), "Written in the scenario script: edit it there.");
  EXPECT_FALSE(Enabled("ScenEdAchNewButton"));
  Choose("ScenEdAchAchList", 4);
  EXPECT_EQ(Dialog().SelectedGoal(), ACHIEVEMENT_NO_GOAL);
  EXPECT_EQ(Selected("ScenEdAchAchList"), "<none>");
  EXPECT_FALSE(Visible("ScenEdAchLower"));
  EXPECT_FALSE(Enabled("ScenEdAchDeleteButton"));

  // A deleted goal's function, still in the last generated script, is not a scripted one.
  Choose("ScenEdAchAchList", 1);
  ui.Press("ScenEdAchDeleteButton");
  EXPECT_EQ(Rows("ScenEdAchAchList"), (std::vector<std::string>{"Hold 1 VP", "Hold 1 VP", "Hold 1 VP", "Farm held"}));
  EXPECT_TRUE(Enabled("ScenEdAchNewButton"));
  // Until the next battle set-up.
  Dialog().Reset();
  ui.Hide("ScenEdAch");
  ui.Show("ScenEdAch");
  EXPECT_EQ(Rows("ScenEdAchAchList").size(), 5u);
}

TEST_F(AchievementEditorTest, ANewScenarioStartsWithoutTheOldGoalsAndTakesItsOwn) {
  for (int i = 0; i < 2; ++i) ui.Press("ScenEdAchNewButton");
  Map().mGoalChecksum = 0x1234;
  const TAutoAchievementGoal* block = Map().mGoalBlock.get();
  // Resized, the scenario keeps its goals.
  ScreenState(battle).mNewScenario = {0, 0, 40, 40, 0};
  ASSERT_TRUE(battle->EditMode().NewScenario(true));
  EXPECT_EQ(Map().mGoalCount, 2u);
  EXPECT_EQ(Map().mGoalChecksum, 0x1234u);
  EXPECT_TRUE(seams.game.achievementResets.empty());

  // A new one has none, neither in the map nor in the dialog's state, and goals are made in
  // it as in any other.
  ASSERT_TRUE(battle->EditMode().NewScenario(false));
  ASSERT_EQ(Map().mGoalBlock.get(), block);
  EXPECT_EQ(Map().mGoalCount, 0u);
  EXPECT_EQ(Map().mGoalChecksum, 0u);
  EXPECT_STREQ(Goal(0).tag, "");
  EXPECT_EQ(seams.game.achievementResets.size(), 1u);
  ui.Hide("ScenEdAch");
  ui.Show("ScenEdAch");
  EXPECT_TRUE(Rows("ScenEdAchAchList").empty());
  ui.Press("ScenEdAchNewButton");
  EXPECT_EQ(Map().mGoalCount, 1u);
  EXPECT_EQ(Rows("ScenEdAchAchList"), std::vector<std::string>{"Hold 1 VP"});
}

// The table a new scenario is saved with holds its own goals' texts: the old scenario's goals
// go with their descriptions and announcements made since its last save, and a new goal takes
// the first tag again. Other texts made meanwhile stay to be saved.
TEST_F(AchievementEditorTest, TheOldGoalsTextsDoNotReachTheNewScenariosTable) {
  for (int i = 0; i < 2; ++i) ui.Press("ScenEdAchNewButton");
  SetType(0, "Kill units");
  TypeInto("ScenEdAchMessageText", u"Old news");
  ASSERT_EQ(Str("IDS_AUTO_ACH_0_BHEAD0TEXT"), "Old news");
  gStringStore->SetString("IDS_SCENARIO_DESC_FRESH", u"A fresh field");
  ScreenState(battle).mNewScenario = {0, 0, 40, 40, 0};
  ASSERT_TRUE(battle->EditMode().NewScenario(false));
  for (const char* tag : {"IDS_ACH_AUTO_0", "IDS_ACH_AUTO_1", "IDS_AUTO_ACH_0_BHEAD0TEXT"}) {
    EXPECT_EQ(Str(tag), "<none>") << tag;
  }
  ui.Hide("ScenEdAch");
  ui.Show("ScenEdAch");
  ui.Press("ScenEdAchNewButton");
  EXPECT_STREQ(Goal(0).tag, "AUTO_0");

  // The save writes the campaign's table and reads it back as the campaign's texts.
  SaveCampaignTexts(docs);
  EXPECT_EQ(Str("IDS_ACH_AUTO_0"), "Hold 1 VP");
  EXPECT_EQ(Str("IDS_SCENARIO_DESC_FRESH"), "A fresh field");
  for (const char* tag : {"IDS_ACH_AUTO_1", "IDS_AUTO_ACH_0_BHEAD0TEXT"}) {
    EXPECT_EQ(Str(tag), "<none>") << tag;
  }
}

// Leaving the editor without saving throws the edit away with the texts made for its goals
// and markers since the last save: the next save into the campaign writes the saved texts
// again, not the dropped edit, and no tag of a goal or marker that was never saved. A marker's
// shared string and other texts made meanwhile stay; a "no" at the question keeps everything.
TEST_F(AchievementEditorTest, LeavingTheEditorUnsavedKeepsItsTextsOutOfTheNextSave) {
  const float at[3] = {64.0f, 0.0f, -64.0f};
  CBattleTextManager& markers = *battle->GetTextManager();
  ui.Press("ScenEdAchNewButton");
  markers.ShowTextMarker(at, "IDS_AUTO_MARKER_0", 0, 0xFFFFFFFFu, 0.0f, -1, 1000);
  gStringStore->SetString("IDS_AUTO_MARKER_0", u"Hill 112");
  SaveCampaignTexts(docs);
  ASSERT_EQ(Str("IDS_ACH_AUTO_0"), "Hold 1 VP");

  SetType(0, "Kill units");
  TypeInto("ScenEdAchMessageText", u"Old news");
  ui.Press("ScenEdAchNewButton");
  gStringStore->SetString("IDS_AUTO_MARKER_0", u"Hill 113");
  markers.ShowTextMarker(at, "IDS_AUTO_MARKER_1", 0, 0xFFFFFFFFu, 0.0f, -1, 1001);
  gStringStore->SetString("IDS_AUTO_MARKER_1", u"Ford");
  markers.ShowTextMarker(at, "IDS_MARKER_BRIDGE", 0, 0xFFFFFFFFu, 0.0f, -1, 1002);
  gStringStore->SetString("IDS_MARKER_BRIDGE", u"Bridge");
  gStringStore->SetString("IDS_SCENARIO_DESC_FRESH", u"A fresh field");
  const std::vector<std::pair<const char*, const char*>> edited = {
      {"IDS_ACH_AUTO_0", "Kill at least 1 unit"}, {"IDS_AUTO_ACH_0_BHEAD0TEXT", "Old news"}, {"IDS_ACH_AUTO_1", "Hold 1 VP"},
      {"IDS_AUTO_MARKER_0", "Hill 113"},  {"IDS_AUTO_MARKER_1", "Ford"},              {"IDS_MARKER_BRIDGE", "Bridge"},
      {"IDS_SCENARIO_DESC_FRESH", "A fresh field"}};
  ScreenState(battle).mEditorUnsaved = 1;
  OnConfirmLeaveEditor(0);
  for (const auto& [tag, text] : edited) EXPECT_EQ(Str(tag), text) << tag;

  OnConfirmLeaveEditor(1);
  EXPECT_EQ(seams.game.mainMenus, 1);
  SaveCampaignTexts(docs);
  const std::vector<std::pair<const char*, const char*>> saved = {
      {"IDS_ACH_AUTO_0", "Hold 1 VP"}, {"IDS_AUTO_ACH_0_BHEAD0TEXT", "<none>"}, {"IDS_ACH_AUTO_1", "<none>"},
      {"IDS_AUTO_MARKER_0", "Hill 112"}, {"IDS_AUTO_MARKER_1", "<none>"},      {"IDS_MARKER_BRIDGE", "Bridge"},
      {"IDS_SCENARIO_DESC_FRESH", "A fresh field"}};
  for (const auto& [tag, text] : saved) EXPECT_EQ(Str(tag), text) << tag;
}

TEST_F(AchievementEditorTest, MessageBoxShowsTheStoredTextAndExitCloses) {
  ui.Press("ScenEdAchNewButton");
  ui.Press("ScenEdAchNewButton");
  SetType(0, "Kill units");
  TypeInto("ScenEdAchMessageText", u"First");
  SetType(1, "Kill units");
  EXPECT_EQ(Text("ScenEdAchMessageText"), "");
  Choose("ScenEdAchAchList", 0);
  EXPECT_EQ(Text("ScenEdAchMessageText"), "First");
  // A map without goals (a played battle's) leaves the dialog alone.
  Map().mGoalBlock.reset();
  ui.Press("ScenEdAchNewButton");
  EXPECT_EQ(Map().mGoalCount, 2u);
  Map().mGoalBlock = std::make_unique<TAutoAchievementGoal[]>(MAX_MAP_GOALS);
  ui.Press("ScenEdAchExitButton");
  EXPECT_FALSE(ui.Shown("ScenEdAch"));
}

}  // namespace
}  // namespace editortest
