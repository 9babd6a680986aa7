/*
 * Checks display functions that hand their results to other parts of the battle: system tips, team
 * positions, the selected unit's id, the lighting list, achievements, visible tiles and the
 * reaction dial. A test writes the battle's state directly, or sets the fixture's seams for the
 * campaign and the camera, then calls the display and reads back its return value, output
 * arguments or stored state. Tests that need a map or units build them first, and data folders
 * must be in place before the code that reads them runs.
 */
#include "battle/BattleFixture.h"

#include "../view/ViewCameras.h"
#include "battle/state/BattleStateAccess.h"
#include "data/Tweak.h"
#include "support/Fatal.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class BackEndsTest : public battletest::BattleFixture {};

TEST_F(BackEndsTest, SystemTipsKeepTheNewestEight) {
  // Nine tips are one more than the display keeps. The count is checked after every addition, so
  // the list may not exceed its limit even for a moment between calls.
  for (int i = 1; i <= 9; ++i) {
    battle->ShowSystemTip(CKString(("title " + std::to_string(i)).c_str()), CKString(("body " + std::to_string(i)).c_str()));
    EXPECT_LE(battle->GetSystemTipCount(), MAX_SYSTEM_TIPS);
  }
  ASSERT_EQ(battle->GetSystemTipCount(), 8u);
  // The first tip went; each entry holds the body first, the title second.
  EXPECT_EQ(std::u16string(battle->GetSystemTip(0).first.GetText()), u"body 2");
  EXPECT_EQ(std::u16string(battle->GetSystemTip(0).second.GetText()), u"title 2");
  EXPECT_EQ(std::u16string(battle->GetSystemTip(7).first.GetText()), u"body 9");
  // No layout has run, so the newest tip has not begun to animate and its frame count is still 0.
  EXPECT_EQ(battle->GetSystemTip(7).shown, 0);
}

TEST_F(BackEndsTest, TeamPositionsAverageTheMembersOnTheMap) {
  BuildBattle();
  BuildArena();
  // The -1 start values show that a team without members gets zeros written, rather than the
  // arguments being left alone.
  std::int32_t x = -1, y = -1;
  battle->GetTeamPosition(1, 3, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  Unit(1, 0, 0, 20, 30).mTeam = 3;
  Unit(1, 1, 0, 21, 33).mTeam = 3;
  Unit(1, 2, 0, 25, 25).mTeam = 2;
  // The three units that must not count stand far from the others, so including one would show:
  // with the dead one the average x would be (20 + 21 + 39) / 3 = 26 instead of 20.
  CUnit& dead = Unit(1, 3, 0, 39, 39);
  dead.mTeam = 3;
  dead.mDead = 1;
  CUnit& carried = Unit(1, 4, 0, 39, 38);
  carried.mTeam = 3;
  // 0 is a valid carrier and does not mean "none", so this unit counts as carried.
  carried.mCarrier = 0;
  CUnit& removed = Unit(1, 5, 0, 38, 39);
  removed.mTeam = 3;
  removed.mRemoved = 1;
  battle->GetTeamPosition(1, 3, x, y);
  // (20 + 21) / 2 and (30 + 33) / 2, truncated.
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 31);
  // The call also stores the average in the team's record on the map, so it changes state as well
  // as filling x and y.
  const MapAITeam& record = battle->GetMap()->mAITeams[1][3];
  EXPECT_EQ(record.GetStateValue(AI_TEAM_AVERAGE_X), 20);
  EXPECT_EQ(record.GetStateValue(AI_TEAM_AVERAGE_Y), 31);

  EXPECT_FATAL(battle->GetTeamPosition(2, 0, x, y), "side>=0 && side<MAX_COMBAT_SIDES");
  EXPECT_FATAL(battle->GetTeamPosition(0, 8, x, y), "team>=0 && team<MAX_TEAMS_PER_SIDE");
}

TEST_F(BackEndsTest, TheSelectedUnitIsNamedByItsId) {
  BuildBattle();
  BuildArena();
  EXPECT_EQ(battle->GetCurrentSelectedUnit(), -1);
  Unit(1, 0);
  Unit(1, 1, 0, 22, 20);
  ScreenState(battle).mSideToMove = 1;
  ScreenState(battle).mSelectedUnit = 1;
  // The id is the side times 1000 plus the unit's index: 1 * 1000 + 1. mSelectedUnit holds just
  // the index, 1.
  EXPECT_EQ(battle->GetCurrentSelectedUnit(), 1001);
}

