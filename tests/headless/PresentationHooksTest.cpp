// The helpers script's presentation hooks on the Duel as set up headless: each leaves the text
// a player would see in the UI string, and none of them changes the battle or draws a number.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "support/RecordingUISeams.h"
#include "support/ScopedStringStore.h"
#include "support/WorkingFolder.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessTurnFiles.h"

#include "battle/BattleDisplay.h"
#include "builtins/BattleScriptHandler.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "ui/manager/UIManager.h"
#include "script/ScriptStrings.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// The Duel set up headless, with the game's string table: the headless runner shows no text,
// but the hooks read the strings as a shown battle does.
class PresentationHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THeadlessOptions options;
    options.dataFolder = headlesstest::DataRoot();
    options.campaign = "CAMPAIGNS/SAMPLES";
    options.scenario = "DUEL";
    std::string error;
    ASSERT_TRUE(session.Set(options, error)) << error;
    session.Begin();
    strings = std::make_unique<CScopedStringStore>("DATA/TEXT");
  }

  testsupport::ScopedWorkingFolder folder{headlesstest::DataRoot()};
  CHeadlessBattle session;
  std::unique_ptr<CScopedStringStore> strings;
};

TEST_F(PresentationHooksTest, EachHookLeavesItsTextAndTheBattleAsItWas) {
  CBattleDisplay& battle = session.Battle();
  ASSERT_NE(ScreenState(battle).mHelpersScript, nullptr);
  auto& handler = static_cast<CBattleScriptHandler&>(*battle.GetBuiltinHandler());
  CUnit* own = battle.GetUnit(0);
  ASSERT_NE(own, nullptr);

  const std::string stateBefore = TurnStateHash(battle);
  const std::uint32_t seedBefore = battle.GetCombat()->mSeed;
  // The tooltip hands the terrain's string tag to the script, which prints its text.
  const std::uint32_t woods = ScriptStringRegisterFixed("IDS_TERRAIN_WOODS");

  struct THookCase {
    const char* hook;
    std::int32_t unit, tileX, tileY, terrainString;
    const char* start;     // the UI string before the call (a tile tooltip is appended to it)
    std::int32_t result;   // -1: not compared (the hook's result is ignored)
    const char* expected;  // the UI string afterwards
  };
  const THookCase cases[] = {
      {"HELPER_UNIT_TOOLTIP", own->GetId(), own->mTileX, own->mTileY, 0, "", 1, "Valdoran"},
      {"HELPER_UNIT_TOOLTIP", -1, 0, 0, 0, "", 0, ""},
      {"HELPER_TERRAIN_TOOLTIP", -1, 3, 3, static_cast<std::int32_t>(woods), "", 1, "Woods Effect "},
      {"HELPER_TILE_TOOLTIP", -1, 22, 22, 0, "Open", -1, "Open - Objective worth 2, held by nobody"},
      {"HELPER_TILE_TOOLTIP", -1, 3, 3, 0, "Open", -1, "Open"},
      {"HELPER_SHOW_TIME", -1, 0, 0, 0, "", -1, "Turn 1 / 4  "},
  };
  for (const THookCase& c : cases) {
    SCOPED_TRACE(c.hook);
    handler.mUIStrings[0] = CKString(c.start);
    const TScriptNamedValue values[] = {{"SIDE", 0},          {"UNIT", c.unit},
                                        {"TILEX", c.tileX},   {"TILEY", c.tileY},
                                        {"TERRAIN", 0},       {"TERRAINSTRING", c.terrainString},
                                        {"", 0}};
    bool found = false;
    const std::int32_t result = ScreenState(battle).mHelpersScript->CallFunctionNamed(c.hook, values, &found);
    ASSERT_TRUE(found);
    if (c.result >= 0) {
      EXPECT_EQ(result, c.result);
    }
    const std::string text = uitest::Narrow(handler.mUIStrings[0].GetText());
    EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
    EXPECT_EQ(text.find("MISSING_"), std::string::npos) << text;
  }
  ScriptStringRelease(woods);

  EXPECT_EQ(battle.GetCombat()->mSeed, seedBefore);
  EXPECT_EQ(TurnStateHash(battle), stateBefore);
}

// The clock's turn counts up to the Duel's limit of 4 and stays there once the last turn has
// ended and the half-turn count has moved past it.
TEST_F(PresentationHooksTest, TheClocksTurnNeverPassesTheLimit) {
  CBattleDisplay& battle = session.Battle();
  auto& handler = static_cast<CBattleScriptHandler&>(*battle.GetBuiltinHandler());
  const std::int32_t kept = ScreenState(battle).mHalfTurn;
  const std::pair<std::int32_t, const char*> cases[] = {
      {1, "Turn 1 / 4  "}, {2, "Turn 2 / 4  "}, {7, "Turn 4 / 4  "}, {8, "Turn 4 / 4  "}, {9, "Turn 4 / 4  "}, {20, "Turn 4 / 4  "}};
  for (const auto& [halfTurn, expected] : cases) {
    ScreenState(battle).mHalfTurn = halfTurn;
    handler.mUIStrings[0] = CKString("");
    bool found = false;
    const TScriptNamedValue none[] = {{"", 0}};
    ScreenState(battle).mHelpersScript->CallFunctionNamed("HELPER_SHOW_TIME", none, &found);
    ASSERT_TRUE(found);
    const std::string text = uitest::Narrow(handler.mUIStrings[0].GetText());
    EXPECT_EQ(text.rfind(expected, 0), 0u) << "half-turn " << halfTurn << ": " << text;
  }
  ScreenState(battle).mHalfTurn = kept;
}

