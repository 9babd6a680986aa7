// The generated achievement script played: compiled as a scenario's script against the real
// built-ins, its goal function called as the battle calls it while the battle runs, its
// global is 0 while undecided, 1 once met and -1 once failed, and a failed goal stays failed.
#include "builtins/BuiltinsOnMapFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "editor/achievements/AchievementScriptText.h"
#include "script/ScriptManager.h"
#include "support/ScopedStringStore.h"
#include "world/combat/Combat.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The state of the battle at one call of the goal: the half-turn, the winner (-1 none yet),
// side 0's losses, side 1's losses, side 0's victory points and the holder of point 0 (0 side
// 0, 2 nobody); and the goal's global after the call.
struct TBattleStep {
  std::int32_t halfTurn, winner, lost, killed, points, pointHolder;
  // The expected value, not an input: Play never reads it, and the test compares it with what Play
  // returns.
  std::int32_t global;
};

// One goal and the calls made on it. The steps run in order against one script instance, so a
// result kept in its global carries into the next step. A turnLimit of 0 means no limit.
struct TPlayedBattle {
  const char* name;
  std::uint8_t type;
  std::uint32_t count, turnLimit;
  const char* detail;
  std::vector<TBattleStep> steps;
};

class AchievementPlayTest : public builtinstest::BattleBuiltinsTest {
 protected:
  // Stands in for the victory point script with one that does nothing but compile. The goals read
  // victory points from that script's globals, so Play can set any score there without a real
  // point count running.
  void SetUp() override {
    BattleBuiltinsTest::SetUp();
    const std::string root = testsupport::MakeTempDir("ach_play");
    testsupport::WriteFileBytes(root + "/QUARV_VICTORYPOINTS.BSF", "FUNCTION PLUGIN_INIT()\n{\nreturn 0\n}\n");
    points = ui.scripts.AddScript(0x9100, (root + "/QUARV_VICTORYPOINTS.BSF").c_str(), handler_);
    ASSERT_NE(points, nullptr);
    folder = root;
  }

  // The goal's script as the scenario's, its function registered as the battle registers them.
  void Generate(const TPlayedBattle& played) {
    // Fills the goal record as the editor would, writes its script to disk, compiles it and
    // registers its function. The ASSERTs leave only this function, so callers have to check
    // HasFatalFailure before they call Play.
    TAutoAchievementGoal goal{};
    std::snprintf(goal.tag, sizeof goal.tag, "AUTO_0");
    std::snprintf(reinterpret_cast<char*>(goal.dprop), sizeof goal.dprop, "%s", played.detail);
    goal.prop[0] = played.count;
    goal.prop[2] = played.turnLimit;
    goal.type = played.type;
    // A file of its own for each battle: scripts are kept by their file.
    const std::string path = folder + "/SCEN" + std::to_string(++generated) + "_AUTOACH.BSF";
    testsupport::WriteFileBytes(path, AchievementScriptText(&goal, 1));
    // The id moves with the file name: the first battle gets SCEN1_AUTOACH.BSF and
    // SCRIPT_ID_SCENARIO + 1, the next one 2 for both, so no battle picks up an earlier script's
    // global.
    ScreenState(battle).mScenarioScript = ui.scripts.AddScript(SCRIPT_ID_SCENARIO + generated, path.c_str(), handler_);
    ASSERT_NE(ScreenState(battle).mScenarioScript, nullptr) << "the generated script does not compile";
    battle->RegisterAchievementFunctions(nullptr, ScreenState(battle).mAchievementSlots);
    // Holds for each battle in the loop, so registering has to replace the previous battle's
    // function, not add to it.
    ASSERT_EQ(ScreenState(battle).mAchievementCount, 1u);
    // The battle object is shared by all the goals of a test; a goal met earlier must not count
    // for this one.
    ScreenState(battle).mAchievementsMet = 0;
  }