TEST_F(BackEndsTest, TheLightingListTakesTheCampaignCopyFirst) {
  testsupport::CTempDataFolder data;
  data.Write("CAMPAIGNS/WEST/DATA/LIGHTING/dusk.txt", "");
  // NOON is in both folders and in different case; names are compared without regard to case, so
  // it is listed once, at the campaign's place.
  data.Write("CAMPAIGNS/WEST/DATA/LIGHTING/NOON.TXT", "");
  data.Write("DATA/LIGHTING/Noon.txt", "");
  data.Write("DATA/LIGHTING/ARCTIC.TXT", "");
  data.Write("DATA/LIGHTING/.TXT", "");   // no name: skipped
  data.Write("DATA/LIGHTING/NIGHT.BAK", "");
  BuildBattle();
  seams.game.campaign = "CAMPAIGNS/WEST";
  std::snprintf(battle->GetMap()->mLighting[0], 260, "%s", "noon");
  std::snprintf(battle->GetMap()->mLighting[2], 260, "%s", "Arctic");
  std::snprintf(battle->GetMap()->mLighting[1], 260, "%s", "missing");
  battle->BuildLightingList();
  // Names come out in upper case and without extension, sorted within a folder, with the
  // campaign's before the core folder's. NIGHT.BAK is left out for its extension.
  EXPECT_EQ(battle->GetLightingList(), (std::vector<std::string>{"DUSK", "NOON", "ARCTIC"}));
  // A slot holds the list position counted from 1, with 0 for a name that is not listed: "noon" is
  // second, "missing" has no entry and "Arctic" is third.
  EXPECT_EQ(ScreenState(battle).mLightingSlots[0], 2);
  EXPECT_EQ(ScreenState(battle).mLightingSlots[1], 0);
  EXPECT_EQ(ScreenState(battle).mLightingSlots[2], 3);

  // Without a campaign only the core folder is listed.
  seams.game.campaign.clear();
  battle->BuildLightingList();
  EXPECT_EQ(battle->GetLightingList(), (std::vector<std::string>{"ARCTIC", "NOON"}));
  // The slots are worked out again with the list: ARCTIC is now first and NOON second, so slot 2
  // goes from 3 to 1.
  EXPECT_EQ(ScreenState(battle).mLightingSlots[0], 2);
  EXPECT_EQ(ScreenState(battle).mLightingSlots[2], 1);
}

// Answers from a fixed set of names and remembers which scenario each question was about. The
// lookup is exact, so met has to hold the names in the upper case the display asks with. scenarios
// is mutable because HasMet is const.
class MetRecord : public CAchievementRecord {
 public:
  bool HasMet(const char* scenario, const char* name) const override {
    scenarios.insert(scenario);
    return met.count(name) != 0;
  }
  std::set<std::string> met;
  mutable std::set<std::string> scenarios;  // asked about
};

TEST_F(BackEndsTest, AchievementFunctionsRegisterAtMostFive) {
  // STARTTURN here and Helper below lack the achievement prefix and must be passed over without
  // using up a slot.
  std::string text = "FUNCTION STARTTURN()\n{\nRETURN 0\n}\n";
  for (const char* name : {"Achievement_One", "ACHIEVEMENT_TWO", "Helper", "ACHIEVEMENT_THREE", "ACHIEVEMENT_FOUR",
                           "ACHIEVEMENT_FIVE", "ACHIEVEMENT_SIX"})
    text += std::string("FUNCTION ") + name + "()\n{\nRETURN 1\n}\n";
  ScreenState(battle).mScenarioScript = Script("SCENARIO.BSF", text, 0x5CE00000);
  ASSERT_NE(ScreenState(battle).mScenarioScript, nullptr);
  // A value from before, which registering must set back to 0.
  ScreenState(battle).mScenarioScript->GetGlobals().SetGlobal("gACHIEVEMENT_ONE", 7);

  MetRecord player;
  player.met = {"ACHIEVEMENT_TWO", "ACHIEVEMENT_SIX"};
  ScreenState(battle).mSetup.scenarioPath = "CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM";
  TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS];
  // Filling the slots with a value other than zero shows that registering writes the names'
  // terminators and the met flags itself.
  std::memset(slots, 0xAB, sizeof slots);
  battle->RegisterAchievementFunctions(&player, slots);
  ASSERT_EQ(ScreenState(battle).mAchievementCount, 5u);
  const char* names[] = {"One", "TWO", "THREE", "FOUR", "FIVE"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(slots[i].name, names[i]);
    // Only TWO, at index 1, is both registered and met. SIX is met as well, but it is the sixth
    // and gets no slot.
    EXPECT_EQ(slots[i].met, i == 1 ? 1 : 0) << i;
  }
  EXPECT_EQ(ScreenState(battle).mScenarioScript->GetGlobals().GetGlobal("gACHIEVEMENT_ONE"), 0);
  // Each is asked for as an achievement of the battle's scenario.
  EXPECT_EQ(player.scenarios, std::set<std::string>{"CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM"});

  // A sixth one is a fault of the scenario that debug mode reports.
  {
    // Debug mode is limited to this block; with it off, the same call above simply stopped at
    // five.
    worldtest::ScopedTweak debug(TWEAK_DEBUG_MODE, 1);
    EXPECT_FATAL(battle->RegisterAchievementFunctions(&player, slots),
                 "Too many achievement functions defined in the scenario script");
  }

  // No scenario script: nothing registered and every slot cleared.
  ScreenState(battle).mScenarioScript = nullptr;
  battle->RegisterAchievementFunctions(nullptr, slots);
  EXPECT_EQ(ScreenState(battle).mAchievementCount, 0u);
  EXPECT_EQ(slots[0].name[0], 0);
}

