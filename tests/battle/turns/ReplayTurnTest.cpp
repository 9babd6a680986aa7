#include "battle/flow/FlowFixture.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateAccess.h"
#include "data/StringStore.h"
#include "kernel/KernelVersion.h"
#include "script/ScriptManager.h"
#include "script/ScriptTrace.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace battletest {
namespace {

// An order on a tile that logs its name and draws once from the synchronised generator.
std::string Order(const std::string& name) {
  return "FUNCTION " + name + "(ME, TILEX, TILEY)\n{\nLog(\"" + name + "\", ME)\nRand()\nRETURN 0\n}\n";
}

// A unit order with the check that allows it at the cost given.
std::string CheckedOrder(const std::string& name, std::int32_t cost = 0) {
  return Order(name) + "FUNCTION CHECK_" + name + "(ME)\n{\nRETURN " + std::to_string(cost) + "\n}\n";
}

// The tile the fixture's unit orders aim at: on the map, nobody on it.
constexpr std::int32_t kTargetX = 25, kTargetY = 26;

class ReplayTurnTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    seams.game.mode = GAME_MODE_VERSUS;
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    CUnit& mine = Place(0, 0, 20, 20);
    UnitScript(mine, "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n" + CheckedOrder("UNIT_A") + CheckedOrder("TILE_B") +
                         CheckedOrder("STARTTURN_X"));
    CUnit& theirs = Place(1, 0, 30, 30);
    UnitScript(theirs, "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n" + CheckedOrder("UNIT_A"));
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mTurnTick = 5;
  }

  CCombat& Combat() { return *battle->GetCombat(); }

  // A record as the sender's battle would have made it: the seeds it had before and after.
  TOrderRecord Record(std::int32_t kind, std::int32_t tick, std::int32_t owner, const char* name) {
    TOrderRecord record;
    record.kind = kind;
    record.tick = tick;
    record.owner = owner;
    record.function = 999;  // found again by name
    std::snprintf(record.name, sizeof record.name, "%s", name);
    // ME, TILEX, TILEY as the issue binds them (ME the unit's own id in its script).
    record.args[0] = kind == ORDER_KIND_UNIT ? owner : 0;
    record.args[1] = kTargetX;
    record.args[2] = kTargetY;
    return record;
  }
  // The record with argument `index` set to `value`.
  static TOrderRecord With(TOrderRecord record, std::int32_t index, std::int32_t value) {
    record.args[index] = value;
    return record;
  }
  // Seeds of a record that draws once, starting from `seed`.
  static void Seeds(TOrderRecord& record, std::uint32_t seed) {
    CCombat probe(seed);
    probe.mSeed = seed;
    probe.Random();
    record.seedBefore = seed;
    record.seedAfter = probe.mSeed;
  }
  void StartReplay(std::vector<TOrderRecord> records) {
    ScreenState(battle).mReplayOrders = std::move(records);
    battle->TurnFiles().StartReplay();
  }
};

TEST_F(ReplayTurnTest, AnEmptyListWindsDownFortyTwoCallsThenEndsTheReplayedSidesTurn) {
  for (std::int32_t mode : {GAME_MODE_LOCAL, GAME_MODE_VERSUS}) {
    seams.game.mode = mode;
    ScreenState(battle).mSideToMove = 0;
    const std::int32_t halfTurn = ScreenState(battle).mHalfTurn;
    StartReplay({});
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -45);
    for (int call = 0; call < 42; ++call) battle->TurnFiles().ReplayTurn(false);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -3);
    EXPECT_EQ(ScreenState(battle).mHalfTurn, halfTurn);
    battle->TurnFiles().ReplayTurn(false);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
    EXPECT_EQ(ScreenState(battle).mHalfTurn, halfTurn + 1) << mode;
    EXPECT_EQ(ScreenState(battle).mSideToMove, 1) << mode;
  }
}

// A received turn without its start state replays from the battle the file held: the end of
// the turn the load asks for begins the turn and runs the records of its first tick at once.
TEST_F(ReplayTurnTest, AReceivedTurnStartsWithTheEndOfTheTurnThatWaitsForIt) {
  ScreenState(battle).mTurnTick = 0;
  TOrderRecord first = Record(ORDER_KIND_UNIT, 0, 0, "UNIT_A");
  Seeds(first, Combat().mSeed);
  StartReplay({first, Record(ORDER_KIND_UNIT, 3, 0, "UNIT_A")});
  battle->EndTurn();
  EXPECT_EQ(Log(), std::vector<std::string>{"UNIT_A:0"});
  EXPECT_EQ(ScreenState(battle).mReplayPosition, 0);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0) << "the replayed side keeps the move until its replay ends";
}

