/*
 * Checks how the battle finds and calls FUNCTIONs in bonus, plug-in, core, scenario, unit and map
 * object scripts: which ones run, in what order, with which values, and what their results change.
 * Tests compile small scripts from text, put them into the screen state or a unit, call one entry
 * point of the battle and compare the lines that the scripts' Log calls left in `handler->log`.
 * That log grows through a whole test, so it is cleared between steps that are compared
 * separately. The order of FUNCTIONs in a script text matters where a test expects or sets
 * function indices.
 */
#include "battle/BattleFixture.h"
#include "battle/SyncSeedGuard.h"
#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

using Log = std::vector<std::string>;

// A FUNCTION that logs its name and parameters.
std::string Hook(const std::string& name, const std::string& params, const std::string& label) {
  // The parameters are passed on to Log as they are declared, so a log line shows the values in
  // declaration order: Hook("STARTTURN", "SIDE, MODE", "core") logs "core:0,2" for side 0 and mode
  // 2. Without parameters the line is the label and a bare colon.
  std::string args = params.empty() ? "" : ", " + params;
  return "FUNCTION " + name + "(" + params + ")\n{\nLog(\"" + label + "\"" + args + ")\nRETURN 0\n}\n";
}

class HookChainsTest : public BattleFixture {
 protected:
  // The arena must exist before a test calls Unit, which copies attributes from its squad
  // templates, and the map before AddMapObjects puts objects on it. The last call takes off the
  // lines logged so far, so a test's own NewLogLines starts after the set-up.
  void SetUp() override {
    BuildArena();
    BuildBattle();
    ui.NewLogLines();
  }

  void AddBonus(std::uint32_t side, const std::string& text) {
    // The old count is the new script's slot and the number in its id, so bonuses of a side are
    // stored in the order they are added.
    std::uint32_t n = ScreenState(battle).mBonusScriptCount[side]++;
    ScreenState(battle).mBonusScripts[side][n] =
        Script("BONUS" + std::to_string(side) + std::to_string(n) + ".BSF", text, ScriptIdBonus(side, n));
  }
  // A map object set whose script has ON_TURN, and two objects on the map: a mine (turn
  // FUNCTION, user value 60) and a rock (no script).
  void AddMapObjects(const std::string& turnFunction) {
    mineId = static_cast<std::int32_t>(AddMineAndRock("SCRIPT_TURN ON_TURN\nSCRIPT_USER_VALUE 60\n", turnFunction, 22.5f, 20.5f));
  }

  // Known once AddMapObjects has run; the expected log lines need it because object hooks receive
  // the id as OBJECTID.
  std::int32_t mineId = -1;
};

