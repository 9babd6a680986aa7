/*
 * Exercises the script calls that report how a battle and its campaign stand, from game mode,
 * carried-over units and completed missions to winner and casualties, along with the calls that
 * start a battle. Tests write the inputs straight into the game seam, the screen state or the
 * combat object, then read the answer through Call. The game seam also records the starts and the
 * mission chosen, which is how StartBattle is checked.
 */
#include "BuiltinsOnMapFixture.h"
#include "battle/state/BattleStateAccess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using builtinstest::BattleBuiltinsTest;
using builtinstest::Lines;

class ResultsBuiltinsTest : public BattleBuiltinsTest {
 protected:
  // Fills one carry-over slot. Its first number is the template index plus one, so that 0 can mean
  // an empty slot; 2 reads back as type index 1.
  void Slot(int32_t mission, int32_t side, int32_t slot, int32_t squadPlusOne) {
    seams.game.slots[{mission, side, slot}] = {squadPlusOne, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  }
};

TEST_F(ResultsBuiltinsTest, GameModesDecideDifficultyMultiplayerAndTheCoopTeam) {
  seams.game.options["DiffMode"] = 2;
  EXPECT_EQ(Call("GetDiffMode"), 2);
  EXPECT_EQ(Call("IsMultiplayer"), 0);
  EXPECT_EQ(Call("GetCoopTeam"), -1);
  seams.game.mode = GAME_MODE_VERSUS;
  // The DiffMode option still holds 2, but a versus game reports 0.
  EXPECT_EQ(Call("GetDiffMode"), 0);
  EXPECT_EQ(Call("IsMultiplayer"), 1);
  seams.game.mode = GAME_MODE_LOCAL;
  EXPECT_EQ(Call("IsMultiplayer"), 0);
  seams.game.mode = GAME_MODE_COOP;
  EXPECT_EQ(Call("IsMultiplayer"), 1);
  // In a coop game the phase number is the team; outside coop, or in the computer's phase, the
  // answer is -1.
  ScreenState(battle).mCoopPhase = 1;
  EXPECT_EQ(Call("GetCoopTeam"), 1);
  ScreenState(battle).mCoopPhase = 2;   // the computer's phase
  EXPECT_EQ(Call("GetCoopTeam"), -1);
}

TEST_F(ResultsBuiltinsTest, CarryOverSlotsCountOnlyFilledOnes) {
  EXPECT_EQ(Call("GetCarryoverCount", {0, 0}), 0);   // no campaign: silently nothing
  EXPECT_EQ(Call("GetCarryoverUnitTypeIndex", {0, 0, 0}), 0);
  EXPECT_EQ(Warnings(), Lines{});

  seams.game.missions = {"FIRST", "SECOND", "THIRD"};
  // The last argument of GetCarryoverUnitTypeIndex counts filled slots, not slot numbers: on side
  // 0, index 1 finds slot 5, whose 4 gives type 3.
  Slot(1, 0, 0, 2);
  Slot(1, 0, 5, 4);
  Slot(1, 1, 63, 1);
  EXPECT_EQ(Call("GetCarryoverCount", {1, 0}), 2);
  EXPECT_EQ(Call("GetCarryoverCount", {1, 1}), 1);
  EXPECT_EQ(Call("GetCarryoverCount", {0, 0}), 0);
  EXPECT_EQ(Call("GetCarryoverUnitTypeIndex", {1, 0, 0}), 1);
  EXPECT_EQ(Call("GetCarryoverUnitTypeIndex", {1, 0, 1}), 3);
  // The 0 for a missing entry is also a valid type index, so a script has to stay below
  // GetCarryoverCount.
  EXPECT_EQ(Call("GetCarryoverUnitTypeIndex", {1, 0, 2}), 0);   // no third filled slot
  EXPECT_EQ(Warnings(), Lines{});
  EXPECT_EQ(Call("GetCarryoverCount", {3, 0}), 0);
  EXPECT_EQ(Call("GetCarryoverCount", {-1, 0}), 0);
  EXPECT_EQ(Call("GetCarryoverUnitTypeIndex", {1, 2, 0}), 0);
  EXPECT_EQ(Warnings(), (Lines{"GetCarryoverCount Invalid mission index or side: 3, 0",
                               "GetCarryoverCount Invalid mission index or side: -1, 0",
                               "GetCarryoverUnitTypeIndex Invalid mission index or side: 1, 2"}));
}

TEST_F(ResultsBuiltinsTest, CompletedMissionsFromTheMask) {
  EXPECT_EQ(Call("HasCompletedCampaign"), 0);   // no campaign
  EXPECT_EQ(Call("HasCompletedMission", {0}), 0);
  seams.game.missions = {"Beach", "Town", "Beach", "Bridge"};
  // Bit n stands for mission n, so missions 0 and 2 are done. Indices outside the list give 0, and
  // the campaign needs every bit.
  seams.game.completed = 0b0101;
  struct {
    int32_t mission, done;
  } missions[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}, {-1, 0}, {4, 0}};
  for (const auto& m : missions) EXPECT_EQ(Call("HasCompletedMission", {m.mission}), m.done) << m.mission;
  EXPECT_EQ(Call("HasCompletedCampaign"), 0);
  seams.game.completed = 0b1111;
  EXPECT_EQ(Call("HasCompletedCampaign"), 1);

