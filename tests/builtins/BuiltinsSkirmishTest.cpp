// Skirmish set-up and map-generation built-ins: the set-up's setters through a recording
// set-up, the random squad on a battle, bonus cards, deployment and the clock.
#include "BuiltinsOnMapFixture.h"

#include "support/RecordingSkirmishSetup.h"
#include "support/TempDataFolder.h"
#include "world/combat/Combat.h"

#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace builtinstest {
namespace {

// Adds nothing to BuiltinsTest; the separate type gives these tests a suite name of their own.
class SkirmishSetterTest : public BuiltinsTest {};

// Each row calls one built-in and compares the complete list of recorded calls and the complete
// list of warnings, so a refused value that still reached the set-up, or an accepted one that also
// warned, fails the row.
TEST_F(SkirmishSetterTest, ValuesInRangeReachTheSetUpAndOthersWarnAndStoreNothing) {
  CRecordingSkirmishSetup setup;
  struct TCase {
    const char* name;
    std::vector<int32_t> args;
    std::string call;     // what the set-up was handed, "" for nothing
    std::string warning;  // "" for none
  };
  // The rows sit on both sides of each limit. A map size of 4 may stand alone and is handed on
  // with zeros, while 99 needs two more numbers, so {99, 30} is refused. Reinforcements are
  // reduced to 0 or 1, so 7 arrives as 1. A date becomes months: {5, 44} gives 44 * 12 + 5 = 533.
  const TCase cases[] = {
      {"SkirmishReset", {}, "reset", ""},
      {"SkirmishSetType", {255}, "type 255", ""},
      {"SkirmishSetType", {256}, "", "SkirmishSetType Invalid value: 256"},
      {"SkirmishSetType", {-1}, "", "SkirmishSetType Invalid value: -1"},
      {"SkirmishSetMapSize", {4}, "map size 4 0 0", ""},
      {"SkirmishSetMapSize", {99, 30, 40}, "map size 99 30 40", ""},
      {"SkirmishSetMapSize", {99, 30}, "", "SkirmishSetMapSize Invalid value or parameters: 99"},
      {"SkirmishSetMapSize", {5}, "", "SkirmishSetMapSize Invalid value or parameters: 5"},
      {"SkirmishSetStyle", {4}, "style 4", ""},
      {"SkirmishSetStyle", {5}, "", "SkirmishSetStyle Invalid value: 5"},
      {"SkirmishSetStyle", {-1}, "", "SkirmishSetStyle Invalid value: -1"},
      {"SkirmishSetFortifications", {100}, "fortifications 100", ""},
      {"SkirmishSetFortifications", {101}, "", "SkirmishSetFortifications Invalid value: 101"},
      {"SkirmishSetOpen", {0}, "open 0", ""},
      {"SkirmishSetOpen", {-1}, "", "SkirmishSetOpen Invalid value: -1"},
      {"SkirmishSetDamage", {50}, "damage 50", ""},
      {"SkirmishSetScenarioType", {100}, "scenario 100", ""},
      {"SkirmishSetScenarioType", {101}, "", "SkirmishSetScenarioType Invalid value: 101"},
      {"SkirmishSetForceSize", {0}, "force size 0 0 0", ""},
      {"SkirmishSetForceSize", {99, 800, 900}, "force size 99 800 900", ""},
      {"SkirmishSetForceSize", {99}, "", "SkirmishSetForceSize Invalid value or parameters: 99"},
      {"SkirmishSetForceSelection", {2}, "force selection 2", ""},
      {"SkirmishSetForceSelection", {3}, "", "SkirmishSetForceSelection Invalid value: 3"},
      {"SkirmishSetTurnLimit", {1000}, "turns 1000", ""},
      {"SkirmishSetTurnLimit", {0}, "turns 0", ""},
      {"SkirmishSetTurnLimit", {1001}, "", "SkirmishSetTurnLimit Invalid value: 1001"},
      {"SkirmishSetReinforcements", {7}, "reinforcements 1", ""},
      {"SkirmishSetReinforcements", {0}, "reinforcements 0", ""},
      {"SkirmishSetDate", {5, 44}, "date 533", ""},
      // Unchecked: 0x40000000 * 12 wraps to 0 in 32 bits.
      {"SkirmishSetDate", {3, 0x40000000}, "date 3", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args.empty() ? 0 : c.args[0]));
    // One recorder serves every row, so its list is emptied first; otherwise a row would also see
    // the calls of the rows before it.
    setup.calls.clear();
    CallWith(c.name, c.args);
    EXPECT_EQ(setup.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    EXPECT_EQ(Warnings(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
  // The arguments here are string handles made by Str. The recorder still holds "date 3" from the
  // last row, so only the newest entry is compared.
  CallWith("SkirmishSetArmyLists", {Str("NORTH"), Str("SOUTH")});
  EXPECT_EQ(setup.calls.back(), "armies NORTH SOUTH");
}

TEST_F(SkirmishSetterTest, WithoutASetUpNothingHappens) {
  CRecordingSkirmishSetup setup;
  // Cleared after the recorder is constructed, so that the recorder is there to show that nothing
  // reaches it. The arguments below are acceptable ones, so the silence comes from the null
  // pointer and not from a range check.
  gSkirmishSetup = nullptr;
  Call("SkirmishReset");
  Call("SkirmishSetType", {3});
  Call("SkirmishSetMapSize", {99, 30, 30});
  Call("SkirmishSetDate", {1, 2});
  EXPECT_TRUE(setup.calls.empty());
  EXPECT_TRUE(Warnings().empty());
}

// Templates of side ALPHA: CHEAP 50 (from 60, role 1), MID 150 (no date, role 2), DEAR 400
// (from 70, role 1), TANK 300 (wheels); ENEMY 100 of BRAVO.
class FindRandomSquadTest : public BattleBuiltinsTest {
 protected:
  // Writes the squad table to a folder of its own and builds a new arena while that folder object
  // is still in scope; it goes away when SetUp returns, so the arena cannot be built later.
  void SetUp() override {
    BattleBuiltinsTest::SetUp();
    // The required columns stand between Cost and FromDate, and each line must put its required
    // values at the same place or the later columns shift.
    const std::string head = std::string("squads\nType,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns + ",FromDate,Role\n";
    // The end part holds the date and the role. "jan-60,1" fills both, while ",2" leaves the date
    // empty and makes an undated template with role 2.
    auto line = [](const std::string& start, const std::string& end) { return start + "," + worldtest::kRequiredValues + "," + end + "\n"; };
    worldtest::ScopedFolder folder(worldtest::MakeSquadFolder(
        "random_squads", head + line("FOOT,CHEAP,1,ALPHA,50", "jan-60,1") + line("FOOT,MID,2,ALPHA,150", ",2") +
                             line("FOOT,DEAR,3,ALPHA,400", "jan-70,1") + line("WHEELS,TANK,4,ALPHA,300", ",1") +
                             line("FOOT,ENEMY,5,BRAVO,100", ",1")));
    // Destroys the old arena before the new one is constructed; assigning alone would have both
    // alive for a moment.
    arena.reset();
    arena = std::make_unique<CSideArena>(nullptr);
  }
  // One criterion is spread over three work arrays at the same index: the attribute's name handle
  // in array 0, the target in array 1 and the comparison code in array 2. A null name stores 0 in
  // place of a handle.
  void Criterion(int32_t i, const char* name, int32_t target, int32_t comparison) {
    Handler().mWorkArrays[0][i] = name ? Str(name) : 0;
    Handler().mWorkArrays[1][i] = target;
    Handler().mWorkArrays[2][i] = comparison;
  }
  // The seed after one draw from now; the seed is put back.
  uint32_t SeedAfterOneDraw() {
    // Random moves mSeed on, so the seed is saved first and restored afterwards. The built-in
    // under test then starts from the same state and must end on the seed returned here.
    CCombat& combat = *battle->GetCombat();
    const uint32_t before = combat.mSeed;
    combat.Random();
    const uint32_t after = combat.mSeed;
    combat.mSeed = before;
    return after;
  }
};

// Which squad is picked is left open, so a set of names is accepted, but the seed is checked
// exactly: one draw when something fits, and none when nothing does.
TEST_F(FindRandomSquadTest, PicksAFittingTemplateWithOneSynchronisedDrawOnlyWhenThereIsOne) {
  struct TCase {
    const char* what;
    int32_t side;
    const char* type;
    int32_t minCost, maxCost;
    std::set<std::string> allowed;  // empty: none fits
  };
  // TANK never qualifies for FOOT, and "foot" matches whatever its case. Between 500 and 1000 no
  // ALPHA foot squad exists, so the dearest one below 500 is taken, DEAR at 400. With 0 to 40
  // there is nothing below the minimum to fall back on, as the cheapest costs 50.
  const TCase cases[] = {
      {"any of three", 0, "foot", 0, 1000, {"CHEAP", "MID", "DEAR"}},
      {"the dearest below the minimum", 0, "FOOT", 500, 1000, {"DEAR"}},
      {"within the range", 0, "FOOT", 100, 200, {"MID"}},
      {"side 1", 1, "FOOT", 0, 1000, {"ENEMY"}},
      {"nothing that cheap", 0, "FOOT", 0, 40, {}},
      {"no such type", 0, "BOATS", 0, 1000, {}},
      {"no side 2", 2, "FOOT", 0, 1000, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A marker text: if it is still there after a failed search, the built-in left work string 0
    // alone.
    Handler().SetWorkString(0, "KEPT");
    // Has to be worked out before the call, because the call itself may move the seed.
    const uint32_t expected = c.allowed.empty() ? battle->GetCombat()->mSeed : SeedAfterOneDraw();
    const int32_t result = Call("FindRandomSquad", {c.side, Str(c.type), c.minCost, c.maxCost, 0});
    EXPECT_EQ(result, c.allowed.empty() ? -1 : 1);
    EXPECT_EQ(battle->GetCombat()->mSeed, expected);
    if (c.allowed.empty()) {
      EXPECT_EQ(WorkString(0), "KEPT");
    } else {
      EXPECT_EQ(c.allowed.count(WorkString(0)), 1u) << WorkString(0);
    }
  }
}

TEST_F(FindRandomSquadTest, CriteriaComeFromTheWorkArrays) {
  // Dates count months as year * 12 with January as 0, so this is 780, between CHEAP's 720 and
  // DEAR's 840.
  const int32_t date = 65 * 12;
  struct TCase {
    const char* what;
    std::vector<std::tuple<const char*, int32_t, int32_t>> criteria;
    const char* squad;  // null: none fits
  };
  // Every criterion must hold at once. For "no date or not equal", 720 rules out CHEAP, the
  // undated MID passes the date but fails role 1, and DEAR remains. For the absolute value, -2 is
  // read as 2, so role 1 passes and role 2 does not; the date below 780 then leaves CHEAP.
  const TCase cases[] = {
      {"equal role", {{"ROLE", 2, 0}}, "MID"},
      {"no date or before, role 1", {{"FROMDATE", date, 99}, {"role", 1, 0}}, "CHEAP"},
      {"no date or after", {{"FROMDATE", date, 101}, {"ROLE", 1, 0}}, "DEAR"},
      {"no date or not equal", {{"FROMDATE", 60 * 12, 102}, {"ROLE", 1, 0}}, "DEAR"},
      {"no date or equal", {{"FROMDATE", 60 * 12, 100}, {"ROLE", 2, 2}}, "CHEAP"},
      {"below the absolute value", {{"ROLE", -2, 3}, {"FROMDATE", date, -1}}, "CHEAP"},
      {"an unknown comparison holds", {{"ROLE", 2, 0}, {"FROMDATE", 0, 7}}, "MID"},
      {"an unknown attribute is skipped", {{"NOSUCH", 5, 0}, {"ROLE", 2, 0}}, "MID"},
      {"a bad name is skipped", {{nullptr, 5, 0}, {"ROLE", 2, 0}}, "MID"},
      {"nothing holds", {{"ROLE", 3, 0}}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t i = 0;
    // After the loop i is the number of criteria, passed on as the last argument. Slots beyond it
    // still hold criteria from earlier rows, which must not count.
    for (const auto& [name, target, comparison] : c.criteria) Criterion(i++, name, target, comparison);
    const int32_t result = Call("FindRandomSquad", {0, Str("FOOT"), 0, 1000, i});
    EXPECT_EQ(result, c.squad ? 1 : -1);
    // After a failed search the work string may still hold the squad of an earlier row, so it is
    // compared only on success.
    if (c.squad) {
      EXPECT_EQ(WorkString(0), c.squad);
    }
  }

  // Up to 256 criteria count (more are cut to 256): the 200th decides.
  for (int32_t k = 0; k < 199; ++k) Criterion(k, "ROLE", 0, 7);
  // The first 199 use comparison 7, which holds for anything, so index 199 alone decides: role 3
  // fits no template, role 2 fits MID.
  Criterion(199, "ROLE", 3, 0);
  EXPECT_EQ(Call("FindRandomSquad", {0, Str("FOOT"), 0, 1000, 200}), -1);
  Criterion(199, "ROLE", 2, 0);
  EXPECT_EQ(Call("FindRandomSquad", {0, Str("FOOT"), 0, 1000, 5000}), 1);
  EXPECT_EQ(WorkString(0), "MID");
}

TEST_F(FindRandomSquadTest, BonusCardsDeploymentAndTheClock) {
  testsupport::CTempDataFolder data;
  data.Write("CORE/BONUS/GOOD.BSF", "FUNCTION CHECK_BONUS_GOOD(ME, TILEX, TILEY, UNIT)\n{\nRETURN 0 - 1\n}\n");
  // Side 2 and side -1 give 0 without a warning, even though the bonus exists; an unknown bonus on
  // a good side gives -1 and warns.
  EXPECT_EQ(Call("AddBonus", {2, Str("GOOD")}), 0);
  EXPECT_EQ(Call("AddBonus", {-1, Str("GOOD")}), 0);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(Call("AddBonus", {1, Str("NOPE")}), -1);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"AddBonus Unable to load bonus: NOPE"});
  EXPECT_EQ(Call("AddBonus", {1, Str("good")}), 1);
  EXPECT_EQ(Map().mBonusCount[1], 1u);
  // The name was passed as "good" but is stored in upper case with its extension.
  EXPECT_STREQ(Map().mBonusNames[1][0], "GOOD.BSF");

  for (int32_t type : {0, 1, 2}) {
    Call("SetDeploymentType", {type});
    EXPECT_EQ(Map().mDeployment, type);
  }
  Call("SetDeploymentType", {3});
  // The refused mode 3 leaves the last good one, 2 from the loop, in place.
  EXPECT_EQ(Map().mDeployment, 2);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"SetDeploymentType Invalid deployment mode given: 3"});

  // Only the low 16 bits are kept: 0x12345 becomes 0x2345, and -1 further down becomes 0xFFFF.
  Call("SetMinutesPerTurn", {0x12345});
  EXPECT_EQ(Map().mMinPerTurn, 0x2345);
  EXPECT_EQ(Call("GetMinutesPerTurn"), 0x2345);
  Call("SetMinutesPerTurn", {-1});
  EXPECT_EQ(Map().mMinPerTurn, 0xFFFF);
}

}  // namespace
}  // namespace builtinstest