TEST_F(HookChainsTest, TheStartOfATurnRunsBonusesPluginsCoreScenarioThenMapObjects) {
  seams.game.mode = GAME_MODE_VERSUS;
  // Bonus hooks are picked by the prefix STARTTURN_ in either case, and one script may hold
  // several, which run in the order they are written. OTHER lacks the prefix and side 1's bonus
  // belongs to the side whose turn is not starting, so neither may show up in the log.
  AddBonus(0, Hook("STARTTURN_B", "SIDE, MODE", "bonus0.B") + Hook("OTHER", "", "other") +
                  Hook("startturn_a", "MODE, SIDE", "bonus0.a"));
  AddBonus(0, Hook("STARTTURN_X", "SIDE", "bonus1.X"));
  AddBonus(1, Hook("STARTTURN_Z", "SIDE", "enemy"));
  AddPlugin(Hook("STARTTURN", "SIDE", "plugin0") + Hook("STARTTURNPOST", "SIDE", "plugin0.post") +
            Hook("POSTLOSACTIONS", "SIDE", "plugin0.los"));
  // A plug-in without a script keeps its place in the list and must be stepped over, not end the
  // chain: plugin2 after it still runs.
  AddPlugin("");
  AddPlugin(Hook("StartTurn", "side", "plugin2"));
  ScreenState(battle).mCoreScript = Script("CORE.BSF",
                               Hook("STARTTURN", "SIDE, MODE", "core") + Hook("STARTTURNPOST", "MODE", "core.post") +
                                   Hook("POSTLOSACTIONS", "", "core.los"),
                               SCRIPT_ID_CORE);
  ScreenState(battle).mScenarioScript = Script("SCENARIO.BSF",
                                   Hook("STARTTURN", "mode, Unused, side", "scenario") +
                                       Hook("STARTTURNPOST", "SIDE", "scenario.post") +
                                       Hook("POSTLOSACTIONS", "SIDE", "scenario.los"),
                                   SCRIPT_ID_SCENARIO);
  AddMapObjects(Hook("ON_TURN", "SIDE, OBJECTID, USER, MODE", "object"));

  battle->StartTurnScripts(0);
  // MODE is 2 for the bonus, core and scenario hooks, but the map object's MODE is 0: that name is
  // not among the values given to object hooks, and a parameter without a value gets 0. The
  // scenario's Unused is 0 for the same reason.
  Log start = {"bonus0.B:0,2", "bonus0.a:2,0", "bonus1.X:0", "plugin0:0", "plugin2:0", "core:0,2", "scenario:2,0,0",
               "object:0," + std::to_string(mineId) + ",60,0"};
  EXPECT_EQ(handler->log, start);

  handler->log.clear();
  battle->StartTurnPostScripts(1);
  EXPECT_EQ(handler->log, (Log{"plugin0.post:1", "core.post:2", "scenario.post:1"}));

  handler->log.clear();
  // No side is passed here, yet SIDE arrives as 0. The core script declares POSTLOSACTIONS too,
  // but its line is missing from the expected log: this chain goes from the plug-ins straight to
  // the scenario.
  battle->PostLOSActions();
  EXPECT_EQ(handler->log, (Log{"plugin0.los:0", "scenario.los:0"}));

  // Nothing runs in the editor or the preview.
  handler->log.clear();
  // The first pass sets just the editor flag and the second just the preview flag, so each has to
  // stop the three chains by itself.
  for (int mode = 0; mode < 2; ++mode) {
    ScreenState(battle).mEditorMode = mode == 0;
    ScreenState(battle).mPreviewMode = mode == 1;
    battle->StartTurnScripts(0);
    battle->StartTurnPostScripts(0);
    battle->PostLOSActions();
  }
  EXPECT_TRUE(handler->log.empty());
}

TEST_F(HookChainsTest, NamedValuesGoToTheFirstParameterOfTheirNameWhateverTheCase) {
  CScriptInstance* script = Script("NAMES.BSF",
                                   "FUNCTION HOOK(y, Extra, X, me)\n{\nLog(\"hook\", X, y, Extra, me)\nRETURN 5\n}\n"
                                   "FUNCTION TWICE(ME, A, me)\n{\nLog(\"twice\", ME, A)\nRETURN 0\n}\n",
                                   0x7100);
  // Values are matched by name, not by position: X = 7 and Y = 8 reach the third and first
  // parameters. Extra has no value and becomes 0, while NOBODY matches no parameter and is
  // dropped.
  const TScriptNamedValue values[] = {{"ME", 1003}, {"X", 7}, {"Y", 8}, {"NOBODY", 9}, {"", 0}};
  bool found = false;
  EXPECT_EQ(battle->CallScriptFunction("hook", script, values, &found), 5);
  EXPECT_TRUE(found);
  EXPECT_EQ(handler->log, Log{"hook:7,8,0,1003"});
  // A missing FUNCTION or script is skipped.
  EXPECT_EQ(battle->CallScriptFunction("NOSUCH", script, values, &found), 0);
  EXPECT_FALSE(found);
  // Set to true first, so that the false below must have been written by the call and is not left
  // over from the one before.
  found = true;
  EXPECT_EQ(battle->CallScriptFunction("HOOK", nullptr, values, &found), 0);
  EXPECT_FALSE(found);
  // A FUNCTION that declares ME twice: only the first of the two gets the value, and the
  // second one's 0, given last, is what the one variable of that name holds.
  const TScriptNamedValue twice[] = {{"ME", 1}, {"A", 3}, {"", 0}};
  handler->log.clear();
  battle->CallScriptFunction("TWICE", script, twice, nullptr);
  EXPECT_EQ(handler->log, Log{"twice:0,3"});
}