// The other player's turn replays as the player's own side sees it: his side's sight and the
// camera over his own unit, not the sender's; the battle itself keeps to the sender's view
// (what his sight pass and scripts went by), and the player's turn after it is his as ever.
// One name on both sides (a game against oneself) passes the view on as the sides alternate.
TEST_F(ReplayTurnTest, AReceivedTurnIsWatchedFromThePlayersOwnSide) {
  struct TCase {
    const char* what;
    std::string second;
    std::int32_t watching;
    bool ownCamera;
  };
  const TCase cases[] = {{"two players", "bob", 1, true}, {"one player on both sides", "alice", 1, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    seams.lobby.names[0] = "alice";
    seams.lobby.names[1] = c.second;
    ScreenState(battle).mSetup.sourceText = "0=alice";
    ScreenState(battle).mPlayingAs = 1;
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mTurnTick = 0;
    // As the file left them: the sender's side shown, his camera over his own unit.
    ScreenState(battle).mViewingSide = 0;
    ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = 20.5f;
    ScreenState(battle).mRememberedSelection[1] = 0;
    StartReplay({});
    battle->EndTurn();
    EXPECT_EQ(ScreenState(battle).mViewingSide, c.watching);
    EXPECT_EQ(battle->StateViewingSide(), 0) << "the sender's own view";
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[0], c.ownCamera ? 30.5f : 20.5f);
    EXPECT_FLOAT_EQ(ScreenState(battle).mCameraTarget[1], c.ownCamera ? 30.5f : 20.5f);
    for (int call = 0; call < 44 && ScreenState(battle).mReplayPosition != -1; ++call)
      battle->TurnFiles().ReplayTurn(false);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 1);
    EXPECT_EQ(ScreenState(battle).mViewingSide, 1);
    EXPECT_EQ(battle->StateViewingSide(), 1);
  }
}

