/*
 * Drives the battle built-ins by name, as a script would, and checks three things: the value
 * returned, the battle, map, arena, game or options state behind it, and the exact warnings. Texts
 * are passed as handles made by Str, numbers as they are. Warnings() hands over what has gathered
 * since it was last asked, so each check covers the calls made after the previous one and the
 * order of calls within a test matters. Several tests build on state left by their own earlier
 * calls. The random number tests run a copy of the battle's seed alongside the built-in to prove
 * how many draws it took.
 */
#include "BuiltinsBattleFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/Options.h"
#include "kernel/maths/KernelRandom.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "support/NumberedName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using builtinstest::BuiltinsBattleTest;
using builtinstest::Lines;

TEST_F(BuiltinsBattleTest, TurnCountersAndLogLines) {
  ScreenState(battle).mHalfTurn = 7;
  ScreenState(battle).mTurnTick = 45;
  EXPECT_EQ(Call("GetTurn"), 7);
  EXPECT_EQ(Call("GetTurnTick"), 45);

  // Log lines go to the list box SetDebugUIObject named, and nowhere before one is named.
  Call("Log", {Str("quiet")});
  std::strcpy(Handler().mDebugUIObjectName, "DebugList");
  Call("Log", {Str("one")});
  Call("Log", {Str("two"), -2});
  Call("Log", {Str("five"), 1, 2, 3, 4});
  // The text is cut to 1023 characters, so the value 1 that would follow it is lost as well.
  Call("Log", {Str(std::string(2000, 'x')), 1});
  Call("GetArray", {999});
  // Five lines from six calls: "quiet" was logged before the list had a name and is not delivered
  // later. The warning from GetArray takes the fifth place, as warnings go to the same list.
  ASSERT_EQ(seams.ui.logLines.size(), 5u);
  EXPECT_EQ(seams.ui.logLines[0], "DebugList: one");
  EXPECT_EQ(seams.ui.logLines[1], "DebugList: two: -2");
  EXPECT_EQ(seams.ui.logLines[2], "DebugList: five: 1 2 3 4");
  EXPECT_EQ(seams.ui.logLines[3], "DebugList: " + std::string(1023, 'x'));
  EXPECT_EQ(seams.ui.logLines[4], "DebugList: **WARNING**: GetArray Invalid array index: 999");
}

TEST_F(BuiltinsBattleTest, EndBattleSetsTheFirstWinnerOfABattleThatIsUp) {
  EXPECT_EQ(Call("EndBattle", {1}), 0);   // no battle yet: nothing to end
  EXPECT_EQ(ScreenState(battle).mWinner, NO_WINNER);
  BuildBattle();
  EXPECT_EQ(Call("EndBattle", {1}), 0);
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, DEFAULT_END_DELAY);
  // Values a fresh EndBattle would not leave behind, so the second call shows what it touches: the
  // winner and the running countdown stay, and only the popup flag is cleared.
  ScreenState(battle).mEndCountdown = 3;
  ScreenState(battle).mPopupShown = 1;
  Call("EndBattle", {0});
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, 3);
  EXPECT_EQ(ScreenState(battle).mPopupShown, 0);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(BuiltinsBattleTest, RandDrawsOnceFromTheSynchronisedSeed) {
  BuildBattle(40, 40, 1234);
  CCombat& combat = *battle->GetCombat();
  // A copy of the seed. RandomStep advances the variable it is given and returns the draw, so the
  // copy follows the battle's own seed as long as both step equally often.
  uint32_t seed = combat.mSeed;
  // A range of one value still costs a draw. Skipping it would shift every later result of the
  // shared sequence.
  EXPECT_EQ(Call("Rand", {5, 5}), 5);
  RandomStep(seed);
  EXPECT_EQ(combat.mSeed, seed);
  // Bounds in the wrong order give the first one back, again at the price of exactly one draw.
  EXPECT_EQ(Call("Rand", {7, 3}), 7);
  uint32_t draw = RandomStep(seed);
  EXPECT_EQ(combat.mSeed, seed);
  // Steps the copy first to learn the draw that Rand is about to make. The range -10..9 holds 20
  // values, so a draw of 47 would give 47 % 20 = 7, and 7 - 10 = -3.
  draw = RandomStep(seed);
  EXPECT_EQ(Call("Rand", {-10, 9}), static_cast<int32_t>(draw % 20) - 10);

  // The same seed gives the same sequence whatever FXRand draws in between.
  uint32_t start = combat.mSeed;
  std::vector<int32_t> plain, mixed;
  for (int i = 0; i < 5; ++i) plain.push_back(Call("Rand", {0, 1000}));
  // Rewinds the battle to the seed the plain sequence began with. The two lists can then only
  // differ if FXRand touches the synchronised seed.
  combat.mSeed = start;
  for (int i = 0; i < 5; ++i) {
    Call("FXRand", {0, 1000});
    mixed.push_back(Call("Rand", {0, 1000}));
  }
  EXPECT_EQ(plain, mixed);
}