TEST_F(HookChainsTest, UnitScriptsFindTheirTurnAndTriggerFunctionsAndRunTheirInits) {
  CUnit& unit = Unit(1, 2);
  unit.mScript = Script("UNIT.BSF",
                        Hook("INIT_A", "ME", "initA") + Hook("CUSTOM_TRIGGER", "", "trigger") +
                            Hook("StartTurn", "ME", "turn") + Hook("init_b", "SIDE, ME", "initB"),
                        4096);
  // With false the call looks up the functions without running the INIT_ ones. The indices are
  // positions in the script text: INIT_A is 0, CUSTOM_TRIGGER 1, StartTurn 2 and init_b 3.
  battle->SetupUnitScript(unit, false);
  EXPECT_EQ(unit.mTurnFunction, 2);
  EXPECT_EQ(unit.mTriggerFunction, 1);
  EXPECT_TRUE(handler->log.empty());
  battle->SetupUnitScript(unit, true);
  // The INIT_ functions run in the order of the text, in either case of the prefix. SIDE is logged
  // as 0 although the unit is on side 1, so an init hook can't learn its unit's side from that
  // parameter; ME, 1002, does tell it.
  EXPECT_EQ(handler->log, (Log{"initA:1002", "initB:0,1002"}));

  CUnit& other = Unit(0, 0, 0, 22, 22);
  other.mScript = Script("BAD.BSF", Hook("INIT_A", "ME", "initA"), 4097);
  EXPECT_FATAL(battle->SetupUnitScript(other, true), "Failed to find a StartTurn function for unit WALKER");
  EXPECT_EQ(other.mTriggerFunction, -1);
}

TEST_F(HookChainsTest, BonusAndScenarioFunctionsAreCalledByName) {
  EXPECT_EQ(battle->CallBonusFunction("SCORE", 0, 1, 2, 3), BONUS_FUNCTION_MISSING);
  AddBonus(0, "FUNCTION SCORE(UNIT, TILEY, TILEX, SIDE)\n{\nLog(\"first\", UNIT, TILEY, TILEX, SIDE)\nRETURN 4\n}\n");
  AddBonus(0, Hook("OTHER", "", "other"));
  AddBonus(0, "FUNCTION SCORE()\n{\nRETURN 6\n}\n");
  AddBonus(1, "FUNCTION SCORE()\n{\nRETURN 9\n}\n");
  // Both SCORE functions of side 0 run, as the first one's log line shows, and the later one's 6
  // is returned rather than 4 or their sum. Side 1's 9 plays no part. The arguments after the side
  // are tile x, tile y and unit, again matched to parameters by name.
  EXPECT_EQ(battle->CallBonusFunction("score", 0, 10, 11, 1002), 6);
  EXPECT_EQ(handler->log, Log{"first:1002,11,10,0"});
  EXPECT_EQ(battle->CallBonusFunction("OTHER", 1, 0, 0, 0), BONUS_FUNCTION_MISSING);

  ScreenState(battle).mScenarioScript = Script("SCEN.BSF", "FUNCTION PAIR(A, B)\n{\nRETURN (A * 10) + B\n}\n", SCRIPT_ID_SCENARIO);
  std::int32_t args[3] = {4, 2, 9};
  // Here the arguments go by position: 4 * 10 + 2 is 42, and the surplus 9 is ignored. With one
  // argument for two parameters the function isn't run at all, since A = 4 and B = 0 would have
  // given 40.
  EXPECT_EQ(battle->TryToCallScenarioFunction("PAIR", args, 3), 42);
  EXPECT_EQ(battle->TryToCallScenarioFunction("PAIR", args, 1), 0);
  EXPECT_EQ(battle->TryToCallScenarioFunction("NONE", args, 3), 0);
}

TEST_F(HookChainsTest, TheScoreComesFromTheHookOrFromTheSurvivorsCosts) {
  struct TCase {
    std::string hook;         // the scenario's SCORE_BATTLE_CALLBACK, "" for none
    bool side0Dead, side1Dead;
    std::int32_t score;
  };
  CUnit& walker = Unit(0, 0, 0, 20, 20);
  CUnit& tank = Unit(1, 0, 1, 21, 20);
  CUnit& enemyWalker = Unit(1, 1, 0, 22, 20);   // taken off the map when side 1 is beaten
  int scripts = 0;
  // Without a hook the score is side 0's share of what both sides have left, so equal sides give
  // 50, and so do two beaten ones, where there is nothing to divide by. A hook's 70 replaces that
  // result, while -1 leaves the decision to the costs, here 100 because side 1 is beaten.
  for (const TCase& c : {TCase{"", true, true, 50}, TCase{"", false, false, 50}, TCase{"", false, true, 100},
                         TCase{"", true, false, 0}, TCase{"RETURN 70", true, true, 70},
                         TCase{"RETURN -1", false, true, 100}}) {
    walker.mDead = c.side0Dead;
    tank.mDead = c.side1Dead;
    // Side 1 loses one unit as dead and the other as removed, so both kinds of loss have to count
    // for it to be beaten.
    enemyWalker.mRemoved = c.side1Dead;
    ScreenState(battle).mScenarioScript =
        c.hook.empty() ? nullptr : Script("SCORE" + std::to_string(++scripts) + ".BSF",
                                  "FUNCTION SCORE_BATTLE_CALLBACK()\n{\n" + c.hook + "\n}\n", 0x7200);
    EXPECT_EQ(battle->ScoreBattle(), c.score) << c.hook << c.side0Dead << c.side1Dead;
    EXPECT_EQ(ScreenState(battle).mScore, c.score);
  }
  // One of three survivors on side 1 by cost: 300 of 400 is 75; side 0 whole is 100.
  walker.mDead = 0;
  tank.mDead = 0;
  enemyWalker.mRemoved = 1;
  ScreenState(battle).mScenarioScript = nullptr;
  // Side 0 keeps 100 percent and side 1 keeps 75, so the score is 10000 / 175, cut to 57 by
  // integer division.
  EXPECT_EQ(battle->ScoreBattle(), 100 * 100 / 175);
}