TEST_F(BackEndsTest, VisibleTilesFollowTheViewSeamsCamera) {
  BuildBattle(40, 30);
  // With tiles of 32 units the box covers x 10 to 14 and y 20 to 24. One more tile on each side
  // gives 9 to 15 and 19 to 25, so 7 * 7 = 49 tiles, with (9, 19) as a corner and (8, 19) just
  // outside.
  seams.view.camera = viewtest::BoxCamera(322.0f, 478.0f, -798.0f, -642.0f, 12.5f, 22.5f);
  battle->CollectVisibleTiles();
  EXPECT_EQ(battle->GetVisibleTiles().CountVisible(), 49u);
  EXPECT_TRUE(battle->GetVisibleTiles().IsVisible(9, 19));
  EXPECT_FALSE(battle->GetVisibleTiles().IsVisible(8, 19));

  // Only the focus moves and the box stays where it was. The focus tile now lies outside it and is
  // the one tile collected.
  seams.view.camera.focusX = 1.5f;
  seams.view.camera.focusY = 1.5f;
  battle->CollectVisibleTiles();
  EXPECT_EQ(battle->GetVisibleTiles().CountVisible(), 1u);
  EXPECT_TRUE(battle->GetVisibleTiles().IsVisible(1, 1));
}

TEST_F(BackEndsTest, TheReactionDialNeedsTheAttributeAndALiveUnitOnTheMap) {
  BuildBattle();
  BuildArena();
  CUnit& unit = Unit(0, 0, 0, 10, 12);
  TOverlayVertex vertices[REACTION_CHANCE_ENTRIES * REACTION_CHANCE_TRIANGLES * 3];
  // The test squads define no REACTIONCHANCE.
  EXPECT_EQ(battle->ShowReactionChance(unit, vertices), 0u);

  worldtest::ScopedFolder folder(worldtest::MakeSquadFolder(
      "reaction_squads", std::string("squads\nType,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns +
                             ",ReactionChance,ReactionA,ReactionB\n" + "FOOT,WALKER,1,ALPHA,100," +
                             worldtest::kRequiredValues + ",37,12,100\n"));
  // The arena is made again once the folder is in place, so that units made from here on have the
  // ReactionChance columns.
  arena = std::make_unique<CSideArena>(nullptr);
  CUnit& reacting = Unit(0, 1, 0, 10, 13);
  // Entry 1 starts at vertex 12, so an entry takes 12 vertices, and 48 are four entries.
  ASSERT_EQ(battle->ShowReactionChance(reacting, vertices), 48u);
  // The dial sits on the centre of tile (10, 13), scaled by 32, with the map's y running along
  // negative z.
  EXPECT_EQ(vertices[0].x, 10.5f * 32.0f);
  EXPECT_EQ(vertices[0].z, -13.5f * 32.0f);
  EXPECT_EQ(vertices[0].y, 5.0f);
  // Entry 1 shows REACTIONCHANCE: 37 is cell (4, 3).
  EXPECT_NEAR(vertices[12 + 2].u, 5.0f / 11.0f, 1e-6f);
  EXPECT_NEAR(vertices[12 + 2].v, 3.0f / 11.0f, 1e-6f);

  struct Case {
    const char* why;
    void (*change)(CBattleDisplay&, CUnit&);
  } cases[] = {
      {"dead", [](CBattleDisplay&, CUnit& u) { u.mDead = 1; }},
      {"carried", [](CBattleDisplay&, CUnit& u) { u.mCarrier = 0; }},
      {"removed", [](CBattleDisplay&, CUnit& u) { u.mRemoved = 1; }},
      {"editor", [](CBattleDisplay& b, CUnit&) { ScreenState(b).mEditorMode = 1; }},
      {"preview", [](CBattleDisplay& b, CUnit&) { ScreenState(b).mPreviewMode = 1; }},
  };
  for (const Case& c : cases) {
    // The unit is changed on a copy, so a case that marks it dead or carried does not spoil the
    // next one.
    CUnit copy = reacting;
    c.change(*battle, copy);
    EXPECT_EQ(battle->ShowReactionChance(copy, vertices), 0u) << c.why;
    // The editor and preview flags belong to the battle, not to the copied unit, so they have to
    // be cleared by hand.
    ScreenState(battle).mEditorMode = ScreenState(battle).mPreviewMode = 0;
  }
}

}  // namespace