  // The running scenario is the last mission of its name.
  ScreenState(battle).mSetup.scenarioName = "town";
  seams.game.completed = 0b0001;
  EXPECT_EQ(Call("HasCompletedCurrentMission"), 0);
  // The name matches missions 0 and 2 whatever its case, and the last one counts: bit 0 alone is
  // not enough, while bit 2 is.
  ScreenState(battle).mSetup.scenarioName = "BEACH";
  EXPECT_EQ(Call("HasCompletedCurrentMission"), 0);
  seams.game.completed = 0b0100;
  EXPECT_EQ(Call("HasCompletedCurrentMission"), 1);
  ScreenState(battle).mSetup.scenarioName = "Elsewhere";
  EXPECT_EQ(Call("HasCompletedCurrentMission"), 0);

  // Thirty-two missions fill the mask; more than that cannot be told apart from 32.
  seams.game.missions.assign(32, "M");
  seams.game.completed = 0xFFFFFFFFu;
  EXPECT_EQ(Call("HasCompletedCampaign"), 1);
  EXPECT_EQ(Call("HasCompletedMission", {31}), 1);
  seams.game.completed = 0x7FFFFFFFu;
  EXPECT_EQ(Call("HasCompletedCampaign"), 0);
  seams.game.missions.assign(40, "M");
  seams.game.completed = 0xFFFFFFFFu;
  EXPECT_EQ(Call("HasCompletedCampaign"), 1);
  // Mission 35 is in the list but has no bit in the mask, so it reads as not done even while the
  // campaign reads as complete.
  EXPECT_EQ(Call("HasCompletedMission", {35}), 0);
}

TEST_F(ResultsBuiltinsTest, WinnerAndCasualties) {
  EXPECT_EQ(Call("GetWinner"), -1);
  ScreenState(battle).mWinner = 1;
  EXPECT_EQ(Call("GetWinner"), 1);

  CCombat& combat = *battle->GetCombat();
  // The total sums a side's counts by squad type, 3 + 4 = 7 for side 1, and reaches index 31. The
  // 6 counted by template is not added to it.
  combat.mCasualtiesByType[1][0] = 3;
  combat.mCasualtiesByType[1][31] = 4;
  combat.mCasualtiesByTemplate[1][1] = 6;
  int32_t wheels = arena->FindSquadType("WHEELS");
  // The result is used as an array index below, so a negative one must stop the test here.
  ASSERT_GE(wheels, 0);
  combat.mCasualtiesByType[0][wheels] = 2;
  EXPECT_EQ(Call("GetCasualties", {1}), 7);
  EXPECT_EQ(Call("GetCasualties", {0}), 2);
  EXPECT_EQ(Call("GetCasualties", {2}), 0);
  // Despite its name, GetCasualtiesByType takes a squad name and reads the count by template;
  // GetCasualtiesBySquadType takes a type such as WHEELS. A bad side gives a silent 0, an unknown
  // name a 0 with a warning.
  EXPECT_EQ(Call("GetCasualtiesByType", {1, Str("tank")}), 6);
  EXPECT_EQ(Call("GetCasualtiesBySquadType", {0, Str("wheels")}), 2);
  EXPECT_EQ(Call("GetCasualtiesByType", {-1, Str("tank")}), 0);
  EXPECT_EQ(Warnings(), Lines{});
  EXPECT_EQ(Call("GetCasualtiesByType", {1, Str("Jeep")}), 0);
  EXPECT_EQ(Call("GetCasualtiesBySquadType", {1, Str("HOVER")}), 0);
  EXPECT_EQ(Warnings(), (Lines{"GetCasualtiesByType Unknown type Jeep", "GetCasualtiesBySquadType Unknown type HOVER"}));
}