TEST_F(HookChainsTest, AMetAchievementSetsItsGlobalAndRunsNoMore) {
  ScreenState(battle).mScenarioScript =
      Script("ACH.BSF", Hook("Achievement_Lose", "", "lose") + "FUNCTION ACHIEVEMENT_WIN()\n{\nLog(\"win\")\nRETURN 1\n}\n",
             SCRIPT_ID_SCENARIO);
  // The entries are function indices in the scenario script: 0 is Achievement_Lose and 1 is
  // ACHIEVEMENT_WIN.
  ScreenState(battle).mAchievementFunctions[0] = 0;
  ScreenState(battle).mAchievementFunctions[1] = 1;
  ScreenState(battle).mAchievementCount = 2;
  battle->CheckAchievements();
  battle->CheckAchievements();
  // Lose returns 0, so it is asked again on the second check; win returns 1 and is not. The met
  // value of 2 below is the bit of entry 1, not a count.
  EXPECT_EQ(handler->log, (Log{"lose:", "win:", "lose:"}));
  EXPECT_EQ(ScreenState(battle).mAchievementsMet, 2u);
  CScriptGlobals& globals = ScreenState(battle).mScenarioScript->GetGlobals();
  EXPECT_EQ(globals.GetGlobal("gACHIEVEMENT_WIN"), 1);
  EXPECT_FALSE(globals.HasGlobal("gACHIEVEMENT_LOSE"));
}

TEST_F(HookChainsTest, TheSelectedUnitsHooksRunOnlyForAUnitThePlayerMayMove) {
  seams.game.mode = GAME_MODE_VERSUS;
  CUnit& unit = Unit(0, 1);
  unit.mScript = Script("SEL.BSF",
                        Hook("FLAG_TILES_CALLBACK", "ME", "flag") +
                            "FUNCTION UI_BLOCK_CLICK_CALLBACK(Y, X, TYPE, ME)\n{\nLog(\"click\", ME, TYPE, X, Y)\n"
                            "RETURN TYPE\n}\n",
                            4096);
  EXPECT_FALSE(battle->BlockClickCallback(1, 10, 20));  // nothing selected
  // The selection is an index within a side, here unit 1 of side 0, whose id is also 1.
  ScreenState(battle).mSelectedUnit = 1;
  battle->FlagTilesCallback();
  // The hook returns its TYPE, so the same script blocks the click of type 1 and lets the one of
  // type 0 through.
  EXPECT_TRUE(battle->BlockClickCallback(1, 512, 384));
  EXPECT_FALSE(battle->BlockClickCallback(0, 100, 50));
  EXPECT_EQ(handler->log, (Log{"flag:1", "click:1,1,512,384", "click:1,0,100,50"}));

  // Not while it walks, not when it may not be controlled; a carried unit loses the selection.
  handler->log.clear();
  unit.mRouteCount = 1;
  battle->FlagTilesCallback();
  unit.mRouteCount = 0;
  unit.mCannotControl = 1;
  battle->FlagTilesCallback();
  unit.mCannotControl = 0;
  // In single-player play side 1 is the computer's.
  seams.game.mode = GAME_MODE_SINGLE;
  ScreenState(battle).mSideToMove = 1;
  battle->FlagTilesCallback();
  ScreenState(battle).mSideToMove = 0;
  EXPECT_TRUE(handler->log.empty());
  // 0 is a real carrier, not the mark for none, so this puts the unit aboard another.
  unit.mCarrier = 0;
  battle->FlagTilesCallback();
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_TRUE(handler->log.empty());
}

