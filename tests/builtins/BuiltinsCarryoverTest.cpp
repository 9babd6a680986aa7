// Units a campaign carries over, made by a script on the tiles it chooses.
#include "BuiltinsTestSupport.h"

#include "battle/UnitsFixture.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

namespace {

using builtinstest::Lines;

class CarryoverBuiltinsTest : public battletest::UnitsFixture, public builtinstest::CBuiltinCalls {
 protected:
  CarryoverBuiltinsTest() : UnitsFixture(std::make_unique<CBattleScriptHandler>(builtinstest::TableFile().c_str())) {}
  CBattleScriptHandler& Handler() override { return static_cast<CBattleScriptHandler&>(*battle->GetBuiltinHandler()); }

  // A filled slot: the template + 1, the men still standing, Carryover_Data[0] = `first`.
  void Slot(int32_t mission, int32_t side, int32_t slot, const char* squad, int32_t men, int32_t first) {
    seams.game.slots[{mission, side, slot}] = {static_cast<int32_t>(Template(squad)) + 1,
                                               static_cast<int32_t>(CARRYOVER_HAS_DATA | 1u), men, first, 0, 0, 0, 0,
                                               0, 0};
  }
};

TEST_F(CarryoverBuiltinsTest, AddCarryoverUnitMakesTheFilledSlotsUnits) {
  EXPECT_EQ(Call("AddCarryoverUnit", {30, 30, 0, 0, 0}), 0);   // no campaign: silently nothing
  EXPECT_EQ(Warnings(), Lines{});

  seams.game.missions = {"CROSSING", "ORCHARD"};
  Slot(0, 0, 2, "WALKER", 5, 3);
  Slot(0, 0, 7, "SCOUT", 1, 1);
  // Slots count as they are filled: the second filled one is slot 7.
  EXPECT_EQ(Call("AddCarryoverUnit", {30, 30, 0, 0, 1}), 0);
  const CUnit* scout = battle->GetUnit(0);
  ASSERT_NE(scout, nullptr);
  EXPECT_EQ(scout->mSquadTemplate, Template("SCOUT"));
  EXPECT_EQ(Call("GetUnitOnTile", {30, 30}), 0);
  EXPECT_EQ(Call("AddCarryoverUnit", {31, 30, 0, 0, 0}), 1);
  // The survivors only: the men the slot lost are dead.
  EXPECT_EQ(Call("GetUnitManDead", {1, 4}), 0);
  EXPECT_EQ(Call("GetUnitManDead", {1, 5}), 1);
  const CUnit* walker = battle->GetUnit(1);
  EXPECT_EQ(walker->GetAttrib("System_Carryover"), 1);
  const int32_t data = arena->FindAttribArray("Carryover_Data");
  ASSERT_GE(data, 0);
  EXPECT_EQ(walker->mArrays[data][0], 3);

  const struct {
    std::vector<int32_t> args;
    int32_t result;
    const char* warning;   // "" for none
  } cases[] = {
      {{32, 30, 0, 0, 2}, 0, ""},    // no third filled slot
      {{32, 30, 1, 0, 0}, 0, ""},    // none carried into this mission
      {{30, 30, 0, 0, 0}, -1, ""},   // the tile is taken
      {{64, 30, 0, 0, 0}, -1, "AddCarryoverUnit Invalid tile: 64, 30"},
      {{30, -1, 0, 0, 0}, -1, "AddCarryoverUnit Invalid tile: 30, -1"},
      {{32, 30, 2, 0, 0}, 0, "AddCarryoverUnit Invalid mission index or side: 2, 0"},
      {{32, 30, 0, 2, 0}, 0, "AddCarryoverUnit Invalid mission index or side: 0, 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallWith("AddCarryoverUnit", c.args), c.result) << c.warning;
    EXPECT_EQ(Warnings(), c.warning[0] ? Lines{c.warning} : Lines{});
  }
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 2u);
}

}  // namespace