  // Sets the whole state first, then runs the goal once through CheckAchievements and reads back
  // its global. The numbers are totals, not additions: killed 1 and then 2 means two kills
  // altogether.
  std::int32_t Play(const TBattleStep& step) {
    ScreenState(battle).mHalfTurn = step.halfTurn;
    ScreenState(battle).mWinner = step.winner;
    CCombat& combat = *battle->GetCombat();
    const auto tank = static_cast<std::uint32_t>(arena->FindSquadTemplate("TANK"));
    const auto wheels = static_cast<std::uint32_t>(arena->FindSquadType("WHEELS"));
    // The same loss is entered by squad type and by template, because some goals count WHEELS and
    // others count TANK.
    combat.mCasualtiesByType[0][wheels] = combat.mCasualtiesByTemplate[0][tank] = step.lost;
    combat.mCasualtiesByType[1][wheels] = combat.mCasualtiesByTemplate[1][tank] = step.killed;
    points->GetGlobals().SetGlobal("VP_MyVPs", step.points);
    points->GetGlobals().SetGlobal("VP#0", step.pointHolder);
    battle->CheckAchievements();
    return ScreenState(battle).mScenarioScript->GetGlobals().GetGlobal("gACH_AUTO_0");
  }

  CScriptInstance* points = nullptr;
  std::string folder;
  std::uint32_t generated = 0;
};

// Two half-turns make a turn, so limit 3 covers half-turns 5 and 6 and is passed at 7; with limit
// 2, half-turn 4 is in time and 5 is too late. Hold goals wait for the win: 5 points without a
// winner leave 0, a win with 2 points still leaves 0, and a win with 3 gives 1.
TEST_F(AchievementPlayTest, EachGoalIsMetOrFailsAsTheBattleGoes) {
  // {half-turn, winner, lost, killed, points, holder of point 0, the global after}
  const TPlayedBattle battles[] = {
      {"kill 2: met", ACH_GOAL_KILL, 2, 0, "", {{1, -1, 0, 1, 0, 2, 0}, {2, -1, 3, 2, 0, 2, 1}}},
      {"kill 2 by turn 3: failed by the limit, then never met", ACH_GOAL_KILL, 2, 3, "",
       {{6, -1, 0, 1, 0, 2, 0}, {7, -1, 0, 1, 0, 2, -1}, {8, -1, 0, 5, 0, 2, -1}}},
      {"kill 1 TANK by turn 2: met in time", ACH_GOAL_KILL_UNIT, 1, 2, "TANK", {{4, -1, 0, 1, 0, 2, 1}}},
      {"kill 2 WHEELS", ACH_GOAL_KILL_SQUAD_TYPE, 2, 0, "WHEELS", {{3, -1, 0, 1, 0, 2, 0}, {5, -1, 0, 2, 0, 2, 1}}},
      {"lose fewer than 2: met by winning", ACH_GOAL_LOSE_FEWER, 2, 0, "",
       {{3, -1, 1, 0, 0, 2, 0}, {5, 0, 1, 0, 0, 2, 1}}},
      {"lose fewer than 2: failed by losses, then the win does not meet it", ACH_GOAL_LOSE_FEWER, 2, 0, "",
       {{3, -1, 2, 0, 0, 2, -1}, {5, 0, 2, 0, 0, 2, -1}}},
      {"lose no TANK: failed", ACH_GOAL_LOSE_FEWER_UNIT, 1, 0, "TANK", {{3, -1, 1, 0, 0, 2, -1}, {4, 0, 1, 0, 0, 2, -1}}},
      {"lose fewer than 3 WHEELS: met", ACH_GOAL_LOSE_FEWER_SQUAD_TYPE, 3, 0, "WHEELS", {{3, 0, 2, 0, 0, 2, 1}}},
      {"hold 3 VPs: met by winning with them", ACH_GOAL_HOLD_VP, 3, 0, "",
       {{3, -1, 0, 0, 5, 2, 0}, {4, 0, 0, 0, 2, 2, 0}, {5, 0, 0, 0, 3, 2, 1}}},
      {"capture 3 VPs by turn 2: failed by the limit", ACH_GOAL_CAPTURE_VP, 3, 2, "",
       {{4, -1, 0, 0, 2, 2, 0}, {5, -1, 0, 0, 3, 2, -1}}},
      {"defend 3 VPs: met", ACH_GOAL_DEFEND_VP, 3, 0, "", {{3, -1, 0, 0, 3, 2, 0}, {5, 0, 0, 0, 3, 2, 1}}},
      {"defend 3 VPs: failed once below, then never met", ACH_GOAL_DEFEND_VP, 3, 0, "",
       {{3, -1, 0, 0, 2, 2, -1}, {4, -1, 0, 0, 3, 2, -1}, {5, 0, 0, 0, 3, 2, -1}}},
      {"hold point 0: met", ACH_GOAL_HOLD_POINT, 0, 0, "Farm", {{3, -1, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 1}}},
      {"capture point 0: met", ACH_GOAL_CAPTURE_POINT, 0, 4, "Farm", {{3, -1, 0, 0, 0, 2, 0}, {8, -1, 0, 0, 0, 0, 1}}},
      {"defend point 0: failed once lost, then never met", ACH_GOAL_DEFEND_POINT, 0, 0, "Farm",
       {{3, -1, 0, 0, 0, 0, 0}, {4, -1, 0, 0, 0, 2, -1}, {5, 0, 0, 0, 0, 0, -1}}},
  };
  for (const TPlayedBattle& played : battles) {
    SCOPED_TRACE(played.name);
    Generate(played);
    // A script that failed to compile leaves a null instance, which Play would dereference, so the
    // remaining battles are given up too.
    if (HasFatalFailure()) return;
    for (std::size_t i = 0; i < played.steps.size(); ++i) EXPECT_EQ(Play(played.steps[i]), played.steps[i].global) << "step " << i;
    // Checked inside the loop, so the trace names the battle whose script raised the warning.
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
  }
}