TEST_F(HookChainsTest, HooksOfLocalInputWarnWhenTheyDrawFromTheSynchronisedGenerator) {
  CUnit& unit = Unit(0, 0);
  unit.mScript = Script("RAND.BSF",
                        "FUNCTION UI_BLOCK_CLICK_CALLBACK(ME)\n{\nRETURN Rand()\n}\n"
                        "FUNCTION FLAG_TILES_CALLBACK(ME)\n{\nRETURN 0\n}\n",
                        4096);
  ScreenState(battle).mSelectedUnit = 0;
  std::uint32_t seed = battle->GetCombat()->mSeed;
  battle->FlagTilesCallback();
  EXPECT_EQ(ui.NewLogLines().find("changed the synchronised seed"), std::string::npos);
  // The counter isn't reset for a test, so the check below compares against its value just before
  // the call.
  const std::uint32_t warnings = SyncSeedGuardWarnings();
  battle->BlockClickCallback(0, 1, 1);
  EXPECT_EQ(SyncSeedGuardWarnings(), warnings + 1);
  // The guard reports the draw but does not undo it: the seed stays changed after the warning.
  EXPECT_NE(battle->GetCombat()->mSeed, seed);
  EXPECT_NE(ui.NewLogLines().find("UI_BLOCK_CLICK_CALLBACK changed the synchronised seed"), std::string::npos);
}

TEST_F(HookChainsTest, TheMoveDisplayMarksReachableTilesWithinTheScriptsBudget) {
  CUnit& unit = Unit(0, 0, 0, 20, 20);
  ScreenState(battle).mSelectedUnit = 0;
  // Sets both kinds of bits on a tile far from the unit: the low four (0x0F) are the engine marks
  // that have to go, and 0x30 are the edge bits that have to stay.
  battle->GetMap()->GetTile(5, 5).mark = 0x3F;
  battle->AfterLOS();
  // Without hooks the budget is the unit's action points: tiles around it are marked, and
  // every other engine mark is gone while the edge bits stay.
  EXPECT_EQ(battle->GetMap()->GetTile(5, 5).mark, 0x30);
  EXPECT_EQ(battle->GetMap()->GetTile(20, 20).mark & 1, 1);
  EXPECT_EQ(battle->GetMap()->GetTile(21, 20).mark & 1, 1);
  EXPECT_EQ(battle->GetCombat()->mCostMapFreeze, COST_MAP_LIVE);

  // The scripts narrow it: a budget of 0 leaves the unit's own tile; the tile hook keeps the
  // tiles it returns 1 for.
  unit.mScript = Script("MOVE.BSF",
                        "FUNCTION MOVE_SHOW_CALLBACK(AP, ME)\n{\nLog(\"budget\", AP, ME)\nRETURN GetGlobal(\"BUDGET\")\n}\n"
                        "FUNCTION MOVE_SHOW_TILE_CALLBACK(TILEY, TILEX, ME)\n{\nIF (TILEX < 21)\n{\nRETURN 1\n}\n"
                        "RETURN 0\n}\n"
                        "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n",
                        4096);
  // The script reads its budget from this global, so the test can change it without compiling the
  // script again.
  unit.mScript->GetGlobals().SetGlobal("BUDGET", 0);
  battle->AfterLOS();
  EXPECT_EQ(handler->log, Log{"budget:20,0"});
  EXPECT_EQ(battle->GetMap()->GetTile(20, 20).mark & 1, 1);
  EXPECT_EQ(battle->GetMap()->GetTile(19, 20).mark & 1, 0);

  // With the full 20 points both neighbours are within reach, as the run without hooks showed, so
  // the tile hook alone decides: 19 is below 21 and stays marked, 21 is not and loses its mark.
  unit.mScript->GetGlobals().SetGlobal("BUDGET", 20);
  battle->AfterLOS();
  EXPECT_EQ(battle->GetMap()->GetTile(19, 20).mark & 1, 1);
  EXPECT_EQ(battle->GetMap()->GetTile(21, 20).mark & 1, 0);

  // A walking unit shows no range; nor does one in sight hold.
  unit.mRouteCount = 1;
  battle->AfterLOS();
  EXPECT_EQ(battle->GetMap()->GetTile(20, 20).mark & 1, 0);
}

}  // namespace
}  // namespace battletest
