/*
 * Runs the unit built-ins the way a script would, by name through Call, and checks return values,
 * the state left in the battle and the warnings. A unit is addressed as side * 1000 + index, so
 * 1000 is the first unit of side 1. Reading Warnings also empties the list, so each comparison
 * covers just the calls since the previous read, and leftovers from an earlier step would fail a
 * later one. The first fixture places two units by hand and pokes their fields directly; the
 * second creates its units through AddUnit.
 */
#include "BuiltinsBattleFixture.h"

#include "battle/UnitsFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using builtinstest::Lines;

// A 40 x 40 battle; unit 0 of side 0 (a WALKER, template 0) stands at (20, 25) and unit 0 of
// side 1 (a TANK, template 1) at (20, 20).
class UnitBuiltinsTest : public builtinstest::BuiltinsBattleTest {
 protected:
  // The arena and the battle must exist before units can be placed. Both units share column 20,
  // five tiles apart, and the facing and turning tests count on that line.
  void SetUp() override {
    BuildArena();
    BuildBattle();
    me = &Unit(0, 0, 0, 20, 25);
    enemy = &Unit(1, 0, 1, 20, 20);
  }
  // A script of the unit's own, compiled against the real built-ins.
  CScriptInstance* GiveScript(CUnit& unit, const std::string& text) {
    // The unit gets a bare pointer, so the fixture keeps both the compiled script and its instance
    // alive. The instance number is worked out before the push, giving 4096 for the first script
    // and 4097 for the second.
    scripts.push_back(std::make_unique<CCScript>("UNIT.BSF", text.c_str(), &Handler(), nullptr));
    instances.push_back(std::make_unique<CScriptInstance>(scripts.back().get(), 4096 + instances.size()));
    unit.mScript = instances.back().get();
    return unit.mScript;
  }
  // Unit script pointers lead into this fixture's vectors, which are destroyed before the base
  // fixture's members. Clearing them here keeps the battle from being torn down with units
  // pointing at freed instances.
  void TearDown() override {
    for (CSide& side : TBattleStateAccess::Sides(*battle))
      for (CUnit& unit : side.mUnits) unit.mScript = nullptr;
  }
  int32_t Array(int32_t index) { return Call("GetArray", {index}); }

  CUnit* me = nullptr;
  CUnit* enemy = nullptr;
  std::vector<std::unique_ptr<CCScript>> scripts;
  // Declared after the scripts so that it is destroyed first: each instance refers to the script
  // it was made from.
  std::vector<std::unique_ptr<CScriptInstance>> instances;
};