TEST_F(AchievementPlayTest, TheDrawFunctionPrintsEachGoalAndItsState) {
  CScopedStringStore strings;
  strings.Set("IDS_ACHIEVEMENTS_HEADING", u"Goals");
  strings.Set("IDS_ACH_AUTO_0", u"Kill at least 2 units");
  strings.Set("IDS_DONE", u"done");
  strings.Set("IDS_FAILED", u"failed");
  Generate({"", ACH_GOAL_KILL, 2, 0, "", {}});
  ASSERT_FALSE(HasFatalFailure());
  ScreenState(battle).mSideToMove = 0;
  // Clears the recorded texts before drawing, so that text left from an earlier call cannot pass
  // for this one's. The marker tells a draw that printed nothing from one that printed an empty
  // string.
  const auto drawn = [this] {
    seams.ui.texts.clear();
    battle->CallScriptFunction("DrawScenarioUI_AUTOACH", ScreenState(battle).mScenarioScript, nullptr);
    return seams.ui.texts.empty() ? std::u16string(u"<nothing>") : seams.ui.texts.back().text;
  };
  // One kill of the two needed leaves the goal undecided, so its progress is drawn as 1 / 2. After
  // the second kill the state word takes the place of the numbers.
  Play({1, -1, 0, 1, 0, 2, 0});
  EXPECT_EQ(drawn(), u"Goals\nKill at least 2 units: 1 / 2\n");
  Play({2, -1, 0, 2, 0, 2, 1});
  EXPECT_EQ(drawn(), u"Goals\nKill at least 2 units: done\n");
  // The goal is still met here; only the side to move has changed, and that alone stops the
  // drawing.
  ScreenState(battle).mSideToMove = 1;
  EXPECT_EQ(drawn(), u"<nothing>");
  EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

}  // namespace