// The second partner's turn in co-operative play: his phase goes on with the side's turn (no
// new start), his end of turn hands over to the computer's phase the same list carries, and
// the replay ends that phase, so that the first partner moves next. An end of turn in the first
// partner's phase is one no sender gives.
TEST_F(ReplayTurnTest, ASecondPartnersTurnReplaysTheComputersPhaseItCarries) {
  seams.game.mode = GAME_MODE_COOP;
  seams.game.aiSides = 2;
  const std::int32_t theirs = battle->GetSide(1).mUnits[0].GetId();
  struct TCase {
    const char* name;
    std::int32_t phase, departed;
    bool partnerOrder, computerOrder;
    std::vector<std::string> log;
    std::int32_t endPhase, halfTurns;
    bool outOfStep;
  };
  const std::string computer = "UNIT_A:" + std::to_string(theirs);
  const TCase cases[] = {
      {"an order each", 1, -1, true, true, {"UNIT_A:0", computer}, 0, 2, false},
      {"the computer gave none", 1, -1, true, false, {"UNIT_A:0"}, 0, 2, false},
      {"the first partner alone", 0, 1, true, true, {"UNIT_A:0", computer}, 0, 2, false},
      {"the end in the first partner's phase", 0, -1, false, false, {}, 1, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenState(battle).mCoopPhase = c.phase;
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mTurnTick = 5;
    ScreenState(battle).mOutOfStep = 0;
    ScreenState(battle).mLocalCoopSlot = 0;
    ScreenState(battle).mDepartedCoopPlayer = c.departed;
    const std::int32_t halfTurn = ScreenState(battle).mHalfTurn;
    std::uint32_t seed = Combat().mSeed;
    std::vector<TOrderRecord> records;
    if (c.partnerOrder) {
      records.push_back(Record(ORDER_KIND_UNIT, 6, 0, "UNIT_A"));
      Seeds(records.back(), seed);
      seed = records.back().seedAfter;
    }
    TOrderRecord end;
    end.kind = ORDER_KIND_TURN_CONTROL;
    end.function = ORDER_TURN_CONTROL_COOP_END;
    end.tick = 9;
    end.seedBefore = end.seedAfter = seed;
    records.push_back(end);
    if (c.computerOrder) {
      records.push_back(Record(ORDER_KIND_UNIT, 3, theirs, "UNIT_A"));
      Seeds(records.back(), seed);
    }
    Log().clear();
    StartReplay(records);
    battle->TurnFiles().ReplayTurn(true);
    for (int frame = 0; frame < 400 && ScreenState(battle).mReplayPosition != -1; ++frame) battle->Update(true, true);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
    std::vector<std::string> orders;
    std::copy_if(Log().begin(), Log().end(), std::back_inserter(orders),
                 [](const std::string& line) { return line.rfind("UNIT_A:", 0) == 0; });
    EXPECT_EQ(orders, c.log);
    EXPECT_EQ(ScreenState(battle).mCoopPhase, c.endPhase);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
    EXPECT_EQ(ScreenState(battle).mHalfTurn, halfTurn + c.halfTurns);
    EXPECT_EQ(ScreenState(battle).mOutOfStep != 0, c.outOfStep);
  }
}

TEST_F(ReplayTurnTest, RecordsOfOneTickRunInListOrderAndLaterOnesWait) {
  std::uint32_t seed = Combat().mSeed;
  TOrderRecord b = Record(ORDER_KIND_UNIT, 5, 0, "TILE_B");
  Seeds(b, seed);
  TOrderRecord a = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A");
  Seeds(a, b.seedAfter);
  TOrderRecord later = Record(ORDER_KIND_UNIT, 7, 0, "UNIT_A");
  Seeds(later, a.seedAfter);
  StartReplay({b, a, later});
  CLogLines lines;
  battle->TurnFiles().ReplayTurn(true);
  EXPECT_EQ(Log(), (std::vector<std::string>{"TILE_B:0", "UNIT_A:0"}));
  EXPECT_EQ(ScreenState(battle).mReplayPosition, 0);
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
  ScreenState(battle).mTurnTick = 6;
  battle->TurnFiles().ReplayTurn(false);
  EXPECT_EQ(Log().size(), 2u);
  ScreenState(battle).mTurnTick = 7;
  battle->TurnFiles().ReplayTurn(false);
  EXPECT_EQ(Log().size(), 3u);
  EXPECT_EQ(ScreenState(battle).mReplayPosition, -45);
  EXPECT_EQ(ScreenState(battle).mOutOfStep, 0);
  EXPECT_TRUE(lines.Take("OOS").empty());
  EXPECT_TRUE(seams.ui.calls.empty() || std::find(seams.ui.calls.begin(), seams.ui.calls.end(), "error") ==
                                            seams.ui.calls.end());
}

// The sender's seed is forced before each order: after one differing seed the turn follows
// the record again, and only the first difference of a battle is reported.
TEST_F(ReplayTurnTest, ADifferingSeedIsReportedOnceAndTheRestFollowsTheRecord) {
  TOrderRecord first = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A");
  Seeds(first, 0x13572468u);
  TOrderRecord second = Record(ORDER_KIND_UNIT, 5, 0, "TILE_B");
  Seeds(second, first.seedAfter);
  TOrderRecord third = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A");
  Seeds(third, 0x0BADBEEFu);
  StartReplay({first, second, third});
  CLogLines lines;
  battle->TurnFiles().ReplayTurn(true);
  const std::vector<std::string> oos = lines.Take("OOS");
  ASSERT_EQ(oos.size(), 1u);
  EXPECT_EQ(oos[0].rfind("OOS at order, expecting: 13572468 vs ", 0), 0u) << oos[0];
  EXPECT_EQ(ScreenState(battle).mOutOfStep, 1);
  EXPECT_EQ(Log().size(), 3u);
  EXPECT_EQ(Combat().mSeed, third.seedAfter) << "the last order ran from its recorded seed";
}

// A received turn that goes out of step is told to the player once: with the version warning
// where the sender's game is another version, else as a turn that did not play out alike. The
// local mode's hand-over replays this machine's own turn and tells nothing.
TEST_F(ReplayTurnTest, AnOutOfStepReceivedTurnIsToldOnceWithTheVersionWarningWhereTheSenderDiffers) {
  struct TCase {
    std::uint32_t sender;
    bool seedDiffers;
    std::int32_t mode;
    const char* told;  // the text's tag, null for no box
  } cases[] = {
      {GetGameVersion(), false, GAME_MODE_VERSUS, nullptr},
      {GetGameVersion(), true, GAME_MODE_VERSUS, "IDS_MP_REPLAY_OUT_OF_STEP"},
      {GetGameVersion(), true, GAME_MODE_COOP, "IDS_MP_REPLAY_OUT_OF_STEP"},
      {GetGameVersion(), true, GAME_MODE_LOCAL, nullptr},
      {GetGameVersion() + 1, false, GAME_MODE_VERSUS, nullptr},
      {GetGameVersion() + 1, true, GAME_MODE_VERSUS, "IDS_MP_VERSIONWARNING"},
  };
  CStringStore strings(nullptr);
  gStringStore = &strings;
  for (const char* tag : {"IDS_MP_REPLAY_OUT_OF_STEP", "IDS_MP_VERSIONWARNING"})
    strings.SetString(tag, std::u16string(tag, tag + std::strlen(tag)).c_str());
  for (const TCase& c : cases) {
    const std::string name = std::to_string(c.sender) + (c.seedDiffers ? " differing, mode " : " alike, mode ") +
                             std::to_string(c.mode);
    seams.game.mode = c.mode;
    ScreenState(battle).mOutOfStep = 0;
    ScreenState(battle).mSenderVersion = c.sender;
    seams.ui.calls.clear();
    seams.ui.errorTexts.clear();
    TOrderRecord record = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A");
    Seeds(record, c.seedDiffers ? Combat().mSeed + 1 : Combat().mSeed);
    TOrderRecord again = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A");
    // After a first difference, a second one tells no more.
    Seeds(again, c.seedDiffers ? record.seedAfter + 1 : record.seedAfter);
    StartReplay({record, again});
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(seams.ui.errorTexts.size(), c.told ? 1u : 0u) << name;
    if (c.told && !seams.ui.errorTexts.empty()) {
      EXPECT_EQ(seams.ui.errorTexts[0], std::u16string(c.told, c.told + std::strlen(c.told))) << name;
    }
  }
  gStringStore = nullptr;
}

// A received record may only do what the replayed side's own turn could have: anything else is
// an out-of-step event, nothing of it runs and nothing is drawn for the check.
TEST_F(ReplayTurnTest, RecordsTheReplayedSideCouldNotHaveGivenAreRefused) {
  ScreenState(battle).mScenarioScript = Script("SCEN.BSF", CheckedOrder("MYORDER") + Order("TICK") + Order("AI_UNIT") +
                                                   Order("STARTTURN_ALL") + Order("ACHIEVEMENT_X"),
                                   SCRIPT_ID_SCENARIO);
  AddPlugin(Order("PLUGORDER"));
  CUnit& dead = Place(0, 1, 22, 22);
  UnitScript(dead, "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n" + CheckedOrder("UNIT_A"));
  dead.mDead = 1;
  const TOrderRecord scenario = Record(ORDER_KIND_CUSTOM, 5, static_cast<std::int32_t>(SCRIPT_ID_SCENARIO), "MYORDER");
  struct TCase {
    const char* what;
    TOrderRecord record;
    std::size_t runs;
  } cases[] = {
      {"a unit order", Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A"), 1},
      {"an order of the other side's unit", Record(ORDER_KIND_UNIT, 5, 1000, "UNIT_A"), 0},
      {"a dead unit's order", Record(ORDER_KIND_UNIT, 5, 1, "UNIT_A"), 0},
      {"a unit's hook as an order", Record(ORDER_KIND_UNIT, 5, 0, "STARTTURN_X"), 0},
      {"a record without a FUNCTION name", Record(ORDER_KIND_UNIT, 5, 0, ""), 0},
      {"a scenario order", Record(ORDER_KIND_CUSTOM, 5, static_cast<std::int32_t>(SCRIPT_ID_SCENARIO), "MYORDER"), 1},
      {"the tick hook", Record(ORDER_KIND_CUSTOM, 5, static_cast<std::int32_t>(SCRIPT_ID_SCENARIO), "TICK"), 0},
      {"a computer hook", Record(ORDER_KIND_CUSTOM, 5, static_cast<std::int32_t>(SCRIPT_ID_SCENARIO), "AI_UNIT"), 0},
      {"a turn hook", Record(ORDER_KIND_CUSTOM, 5, static_cast<std::int32_t>(SCRIPT_ID_SCENARIO), "STARTTURN_ALL"), 0},
      {"an achievement", Record(ORDER_KIND_CUSTOM, 5, static_cast<std::int32_t>(SCRIPT_ID_SCENARIO), "ACHIEVEMENT_X"),
       0},
      {"a plug-in's order", Record(ORDER_KIND_CUSTOM, 5, 0x9000, "PLUGORDER"), 0},
      {"an order into the other side's unit", Record(ORDER_KIND_CUSTOM, 5, 0x5000 + 1000, "UNIT_A"), 0},
      {"an order into its own unit", Record(ORDER_KIND_CUSTOM, 5, 0x5000, "UNIT_A"), 1},
      {"an order into its own unit for the other side's", With(Record(ORDER_KIND_CUSTOM, 5, 0x5000, "UNIT_A"), 0, 1000), 0},
      {"a scenario order off the map", With(scenario, 2, -2147483647 - 1), 0},
      {"a scenario order at the map's last tile", With(With(scenario, 1, 63), 2, 63), 1},
      {"a script no battle has", Record(ORDER_KIND_CUSTOM, 5, 0x7777, "MYORDER"), 0},
  };
  for (TCase& c : cases) {
    Seeds(c.record, Combat().mSeed);
    ScreenState(battle).mOutOfStep = 0;
    Log().clear();
    StartReplay({c.record});
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(Log().size(), c.runs) << c.what;
    EXPECT_EQ(ScreenState(battle).mOutOfStep, c.runs ? 0 : 1) << c.what;
    EXPECT_EQ(Combat().mSeed, c.runs ? c.record.seedAfter : c.record.seedBefore) << c.what;
  }
}

// A record of a kind no order has, or a turn control of no sub-kind, is one the sender's game
// could not have given (a forged turn, or another program's): it runs nothing and puts the
// battle out of step at its place, saying what was expected, and the records after it run.
TEST_F(ReplayTurnTest, ARecordOfAKindNoOrderHasIsRefusedAtItsPlace) {
  const struct {
    const char* what;
    std::int32_t kind;
    std::int32_t function;
    const char* expected;
  } cases[] = {
      {"a number between kinds", 2, 999, "an order of a known kind, not kind 2"},
      {"a number past the last kind", ORDER_KIND_LIMIT, 999, "an order of a known kind, not kind 6"},
      {"a negative number", -1, 999, "an order of a known kind, not kind -1"},
      {"a turn control of no sub-kind", ORDER_KIND_TURN_CONTROL, 3,
       "a surrender, a co-operative end of turn or the end of a turn by mail, not turn control 3"},
      {"the end of a turn by mail before another record", ORDER_KIND_TURN_CONTROL, ORDER_TURN_CONTROL_TURN_END,
       "the end of a turn by mail as its last record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mOutOfStep = 0;
    Log().clear();
    TOrderRecord forged = Record(c.kind, 5, 0, "UNIT_A");
    forged.function = c.function;
    forged.seedBefore = forged.seedAfter = Combat().mSeed;
    TOrderRecord honest = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A");
    Seeds(honest, Combat().mSeed);
    StartReplay({forged, honest});
    CLogLines lines;
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(Log(), std::vector<std::string>{"UNIT_A:0"});
    EXPECT_EQ(ScreenState(battle).mOutOfStep, 1);
    EXPECT_EQ(lines.Take(std::string("OOS at order, expecting: ") + c.expected).size(), 1u);
    EXPECT_EQ(Combat().mSeed, honest.seedAfter);
  }
}

// A unit order arrives as the record the order buttons made: a target tile, the values the
// issue binds for it and the unit, and a check that allowed it. The replay runs the same check
// on the same battle; a record that no button could have made runs nothing and puts the battle
// out of step (a forged turn: firing at a tile off the map, past its range or its points).
TEST_F(ReplayTurnTest, AUnitOrderRunsOnlyWhenItsCheckAllowsItAsTheButtonsDid) {
  CUnit& gunner = Place(0, 2, 22, 24);
  const std::int32_t ap = gunner.GetSquadDef(esaAP);
  ASSERT_GT(ap, 0);
  auto order = [](const std::string& name, const std::string& params, const std::string& check) {
    std::string text = "FUNCTION " + name + "(" + params + ")\n{\nLog(\"" + name + "\", ME)\nRETURN 0\n}\n";
    if (!check.empty()) text += "FUNCTION " + check + "_" + name + "(ME, TILEX, TILEY, UNIT)\n{\n";
    return text;
  };
  const std::string body = "ME, TILEX, TILEY";
  UnitScript(gunner,
             order("UNIT_FIRE", body + ", UNIT, REACTION", "CHECK") + "IF (UNIT == -1)\n{\nRETURN -1\n}\nRETURN 3\n}\n" +
                 order("ALL_BOMBARD", body, "CHECK") + "IF (TILEX > 40)\n{\nRETURN -1\n}\nRand()\nRETURN 2\n}\n" +
                 order("ALL_DEAR", body, "CHECK") + "RETURN " + std::to_string(ap + 1) + "\n}\n" +
                 order("ALL_ALL", body, "CHECK") + "RETURN " + std::to_string(ap) + "\n}\n" +
                 order("ALL_BARE", body, "") + order("ALL_AIMLESS", "ME", "CHECK") + "RETURN 0\n}\n" +
                 order("TILE_PLACE", body, "DEPLOYCHECK") + "RETURN 0\n}\n");
  // ME, TILEX, TILEY as the issue binds them; UNIT (fourth) the tile's unit, REACTION 0.
  auto record = [&](const char* name, std::int32_t x, std::int32_t y, std::int32_t unit = -2) {
    TOrderRecord r = Record(ORDER_KIND_UNIT, 5, gunner.GetId(), name);
    r.args[1] = x;
    r.args[2] = y;
    if (unit != -2) r.args[3] = unit;
    return r;
  };
  struct TCase {
    const char* what;
    TOrderRecord record;
    bool runs;
    std::int32_t phase = BATTLE_PHASE_TURNS;
  };
  const TCase cases[] = {
      {"fire at the other side's unit", record("UNIT_FIRE", 30, 30, 1000), true},
      {"fire at an empty tile", record("UNIT_FIRE", 26, 26, -1), false},
      {"fire naming a unit that is not on the tile", record("UNIT_FIRE", 26, 26, 1000), false},
      {"bombard in range, the check drawing", record("ALL_BOMBARD", 30, 31), true},
      {"bombard out of range", record("ALL_BOMBARD", 45, 31), false},
      {"bombard off the map", record("ALL_BOMBARD", -2147483647 - 1, 2147483647), false},
      {"an order costing every point", record("ALL_ALL", 30, 31), true},
      {"an order costing more points than the unit has", record("ALL_DEAR", 30, 31), false},
      {"an order without its check", record("ALL_BARE", 30, 31), false},
      {"an order that does not take its tile", record("ALL_AIMLESS", 30, 31), false},
      {"a placement order while deploying", record("TILE_PLACE", 23, 24), true, BATTLE_PHASE_DEPLOYMENT},
      {"a placement order after the deployment", record("TILE_PLACE", 23, 24), false},
      // Values that are not those the issue binds.
      {"an order as a reaction", With(record("UNIT_FIRE", 30, 30, 1000), 4, 1), false},
      {"an order for another unit's ME", With(record("ALL_ALL", 30, 31), 0, 0), false},
      {"an order with a value past its parameters", With(record("ALL_ALL", 30, 31), 6, 9), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mPhase = c.phase;
    ScreenState(battle).mOutOfStep = 0;
    ScreenState(battle).mSelectedUnit = 0;
    Log().clear();
    TOrderRecord r = c.record;
    Seeds(r, Combat().mSeed);
    r.seedAfter = r.seedBefore;  // the orders draw nothing; their checks' draws are put back
    StartReplay({r});
    CLogLines lines;
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(Log().size(), c.runs ? 1u : 0u);
    EXPECT_EQ(ScreenState(battle).mOutOfStep, c.runs ? 0 : 1);
    EXPECT_EQ(lines.Take("OOS at order, expecting: ").size(), c.runs ? 0u : 1u);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.runs ? gunner.mIndex : 0) << "a refused order selects nobody";
    EXPECT_EQ(Combat().mSeed, r.seedBefore);
  }
}

// A surrender ends the battle with the other side as the winner, whatever the record names;
// a record naming the replayed side itself as winner is a forged turn and changes nothing.
TEST_F(ReplayTurnTest, ASurrenderMakesTheOtherSideWinAndNeverTheSender) {
  struct TCase {
    const char* what;
    std::int32_t owner;
    std::int32_t winner;
  } cases[] = {
      {"the other side named", 1, 1},
      {"the sender named", 0, NO_WINNER},
      {"a side that does not exist", 3, NO_WINNER},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mWinner = NO_WINNER;
    ScreenState(battle).mOutOfStep = 0;
    ScreenState(battle).mResigned = 0;
    ScreenState(battle).mSideToMove = 0;
    TOrderRecord record = Record(ORDER_KIND_TURN_CONTROL, 5, c.owner, "");
    record.function = 0;
    record.seedBefore = record.seedAfter = Combat().mSeed;
    StartReplay({record});
    CLogLines lines;
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(ScreenState(battle).mWinner, c.winner);
    EXPECT_EQ(ScreenState(battle).mResigned, c.winner == NO_WINNER ? 0 : 1);
    EXPECT_EQ(ScreenState(battle).mOutOfStep, c.winner == NO_WINNER ? 1 : 0);
    EXPECT_EQ(lines.Take("OOS at order, expecting: side 1 to win").size(), c.winner == NO_WINNER ? 1u : 0u);
  }
}

// The computer gives its units' orders as orders into their own scripts, with the acting unit
// selected; the selection decides whose walk a newly seen enemy stops, so the replay selects
// that unit too. An order into another script leaves the selection alone.
TEST_F(ReplayTurnTest, AnOrderIntoAUnitsOwnScriptSelectsThatUnit) {
  CUnit& second = Place(0, 1, 22, 22);
  CScriptInstance* script = UnitScript(second, CheckedOrder("AIO_MOVE"));
  ScreenState(battle).mScenarioScript = Script("SCEN.BSF", CheckedOrder("MYORDER"), SCRIPT_ID_SCENARIO);
  struct TCase {
    const char* what;
    std::int32_t owner;
    const char* name;
    std::int32_t selected;
  } cases[] = {
      {"an order into the unit's script", static_cast<std::int32_t>(script->GetId()), "AIO_MOVE", 1},
      {"a scenario order", static_cast<std::int32_t>(SCRIPT_ID_SCENARIO), "MYORDER", 0},
  };
  for (const TCase& c : cases) {
    ScreenState(battle).mSelectedUnit = 0;
    ScreenState(battle).mOutOfStep = 0;
    TOrderRecord record = Record(ORDER_KIND_CUSTOM, 5, c.owner, c.name);
    record.args[0] = c.selected;  // ME: the unit whose script it is
    Seeds(record, Combat().mSeed);
    StartReplay({record});
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.selected) << c.what;
    EXPECT_EQ(ScreenState(battle).mOutOfStep, 0) << c.what;
  }
}

// An order a script issues as the battle runs (from another order, a reaction, a hook) is
// issued again by this machine's own replay of that tick: the received record runs only where
// it is the one issued here, once, with the same arguments at the same tick. The scenario's
// FOLLOW has no check, so nothing else vouches for it.
TEST_F(ReplayTurnTest, AScriptsOrderRunsOnlyWhereTheReplayIssuedTheSameRecord) {
  ScreenState(battle).mScenarioScript = Script("SCEN.BSF", "FUNCTION FOLLOW(SHOOTER, TARGET)\n{\nLog(\"FOLLOW\", SHOOTER, TARGET)\nRETURN 0\n}\n",
                                   SCRIPT_ID_SCENARIO);
  const std::int32_t issued[] = {0, 1000};
  struct TCase {
    const char* what;
    std::int32_t issues;  // how often the replay's scripts issue FOLLOW(0, 1000) at tick 6
    std::vector<TOrderRecord> records;
    std::size_t runs;
  };
  auto follow = [&](std::int32_t tick, std::int32_t shooter, std::int32_t target, std::int32_t owner) {
    TOrderRecord record = Record(ORDER_KIND_CUSTOM, tick, owner, "FOLLOW");
    std::fill(std::begin(record.args), std::end(record.args), 0);
    record.args[0] = shooter;
    record.args[1] = target;
    record.seedBefore = record.seedAfter = Combat().mSeed;
    return record;
  };
  const std::int32_t scenario = static_cast<std::int32_t>(SCRIPT_ID_SCENARIO);
  const TCase cases[] = {
      {"the record the replay issued", 1, {follow(6, 0, 1000, scenario)}, 1},
      {"twice issued, twice sent", 2, {follow(6, 0, 1000, scenario), follow(6, 0, 1000, scenario)}, 2},
      {"a record the replay did not issue", 0, {follow(6, 0, 1000, scenario)}, 0},
      {"another target", 1, {follow(6, 0, 1001, scenario)}, 0},
      {"another shooter", 1, {follow(6, 1000, 1000, scenario)}, 0},
      {"a value past the issued ones", 1, {With(follow(6, 0, 1000, scenario), 5, 1)}, 0},
      {"moved to a later tick", 1, {follow(7, 0, 1000, scenario)}, 0},
      {"issued once, sent twice", 1, {follow(6, 0, 1000, scenario), follow(6, 0, 1000, scenario)}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mTurnTick = 5;
    ScreenState(battle).mOutOfStep = 0;
    Log().clear();
    StartReplay(c.records);
    CLogLines lines;
    battle->TurnFiles().ReplayTurn(true);
    // The tick's scripts run, and issue their orders, before its records do.
    ScreenState(battle).mTurnTick = 6;
    for (std::int32_t i = 0; i < c.issues; ++i)
      ASSERT_EQ(battle->Orders().AddCustomOrder("FOLLOW", issued, 2, nullptr), 0);
    EXPECT_TRUE(ScreenState(battle).mPendingOrders.empty()) << "the replay's own issue is not queued";
    for (std::int32_t tick = 6; tick <= 8 && ScreenState(battle).mReplayPosition >= 0; ++tick) {
      ScreenState(battle).mTurnTick = tick;
      battle->TurnFiles().ReplayTurn(false);
    }
    EXPECT_EQ(Log().size(), c.runs);
    const bool refused = c.runs < c.records.size();
    EXPECT_EQ(ScreenState(battle).mOutOfStep, refused ? 1 : 0);
    EXPECT_EQ(lines.Take("OOS at order, expecting: ").size(), refused ? 1u : 0u);
    // What a replay issued and no record took goes with it.
    for (int call = 0; call < 43 && ScreenState(battle).mReplayPosition != -1; ++call)
      battle->TurnFiles().ReplayTurn(false);
    EXPECT_TRUE(ScreenState(battle).mReplayIssued.empty());
  }
}

// The computer's orders and the hot keys' come from outside the battle's scripts, and each asks
// the order's check first with the arguments it then gives the order: the replay asks that
// check on the record's own arguments, with the unit's points as the limit. So the computer's
// honest fire runs and a forged one (another target, a reaction, past its points, an order
// without a check) runs nothing and puts the battle out of step.
TEST_F(ReplayTurnTest, AnOrderFromOutsideTheScriptsRunsOnlyWhereItsCheckAllowsIt) {
  CUnit& gunner = Place(0, 2, 22, 24);
  const std::int32_t ap = gunner.GetSquadDef(esaAP);
  ASSERT_GT(ap, 3);
  auto order = [](const std::string& name) {
    return "FUNCTION " + name + "(ME, TILEX, TILEY, UNIT, REACTION)\n{\nLog(\"" + name + "\", ME, UNIT)\nRETURN 0\n}\n";
  };
  // The fire's check allows the other side's unit only, not as a reaction, for 3 points, and
  // for more points than the unit has at column 31.
  CScriptInstance* script = UnitScript(
      gunner, order("UNIT_FIRE") + "FUNCTION CHECK_UNIT_FIRE(ME, TILEX, TILEY, UNIT, REACTION)\n{\n"
                                   "IF (UNIT != 1000 || REACTION != 0)\n{\nRETURN -1\n}\nIF (TILEX == 31)\n{\nRETURN " +
                  std::to_string(ap + 1) + "\n}\nRETURN 3\n}\n" + order("ALL_HUNKER") +
                  "FUNCTION CHECK_ALL_HUNKER(ME, TILEX, TILEY, UNIT, REACTION)\n{\nRETURN 1\n}\n" + order("ALL_BARE"));
  const std::int32_t owner = static_cast<std::int32_t>(script->GetId());
  auto record = [&](const char* name, std::int32_t x, std::int32_t y, std::int32_t unit) {
    TOrderRecord r = Record(ORDER_KIND_CUSTOM, 5, owner, name);
    r.args[0] = gunner.GetId();
    r.args[1] = x;
    r.args[2] = y;
    r.args[3] = unit;
    r.seedBefore = r.seedAfter = Combat().mSeed;
    return r;
  };
  struct TCase {
    const char* what;
    TOrderRecord record;
    bool runs;
  };
  const TCase cases[] = {
      {"the computer's fire at the other side's unit", record("UNIT_FIRE", 30, 30, 1000), true},
      {"a hot key's hunker on its own tile", record("ALL_HUNKER", 22, 24, -1), true},
      {"fire at a unit of its own side", record("UNIT_FIRE", 22, 24, 2), false},
      {"fire as a reaction in its own turn", With(record("UNIT_FIRE", 30, 30, 1000), 4, 1), false},
      {"fire costing more points than the unit has", record("UNIT_FIRE", 31, 30, 1000), false},
      {"an order without a check", record("ALL_BARE", 30, 30, 1000), false},
      {"fire for another unit", With(record("UNIT_FIRE", 30, 30, 1000), 0, 0), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mOutOfStep = 0;
    ScreenState(battle).mSelectedUnit = 0;
    Log().clear();
    StartReplay({c.record});
    CLogLines lines;
    battle->TurnFiles().ReplayTurn(true);
    EXPECT_EQ(Log().size(), c.runs ? 1u : 0u);
    EXPECT_EQ(ScreenState(battle).mOutOfStep, c.runs ? 0 : 1);
    EXPECT_EQ(lines.Take("OOS at order, expecting: ").size(), c.runs ? 0u : 1u);
    EXPECT_EQ(ScreenState(battle).mSelectedUnit, c.runs ? gunner.mIndex : 0) << "a refused order selects nobody";
  }
}

TEST_F(ReplayTurnTest, APlacementMovesOnlyALiveUnitOfTheReplayedSideOntoThePlayableMap) {
  CUnit& mine = battle->GetSide(0).mUnits[0];
  struct TCase {
    const char* what;
    std::int32_t owner, x, y;
    bool moves;
    std::int32_t phase = BATTLE_PHASE_DEPLOYMENT;
  } cases[] = {
      {"onto the map", 0, 24, 25, true},
      {"into the border", 0, 2, 25, false},
      {"off the map", 0, -70000, 25, false},
      {"the other side's unit", 1000, 26, 26, false},
      {"onto another unit", 0, 30, 30, false},
      {"after the deployment", 0, 24, 25, false, BATTLE_PHASE_TURNS},
  };
  for (const TCase& c : cases) {
    mine.SetTile(20, 20);
    battle->GetSide(1).mUnits[0].SetTile(30, 30);
    ScreenState(battle).mOutOfStep = 0;
    ScreenState(battle).mPhase = c.phase;
    TOrderRecord record = Record(ORDER_KIND_NO_FUNCTION, 5, c.owner, "");
    record.args[0] = c.x;
    record.args[1] = c.y;
    StartReplay({record});
    battle->TurnFiles().ReplayTurn(true);
    CUnit* unit = battle->GetUnit(c.owner);
    EXPECT_EQ(unit->mTileX == c.x && unit->mTileY == c.y, c.moves) << c.what;
    EXPECT_EQ(ScreenState(battle).mOutOfStep, c.moves ? 0 : 1) << c.what;
  }
}

TEST_F(ReplayTurnTest, AFunctionTheScriptLacksDoesNotRunButItsSeedIsForced) {
  TOrderRecord record = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_GONE");
  record.seedBefore = record.seedAfter = Combat().mSeed = 0x2468ACE0u;
  TOrderRecord next = Record(ORDER_KIND_UNIT, 5, 0, "UNIT_A");
  Seeds(next, 0x2468ACE0u);
  StartReplay({record, next});
  battle->TurnFiles().ReplayTurn(true);
  EXPECT_EQ(Log(), std::vector<std::string>{"UNIT_A:0"});
  EXPECT_EQ(ScreenState(battle).mOutOfStep, 0);
}

// The replayed draws are numbered from where the sender's turn began, so that the trace can
// compare them record by record; the draws of the turn's start are the sender's first ones, so
// the comparison begins before the turn does, on both ways a replay starts (the headless runs
// of tests/headless/TurnFiles.cmake meet such draws). The next turn's file carries that turn's
// draws only.
TEST_F(ReplayTurnTest, TheTraceComparesTheReplayedDrawsWithTheReceivedOnes) {
  battle->CreateTrace();
  CScriptTrace& trace = *battle->GetSyncTrace();
  // The start state keeps the units' scripts by id.
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s)
    for (std::uint32_t i = 0; i < battle->GetSide(s).mUnitCount; ++i) {
      CUnit& unit = battle->GetSide(s).mUnits[i];
      if (unit.mScript) unit.mScriptId = unit.mScript->GetId();
    }
  for (bool received : {true, false}) {
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mTurnTick = 0;
    battle->StateStore().GetStore().Free();
    battle->StateStore().WriteBattleState();
    trace.Clear();
    trace.SetPhase(0);
    trace.SetCount(500);
    TScriptTraceEntry draw{};
    draw.number = 120;
    trace.GetEntries(0).add(draw);
    TScriptTraceStack stack{};
    stack.number = 119;
    trace.GetStacks(0).add(stack);
    StartReplay({});
    if (received) {
      // A received turn: its end begins the turn, then replays.
      battle->EndTurn();
    } else {
      // A turn replayed from the start state the battle keeps.
      battle->TurnFiles().ReplayTurn(false);
    }
    EXPECT_EQ(trace.GetPhase(), 1) << received;
    EXPECT_EQ(trace.GetCount(), 119u) << received;
    for (int call = 0; call < 43 && ScreenState(battle).mReplayPosition != -1; ++call)
      battle->TurnFiles().ReplayTurn(false);
    EXPECT_EQ(ScreenState(battle).mReplayPosition, -1);
    EXPECT_EQ(trace.GetPhase(), 0);
    EXPECT_EQ(trace.GetEntries(0).mArrayCount, 0u);
    EXPECT_EQ(trace.GetStacks(0).mArrayCount, 0u);
  }
}

}  // namespace
}  // namespace battletest