// Three ways to miss are covered: a side that does not exist (5000, 2000), a negative number, and
// an index the side has not filled (1001). Defaults differ by meaning: -1 where 0 would be a valid
// side, unit or parameter count, and 0 elsewhere.
TEST_F(UnitBuiltinsTest, AMissingUnitGivesTheDefaultsAndOnlyTheNamedWarnings) {
  struct Case {
    const char* name;
    std::initializer_list<int32_t> args;
    int32_t result;
  } cases[] = {
      {"GetUnitSide", {5000}, -1},      {"GetUnitSide", {-1}, -1},       {"GetUnitSide", {1001}, -1},
      {"GetUnitX", {5000}, 0},          {"GetUnitY", {2000}, 0},         {"GetUnitMen", {5000}, 0},
      {"GetUnitDead", {5000}, 0},       {"GetUnitActive", {5000}, 0},    {"GetFacingFrom", {0, 5000}, 0},
      {"GetAngleFrom", {5000, 1000}, 0}, {"GetUnitLOS", {5000, 20, 20}, 0}, {"GetUnitFunction", {5000, 0}, -1},
      {"GetLoadedOn", {5000}, -1},      {"IsUnitFixed", {5000}, 0},      {"GetUnitCost", {5000}, 0},
      {"GetUnitFacing", {5000}, 0},     {"SetUnitFacing", {5000, 10}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
  // Exactly four warnings for seventeen calls: the other built-ins in the table must answer a
  // missing unit silently. An extra warning fails here just as a lost one does.
  EXPECT_EQ(Warnings(), (Lines{"IsUnitFixed Could not find unit: 5000", "GetUnitCost Could not find unit: 5000",
                               "GetUnitFacing Unknown unit: 5000", "SetUnitFacing Unknown unit: 5000"}));
  // Values that differ from the defaults, which shows that the lookup does find units that exist.
  EXPECT_EQ(Call("GetUnitSide", {1000}), 1);
  EXPECT_EQ(Call("GetUnitY", {0}), 25);
}

// Heading 0 looks along +y and headings are in degrees. The angle comes from a table indexed by
// the dot product plus 64, so heading 60 gives dot 32 and entry 96. Faces are 0 front, 1 side and
// 2 rear; both 60 and 120 still count as side. The angle has no sign, which is why 270 reads the
// same as 90.
TEST_F(UnitBuiltinsTest, FacingAndAngleTheEnemyShowsMe) {
  // I stand straight down +y from the enemy; the enemy's heading decides what it shows me.
  struct Case {
    int32_t heading;
    int32_t face;
    int32_t angle;
  } cases[] = {
      {0, 0, 0},       // looking at me: equal directions are exactly 64
      {30, 0, 30},     // dot 55
      {60, 1, 60},     // dot 32: angle entry 96 is exactly 60
      {90, 1, 90},     // across
      {120, 1, 120},   // dot -32: angle entry 32 is exactly 120
      {135, 2, 135},   // dot -45: the game's own entries 18 and 19, one above the cosine's
      {136, 2, 136},   // dot -46
      {150, 2, 149},   // dot -55
      {180, 2, 180},   // away: opposite directions are exactly -64
      {270, 1, 90},
  };
  for (const Case& c : cases) {
    // All men get the same heading, so the expected value does not depend on which man the
    // built-in reads.
    for (TMan& man : enemy->mMen) man.heading = c.heading;
    EXPECT_EQ(Call("GetFacingFrom", {0, 1000}), c.face) << c.heading;
    EXPECT_EQ(Call("GetAngleFrom", {0, 1000}), c.angle) << c.heading;
    EXPECT_EQ(Call("GetAngleFromTile", {20, 25, 1000}), c.angle) << c.heading;
    // The turret forms read the turret, which still looks at me.
    EXPECT_EQ(Call("GetTurretFacingFrom", {0, 1000}), 0) << c.heading;
    EXPECT_EQ(Call("GetTurretAngleFromTile", {20, 25, 1000}), 0) << c.heading;
  }
  // Now the turrets alone look away. The bodies keep heading 270 from the last case, so an answer
  // taken from the body would be face 1 and angle 90.
  for (TMan& man : enemy->mMen) man.turretHeading = 180;
  EXPECT_EQ(Call("GetTurretFacingFrom", {0, 1000}), 2);
  EXPECT_EQ(Call("GetTurretAngleFrom", {0, 1000}), 180);

  // On the diagonal: (45, 45) both ways is equal (0, where the shifted product gives 63 and
  // 10 degrees); against heading 150 the product -1035 shifts down to -17 (105 degrees), not
  // -16 as a division would give.
  me->SetTile(23, 23);
  // With me at (23, 23) the direction from the enemy is (45, 45) in 64ths. Heading 150 is (32,
  // -55), so the product is 45 * 32 - 45 * 55 = -1035, and shifting right by 6 rounds down to -17,
  // which is table entry 47.
  struct Diagonal {
    int32_t heading;
    int32_t angle;
  } diagonals[] = {{45, 0}, {225, 180}, {150, 105}};
  for (const Diagonal& d : diagonals) {
    for (TMan& man : enemy->mMen) man.heading = d.heading;
    EXPECT_EQ(Call("GetAngleFrom", {0, 1000}), d.angle) << d.heading;
  }
  // The tile forms need a tile of the map.
  EXPECT_EQ(Call("GetAngleFromTile", {40, 20, 1000}), 0);
  // Column 40 is the first one past the edge of a 40-wide map and -1 the first one before it. Both
  // give 0 without a warning, as the empty list below confirms.
  EXPECT_EQ(Call("GetAngleFromTile", {-1, 20, 1000}), 0);
  EXPECT_TRUE(Warnings().empty());
}

// A status is clamped to the nearer end of [-1, 2], and the warning quotes the value as passed in.
// The two ends themselves are accepted silently; 3 is the first value too high.
TEST_F(UnitBuiltinsTest, StatusAndFacingAreHeldToTheirRanges) {
  struct Status {
    int32_t value;
    int32_t stored;
    bool warns;
  } statuses[] = {{7, 2, true}, {-5, -1, true}, {1, 1, false}, {-1, -1, false}, {3, 2, true}};
  for (const Status& s : statuses) {
    Call("SetUnitStatus", {0, s.value});
    EXPECT_EQ(Call("GetUnitStatus", {0}), s.stored) << s.value;
    Lines expected;
    if (s.warns) expected.push_back("SetUnitStatus Value " + std::to_string(s.value) + " out of range.  Truncated to [-1, 2]");
    EXPECT_EQ(Warnings(), expected) << s.value;
  }

  // Every living man turns, man and turret; the dead stay as they fell.
  me->mManCount = 3;
  // The third man is dead with a heading of his own, so a loop over the whole squad that forgot to
  // check life would overwrite the 33.
  me->mMen[2].SetLife(MAN_DEAD);
  me->mMen[2].heading = 33;
  // An angle outside 0 to 359 becomes 0; it is neither wrapped nor clamped. So -1 stores 0, not
  // 359, and 360 stores 0. Unlike the status, this happens without a warning.
  struct Facing {
    int32_t angle;
    int32_t stored;
  } facings[] = {{360, 0}, {-1, 0}, {359, 359}, {90, 90}};
  for (const Facing& f : facings) {
    Call("SetUnitFacing", {0, f.angle});
    EXPECT_EQ(Call("GetUnitFacing", {0}), f.stored) << f.angle;
    for (uint32_t m = 0; m < 2; ++m) {
      const TMan& man = me->mMen[m];
      EXPECT_EQ(man.heading, f.stored);
      EXPECT_EQ(man.targetHeading, f.stored);
      EXPECT_EQ(man.turretHeading, f.stored);
      EXPECT_EQ(man.turretTarget, f.stored);
    }
    EXPECT_EQ(me->mMen[2].heading, 33);
  }
  // The turning form sets only where they turn to.
  Call("SetUnitFacingDesired", {0, 400});
  // The 90 is left over from the last facing case, so the order of these steps matters. The target
  // shows 0 for 400, where wrapping would have given 40.
  EXPECT_EQ(me->mMen[0].heading, 90);
  EXPECT_EQ(me->mMen[0].targetHeading, 0);
  EXPECT_EQ(me->mMen[0].turretTarget, 0);
  Call("SetUnitFacingDesired", {0, 200});
  EXPECT_EQ(me->mMen[1].targetHeading, 200);
  EXPECT_EQ(me->mMen[1].turretHeading, 90);
  // Side 0 has only unit 0, so number 7 is unknown. The list holds this one warning, which also
  // shows that the out-of-range angles above raised none.
  Call("SetUnitFacingDesired", {7, 200});
  EXPECT_EQ(Warnings(), (Lines{"SetUnitFacingDesired Unknown unit: 7"}));
}

// The unit found on the target tile goes to the tile the deployed unit came from. Both the tile
// lookup and the units' own coordinates are checked, since the two records must move together.
TEST_F(UnitBuiltinsTest, DeployingOntoAnOccupiedTileSwapsTheUnits) {
  Call("UnitDeploy", {0, 20, 20});
  EXPECT_EQ(Call("GetUnitOnTile", {20, 20}), 0);
  EXPECT_EQ(Call("GetUnitOnTile", {20, 25}), 1000);
  EXPECT_EQ(enemy->mTileY, 25);
  EXPECT_EQ(me->mTileY, 20);

  // Onto an empty tile; then a dead, carried or removed unit stays where it is.
  Call("UnitDeploy", {0, 21, 21});
  EXPECT_EQ(Call("GetUnitOnTile", {20, 20}), -1);
  EXPECT_EQ(Call("GetUnitOnTile", {21, 21}), 0);
  // Each flag is raised for one call and lowered again, so each refusal is tested by itself. The
  // unit must still be at (21, 21) afterwards, and tile (22, 22) must still be empty.
  me->mDead = 1;
  Call("UnitDeploy", {0, 22, 22});
  me->mDead = 0;
  me->mRemoved = 1;
  Call("UnitDeploy", {0, 22, 22});
  me->mRemoved = 0;
  EXPECT_EQ(me->mTileX, 21);
  EXPECT_EQ(Call("GetUnitOnTile", {22, 22}), -1);

  // Only leaving the map is warned about; the refusals for the dead and the removed unit were
  // silent. Looking up a tile off the map simply gives -1.
  Call("UnitDeploy", {0, 40, 5});
  EXPECT_EQ(Call("GetUnitOnTile", {-1, 5}), -1);
  EXPECT_EQ(Warnings(), (Lines{"UnitDeploy Tile outside map: 40, 5 (unit 0)"}));
}

// The pending function is stored as its index in the unit's script, so Watch is 0, Other is 1 and
// -1 means none. The name and the argument count are checked when the function is set, before
// anything is stored.
TEST_F(UnitBuiltinsTest, CheckFunctionsAreCheckedAndAReplacementWarns) {
  GiveScript(*me, "FUNCTION Watch(A, B)\n{\nRETURN A\n}\nFUNCTION Other()\n{\nRETURN 0\n}\n");
  Call("SetUnitCheckFunction", {0, Str("Watch"), 4, 5});
  EXPECT_EQ(me->mPendingFunction, 0);
  EXPECT_EQ(me->mPendingArgCount, 2);
  EXPECT_EQ(me->mPendingArgs[0], 4);
  EXPECT_EQ(me->mPendingArgs[1], 5);
  // Argument slots the call does not fill are 0.
  EXPECT_EQ(me->mPendingArgs[2], 0);
  EXPECT_TRUE(Warnings().empty());

  // Replacing is allowed, but it warns with the unit's number and the name of the new function.
  // The old arguments must go too, or Other would be left with the 4 and 5 meant for Watch.
  Call("SetUnitCheckFunction", {0, Str("Other")});
  EXPECT_EQ(me->mPendingFunction, 1);
  EXPECT_EQ(me->mPendingArgCount, 0);
  EXPECT_EQ(me->mPendingArgs[0], 0);
  // Refused ones leave the FUNCTION in place.
  Call("SetUnitCheckFunction", {0, Str("Watch"), 4});
  Call("SetUnitCheckFunction", {0, Str("Nothing")});
  EXPECT_EQ(me->mPendingFunction, 1);
  // A unit without a script is passed over.
  Call("SetUnitCheckFunction", {1000, Str("Watch"), 1, 2});
  // A unit without a script is not an error: nothing is stored and no warning is added to the
  // three below.
  EXPECT_EQ(enemy->mPendingFunction, -1);
  EXPECT_EQ(Warnings(), (Lines{"SetUnitCheckFunction Adding a check function to a unit which already has one: 0, Other",
                               "SetUnitCheckFunction Mismatched param counts Watch, 1 must be [2, 2]",
                               "SetUnitCheckFunction Unknown function Nothing"}));
}

// CallUnitFunctionDirect passes its arguments in order and hands back the result. CallUnitFunction
// matches its values to parameters by the names TILEX, TILEY, ME and UNIT, in that order, and
// returns 0. GetUnitFunction answers with the number of parameters, not with an index.
TEST_F(UnitBuiltinsTest, UnitFunctionsAreCalledByOrderOrByParameterName) {
  // Bind lists its parameters in another order than the call supplies them and puts OTHER among
  // them, so passing by position would fill the array wrongly. Its 99 is there to show that the
  // result is dropped.
  GiveScript(*me,
             "FUNCTION Pair(A, B)\n{\nRETURN (A * 10) + B\n}\n"
             "FUNCTION Bind(UNIT, OTHER, TILEY, ME, TILEX)\n{\n"
             "SetArray(0, TILEX)\nSetArray(1, TILEY)\nSetArray(2, ME)\nSetArray(3, UNIT)\nSetArray(4, OTHER)\n"
             "RETURN 99\n}\n"
             "FUNCTION Deeper(N)\n{\nSetArray(5, N)\nRETURN CallUnitFunctionDirect(0, \"Deeper\", N + 1)\n}\n");
  EXPECT_EQ(Call("GetUnitFunction", {0, Str("Pair")}), 2);
  EXPECT_EQ(Call("GetUnitFunction", {0, Str("Bind")}), 5);
  EXPECT_EQ(Call("GetUnitFunction", {0, Str("None")}), -1);
  EXPECT_EQ(Call("GetUnitFunction", {1000, Str("Pair")}), -1);

  // Pair gives 3 * 10 + 4 = 34; swapped arguments would give 43. A wrong count or an unknown name
  // gives 0 with a warning, while a unit without a script gives 0 silently.
  EXPECT_EQ(Call("CallUnitFunctionDirect", {0, Str("Pair"), 3, 4}), 34);
  EXPECT_EQ(Call("CallUnitFunctionDirect", {0, Str("Pair"), 3}), 0);
  EXPECT_EQ(Call("CallUnitFunctionDirect", {0, Str("None"), 3}), 0);
  EXPECT_EQ(Call("CallUnitFunctionDirect", {1000, Str("Pair"), 3, 4}), 0);
  EXPECT_EQ(Warnings(), (Lines{"CallUnitFunctionDirect Called with incorrect param count: Pair 1 requires 2",
                               "CallUnitFunctionDirect Unknown function called: None"}));

  // By name, whatever the order; a parameter without one of the four names gets 0, and so
  // do values the call leaves out. The FUNCTION's result is dropped.
  for (int32_t i = 0; i < 5; ++i) Call("SetArray", {i, -9});
  EXPECT_EQ(Call("CallUnitFunction", {0, Str("Bind"), 5, 6, 7, 8}), 0);
  EXPECT_EQ((std::vector<int32_t>{Array(0), Array(1), Array(2), Array(3), Array(4)}), (std::vector<int32_t>{5, 6, 7, 8, 0}));
  // The slots for ME and UNIT still hold 7 and 8 from the call before, so the zeros prove that
  // values left out are passed as 0.
  EXPECT_EQ(Call("CallUnitFunction", {0, Str("Bind"), 5, 6}), 0);
  EXPECT_EQ((std::vector<int32_t>{Array(0), Array(1), Array(2), Array(3), Array(4)}), (std::vector<int32_t>{5, 6, 0, 0, 0}));
  EXPECT_EQ(Call("CallUnitFunction", {0, Str("Gone")}), 0);
  EXPECT_EQ(Warnings(), (Lines{"CallUnitFunction Unknown function called: Gone"}));

  // A FUNCTION that calls itself stops at the nesting limit.
  EXPECT_EQ(Call("CallUnitFunctionDirect", {0, Str("Deeper"), 1}), 0);
  // Deeper starts with 1 and stores its argument at each level, so slot 5 ends up holding the
  // depth reached. The call from the 64th level is refused with 0, and that 0 is returned up
  // through all the levels. Only the refused call warns, hence a single line.
  EXPECT_EQ(Array(5), BUILTIN_MAX_SCRIPT_NESTING);
  EXPECT_EQ(Warnings(), (Lines{"CallUnitFunctionDirect Script calls nested more than 64 deep"}));
}

// The arguments after the unit are man, end x, end y, point, ticks and type. The end is in
// hundredths of a tile, so a 40-tile map runs from 0 to 3999, and x sits in the low 16 bits with y
// above it.
TEST_F(UnitBuiltinsTest, TracersArePackedAndOffMapEndsRefused) {
  me->mManCount = 2;
  Call("SetUnitTracer", {0, 1, 3999, 250, 5, 300, 2});
  const TMan& man = me->mMen[1];
  EXPECT_EQ(man.tracerEnd, 3999u | 250u << 16);
  // Only the low byte of the ticks is kept: 300 becomes 44, without a warning.
  EXPECT_EQ(man.tracerTicks, 300 & 255);
  // The point takes the low four bits and the type the next four: 5 and 2 give 37.
  EXPECT_EQ(man.tracerPointType, 5 | 2 << 4);
  EXPECT_TRUE(Warnings().empty());

  // Point and type keep their low nibbles, with a warning each.
  Call("SetUnitTracer", {0, 0, 0, 0, 17, 1, 33});
  // Both 17 and 33 leave 1 in their low four bits, so the packed byte is 17. Unlike an end off the
  // map, these values are cut and the shot is still set.
  EXPECT_EQ(me->mMen[0].tracerPointType, 1 | 1 << 4);
  // Ends off the map and men the unit does not have change nothing.
  Call("SetUnitTracer", {0, 1, 4000, 0, 1, 1, 1});
  Call("SetUnitTracer", {0, 1, 0, -1, 1, 1, 1});
  // With two men, 2 is the first index too high. A bad man index is dropped silently, while a bad
  // end warns.
  Call("SetUnitTracer", {0, 2, 10, 10, 1, 1, 1});
  Call("SetUnitTracer", {0, -1, 10, 10, 1, 1, 1});
  EXPECT_EQ(man.tracerEnd, 3999u | 250u << 16);
  // Each shot set shows afresh, even one the same as the last: the drawing is told.
  EXPECT_EQ(seams.presenter.manEffects, (Lines{"0 1 tracer", "0 0 tracer"}));
  EXPECT_EQ(Warnings(), (Lines{"SetUnitTracer Invalid point value, needs [0,15]: 17",
                               "SetUnitTracer Invalid type value, needs [0,15]: 33",
                               "SetUnitTracer Off map coordinates (in 100s): 4000, 0",
                               "SetUnitTracer Off map coordinates (in 100s): 0, -1"}));
}

TEST_F(UnitBuiltinsTest, MenInHundredthsAndTheirLife) {
  me->mManCount = 3;
  // Men are placed in 64ths of a tile and reported in hundredths as value * 100 >> 6. So 20 * 64 +
  // 32 = 1312 gives 2050, and 1663 gives 2598 with the fraction dropped.
  me->mMen[0].x = 20 * 64 + 32;
  me->mMen[0].y = 25 * 64 + 63;
  me->mMen[1].x = -1;   // a step left of the map's edge: -100 >> 6 is -2, a division gives -1
  me->mMen[1].y = -64;
  me->mMen[2].SetLife(MAN_DYING);
  EXPECT_EQ(Call("GetManX", {0, 0}), 2050);
  EXPECT_EQ(Call("GetManY", {0, 0}), 2598);
  EXPECT_EQ(Call("GetManX", {0, 1}), -2);
  EXPECT_EQ(Call("GetManY", {0, 1}), -100);
  // Three men means indexes 0 to 2. The position built-ins warn about a bad index, while
  // GetUnitManDead below returns 0 for the same indexes and stays silent.
  EXPECT_EQ(Call("GetManX", {0, 3}), 0);
  EXPECT_EQ(Call("GetManY", {0, -1}), 0);
  EXPECT_EQ(Warnings(), (Lines{"GetManX Invalid man index specified: unit:0 man:3",
                               "GetManY Invalid man index specified: unit:0 man:-1"}));

  // The dying man still counts among the unit's men, yet he already reads as dead.
  EXPECT_EQ(Call("GetUnitMen", {0}), 3);
  EXPECT_EQ(Call("GetUnitManDead", {0, 0}), 0);
  EXPECT_EQ(Call("GetUnitManDead", {0, 2}), 1);
  EXPECT_EQ(Call("GetUnitManDead", {0, 3}), 0);
  EXPECT_EQ(Call("GetUnitManDead", {0, -1}), 0);
  EXPECT_TRUE(Warnings().empty());
}

// Type names match whatever their case. A known type that does not fit the unit gives 0 silently;
// a name that is no type at all gives 0 with a warning.
TEST_F(UnitBuiltinsTest, TypesCostsAndNames) {
  std::snprintf(arena->GetSquadTemplate(1).mAssetName, sizeof arena->GetSquadTemplate(1).mAssetName, "tank_a");
  EXPECT_EQ(Call("IsUnitType", {1000, Str("tank")}), 1);
  EXPECT_EQ(Call("IsUnitType", {0, Str("TANK")}), 0);
  EXPECT_EQ(Call("IsUnitSquadType", {1000, Str("wheels")}), 1);
  EXPECT_EQ(Call("IsUnitSquadType", {0, Str("WHEELS")}), 0);
  EXPECT_EQ(Call("IsUnitType", {0, Str("PLANE")}), 0);
  EXPECT_EQ(Call("IsUnitSquadType", {0, Str("WINGS")}), 0);
  EXPECT_EQ(Call("GetUnitCost", {1000}), 300);
  EXPECT_EQ(Call("GetUnitTypeIndex", {1000}), 1);
  EXPECT_EQ(Call("GetNumUnitTypes"), 2);
  EXPECT_EQ(Call("GetUnitTypeCost", {0}), 100);
  Call("GetUnitTypeString", {1});
  EXPECT_EQ(WorkString(0), "TANK");
  Call("GetUnitSquadTypeString", {0});
  EXPECT_EQ(WorkString(0), "FOOT");
  Call("GetUnitAssetFilename", {1000, 3});
  EXPECT_EQ(WorkString(3), "tank_a");
  // Index 16 is refused with a warning and the name goes to work string 0 instead. That string
  // held FOOT just before, so the check shows it was really written.
  Call("GetUnitAssetFilename", {1000, 16});
  EXPECT_EQ(WorkString(0), "tank_a");
  // Two templates exist, so index 2 is the first one past the end.
  EXPECT_EQ(Call("GetUnitTypeCost", {2}), 0);
  Call("GetUnitTypeString", {-1});
  EXPECT_EQ(Warnings(), (Lines{"IsUnitType Unknown type PLANE", "IsUnitSquadType Unknown squad type WINGS",
                               "GetUnitAssetFilename Invalid index: 16", "GetUnitTypeCost Invalid typeIndex: 2",
                               "GetUnitTypeString Invalid typeIndex: -1"}));
}

// The time is the start plus turns times minutes per turn, modulo 1440. Turn 3 gives 1400 + 45 =
// 1445, so 5; turn 96 adds exactly one day. A negative turn counts as 0. The largest turn needs
// 64-bit arithmetic, since 15 * 2147483647 does not fit in 32 bits.
TEST_F(UnitBuiltinsTest, TimeOfDayWrapsPastMidnight) {
  CBattleMap& map = *battle->GetMap();
  map.mStartTime = 1400;
  map.mMinPerTurn = 15;
  struct Case {
    int32_t turn;
    int32_t minutes;
  } cases[] = {{0, 1400}, {-3, 1400}, {2, 1430}, {3, 5}, {96, 1400}, {INT32_MAX, (1400 + 15 * 2147483647ll) % 1440}};
  for (const Case& c : cases) {
    ScreenState(battle).mHalfTurn = c.turn;
    EXPECT_EQ(Call("GetTimeOfDay"), c.minutes) << c.turn;
  }
  EXPECT_EQ(Call("GetMinutesPerTurn"), 15);
  Call("SetWeather", {2});
  EXPECT_EQ(Call("GetWeather"), 2);
}

// A carried unit leaves the map: its tile reads empty and it is no longer active, while its
// carrier stays active.
TEST_F(UnitBuiltinsTest, CarriedUnitsKnowTheirCarrier) {
  CUnit& rider = Unit(1, 1, 0, 21, 21);
  Call("LoadUnit", {1000, 1001});
  EXPECT_EQ(Call("GetLoadedOn", {1001}), 1000);
  EXPECT_EQ(Call("GetLoadedOn", {1000}), -1);
  EXPECT_EQ(Call("GetUnitOnTile", {21, 21}), -1);
  EXPECT_EQ(Call("GetUnitActive", {1001}), 0);
  EXPECT_EQ(Call("GetUnitActive", {1000}), 1);
  // A carrier of the other side, or the unit itself, is refused.
  Call("LoadUnit", {0, 1001});
  Call("LoadUnit", {1001, 1001});
  // The carrier is stored as an index within the side, so 0 here stands for unit 1000.
  EXPECT_EQ(rider.mCarrier, 0);
}

// A tile off the map or a unit that does not exist counts as not seen.
TEST_F(UnitBuiltinsTest, SightAndReaction) {
  EXPECT_EQ(Call("GetUnitLOS", {0, 20, 10}), 1);
  EXPECT_EQ(Call("GetUnitLOSToUnit", {0, 1000}), 1);
  EXPECT_EQ(Call("GetUnitLOS", {0, 40, 10}), 0);
  EXPECT_EQ(Call("GetUnitLOSToUnit", {0, 1007}), 0);

  CCombat& combat = *battle->GetCombat();
  // Cleared first, so the 1 below can only come from SetUnitForReaction.
  combat.mLosRequest = 0;
  Call("SetUnitForReaction", {1000});
  EXPECT_EQ(combat.mActingUnit, enemy);
  EXPECT_EQ(combat.mReactionMode, 255);
  EXPECT_EQ(combat.mLosRequest, 1);

  // Every man turns at once towards the tile.
  enemy->mManCount = 2;
  // From (20, 20) the tile (25, 20) lies along +x, which is heading 90. The heading itself
  // changes, not just the target.
  Call("SetUnitTurnToFace", {1000, 25, 20});
  EXPECT_EQ(enemy->mMen[1].heading, 90);
  EXPECT_EQ(enemy->mMen[0].targetHeading, 90);
}

// Units made through the battle's life cycle: a data tree with WALKER (8 men), TANK (2 men,
// blocking) and SCOUT (1 man) and a core unit script, on a 64 x 64 map.
class UnitLifeBuiltinsTest : public battletest::UnitsFixture, public builtinstest::CBuiltinCalls {
 protected:
  // The battle is given the real built-in handler here, and Handler relies on it: the static_cast
  // is valid only because this constructor passes in a CBattleScriptHandler.
  UnitLifeBuiltinsTest() : UnitsFixture(std::make_unique<CBattleScriptHandler>(builtinstest::TableFile().c_str())) {}
  CBattleScriptHandler& Handler() override { return static_cast<CBattleScriptHandler&>(*battle->GetBuiltinHandler()); }
};

// AddUnit returns the new unit's number, or -1 when it refuses. The template name matches whatever
// its case.
TEST_F(UnitLifeBuiltinsTest, AddUnitOnAClearTileOfTheMap) {
  EXPECT_EQ(Call("AddUnit", {30, 30, 1, Str("walker")}), 1000);
  EXPECT_EQ(Call("GetUnitOnTile", {30, 30}), 1000);
  EXPECT_EQ(Call("GetUnitMen", {1000}), 8);
  EXPECT_EQ(Call("AddUnit", {31, 30, 1, Str("TANK"), 0}), 1001);

  // A taken tile and an unknown template are refused silently, whereas a bad side or a tile off
  // the map warns. The map is 64 wide, so x = 64 is just outside.
  struct Case {
    std::initializer_list<int32_t> args;
    const char* warning;   // "" none
  } refused[] = {
      {{30, 30, 0, Str("SCOUT")}, ""},                            // the tile is taken
      {{32, 30, 0, Str("NOBODY")}, ""},                           // no such template
      {{32, 30, 2, Str("SCOUT")}, "AddUnit Invalid side index: 2"},
      {{32, 30, -1, Str("SCOUT")}, "AddUnit Invalid side index: -1"},
      {{64, 30, 0, Str("SCOUT")}, "AddUnit Tile off map: 64, 30"},
      {{30, -1, 0, Str("SCOUT")}, "AddUnit Tile off map: 30, -1"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Call("AddUnit", c.args), -1);
    Lines expected;
    if (*c.warning) expected.push_back(c.warning);
    EXPECT_EQ(Warnings(), expected);
  }
  // The refusals aimed at side 0 must not leave a half-made unit behind.
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 0u);
}

TEST_F(UnitLifeBuiltinsTest, AFullSideMakesRoomOnlyWhenAskedToRecycle) {
  // Tiles are handed out in rows of 32 from (16, 16), so unit 33 stands at (17, 17) and no two
  // share a tile. The assert stops early, because the rest needs a full side.
  for (int32_t i = 0; i < static_cast<int32_t>(MAX_UNITS_PER_SIDE); ++i)
    ASSERT_EQ(Call("AddUnit", {16 + i % 32, 16 + i / 32, 0, Str("SCOUT")}), i);
  Call("RemoveUnit", {7, 1});
  // A removed unit keeps its slot unless the last argument is exactly 1; leaving it out or passing
  // 2 still finds the side full. The recycled unit takes over number 7.
  EXPECT_EQ(Call("AddUnit", {40, 40, 0, Str("SCOUT")}), -1);
  EXPECT_EQ(Call("AddUnit", {40, 40, 0, Str("SCOUT"), 2}), -1);
  EXPECT_EQ(Call("AddUnit", {40, 40, 0, Str("SCOUT"), 1}), 7);
  EXPECT_EQ(Call("GetUnitX", {7}), 40);
  EXPECT_EQ(Call("GetUnitActive", {7}), 1);
}

TEST_F(UnitLifeBuiltinsTest, BlockedTilesAndCarriedUnits) {
  int32_t tank = Call("AddUnit", {30, 30, 1, Str("TANK")});
  int32_t rider = Call("AddUnit", {31, 30, 1, Str("WALKER")});
  int32_t other = Call("AddUnit", {32, 30, 1, Str("SCOUT")});
  // A wreck bars a blocking template, not one that may share its tile.
  battle->GetMap()->GetTile(33, 30).wreck = battle->GetUnit(other);
  // The scout on x = 32 blocks both units, the wreck on 33 blocks the tank alone, and 34 is empty.
  // Unit 77 does not exist and gets 0 without a warning.
  struct Case {
    int32_t unit, x;
    int32_t blocked;
  } cases[] = {{tank, 32, 1}, {rider, 32, 1}, {tank, 33, 1}, {rider, 33, 0}, {tank, 34, 0}, {77, 34, 0}};
  for (const Case& c : cases) EXPECT_EQ(Call("IsTileBlocked", {c.unit, c.x, 30}), c.blocked) << c.unit << " " << c.x;
  EXPECT_EQ(Call("IsTileBlocked", {tank, 64, 3}), 0);
  EXPECT_EQ(Warnings(), (Lines{"IsTileBlocked Tile outside map: 64, 3 (1000)"}));
  // The wreck was set by hand to a living unit, so it is taken off before the loading steps.
  battle->GetMap()->GetTile(33, 30).wreck = nullptr;

  EXPECT_EQ(Call("GetLoadedUnit", {tank}), -1);
  Call("LoadUnit", {tank, rider});
  Call("LoadUnit", {tank, other});
  EXPECT_EQ(Call("GetLoadedOn", {rider}), tank);
  EXPECT_EQ(Call("GetLoadedUnit", {tank}), rider);
  EXPECT_EQ(Call("GetUnitOnTile", {31, 30}), -1);
  EXPECT_EQ(Call("GetUnitOnTile", {32, 30}), -1);

  // Not onto a taken tile or off the map: the unit stays carried.
  Call("AddUnit", {35, 30, 0, Str("SCOUT")});
  EXPECT_EQ(Call("UnloadUnit", {tank, 35, 30}), -1);
  EXPECT_EQ(Call("UnloadUnit", {tank, 64, 30}), -1);
  // The rider carries nobody, so there is nothing to unload, although the tile is free.
  EXPECT_EQ(Call("UnloadUnit", {rider, 36, 30}), -1);
  EXPECT_EQ(Call("GetLoadedOn", {rider}), tank);
  // The first carried unit comes down, then the next.
  EXPECT_EQ(Call("UnloadUnit", {tank, 36, 30}), 0);
  EXPECT_EQ(Call("GetLoadedOn", {rider}), -1);
  EXPECT_EQ(Call("GetUnitOnTile", {36, 30}), rider);
  EXPECT_EQ(Call("GetLoadedUnit", {tank}), other);
  EXPECT_EQ(Call("UnloadUnit", {tank, 37, 30}), 0);
  EXPECT_EQ(Call("GetLoadedUnit", {tank}), -1);
  EXPECT_EQ(Call("UnloadUnit", {tank, 38, 30}), -1);
  EXPECT_TRUE(Warnings().empty());
}

// The name is stored in capitals with its extension and without its folder. The folder argument
// matches whatever its case, as Desert on disk is found through DESERT.
TEST_F(UnitLifeBuiltinsTest, TexturesComeOnlyFromTheTextureFolders) {
  seams.assets.checkFiles = true;
  testsupport::WriteFileBytes(root + "/DATA/Battle/UnitTextures/Green.tga", "x");
  testsupport::WriteFileBytes(root + "/DATA/Battle/UnitTextures/Desert/Sand.tga", "x");
  testsupport::WriteFileBytes(root + "/DATA/SECRET.TGA", "x");
  int32_t id = Call("AddUnit", {30, 30, 0, Str("WALKER")});
  const CUnit& unit = *battle->GetUnit(id);
  Call("SetUnitTexture", {id, Str("green")});
  EXPECT_STREQ(unit.mTextureName, "GREEN.TGA");
  Call("SetUnitTexture", {id, Str("sand"), Str("DATA/BATTLE/UNITTEXTURES/DESERT")});
  EXPECT_STREQ(unit.mTextureName, "SAND.TGA");
  // Two levels up from the texture folder is DATA, where SECRET.TGA does exist, so the refusal is
  // due to the path and not to a missing file. The earlier SAND.TGA is cleared, not kept.
  Call("SetUnitTexture", {id, Str("../../SECRET")});
  EXPECT_STREQ(unit.mTextureName, "");
  Call("SetUnitTexture", {id + 5, Str("green")});
  Lines warnings = Warnings();
  // Only the last warning is compared, and calling back on an empty list would be undefined, hence
  // the assert.
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "SetUnitTexture Unknown Unit: " + std::to_string(id + 5));
}

}  // namespace
