/*
 * Checks the queue of reactions that one side's units and the map's mines can take against an
 * acting unit of the other side. Act leaves a request in the combat state, CheckReactions has the
 * reactors' scripts score their reactions and queues the best of each, and RunReaction or an idle
 * Tick takes the front entry and calls its FUNCTION. A check uses up its request, so Act comes
 * before each CheckReactions. Scoring and running both write to Log(), so the tests that look at a
 * run clear it in between.
 */
#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "support/TestPaths.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace battletest {
namespace {

// A reactor's script: UNIT_FIRE scores its global "fire", ALL_AMBUSH its global "ambush"; both
// checks give the global "check" (default 0); every call logs.
const char* kReactor = R"(
FUNCTION STARTTURN(ME)
{
  RETURN 0
}
FUNCTION UNIT_FIRE(TILEX, TILEY, UNIT, ME, REACTION)
{
  Log("fire", ME, UNIT, TILEX, TILEY, REACTION)
  RETURN 0
}
FUNCTION CHECK_UNIT_FIRE(TILEX, TILEY, UNIT, ME, REACTION)
{
  RETURN GetGlobal("check")
}
FUNCTION REACT_UNIT_FIRE(TILEX, TILEY, UNIT, ME, REACTION)
{
  Log("react", ME, REACTION)
  RETURN GetGlobal("fire")
}
FUNCTION all_ambush(ME)
{
  Log("ambush", ME)
  RETURN 0
}
FUNCTION CHECK_ALL_AMBUSH(ME)
{
  RETURN GetGlobal("check") + 1
}
FUNCTION REACT_ALL_AMBUSH(ME)
{
  RETURN GetGlobal("ambush")
}
)";

class ReactionsTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    acting = &Place(0, 0, 30, 30);
    // Side 1 must see the acting unit to react to it. Sight 1 on its tile means seen; the case
    // below that writes 2 queues nothing.
    SetSight(1, 30, 30, 1);
  }

  // Reactor `index` of side 1 on (x, y) whose two reactions score `fire` and `ambush`.
  CUnit& Reactor(std::uint32_t index, std::int32_t x, std::int32_t y, std::int32_t fire, std::int32_t ambush = -1) {
    CUnit& unit = Place(1, index, x, y);
    CScriptInstance* script = UnitScript(unit, kReactor);
    // The scores are globals of this one script instance, so reactors that share the script text
    // can score differently. With the default `ambush` of -1 only the fire reaction can be queued.
    script->GetGlobals().SetGlobal("fire", fire);
    script->GetGlobals().SetGlobal("ambush", ambush);
    return unit;
  }
  // A mode of 1 asks the units, 2 the map objects and 3 both.
  void Act(std::uint8_t flags) {
    battle->GetCombat()->mActingUnit = acting;
    battle->GetCombat()->mReactionMode = flags;
  }
  // Map objects of a set whose reaction FUNCTION scores `score` (a mine), and a rock without one.
  void AddMine(std::int32_t score) {
    // The score is written into the script text itself. The point (33.5, 34.5) lies in tile (33,
    // 34), which the FUNCTION logs as the object's place, and the user value 9 arrives as USER.
    mineId = AddMineAndRock("SCRIPT_REACT BOOM\nSCRIPT_USER_VALUE 9\n",
                            "FUNCTION BOOM(TILEX, TILEY, UNIT, OBJECTID, OBJECTX, OBJECTY, CHECK, USER)\n{\n"
                            "Log(\"boom\", UNIT, OBJECTX, OBJECTY, CHECK, USER)\nRETURN " +
                                std::to_string(score) + "\n}\n",
                            33.5f, 34.5f);
  }
  // Reads from the entry that runs next, so the result shows the order as well as who reacts.
  std::vector<std::uint32_t> Reactors() {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < battle->GetReactionCount(); ++i) out.push_back(battle->GetReaction(i).reactor);
    return out;
  }

  CUnit* acting = nullptr;
  std::uint32_t mineId = 0;
};

// The queue's number for a unit holds the side from bit 24 up and the index below it: unit 0 of
// side 1 is 16777216, as in the warnings and RD: lines. Scripts know the same unit as 1000.
constexpr std::uint32_t Side1(std::uint32_t index) { return 1u << 24 | index; }