// Every order the bar offers a unit of the Duel is named on its button and in its tooltip: its
// check leaves the name in the UI string (which the tooltip takes when a button is drawn) and
// its button hook draws the name last.
TEST_F(PresentationHooksTest, EveryOfferedOrderNamesItselfOnItsButtonAndInItsTooltip) {
  CBattleDisplay& battle = session.Battle();
  auto& handler = static_cast<CBattleScriptHandler&>(*battle.GetBuiltinHandler());
  CSide& own = battle.GetSide(0);
  std::set<std::string> named;
  for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
    CUnit& unit = own.mUnits[i];
    if (!unit.mScript || unit.mDead || unit.mRemoved) continue;
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mSelectedUnit = static_cast<std::int32_t>(i);
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, -2}, {3, 1}}) {
      const std::int32_t x = unit.mTileX + dx, y = unit.mTileY + dy;
      battle.Orders().OfferOrders(x, y);
      const CUnit* there = battle.GetMap()->IsOnMap(x, y) ? battle.GetMap()->GetTile(x, y).unit : nullptr;
      for (const TOrderChoice& choice : ScreenState(battle).mOrderChoices) {
        const std::string order = unit.mScript->GetScript()->GetFunction(choice.function).name;
        SCOPED_TRACE(order);
        for (const std::string& hook : {"CHECK_" + order, "UIBUTTON_" + order}) {
          handler.mUIStrings[0] = CKString("");
          const TScriptNamedValue values[] = {{"X", 100},    {"Y", 200},   {"WIDTH", 128},        {"HEIGHT", 128},
                                              {"TILEX", x},  {"TILEY", y}, {"ME", unit.GetId()}, {"UNIT", there ? there->GetId() : -1},
                                              {"REACTION", 0}, {"", 0}};
          bool found = false;
          unit.mScript->CallFunctionNamed(hook.c_str(), values, &found);
          ASSERT_TRUE(found) << hook;
          const std::string text = uitest::Narrow(handler.mUIStrings[0].GetText());
          EXPECT_FALSE(text.empty()) << hook;
          EXPECT_EQ(text.find("MISSING_"), std::string::npos) << hook << ": " << text;
          if (hook[0] == 'U') named.insert(text);
        }
      }
    }
  }
  EXPECT_GE(named.size(), 3u) << "moving, hunkering and ambushing at least";
}

// The victory-point plug-in loaded into the Duel as a shown battle loads it: it mirrors the
// objective's holder, draws its panel, and leaves the battle as it was.
TEST_F(PresentationHooksTest, TheVictoryPointPlugInMirrorsTheObjectivesAndChangesNothing) {
  CBattleDisplay& battle = session.Battle();
  // A shown battle's UI scripts run in the battle's script manager with its built-ins.
  CUIContext& ui = GetUIManager()->GetContext();
  ui.scripts = &battle.GetScriptManager();
  ui.scriptHandler = battle.GetBuiltinHandler();
  battle.LoadPlugins("TOOLS");
  ASSERT_EQ(ScreenState(battle).mPlugins.size(), 1u);
  const TBattlePlugin& plugin = ScreenState(battle).mPlugins[0];
  EXPECT_EQ(plugin.title, u"Victory points");
  ASSERT_NE(plugin.script, nullptr);

  CScriptManager& scripts = battle.GetScriptManager();
  const char* name = "Quarv_VictoryPoints";
  // The Duel's one objective is nobody's at the start; the other seven are unused.
  EXPECT_EQ(scripts.GetScriptGlobal(name, "VP#0"), 2);
  EXPECT_EQ(scripts.GetScriptGlobal(name, "VP#1"), -1);
  EXPECT_EQ(scripts.GetScriptGlobal(name, "VP_MyVPs"), 0);

  const std::string stateBefore = TurnStateHash(battle);
  const std::uint32_t seedBefore = battle.GetCombat()->mSeed;
  const TScriptNamedValue values[] = {{"SIDE", 0}, {"MODE", 0}, {"", 0}};
  for (const char* hook : {"STARTTURNPOST", "DrawScenarioUI"}) {
    bool found = false;
    plugin.script->CallFunctionNamed(hook, values, &found);
    EXPECT_TRUE(found) << hook;
  }
  EXPECT_EQ(battle.GetCombat()->mSeed, seedBefore);
  EXPECT_EQ(TurnStateHash(battle), stateBefore);
}

// A player's map pins show as a text marker and a looping model that live in the battle state
// but are his own: the turn state hash leaves them out and leaves them in place, while another
// effect marker still counts.
TEST_F(PresentationHooksTest, TheTurnStateHashSetsTheMapPinMarkersAside) {
  CBattleDisplay& battle = session.Battle();
  const std::string before = TurnStateHash(battle);
  ScreenState(battle).mMapPins[0][3].mTileX = 20;
  ScreenState(battle).mMapPins[0][3].mTileY = 21;
  ScreenState(battle).mMapPins[0][3].mText = u"Watch this road";
  battle.MapPins().RebuildMapPinMarker(0, 3);
  const std::uint32_t texts = battle.GetTextManager()->GetCount();
  TBattleAnimSlot& model = ScreenState(battle).mAnimSlots[BATTLE_ANIM_SLOTS - 1];
  std::strncpy(model.name, "MAPPIN_MARKER", sizeof model.name - 1);
  model.id = BATTLE_ANIM_NO_EFFECT;
  model.loop = -MapPinMarkerId(0, 3);
  model.sideFilter = 1;
  EXPECT_EQ(TurnStateHash(battle), before);
  EXPECT_EQ(battle.GetTextManager()->GetCount(), texts);
  EXPECT_EQ(ScreenState(battle).mAnimSlots[BATTLE_ANIM_SLOTS - 1].loop, -MapPinMarkerId(0, 3));
  model.loop = -7;
  EXPECT_NE(TurnStateHash(battle), before);
}

}  // namespace
