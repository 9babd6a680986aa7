// Every order of data/'s unit script offered as the order bar offers it: each unit of the
// Duel against every unit's tile and the tiles round it, each offered order's UISETUP_ and
// UIBUTTON_ hooks run as its button draws, with no fatal report; and the hot keys of the unit
// script (H hunkers, A ambushes) issue their orders.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "support/WorkingFolder.h"
#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDisplay.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using headlesstest::DataRoot;

class EveryOrderOfferedTest : public ::testing::Test {
 protected:
  EveryOrderOfferedTest() {
    THeadlessOptions options;
    options.dataFolder = DataRoot();
    options.campaign = "CAMPAIGNS/SAMPLES";
    options.scenario = "DUEL";
    std::string error;
    EXPECT_TRUE(session.Set(options, error)) << error;
    session.Begin();
  }
  CBattleDisplay& Battle() { return session.Battle(); }
  // Side 0 sees the whole field: enemies are targets of UNIT_ orders.
  void SideZeroSeesAll() {
    CBattleMap& map = *Battle().GetMap();
    for (std::int32_t y = 0; y < map.GetHeight(); ++y)
      for (std::int32_t x = 0; x < map.GetWidth(); ++x) map.GetTile(x, y).sight |= 1u;
  }
  // Each unit of side 0 that takes orders, chosen in turn.
  template <class Visit>
  void ForEachChosenUnit(Visit&& visit) {
    CBattleDisplay& battle = Battle();
    CSide& own = battle.GetSide(0);
    for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
      CUnit& unit = own.mUnits[i];
      if (!unit.mScript || unit.mDead || unit.mRemoved) continue;
      ScreenState(battle).mSideToMove = 0;
      ScreenState(battle).mSelectedUnit = static_cast<std::int32_t>(i);
      visit(i, unit, *unit.mScript->GetScript());
    }
  }

  // The button hooks of an offered order, as its button calls them.
  void DrawButton(CScriptInstance& script, const char* order, std::int32_t x, std::int32_t y, std::int32_t me) {
    const TScriptNamedValue values[] = {{"X", 100},   {"Y", 200},  {"WIDTH", 64}, {"HEIGHT", 64},
                                        {"TILEX", x}, {"TILEY", y}, {"ME", me},    {"", 0}};
    for (const char* hook : {"UISETUP_", "UIBUTTON_"}) {
      std::int32_t params = 0;
      const std::string name = std::string(hook) + order;
      const std::int32_t index = script.FindFunction(name.c_str(), params);
      if (index < 0) {
        EXPECT_STREQ(hook, "UISETUP_") << name;
        continue;
      }
      script.CallFunctionNamedAt(index, values);
    }
  }

  testsupport::ScopedWorkingFolder folder{DataRoot()};
  CHeadlessBattle session;
};

TEST_F(EveryOrderOfferedTest, EveryUnitIsOfferedItsOrdersOnEveryTargetWithoutAFatalReport) {
  CBattleDisplay& battle = Battle();
  CBattleMap& map = *battle.GetMap();
  SideZeroSeesAll();

  std::set<std::string> offered;
  std::set<std::string> orders;  // every order FUNCTION of the scripts met
  ForEachChosenUnit([&](std::uint32_t, CUnit& unit, const CCScript& compiled) {
    for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
      const char* name = compiled.GetFunction(f).name;
      if (KernelHasPrefix(name, "UNIT_") || KernelHasPrefix(name, "TILE_") || KernelHasPrefix(name, "ALL_"))
        orders.insert(name);
    }
    std::set<std::pair<std::int32_t, std::int32_t>> targets;
    for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
      const CSide& side = battle.GetSide(s);
      for (std::uint32_t j = 0; j < side.mUnitCount; ++j) targets.insert({side.mUnits[j].mTileX, side.mUnits[j].mTileY});
    }
    for (std::int32_t dy = -3; dy <= 3; ++dy)
      for (std::int32_t dx = -3; dx <= 3; ++dx) targets.insert({unit.mTileX + dx, unit.mTileY + dy});
    for (const auto& [x, y] : targets) {
      if (!map.IsPlayable(x, y)) continue;
      ASSERT_NO_THROW(battle.Orders().OfferOrders(x, y)) << x << "," << y;
      for (const TOrderChoice& choice : ScreenState(battle).mOrderChoices) {
        const char* order = compiled.GetFunction(choice.function).name;
        offered.insert(order);
        ASSERT_NO_THROW(DrawButton(*unit.mScript, order, x, y, unit.GetId())) << order;
      }
    }
  });
  EXPECT_EQ(ScreenState(battle).mCurrentUIObject, nullptr);
  // What the Duel's units are offered at least: moving, firing, hunkering.
  for (const char* order : {"TILE_MOVE", "UNIT_FIRE", "ALL_HUNKER"}) EXPECT_EQ(offered.count(order), 1u) << order;
  for (const std::string& order : offered) EXPECT_EQ(orders.count(order), 1u) << order;
}

// A click on another unit of one's own side chooses it at once when nothing is offered there:
// no order aimed at the ground (facing, bombarding, smoke) is offered on a friend's tile, only
// the orders that are for the friend himself (rallying him, boarding him).
TEST_F(EveryOrderOfferedTest, OnAnotherOwnUnitOnlyOrdersForThatUnitAreOffered) {
  CBattleDisplay& battle = Battle();
  SideZeroSeesAll();
  CSide& own = battle.GetSide(0);
  ASSERT_GT(own.mUnitCount, 1u);
  std::uint32_t pairs = 0;
  ForEachChosenUnit([&](std::uint32_t i, CUnit&, const CCScript& compiled) {
    for (std::uint32_t j = 0; j < own.mUnitCount; ++j) {
      const CUnit& other = own.mUnits[j];
      if (j == i || other.mDead || other.mRemoved || other.IsCarried()) continue;
      battle.Orders().OfferOrders(other.mTileX, other.mTileY);
      ++pairs;
      for (const TOrderChoice& choice : ScreenState(battle).mOrderChoices) {
        const std::string order = compiled.GetFunction(choice.function).name;
        EXPECT_TRUE(order == "UNIT_RALLY" || order == "UNIT_LOAD") << order << " of unit " << i << " on unit " << j;
      }
    }
  });
  EXPECT_GT(pairs, 0u);
}

TEST_F(EveryOrderOfferedTest, TheUnitScriptsHotKeysHunkerAndAmbush) {
  CBattleDisplay& battle = Battle();
  CSide& own = battle.GetSide(0);
  ASSERT_GT(own.mUnitCount, 0u);
  CUnit& unit = own.mUnits[0];
  ASSERT_NE(unit.mScript, nullptr);
  for (const auto& [key, order] : {std::pair{'H', "ALL_HUNKER"}, std::pair{'A', "ALL_AMBUSH"}}) {
    SCOPED_TRACE(order);
    ScreenState(battle).mPendingOrders.clear();
    std::int32_t params = 0;
    const std::int32_t index = unit.mScript->FindFunction("KEYBOARD_HOTKEYS", params);
    ASSERT_GE(index, 0);
    const TScriptNamedValue values[] = {{"KEY", key}, {"ME", unit.GetId()}, {"", 0}};
    unit.mScript->CallFunctionNamedAt(index, values);
    ASSERT_EQ(ScreenState(battle).mPendingOrders.size(), 1u);
    EXPECT_STREQ(unit.mScript->GetScript()->GetFunction(ScreenState(battle).mPendingOrders[0].function).name, order);
  }
}

}  // namespace