TEST_F(BuiltinsBattleTest, SideIdsFollowTheMapAndRefreshTheIcons) {
  // Without a map the answer is -1 and no warning is logged. With a map, a bad index gives 0 and a
  // warning, as the call for side 2 shows.
  EXPECT_EQ(Call("GetSideID", {0}), -1);
  BuildBattle();
  EXPECT_EQ(Call("GetSideID", {1}), 1);
  Call("SetSideID", {1, 7});
  EXPECT_EQ(Call("GetSideID", {1}), 7);
  EXPECT_EQ(battle->GetMap()->mSideId[1], 7);
  EXPECT_EQ(seams.presenter.iconSheetRefreshes, 1);
  EXPECT_EQ(Call("GetSideID", {2}), 0);
  Call("SetSideID", {-1, 3});
  EXPECT_EQ(Warnings(), (Lines{"GetSideID Invalid side index: 2", "SetSideID Invalid side index: -1"}));
  // The refused SetSideID did not refresh the icons a second time.
  EXPECT_EQ(seams.presenter.iconSheetRefreshes, 1);
}

// Adds one unit for each side to the battle: id 0 is side 0's first unit, made from template 0,
// and id 1000 is side 1's first, made from template 1. Derived tests rely on the "Armour" entries
// set here, on unit and template alike.
class BuiltinsUnitTest : public BuiltinsBattleTest {
 protected:
  void SetUp() override {
    BuildArena();
    BuildBattle(40, 40, 99);
    Unit(0, 0, 0, 20, 20);
    Unit(1, 0, 1, 25, 25);
    // The index returned is the place of the new array in mArrays, for units and templates alike.
    armour_ = arena->AddAttribArray("Armour");
    // GetAttribRand draws between an entry and the one after it, so these four give a falling
    // range (10 to 4), a rising one (4 to 5) and an empty one (5 to 5).
    battle->GetSide(0).mUnits[0].mArrays[armour_][0] = 10;
    battle->GetSide(0).mUnits[0].mArrays[armour_][1] = 4;
    battle->GetSide(0).mUnits[0].mArrays[armour_][2] = 5;
    battle->GetSide(0).mUnits[0].mArrays[armour_][3] = 5;
    // Set on the template only, so that a base value of 70 can be told from the unit's own entry.
    arena->GetSquadTemplate(1).mArrays[armour_][7] = 70;
  }
  int32_t armour_ = -1;
};

