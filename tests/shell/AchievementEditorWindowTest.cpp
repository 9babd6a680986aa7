// The achievement dialog in the program, offscreen at 640 x 480, opened as a player opens it:
// the main menu's editor, a first campaign of the player's own, the editor's Achievements
// button; a goal made there and turned into a kill goal through the kind picker.
#include "shell/EditorProgramTest.h"

#include "battle/BattleDisplay.h"
#include "editor/scenario/ScenarioEditor.h"
#include "game/Game.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AchievementEditorWindowTest : public EditorProgramTest {
 protected:
  AchievementEditorWindowTest() : EditorProgramTest("achievement_window_docs") {}
  void Play();
};

TEST_F(AchievementEditorWindowTest, TheEditorsAchievementsButtonOpensTheGoalsDialog) {
  ASSERT_TRUE(InChild([this] { Play(); })) << "the program's run failed: its failures are above";
}

void AchievementEditorWindowTest::Play() {
  ASSERT_NO_FATAL_FAILURE(OpenEditorInNewCampaign("Goals", "Stars"));
  CGame& game = *GetGame();
  CUIManager& ui = game.UI();
  CBattleDisplay& battle = *game.GetBattleDisplay();
  ASSERT_TRUE(Frames(10));

  // The editor's map keeps goals; the dialog lists none yet.
  ASSERT_NE(battle.GetMap()->mGoalBlock, nullptr);
  Click("ScenEdAchButton");
  ASSERT_TRUE(ui.IsScreenActive("ScenEdAch"));
  auto* goals = dynamic_cast<CUIListBox*>(ui.FindObject("ScenEdAchAchList"));
  ASSERT_NE(goals, nullptr);
  EXPECT_EQ(goals->GetItemCount(), 0);
  EXPECT_FALSE(ui.IsObjectShown(ui.FindObject("ScenEdAchLower")) && ui.FindObject("ScenEdAchLower")->IsVisible());

  Click("ScenEdAchNewButton");
  ASSERT_EQ(battle.GetMap()->mGoalCount, 1u);
  Click("ScenEdAchTypeButton");
  auto* picker = dynamic_cast<CUIListBox*>(ui.FindObject("ScenAdAchParamList"));
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->GetItemCount(), 12);
  // The seventh kind, kill at least N units, clicked in the picker.
  const std::int32_t height = picker->GetRowHeight();
  ClickAt(picker->GetX() + picker->GetWidth() / 3, picker->GetY() + height * 7 + height / 2);
  EXPECT_EQ(battle.GetMap()->mGoalBlock[0].type, 7);
  ASSERT_EQ(goals->GetItemCount(), 1);
  EXPECT_EQ(std::u16string(goals->GetItem(0).text.GetText()), u"Kill at least 1 unit");
  EXPECT_TRUE(ui.IsObjectShown(ui.FindObject("ScenEdAchMessageText")));

  // The frame drawn shows the dialog over the editor, not a blank screen.
  const TFramePicture picture = TakePicture(documents + "/achievements.tga");
  ASSERT_EQ(picture.width, 640);
  EXPECT_GT(picture.colours, 200u);

  Click("ScenEdAchExitButton");
  EXPECT_FALSE(ui.IsScreenActive("ScenEdAch"));
}

}  // namespace