TEST_F(ReactionsTest, EachReactorQueuesItsBestReactionInScoreOrder) {
  Reactor(0, 25, 30, 5);
  Reactor(1, 26, 30, 2, 7);  // the ambush wins
  Reactor(2, 27, 30, 5, 5);  // a tie keeps the earlier FUNCTION
  Reactor(3, 28, 30, -1);    // -1 never queues
  Reactor(4, 29, 30, 0);     // 0 does
  AddMine(7);
  Act(3);
  battle->CheckReactions();

  // The scores here are 7, 7, 5, 5 and 0. The mine ties with unit 1 and stands behind it.
  EXPECT_EQ(Reactors(), (std::vector<std::uint32_t>{Side1(1), mineId | REACTOR_OBJECT_BIT, Side1(0), Side1(2), Side1(4)}));
  const TReactionEntry& best = battle->GetReaction(0);
  EXPECT_EQ(best.actingUnit, 0);
  EXPECT_EQ(best.score, 7);
  EXPECT_EQ(best.check, 1) << "the CHECK_ result that went with the winning FUNCTION";
  // Entry 3 is unit 2, whose reactions tie at 5. Its fire check gives 0 and its ambush check 0 +
  // 1, so the 0 shows that the fire reaction was kept.
  EXPECT_EQ(battle->GetReaction(3).check, 0);
  EXPECT_EQ(battle->GetCombat()->mActingUnit, nullptr) << "the request is used up";
  EXPECT_EQ(logLines.Take("RQ:").size(), 5u);
  EXPECT_EQ(Log()[0], "react:1000,0") << "REACT_ gets the reactor and no REACTION";
  // Scoring calls the mine's FUNCTION once, with CHECK 1. The rock has no FUNCTION and adds no
  // call.
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "boom:0,33,34,1,9"), 1);

  // A later pass keeps older entries ahead of new ones with the same score.
  Act(1);
  battle->CheckReactions();
  // This pass asks units only, so it adds four entries to the five: the mine is not asked again
  // and unit 3 still scores -1.
  EXPECT_EQ(battle->GetReactionCount(), 9u);
  EXPECT_EQ(Reactors(), (std::vector<std::uint32_t>{Side1(1), mineId | REACTOR_OBJECT_BIT, Side1(1), Side1(0), Side1(2),
                                                     Side1(0), Side1(2), Side1(4), Side1(4)}));
}

TEST_F(ReactionsTest, WhoMayNotReact) {
  const char* const cases[] = {"in the border",     "cannot be controlled",      "loaded",
                                "removed",           "dead",                      "without a script",
                                "every CHECK_ is -1", "the acting unit is hidden", "the acting unit is on the reacting side",
                                "units are not asked"};
  std::uint32_t index = 0;
  for (int c = 0; c < static_cast<int>(std::size(cases)); ++c) {
    SCOPED_TRACE(cases[c]);
    // The cases share one battle, so the side to move and the sight byte are put back here after a
    // case has changed them.
    ScreenState(battle).mSideToMove = 0;
    SetSight(1, 30, 30, 1);
    CUnit& reactor = Reactor(index, 20 + static_cast<std::int32_t>(index), 25, 5, 5);
    // Comes before the switch because the last case overwrites the mode set here.
    Act(1);
    switch (c) {
      case 0: reactor.SetTile(10, 30); break;
      case 1: reactor.mCannotControl = 1; break;
      case 2: reactor.mCarrier = 1; break;
      case 3: reactor.mRemoved = 1; break;
      case 4: reactor.mDead = 1; break;
      case 5: reactor.mScript = nullptr; break;
      // The fire check becomes -2 and the ambush check -2 + 1 = -1, so both reactions are refused;
      // -1 here would still let the ambush through with 0.
      case 6: reactor.mScript->GetGlobals().SetGlobal("check", -2); break;
      case 7: SetSight(1, 30, 30, 2); break;
      case 8: ScreenState(battle).mSideToMove = 1; break;
      // Mode 2 asks map objects only, and this test has placed no mine.
      default: battle->GetCombat()->mReactionMode = 2; break;
    }
    battle->CheckReactions();
    EXPECT_EQ(battle->GetReactionCount(), 0u);
    reactor.mDead = 1;   // out of the later cases
    ++index;
  }
  // A force-visible acting unit is seen whatever the sight byte says.
  SetSight(1, 30, 30, 0);
  acting->mForceVisible = 1;
  Reactor(index, 25, 30, 5);
  Act(1);
  battle->CheckReactions();
  EXPECT_EQ(battle->GetReactionCount(), 1u);
}

TEST_F(ReactionsTest, AFunctionWithoutItsCheckIsSkippedWithAWarning) {
  CUnit& unit = Place(1, 0, 25, 30);
  // The reaction would score 9, so it is the absent check and not a low score that keeps the queue
  // empty.
  UnitScript(unit, "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\nFUNCTION UNIT_LONE(ME)\n{\nRETURN 0\n}\n"
                   "FUNCTION REACT_UNIT_LONE(ME)\n{\nRETURN 9\n}\n");
  Act(1);
  // Drops the lines logged so far, so the search below sees only what this pass wrote.
  ui.NewLogLines();
  battle->CheckReactions();
  EXPECT_EQ(battle->GetReactionCount(), 0u);
  EXPECT_NE(ui.NewLogLines().find("WARNING: " + std::string(unit.mScript->GetScript()->GetPath()) +
                                  " has no CHECK_UNIT_LONE: it is not offered as a reaction"),
            std::string::npos);
}