TEST_F(BuiltinsUnitTest, AttributesOfUnitsAndTemplates) {
  EXPECT_EQ(Call("GetAttrib", {0, Str("Speed")}), 400);
  Call("SetAttrib", {0, Str("speed"), 123});
  EXPECT_EQ(Call("GetAttrib", {0, Str("SPEED")}), 123);
  Call("SetAttribArray", {1000, Str("Armour"), 7, -5});
  EXPECT_EQ(Call("GetAttribArray", {1000, Str("armour"), 7}), -5);
  EXPECT_EQ(Call("GetAttribArray", {0, Str("Armour"), 0}), 10);
  // The base values come from the unit's template, or from template n given as 65536 + n.
  EXPECT_EQ(Call("GetBaseAttrib", {0, Str("Speed")}), 400);
  // Still 70 although the unit's own entry 7 was set to -5 above: the base value is read from the
  // template.
  EXPECT_EQ(Call("GetBaseAttribArray", {1000, Str("Armour"), 7}), 70);
  EXPECT_EQ(Call("GetBaseAttribArray", {65536 + 1, Str("Armour"), 7}), 70);
  EXPECT_EQ(Call("GetBaseAttrib", {65536, Str("AP")}), 20);
  EXPECT_TRUE(Warnings().empty());

  // A unit id that names no unit does nothing, silently; so does an id that is no type.
  EXPECT_EQ(Call("GetAttrib", {1, Str("Speed")}), 0);
  Call("SetAttrib", {2000, Str("Speed"), 1});
  EXPECT_EQ(Call("GetBaseAttrib", {5, Str("Speed")}), 0);
  EXPECT_TRUE(Warnings().empty());

  // In the rows the second argument is not a handle but an index into names below. The type index
  // is the low 16 bits of the parameter: 65538 gives 2, which the arena does not have, and -1
  // gives 65535. An entry outside 0..7 gets the same warning as an unknown name.
  struct Case {
    const char* name;
    std::initializer_list<int32_t> args;
    const char* warning;
  } cases[] = {
      {"GetAttrib", {0, 0}, "GetAttrib Unknown attrib Nope in GetAttrib"},
      {"SetAttrib", {0, 0, 5}, "SetAttrib Unknown attrib Nope in SetAttrib"},
      {"GetAttribArray", {0, 0, 0}, "GetAttribArray Unknown attrib Nope in GetAttribArray"},
      {"GetAttribArray", {0, 1, 8}, "GetAttribArray Unknown attrib Armour in GetAttribArray"},
      {"SetAttribArray", {0, 1, -1, 5}, "SetAttribArray Unknown attrib Armour in SetAttribArray"},
      {"GetBaseAttrib", {65536 + 2, 2}, "GetBaseAttrib Invalid type index: 2 (from param 65538)"},
      {"GetBaseAttribArray", {-1, 1, 0}, "GetBaseAttribArray Invalid type index: 65535 (from param -1)"},
      {"GetBaseAttribArray", {65536, 1, 8}, "GetBaseAttribArray Unknown attrib Armour in GetBaseAttribArray"},
      {"GetBaseAttrib", {65536, 0}, "GetBaseAttrib Unknown attrib Nope in GetBaseAttrib"},
  };
  const int32_t names[] = {Str("Nope"), Str("Armour"), Str("Speed")};
  for (const Case& c : cases) {
    // The elements of an initializer_list are const, so the arguments are copied before the name's
    // handle is put in.
    std::vector<int32_t> args(c.args);
    args[1] = names[args[1]];  // the second argument picks a name
    int32_t minParams, maxParams;
    int32_t index = Handler().FindFunction(c.name, minParams, maxParams);
    EXPECT_EQ(Handler().CallFunction(index, args.data(), static_cast<int32_t>(args.size()), nullptr), 0) << c.name;
    EXPECT_EQ(Warnings(), Lines{c.warning});
  }
  // The refused calls changed nothing: both values are those set at the start of the test.
  EXPECT_EQ(Call("GetAttrib", {0, Str("Speed")}), 123);
  EXPECT_EQ(Call("GetAttribArray", {1000, Str("Armour"), 7}), -5);
}