TEST_F(ResultsBuiltinsTest, StartBattleFormsGoThroughTheGame) {
  seams.game.mode = GAME_MODE_LOCAL;
  // Without arguments it switches the game to single mode and starts a skirmish.
  Call("StartBattle");
  EXPECT_EQ(seams.game.mode, GAME_MODE_SINGLE);
  EXPECT_EQ(seams.game.starts, Lines{"skirmish"});
  EXPECT_EQ(Call("GetSkirmishState"), 0);   // the game is not in a skirmish
  seams.game.skirmish = true;
  // 0 means no skirmish; within one, the screen's state word decides between 1, when it is 0, and
  // 2.
  EXPECT_EQ(Call("GetSkirmishState"), 2);
  ScreenState(battle).mStateWord = 0;
  EXPECT_EQ(Call("GetSkirmishState"), 1);

  Call("StartBattle", {Str("Bridge")});
  EXPECT_EQ(seams.game.starts.back(), "battle Bridge");

  // The force to carry over: only with 1 and a campaign that has the mission.
  Call("StartBattle", {Str("town"), 1});
  seams.game.missions = {"Town", "Bridge", "TOWN"};
  Call("StartBattle", {Str("town"), 0});
  // Still just the skirmish and Bridge: neither call above started anything.
  EXPECT_EQ(seams.game.starts.size(), 2u);
  EXPECT_EQ(seams.game.chosenMission, -2);
  Call("StartBattle", {Str("Harbour"), 1});
  EXPECT_EQ(Warnings(), Lines{"StartBattle Failed to find battle: Harbour"});
  EXPECT_EQ(seams.game.chosenMission, -2);
  // Both Town and TOWN match, and the last one wins, so mission 2 is chosen. The save is loaded
  // and the Carryover screen shown instead of the battle starting directly.
  Call("StartBattle", {Str("town"), 1});
  EXPECT_EQ(seams.game.chosenMission, 2);
  EXPECT_EQ(seams.game.starts.back(), "load save 2 0 CarryoverList");
  EXPECT_EQ(seams.ui.calls.back(), "show Carryover");
}

TEST_F(ResultsBuiltinsTest, SquadTemplatesByName) {
  // Type indices count from 0 and string indices from 1, so Walker is type 0 and string 1, and
  // Tank is type 1 and string 2. Failures give -1 in both.
  EXPECT_EQ(Call("GetUnitTypeIndexFromString", {Str("tank")}), 1);
  EXPECT_EQ(Call("GetUnitTypeIndexFromString", {Str("jeep")}), -1);
  EXPECT_EQ(Call("GetUnitStringIndexFromString", {Str("Walker")}), 1);
  EXPECT_EQ(Call("GetUnitStringIndexFromString", {Str("jeep")}), -1);
  EXPECT_EQ(Call("GetUnitStringIndexFromTypeIndex", {1}), 2);
  EXPECT_EQ(Call("GetUnitStringIndexFromTypeIndex", {2}), -1);   // the template count
  EXPECT_EQ(Call("GetUnitStringIndexFromTypeIndex", {-1}), -1);
}

}  // namespace