TEST_F(ReactionsTest, AFullQueueDropsNewEntriesWithAWarning) {
  Reactor(0, 25, 30, 5);
  // Each round adds one entry, the reactor's fire reaction, so the loop ends with the queue
  // exactly full and the next pass is the first to overflow it.
  for (std::uint32_t i = 0; i < MAX_REACTIONS; ++i) {
    Act(1);
    battle->CheckReactions();
  }
  ui.NewLogLines();
  Act(1);
  battle->CheckReactions();
  EXPECT_EQ(battle->GetReactionCount(), MAX_REACTIONS);
  EXPECT_NE(ui.NewLogLines().find("WARNING: The reaction queue is full: a reaction of 16777216 to unit 0 is dropped"),
            std::string::npos);
}

TEST_F(ReactionsTest, ARunStopsTheActingUnitRunsTheFunctionAndRestoresTheRequest) {
  Reactor(0, 25, 30, 5);
  AddMine(3);
  Act(3);
  battle->CheckReactions();
  Log().clear();
  GiveRoute(*acting, 3);
  acting->SetSquadDef(esaAP, 0);
  CUnit& other = Place(0, 1, 40, 40);
  // A request for another unit is waiting while the reaction runs. The run must leave it as it
  // was, or the next check would ask about the wrong unit.
  battle->GetCombat()->mActingUnit = &other;
  battle->GetCombat()->mReactionMode = 2;

  battle->RunReaction();
  // The values are reactor 1000, unit 0, its tile (30, 30) and REACTION 1. The score of 5 puts
  // this entry ahead of the mine's 3.
  EXPECT_EQ(Log(), std::vector<std::string>{"fire:1000,0,30,30,1"});
  EXPECT_FALSE(acting->HasRoute());
  // The three steps not taken come back at 5 points each: 0 + 15.
  EXPECT_EQ(acting->GetSquadDef(esaAP), 15);
  EXPECT_EQ(battle->GetCombat()->mActingUnit, &other);
  EXPECT_EQ(battle->GetCombat()->mReactionMode, 2);
  EXPECT_EQ(battle->GetCombat()->mLosRequest, 1);
  EXPECT_EQ(logLines.Take("RD:"), std::vector<std::string>{"RD:16777216"});

  Log().clear();
  battle->RunReaction();
  // CHECK is 0 in a run and 1 while scoring, which is how one FUNCTION serves both calls.
  EXPECT_EQ(Log(), std::vector<std::string>{"boom:0,33,34,0,9"});
  EXPECT_EQ(battle->GetReactionCount(), 0u);
}

TEST_F(ReactionsTest, AReactionToADeadUnitIsDroppedUnrun) {
  Reactor(0, 25, 30, 5);
  Act(1);
  battle->CheckReactions();
  Log().clear();
  acting->mDead = 1;
  // Cleared so that the last line shows a dropped entry asking for no sight pass, unlike one that
  // ran.
  battle->GetCombat()->mLosRequest = 0;
  battle->RunReaction();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(battle->GetReactionCount(), 0u);
  EXPECT_EQ(battle->GetCombat()->mLosRequest, 0);
}

// The tick runs one reaction when nothing is shown, and none while a queue holds a step.
TEST_F(ReactionsTest, OneReactionPerIdleTick) {
  Reactor(0, 25, 30, 5);
  Reactor(1, 26, 30, 4);
  Act(1);
  battle->CheckReactions();
  Log().clear();
  HoldQueue0();
  battle->Tick();
  EXPECT_EQ(battle->GetReactionCount(), 2u);
  battle->Viz().GetVizQueue(0)->GetHead()->done = 1;
  battle->Tick();  // the finished step leaves its queue only at the end of this tick
  EXPECT_EQ(battle->GetReactionCount(), 2u);
  battle->Tick();
  EXPECT_EQ(battle->GetReactionCount(), 1u);
  battle->Tick();
  EXPECT_EQ(battle->GetReactionCount(), 0u);
  // Unit 0 with score 5 ran on the third tick and unit 1 with score 4 on the fourth.
  EXPECT_EQ(Log(), (std::vector<std::string>{"fire:1000,0,30,30,1", "fire:1001,0,30,30,1"}));
}

}  // namespace
}  // namespace battletest