TEST_F(BuiltinsUnitTest, GetAttribRandDrawsOnceBetweenTwoEntries) {
  CCombat& combat = *battle->GetCombat();
  for (int i = 0; i < 50; ++i) {
    uint32_t seed = combat.mSeed;
    int32_t value = Call("GetAttribRand", {0, Str("Armour"), 0});  // entries 10 and 4
    EXPECT_GE(value, 4);
    EXPECT_LE(value, 10);
    uint32_t draw = RandomStep(seed);
    EXPECT_EQ(combat.mSeed, seed);
    // The range 10 down to 4 holds 7 values and is counted from the first entry: a draw of 16
    // gives 16 % 7 = 2, so 10 - 2 = 8.
    EXPECT_EQ(value, 10 - static_cast<int32_t>(draw % 7));
  }
  uint32_t seed = combat.mSeed;
  // Two equal entries leave nothing to choose, yet the draw is still made.
  EXPECT_EQ(Call("GetAttribRand", {0, Str("Armour"), 2}), 5);  // entries 5 and 5
  RandomStep(seed);
  EXPECT_EQ(combat.mSeed, seed);
  int32_t up = Call("GetAttribRand", {0, Str("Armour"), 1});  // entries 4 and 5
  EXPECT_TRUE(up == 4 || up == 5);
  seed = combat.mSeed;
  // No draw, and no warning, for an index outside 0..6, an unknown name or a missing unit.
  EXPECT_EQ(Call("GetAttribRand", {0, Str("Armour"), 7}), 0);
  EXPECT_EQ(Call("GetAttribRand", {0, Str("Nope"), 0}), 0);
  EXPECT_EQ(Call("GetAttribRand", {3, Str("Armour"), 0}), 0);
  EXPECT_EQ(combat.mSeed, seed);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(BuiltinsUnitTest, AddAttribKeepsNamesFindable) {
  int32_t speed = arena->FindAttrib("Speed");
  EXPECT_EQ(Call("AddAttrib", {Str("SPEED")}), speed);
  int32_t fresh = Call("AddAttrib", {Str("Suppression")});
  // A new attribute goes at the end, so the indices handed out earlier stay valid.
  EXPECT_EQ(fresh, static_cast<int32_t>(arena->mNumAttribs) - 1);
  EXPECT_EQ(Call("AddAttrib", {Str("suppression")}), fresh);
  EXPECT_EQ(Call("AddAttribArray", {Str("armour")}), armour_);
  // A name too long to keep is refused, or it would be added again at every call.
  std::string longName(32, 'L');
  EXPECT_EQ(Call("AddAttrib", {Str(longName)}), -1);
  while (arena->mNumArrays < MAX_ARRAY_ATTRIBS) arena->AddAttribArray(NumberedName("A", arena->mNumArrays).c_str());
  // The loop has filled the table up to MAX_ARRAY_ATTRIBS, so a name not yet in it finds no place.
  EXPECT_EQ(Call("AddAttribArray", {Str("OneTooMany")}), -1);
  EXPECT_EQ(Warnings(), (Lines{"AddAttrib Failed to AddAttrib " + longName, "AddAttribArray Failed to AddAttribArray OneTooMany"}));
}

TEST_F(BuiltinsBattleTest, CampaignVariablesThroughTheGame) {
  EXPECT_EQ(Call("GetCampaignVar", {Str("SUPPLY")}), 0);
  Call("SetCampaignVar", {Str("SUPPLY"), 5});
  EXPECT_EQ(Warnings(), (Lines{"GetCampaignVar No campaign loaded", "SetCampaignVar No campaign loaded"}));

  seams.game.campaign = "ASTERVALLEY";
  // A plain variable has 8 entries, and a name starting with $ has 256. This is why index 8 is
  // refused for SUPPLY below while 255 is accepted for $KILLS.
  seams.game.campaignVars["SUPPLY"] = std::vector<int32_t>(8, 0);
  seams.game.campaignArrays["$KILLS"] = std::vector<int32_t>(256, 0);
  Call("SetCampaignVar", {Str("supply"), 100});
  Call("SetCampaignVar", {Str("Supply"), 7, 7});
  // The value comes before the index here, the reverse of SetUniversalArray. Without an index,
  // entry 0 is meant.
  Call("SetCampaignVar", {Str("$Kills"), 3, 255});
  EXPECT_EQ(Call("GetCampaignVar", {Str("SUPPLY")}), 100);
  EXPECT_EQ(Call("GetCampaignVar", {Str("SUPPLY"), 7}), 7);
  EXPECT_EQ(Call("GetCampaignVar", {Str("$KILLS"), 255}), 3);
  EXPECT_TRUE(Warnings().empty());

  // A bad index warns and uses entry 0; an unknown name warns and does nothing.
  Call("SetCampaignVar", {Str("$KILLS"), 9});
  EXPECT_EQ(Call("GetCampaignVar", {Str("$KILLS"), 300}), 9);
  EXPECT_EQ(Call("GetCampaignVar", {Str("SUPPLY"), 8}), 100);
  Call("SetCampaignVar", {Str("SUPPLY"), 1, -1});
  EXPECT_EQ(Call("GetCampaignVar", {Str("LOSSES")}), 0);
  EXPECT_EQ(Call("GetCampaignVar", {Str("$LOSSES")}), 0);
  EXPECT_EQ(Warnings(), (Lines{"GetCampaignVar Invalid array index: $KILLS : 300", "GetCampaignVar Invalid index: SUPPLY : 8",
                               "SetCampaignVar Invalid index: SUPPLY : -1", "GetCampaignVar Unknown var name: LOSSES",
                               "GetCampaignVar Unknown array name: $LOSSES"}));
  // The write with index -1 landed in entry 0 and replaced the 100 stored there.
  EXPECT_EQ(seams.game.campaignVars["SUPPLY"][0], 1);
}

TEST_F(BuiltinsBattleTest, UniversalVariablesAndArrays) {
  // Reading an unknown name creates it with the value 0. The later read of "alarm" therefore takes
  // up a place of its own.
  EXPECT_EQ(Call("GetUniversalVar", {Str("Alarm")}), 0);
  EXPECT_TRUE(ScreenState(battle).mUniversalVars.HasGlobal("Alarm"));
  Call("SetUniversalVar", {Str("Alarm"), 3});
  EXPECT_EQ(Call("GetUniversalVar", {Str("Alarm")}), 3);
  EXPECT_EQ(Call("GetUniversalVar", {Str("alarm")}), 0);  // names keep their case

  // A new array name appears in all eight tables at once.
  EXPECT_EQ(Call("GetUniversalArray", {Str("A"), 5}), 0);
  for (const CScriptGlobals& table : ScreenState(battle).mUniversalArrays) EXPECT_TRUE(table.HasGlobal("A"));
  Call("SetUniversalArray", {Str("A"), 7, 70});
  EXPECT_EQ(Call("GetUniversalArray", {Str("A"), 7}), 70);
  EXPECT_EQ(Call("GetUniversalArray", {Str("A"), 0}), 0);
  // The index is tested before the name is added, so a bad one leaves B out of all the tables.
  Call("SetUniversalArray", {Str("B"), 8, 1});
  EXPECT_EQ(Call("GetUniversalArray", {Str("B"), -1}), 0);
  for (const CScriptGlobals& table : ScreenState(battle).mUniversalArrays) EXPECT_FALSE(table.HasGlobal("B"));
  EXPECT_EQ(Warnings(), (Lines{"SetUniversalArray array index out of range: B[8]", "GetUniversalArray array index out of range: B[-1]"}));

  // A name too long, or a full table, is a script's mistake: a warning, never a stop.
  std::string longName(64, 'n');
  EXPECT_EQ(Call("GetUniversalVar", {Str(longName)}), 0);
  // "Alarm" and "alarm" hold two of the 64 places.
  for (int i = 1; i <= 62; ++i) Call("SetUniversalVar", {Str(NumberedName("V", i)), i});
  // The 62 names and the two spellings of "Alarm" make 64, so V62 took the last place and the next
  // new name is refused.
  EXPECT_EQ(Call("GetUniversalVar", {Str("V62")}), 62);
  Call("SetUniversalVar", {Str("OneTooMany"), 1});
  EXPECT_EQ(Warnings(), (Lines{"GetUniversalVar Universal name too long: " + longName,
                               "SetUniversalVar No room for universal name: OneTooMany"}));
}

TEST_F(BuiltinsBattleTest, OptionsAndTheirFreeValues) {
  COptions options;
  gOptions = &options;
  Call("SetOptionValue", {31, -7});
  EXPECT_EQ(Call("GetOptionValue", {31}), -7);
  // Free value 31 starts at byte 31 * 4 = 124, and -7 is 0xFFFFFFF9, whose lowest byte is 0xF9.
  EXPECT_EQ(options.mBlock[124], 0xF9);  // little-endian in the options' VALUES block
  EXPECT_EQ(Call("GetOptionValue", {32}), 0);
  Call("SetOptionValue", {-1, 5});
  EXPECT_EQ(Warnings(), (Lines{"GetOptionValue Index out of bounds: 32", "SetOptionValue Index out of bounds: -1"}));
  // A value above the option's maximum is stored as that maximum.
  Call("SetOption", {Str("diffmode"), 99});
  EXPECT_EQ(Call("GetOption", {Str("DiffMode")}), COptions::GetMax(OPTION_DIFF_MODE));
  EXPECT_EQ(Call("GetOption", {Str("NoSuchOption")}), 0);
  // The options object is local to this test, so the global must let go of it before it is
  // destroyed. Reading an option without one gives 0.
  gOptions = nullptr;
  EXPECT_EQ(Call("GetOption", {Str("DiffMode")}), 0);
}

TEST_F(BuiltinsUnitTest, TurnStateAndSelection) {
  ScreenState(battle).mPhase = BATTLE_PHASE_DEPLOYMENT;
  EXPECT_EQ(Call("IsDeploying"), 1);
  ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  EXPECT_EQ(Call("IsDeploying"), 0);
  Call("SkipFirstPlayerTurn");
  Call("DisableStartTurn");
  EXPECT_EQ(ScreenState(battle).mSkipFirstPlayerTurn, 1);
  EXPECT_EQ(ScreenState(battle).mShowStartTurnPanel, 0);

  // On a 40 x 40 map play runs over 16..23: tiles there give 1, tiles of the border around it 0,
  // and tiles off the map -1.
  struct Tile {
    int32_t x, y, valid;
  } tiles[] = {{15, 20, 0}, {16, 16, 1}, {23, 23, 1}, {24, 20, 0}, {39, 39, 0}, {40, 5, -1}, {-1, 5, -1}, {5, 40, -1}};
  for (const Tile& t : tiles) EXPECT_EQ(Call("IsValidTile", {t.x, t.y}), t.valid) << t.x << "," << t.y;

  ScreenState(battle).mSideToMove = 1;
  ScreenState(battle).mViewingSide = 0;
  EXPECT_EQ(Call("IsAITurn"), 1);
  // The sides are unchanged, so the game mode alone turns the answer to 0.
  seams.game.mode = GAME_MODE_VERSUS;
  EXPECT_EQ(Call("IsAITurn"), 0);
  EXPECT_EQ(Call("GetCurrentSide"), 1);
  EXPECT_EQ(Call("GetShowSide"), 0);

  // Only a unit of the side to move can be selected; any other id clears the selection.
  Call("SetCurrentSelectedUnit", {1000});
  EXPECT_EQ(Call("GetCurrentSelectedUnit"), 1000);
  Call("SetCurrentSelectedUnit", {0});
  EXPECT_EQ(Call("GetCurrentSelectedUnit"), -1);
  // Selects a unit again first, so that the -1 after id 1005, which names no unit, comes from that
  // call and not from the one before.
  Call("SetCurrentSelectedUnit", {1000});
  Call("SetCurrentSelectedUnit", {1005});
  EXPECT_EQ(Call("GetCurrentSelectedUnit"), -1);
}

TEST_F(BuiltinsUnitTest, BonusValuesAndIconMasks) {
  // The key is the optional third text, then the bonus name, in capitals, then the side. Without
  // "Heavy" the lookup is for ARTILLERY/0, which has no value, and gives 0.
  seams.game.bonus["HEAVYARTILLERY/0"] = 7;
  Call("SetBonusBaseValue", {Str("Artillery"), 1, 5});
  EXPECT_EQ(seams.game.bonusBase["ARTILLERY/1"], 5);
  EXPECT_EQ(Call("GetBonusBaseValue", {Str("Artillery"), 1}), 5);
  EXPECT_EQ(Call("GetBonusValue", {Str("Artillery"), 0, Str("Heavy")}), 7);
  EXPECT_EQ(Call("GetBonusValue", {Str("Artillery"), 0}), 0);
  EXPECT_EQ(Call("GetBonusValue", {Str("Artillery"), 2}), 0);
  Call("SetBonusBaseValue", {Str("Artillery"), -1, 5});
  EXPECT_EQ(Warnings(), (Lines{"GetBonusValue Side index bad: 2", "SetBonusBaseValue Side index bad: -1"}));

  // Only the low 8 bits are kept: 0x1F3 becomes 0xF3.
  Call("SetIconMask", {0x1F3});
  EXPECT_EQ(ScreenState(battle).mIconMask, 0xF3);
  Call("SetUnitIconMask", {0, 3});
  Call("SetUnitIconMask", {0, 4});
  Call("ResetUnitIconMask", {0, 1});
  Call("SetUnitIconMask", {5, 255});
  // Setting adds bits and resetting removes them: 3 | 4 = 7, and without bit 1 that is 6. Id 5
  // names no unit, so its 255 goes nowhere.
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mIconMask, 6);
}

}  // namespace
