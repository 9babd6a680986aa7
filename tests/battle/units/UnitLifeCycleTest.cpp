/*
 * Runs a battle over the fixture's map, templates and recording seams, and checks how units are
 * created, reused, placed near a tile, brought in as reinforcements, carried over from earlier
 * missions, relinked and released. The tests write map placements or battle state directly, call
 * one battle method, then read back the sides' unit arrays, the tile occupancy, the queued viz
 * items and the handler's and presenter's logs. A unit is known by its index within its side, and
 * its id adds 1000 for side 1, so unit 9 of side 1 is 1009. Reinforcement tests must set the half
 * turn before they spawn, as arrival depends on it.
 */
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "data/StringStore.h"
#include "script/ScriptManager.h"
#include "script/ScriptStrings.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

// The helpers write straight to the fixture's battle and map, so the order in which a test calls
// them decides the unit indices and placement records it can later expect.
class UnitLifeCycleTest : public UnitsFixture {
 protected:
  // Fills a side with SCOUTs on a row of tiles up to `count` units.
  void FillSide(std::int32_t side, std::uint32_t count) {
    // Starts at the side's present count, so units made earlier keep their index and the side ends
    // at exactly `count`. Eight units share a row and the sides are ten rows apart: unit 9 of side
    // 1 lands on 17,27.
    for (std::uint32_t i = battle->GetSide(static_cast<std::uint32_t>(side)).mUnitCount; i < count; ++i) {
      Made(side, "SCOUT", 16 + static_cast<std::int32_t>(i % 8), 16 + static_cast<std::int32_t>(i / 8) + side * 10);
    }
  }
  // Appends a record to the map's own placement list and returns a reference into it, so a caller
  // can set further fields, such as a carried template, before the units are made. In `flags`, bit
  // 0 puts the unit in the starting force, and the bits above hold the reinforcement group plus
  // one: group 1 is 2 << 1, and zero there means no group.
  MapUnitPlacement& Place(std::uint32_t side, const char* squad, std::int32_t x, std::int32_t y, std::uint8_t flags) {
    CBattleMap& map = *battle->GetMap();
    MapUnitPlacement& p = map.mPlacements[side][map.mPlacementCount[side]++];
    // Resets the slot first, so that the fields not set below, such as carryOver, hold their
    // defaults.
    p = MapUnitPlacement{};
    p.squadTemplate = Template(squad);
    p.x = x;
    p.y = y;
    p.heading = 90;
    // -1 means nothing is carried; 0 would name a real template.
    p.loadedTemplate = -1;
    p.flags = flags;
    return p;
  }
  // Lists the items waiting in queue 0 without playing them. The pointers refer to the queue's own
  // items, so they are for reading before the queue is played or changed.
  std::vector<const TVizItem*> Queue0() {
    std::vector<const TVizItem*> items;
    CVizQueue& queue = *battle->Viz().GetVizQueue(0);
    for (std::uint32_t i = 0; i < queue.GetCount(); ++i) items.push_back(queue.GetPoolItem(i));
    return items;
  }
};

// Creates one unit with the template's man count and one with an override. The men argument is -1
// for the template's own number, so the walker gets 8 and the scout the 5 it was given.
TEST_F(UnitLifeCycleTest, CreateUnitFillsTheUnitFromItsTemplateAndRunsItsScript) {
  CUnit* walker = battle->CreateUnit(0, Template("WALKER"), 20, 21, 450, 1, -1, -1, 3);
  ASSERT_NE(walker, nullptr);
  CUnit* scout = battle->CreateUnit(0, Template("SCOUT"), 22, 21, 10, 0, 5, -1, 0);
  ASSERT_NE(scout, nullptr);

  EXPECT_EQ(walker->GetId(), 0);
  EXPECT_EQ(scout->GetId(), 1);
  // Script ids come from a running counter, so the second unit's is one higher.
  EXPECT_EQ(walker->mScriptId, FIRST_UNIT_SCRIPT_ID);
  EXPECT_EQ(scout->mScriptId, FIRST_UNIT_SCRIPT_ID + 1);
  EXPECT_EQ(walker->mManCount, 8u);   // ManCount of the template
  EXPECT_EQ(scout->mManCount, 5u);    // the override
  EXPECT_EQ(walker->mTeam, 3);
  EXPECT_EQ(walker->mStartState, 1);
  // The heading of 450 is brought into one turn, 450 - 360 = 90, and reaches the last man too, not
  // just the first.
  EXPECT_EQ(walker->mMen[7].heading, 90);
  EXPECT_EQ(walker->mTileX, 20);
  EXPECT_EQ(walker->mTileY, 21);
  EXPECT_EQ(walker->mPlaced, 1);
  ASSERT_NE(walker->mScript, nullptr);
  EXPECT_EQ(walker->mScript->GetId(), FIRST_UNIT_SCRIPT_ID);
  // Each unit's init has run once, in the order of creation.
  EXPECT_EQ(handler->log, (std::vector<std::string>{"init:0", "init:1"}));
  EXPECT_EQ(seams.presenter.visuals, (std::vector<std::string>{"create 0 0", "create 1 2"}));
  // Creating does not put the unit on the map.
  EXPECT_EQ(battle->GetMap()->GetTile(20, 21).unit, nullptr);

  // Nine men are one more than a unit can hold. The message names unit 2, the index this unit
  // would have had after the two above.
  EXPECT_FATAL(battle->CreateUnit(0, Template("SCOUT"), 23, 21, 0, 0, 9, -1, 0), "Too many men in unit 2, max is 8");
  // The fixture's templates are WALKER, TANK and SCOUT, so 3 is the first index past the end.
  EXPECT_FATAL(battle->CreateUnit(0, 3, 23, 21, 0, 0, -1, -1, 0), "index < mNumSquadTemplates");
}

// When a side is full, a new unit must take over an old one's slot: a removed unit goes first,
// then a dead one, and after that the call returns -1.
TEST_F(UnitLifeCycleTest, CreateUnitOnTileReusesAnOffMapUnitBeforeADeadOne) {
  FillSide(1, MAX_UNITS_PER_SIDE);
  CSide& side = battle->GetSide(1);
  // The dead unit has the lower index and is prepared first, so choosing 9 before 5 below can't
  // come from a plain scan by index.
  side.mUnits[5].KillMen(0xFF);
  ASSERT_TRUE(side.mUnits[5].mDead);
  side.mUnits[9].Remove(1);
  ASSERT_TRUE(side.mUnits[9].mRemoved);

  EXPECT_EQ(battle->CreateUnitOnTile(30, 30, 1, "walker", -1, false), -1);
  // The result is the unit's id: 1000 for side 1 plus the reused index 9.
  EXPECT_EQ(battle->CreateUnitOnTile(30, 30, 1, "WALKER", -1, true), 1009);
  EXPECT_EQ(side.mUnits[9].mSquadTemplate, Template("WALKER"));
  EXPECT_EQ(battle->GetMap()->GetTile(30, 30).unit, &side.mUnits[9]);
  // Reuse replaces a unit in its slot, so the count stays at the maximum.
  EXPECT_EQ(side.mUnitCount, MAX_UNITS_PER_SIDE);
  // Slot 9 is in use again, which leaves the dead unit 5 as the next choice.
  EXPECT_EQ(battle->CreateUnitOnTile(31, 30, 1, "WALKER", -1, true), 1005);
  EXPECT_EQ(battle->CreateUnitOnTile(32, 30, 1, "WALKER", -1, true), -1);
  // The old unit's visuals are released under the same id that the new one takes.
  EXPECT_NE(std::find(seams.presenter.visuals.begin(), seams.presenter.visuals.end(), "free 1009"),
            seams.presenter.visuals.end());

  // Not on an occupied tile, off the map, or for a template that does not exist.
  EXPECT_EQ(battle->CreateUnitOnTile(30, 30, 0, "SCOUT", -1, false), -1);
  EXPECT_EQ(battle->CreateUnitOnTile(64, 3, 0, "SCOUT", -1, false), -1);
  EXPECT_EQ(battle->CreateUnitOnTile(25, 3, 0, "NOBODY", -1, false), -1);
}

// The search tries the wanted tile, then each ring around it, starting at the ring's lowest x and
// y, going down a column by y before moving to the next x.
TEST_F(UnitLifeCycleTest, SpawnUnitNearSearchesRingsColumnByColumnInsideTheBorder) {
  struct TCase {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> taken;
    std::int32_t x, y;
    std::int32_t expectX, expectY;  // -1: nothing made
  };
  // In the border case the search around 16,16 passes over column 15 and the tile 16,15, finds
  // 16,16 itself taken and ends at 16,17. In the last case the nine tiles of the centre and ring 1
  // are taken, so ring 2 begins at 25 - 2 = 23 on both axes.
  const TCase cases[] = {
      {"own tile free", {}, 25, 25, 25, 25},
      {"first of ring 1", {{25, 25}}, 25, 25, 24, 24},
      {"down the first column", {{25, 25}, {24, 24}, {24, 25}}, 25, 25, 24, 26},
      {"next column", {{25, 25}, {24, 24}, {24, 25}, {24, 26}}, 25, 25, 25, 24},
      {"border skipped", {{16, 16}}, 16, 16, 16, 17},
      {"ring 2", {{25, 25}, {24, 24}, {24, 25}, {24, 26}, {25, 24}, {25, 26}, {26, 24}, {26, 25}, {26, 26}}, 25, 25, 23, 23},
  };
  for (const TCase& c : cases) {
    // The map has no placements here, so this leaves both sides and the tiles empty for the next
    // case.
    battle->CreateMapUnits();  // empties both sides
    for (auto [x, y] : c.taken) Made(0, "SCOUT", x, y);
    // The last argument is the search radius; 2 is just enough for the ring 2 case.
    CUnit* unit = battle->SpawnUnitNear(1, Template("WALKER"), c.x, c.y, 0, 0, -1, 0, false, 2);
    ASSERT_NE(unit, nullptr) << c.name;
    EXPECT_EQ(unit->mTileX, c.expectX) << c.name;
    EXPECT_EQ(unit->mTileY, c.expectY) << c.name;
    EXPECT_EQ(battle->GetMap()->GetTile(c.expectX, c.expectY).unit, unit) << c.name;
  }

  // Radius 1 with the whole ring taken: nothing.
  battle->CreateMapUnits();
  // Fills the whole block of 3 by 3 tiles, the centre and all eight neighbours, which is
  // everything a radius of 1 can reach.
  for (std::int32_t x = 24; x <= 26; ++x)
    for (std::int32_t y = 24; y <= 26; ++y) Made(0, "SCOUT", x, y);
  EXPECT_EQ(battle->SpawnUnitNear(1, Template("WALKER"), 25, 25, 0, 0, -1, 0, false, 1), nullptr);
  // A failed search must not leave a half-made unit behind in the side.
  EXPECT_EQ(battle->GetSide(1).mUnitCount, 0u);
}

// Asks for a tank with a scout aboard. The two become separate units of the side, the carrier
// first, so the call returns unit 0 and the cargo is unit 1.
TEST_F(UnitLifeCycleTest, SpawnUnitNearLoadsTheCarriedUnitIntoTheFirst) {
  CUnit* tank = battle->SpawnUnitNear(1, Template("TANK"), 20, 20, 180, 2, static_cast<std::int32_t>(Template("SCOUT")), 0,
                                      true, 2);
  ASSERT_NE(tank, nullptr);
  CSide& side = battle->GetSide(1);
  ASSERT_EQ(side.mUnitCount, 2u);
  // mCarrier is the carrier's index within the side, so 0 is a real carrier.
  EXPECT_EQ(side.mUnits[1].mCarrier, 0);
  EXPECT_EQ(side.mUnits[1].mTileX, 20);
  // The cargo shares the carrier's coordinates, but the tile points to the carrier alone.
  EXPECT_EQ(battle->GetMap()->GetTile(20, 20).unit, tank);
  EXPECT_EQ(tank->GetAttrib("System_Carryover"), 1);
  // The carryover mark goes to the carrier and not to its cargo.
  EXPECT_EQ(side.mUnits[1].GetAttrib("System_Carryover"), 0);
}

// A group with turn t arrives at half turn 2t for side 0 and 2t + 1 for side 1. Turn 3 therefore
// gives half turns 6 and 7.
TEST_F(UnitLifeCycleTest, AReinforcementGroupArrivesAtItsHalfTurnForEachSide) {
  CBattleMap& map = *battle->GetMap();
  for (std::uint32_t side = 0; side < 2; ++side) {
    map.mReinforcements[side][1].turn = 3;
    Place(side, "WALKER", 20 + static_cast<std::int32_t>(side) * 5, 20, 2 << 1);   // group 1
    Place(side, "SCOUT", 21 + static_cast<std::int32_t>(side) * 5, 20, 2 << 1 | 1);
  }
  // Just side 1's group asks for the camera, so the queue shows both forms of arrival.
  map.mReinforcements[1][1].camera = 1;
  // Running on to half turn 9 also shows that a group arrives once: the counts stay at 2 after its
  // turn has passed.
  for (std::int32_t halfTurn = 0; halfTurn < 10; ++halfTurn) {
    // The half turn is read from the battle's state, so it must be set before the call; the
    // argument is just the side, which alternates with it.
    ScreenState(battle).mHalfTurn = halfTurn;
    battle->SpawnReinforcements(halfTurn & 1);
    EXPECT_EQ(battle->GetSide(0).mUnitCount, halfTurn >= 6 ? 2u : 0u) << halfTurn;
    EXPECT_EQ(battle->GetSide(1).mUnitCount, halfTurn >= 7 ? 2u : 0u) << halfTurn;
  }
  // The unit keeps the whole flags byte of its placement, bit 0 included: 2 << 1 | 1 = 5.
  EXPECT_EQ(battle->GetSide(0).mUnits[1].mReinforcement, 2 << 1 | 1);

  // Side 0's group, without its camera byte, gives one delay of a tick; side 1's a camera
  // step to each unit's tile for side 1's view.
  std::vector<const TVizItem*> items = Queue0();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Type, VIZ_DELAY);
  EXPECT_EQ(items[0]->x, 1);
  EXPECT_EQ(items[1]->Type, VIZ_CAMERA);
  // Side 1's units were placed five columns further on: the walker at 20 + 5 = 25 and the scout at
  // 21 + 5 = 26.
  EXPECT_EQ(items[1]->x, 25);
  EXPECT_EQ(items[1]->Mask, 1);
  EXPECT_EQ(items[2]->Type, VIZ_CAMERA);
  EXPECT_EQ(items[2]->x, 26);
}

// The group's tag names the text to show. The part before "_BP0TEXT" becomes the id handed to the
// screen, so IDS_ARRIVE_BP0TEXT_X is passed as IDS_ARRIVE.
TEST_F(UnitLifeCycleTest, AReinforcementMessageQueuesThePopupWithTheHelpersPicture) {
  CStringStore strings(nullptr);
  // The global now points to a local of this test, so it must be cleared before the test ends.
  gStringStore = &strings;
  strings.SetString("IDS_ARRIVE_BP0TEXT_X", u"They are here");
  CBattleMap& map = *battle->GetMap();
  std::snprintf(map.mReinforcements[0][0].tag, sizeof map.mReinforcements[0][0].tag, "IDS_ARRIVE_BP0TEXT_X");
  map.mReinforcements[0][0].camera = 1;
  Place(0, "SCOUT", 20, 20, 1 << 1);
  ScreenState(battle).mHelpersScript =
      Script("HELPERS.BSF", "FUNCTION GetHeadImage(SIDE, TAG, N)\n{\nRETURN 0\n}\n", SCRIPT_ID_HELPERS);
  battle->SpawnReinforcements(0);
  // Cleared before the first ASSERT below, since a failed ASSERT returns at once and would leave
  // the global pointing to a destroyed store.
  gStringStore = nullptr;

  std::vector<const TVizItem*> items = Queue0();
  // In order: the call for the picture, the pop-up, and the camera step to the one unit. The
  // picture has to be asked for before the screen that shows it.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Type, VIZ_CALL);
  EXPECT_EQ(items[0]->Mask, -1);                 // the helpers script's first FUNCTION
  EXPECT_EQ(items[0]->Instance, SCRIPT_ID_HELPERS);
  EXPECT_EQ(std::string(ScriptStringText(static_cast<std::uint32_t>(items[0]->params[1]))), "BP0Image:");
  EXPECT_EQ(items[0]->params[2], 13);
  EXPECT_EQ(items[1]->Type, VIZ_CALL);
  EXPECT_EQ(items[1]->Mask, BUILTIN_SHOW_UI_SCREEN);
  ASSERT_EQ(items[1]->Colour, 4u);
  EXPECT_EQ(std::string(ScriptStringText(static_cast<std::uint32_t>(items[1]->params[0]))), "BattlePop0");
  EXPECT_EQ(std::string(ScriptStringText(static_cast<std::uint32_t>(items[1]->params[1]))), "Anim1");
  EXPECT_EQ(std::string(ScriptStringText(static_cast<std::uint32_t>(items[1]->params[2]))), "IDS_ARRIVE");
  EXPECT_EQ(items[2]->Type, VIZ_CAMERA);

  // Without the helpers' FUNCTION the pop-up shows the empty picture; a side that is not
  // viewed gets its pop-up queued all the same (whether it shows is decided when it plays).
  ScreenState(battle).mHelpersScript = nullptr;
  gStringStore = &strings;
  ScreenState(battle).mHalfTurn = 2;
  // Turn 1 makes the group due again, at half turn 2 for side 0 and 3 for side 1.
  map.mReinforcements[0][0].turn = 1;
  // Copies tag, turn and camera, so both sides' groups differ only in their side.
  map.mReinforcements[1][0] = map.mReinforcements[0][0];
  Place(1, "SCOUT", 30, 30, 1 << 1);
  ScreenState(battle).mHalfTurn = 2;
  battle->SpawnReinforcements(0);
  ScreenState(battle).mHalfTurn = 3;
  battle->SpawnReinforcements(1);
  gStringStore = nullptr;
  items = Queue0();
  // The first three items are still waiting. Each new arrival adds two, a pop-up and a camera
  // step, as no picture call is queued without the helpers script: 3 + 2 + 2 = 7.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[3]->Mask, BUILTIN_SHOW_UI_SCREEN);
  EXPECT_EQ(std::string(ScriptStringText(static_cast<std::uint32_t>(items[3]->params[3]))), "BP0Image:empty_icon");
  EXPECT_EQ(items[4]->Type, VIZ_CAMERA);
  EXPECT_EQ(items[5]->Mask, BUILTIN_SHOW_UI_SCREEN);
  EXPECT_EQ(items[5]->x, 2);   // side 1's
  EXPECT_EQ(items[6]->Type, VIZ_CAMERA);
  EXPECT_EQ(items[6]->Mask, 1);
}

// Two machines play the same turn from different sides, with different string tables: the
// reinforcement pop-up takes the same steps on both (its sequence ids and its helpers FUNCTION
// are the battle's), and only the one that views the side and has a text shows it.
TEST_F(UnitLifeCycleTest, AReinforcementPopupTakesTheSameStepsOnEveryMachine) {
  CBattleMap& map = *battle->GetMap();
  ScreenState(battle).mHelpersScript = Script(
      "HELPERS.BSF", "FUNCTION GetHeadImage(SIDE, TAG, N)\n{\nLog(\"head\", SIDE)\nRETURN 0\n}\n", SCRIPT_ID_HELPERS);
  CStringStore withText(nullptr), emptyText(nullptr);
  withText.SetString("IDS_ARRIVE", u"They are here");
  emptyText.SetString("IDS_ARRIVE", u"");
  struct TMachine {
    std::int32_t viewingSide;
    CStringStore* strings;
    bool shown;
  };
  // Only the first machine both views side 0 and has a text. The others each lack one thing: the
  // view, the string table, or a text that is not empty.
  const TMachine machines[] = {{0, &withText, true}, {1, &withText, false}, {0, nullptr, false}, {0, &emptyText, false}};
  // Each machine gets a group of its own, because a group that has arrived does not come again.
  std::uint32_t group = 0;
  std::vector<std::uint32_t> steps;
  for (const TMachine& machine : machines) {
    SCOPED_TRACE(group);
    std::snprintf(map.mReinforcements[0][group].tag, sizeof map.mReinforcements[0][group].tag, "IDS_ARRIVE");
    // Group 2, for example, gets turn 2 and half turn 4, flags 3 << 1 = 6 and a unit at x 28,
    // clear of the earlier ones.
    map.mReinforcements[0][group].turn = static_cast<std::int32_t>(group);
    Place(0, "SCOUT", 20 + static_cast<std::int32_t>(group) * 4, 20, static_cast<std::uint8_t>((group + 1) << 1));
    ScreenState(battle).mHalfTurn = static_cast<std::int32_t>(2 * group);
    ScreenState(battle).mViewingSide = machine.viewingSide;
    gStringStore = machine.strings;
    handler->calls.clear();
    handler->log.clear();
    // The growth of the last sequence id counts the steps this arrival takes, whatever the earlier
    // machines used.
    const std::uint32_t before = battle->Viz().GetVizQueue(0)->GetLastSequenceId();
    battle->SpawnReinforcements(0);
    steps.push_back(battle->Viz().GetVizQueue(0)->GetLastSequenceId() - before);
    for (std::int32_t tick = 0; tick < 3; ++tick) battle->Viz().PlayVizQueues();   // the group's 1-tick delay
    // The string table must stay in place until the queue has played, since that is when it is
    // decided whether the pop-up shows.
    gStringStore = nullptr;
    EXPECT_EQ(battle->Viz().GetVizQueue(0)->GetCount(), 0u);
    // The helpers FUNCTION runs even where no pop-up is shown. Its script could change the battle,
    // so skipping it on one machine would let the two drift apart.
    EXPECT_EQ(handler->log.back(), "head:0");
    std::uint32_t popups = 0;
    for (const CTestBuiltins::TCall& call : handler->calls) popups += call.index == BUILTIN_SHOW_UI_SCREEN ? 1 : 0;
    EXPECT_EQ(popups, machine.shown ? 1u : 0u);
    ++group;
  }
  EXPECT_EQ(steps, std::vector<std::uint32_t>(4, steps[0]));
  // Guards the comparison above, which would also hold if no machine took a step at all.
  EXPECT_GE(steps[0], 2u);
}

// Makes units from the map's placement records and checks which records count in a normal start,
// in deployment and in preview.
TEST_F(UnitLifeCycleTest, CreateMapUnitsMakesTheForceAndRebuildsTheOccupancy) {
  Place(0, "WALKER", 20, 20, 1);                       // in the force
  Place(0, "SCOUT", 21, 20, 0);                        // not
  Place(0, "SCOUT", 22, 20, 1 << 1 | 1);               // a reinforcement
  MapUnitPlacement& tank = Place(1, "TANK", 30, 30, 1);
  // Cargo and carryover are set through the returned reference, so they are in the map's record
  // before the units are made.
  tank.loadedTemplate = static_cast<std::int32_t>(Template("SCOUT"));
  tank.carryOver = 1;

  battle->CreateMapUnits();
  CSide& side0 = battle->GetSide(0);
  CSide& side1 = battle->GetSide(1);
  // Just the record with bit 0 set and no group is made; the scout outside the force and the
  // reinforcement are passed over.
  ASSERT_EQ(side0.mUnitCount, 1u);
  EXPECT_EQ(side0.mUnits[0].mTileX, 20);
  EXPECT_EQ(side0.mUnits[0].mReinforcement, 1);
  // One placement gives two units here, the tank and the scout it carries.
  ASSERT_EQ(side1.mUnitCount, 2u);
  EXPECT_EQ(side1.mUnits[1].mCarrier, 0);
  EXPECT_EQ(side1.mUnits[0].GetAttrib("System_Carryover"), 1);
  EXPECT_EQ(battle->GetMap()->GetTile(20, 20).unit, &side0.mUnits[0]);
  EXPECT_EQ(battle->GetMap()->GetTile(30, 30).unit, &side1.mUnits[0]);

  // Deployment: only the side to move, without reinforcements; preview: every record.
  battle->GetMap()->mDeployment = 2;
  // With side 1 to move, side 0 is emptied and side 1 made anew. Its count stays 2, so a second
  // call replaces the units rather than adding to them.
  ScreenState(battle).mSideToMove = 1;
  battle->CreateMapUnits();
  EXPECT_EQ(side0.mUnitCount, 0u);
  EXPECT_EQ(side1.mUnitCount, 2u);
  // Deployment is switched off so that its limit to one side does not hide what preview does.
  battle->GetMap()->mDeployment = 0;
  ScreenState(battle).mPreviewMode = 1;
  battle->CreateMapUnits();
  // All three of side 0's records, including the reinforcement and the one outside the force.
  EXPECT_EQ(side0.mUnitCount, 3u);
}

// Places units from carryover records and checks the texture variant, the men left standing and
// the stored data.
TEST_F(UnitLifeCycleTest, ACarriedOverUnitKeepsItsVariantDataAndLosses) {
  struct TCase {
    std::uint32_t variant;
    std::int32_t men;
    std::int32_t expectVariant;
    std::uint32_t expectStanding;
    bool data;
  };
  // The variant is stored plus one, so 3 gives 2 and 0 means none. 1000 gives 999, which is out of
  // range and falls back to 0. Bit 31 tells that the record has data to copy. A count of 9 is more
  // than the walker's 8 men and keeps them all.
  const TCase cases[] = {
      {0x80000000u | 3, 5, 2, 5, true},   // bit 31 masked off before the 1 is taken
      {3, 0, 2, 8, false},                // no count keeps every man
      {0, 8, 0, 8, false},                // no variant
      {0x80000000u | 1000, 9, 0, 8, true}, // out of range
  };
  std::int32_t x = 18;
  for (const TCase& c : cases) {
    TCarryoverRecord record;
    // Stored plus one, so that a zeroed record means no unit.
    record.templatePlusOne = static_cast<std::int32_t>(Template("WALKER")) + 1;
    record.variant = c.variant;
    record.men = c.men;
    // Values 10 to 16, so the last element is 16 when the whole array has been copied.
    for (std::int32_t i = 0; i < 7; ++i) record.data[i] = 10 + i;
    std::int32_t index = battle->PlaceCarryoverUnit(x, 20, 0, record);
    ASSERT_GE(index, 0);
    CUnit& unit = battle->GetSide(0).mUnits[index];
    EXPECT_EQ(unit.mTextureVariant, c.expectVariant) << c.variant;
    EXPECT_EQ(unit.GetAttrib("System_Carryover"), 1);
    std::uint32_t standing = 0;
    for (std::uint32_t m = 0; m < unit.mManCount; ++m) standing += unit.mMen[m].IsNormal() ? 1 : 0;
    EXPECT_EQ(standing, c.expectStanding) << c.variant;
    // Losses leave man 0 standing, also when only 5 of 8 remain.
    EXPECT_TRUE(unit.mMen[0].IsNormal());
    std::int32_t array = arena->FindAttribArray("Carryover_Data");
    if (c.data) {
      ASSERT_GE(array, 0);
      EXPECT_EQ(unit.mArrays[array][6], 16);
    }
    // The units stay on the map between cases, so each case needs a fresh tile.
    x += 2;
  }
  TCarryoverRecord empty;
  EXPECT_EQ(battle->PlaceCarryoverUnit(30, 30, 0, empty), -1);
  // 99 stands for template 98, which does not exist.
  empty.templatePlusOne = 99;
  EXPECT_EQ(battle->PlaceCarryoverUnit(30, 30, 0, empty), -1);
}

// Carried-over units go to the first free tiles of their group's mark for their side, rows
// from the top; a group whose mark the map lacks stays behind, as does a record with no tile.
TEST_F(UnitLifeCycleTest, TheFirstTurnPlacesTheCarriedOverUnits) {
  CBattleMap& map = *battle->GetMap();
  seams.game.missions = {"ONE", "TWO", "THREE"};
  map.mScenarioMarks[2] = 1;
  // 3 marks a tile for group 2, and adding 64 makes it side 1's.
  const std::uint8_t side1Group2 = 3 | 64;
  // This tile is marked before 31,20 but lies a row lower, so the result shows that tiles are
  // taken by row and not in the order they were marked.
  map.SetTileDataByte(30, 21, 0, side1Group2);
  map.SetTileDataByte(25, 20, 0, side1Group2);  // taken
  map.SetTileDataByte(31, 20, 0, side1Group2);
  map.SetTileDataByte(26, 22, 0, 3);            // group 2, side 0
  Made(1, "SCOUT", 25, 20);
  const std::int32_t squad = static_cast<std::int32_t>(Template("SCOUT")) + 1;
  // Keyed by group, side and slot. The gaps between slots 0, 5 and 9 show that empty slots don't
  // end the placing.
  seams.game.slots[{2, 1, 0}] = {squad, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  seams.game.slots[{2, 1, 5}] = {squad, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  seams.game.slots[{2, 1, 9}] = {squad, 1, 0, 0, 0, 0, 0, 0, 0, 0};  // no tile left
  seams.game.slots[{2, 0, 0}] = {squad, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  seams.game.slots[{0, 0, 0}] = {squad, 1, 0, 0, 0, 0, 0, 0, 0, 0};  // no mark for group 0
  ScreenState(battle).mHalfTurn = -2;
  ScreenState(battle).mSideToMove = 0;
  battle->StartFirstTurn();
  std::vector<std::string> placed[2];
  for (std::uint32_t s = 0; s < 2; ++s) {
    for (std::uint32_t i = 0; i < battle->GetSide(s).mUnitCount; ++i) {
      const CUnit& unit = battle->GetSide(s).mUnits[i];
      placed[s].push_back(std::to_string(unit.mTileX) + "," + std::to_string(unit.mTileY));
    }
  }
  EXPECT_EQ(placed[0], std::vector<std::string>{"26,22"});
  // The scout made above is listed first. Slot 0 then takes 31,20 and slot 5 takes 30,21, which
  // leaves slot 9 without a tile.
  EXPECT_EQ(placed[1], (std::vector<std::string>{"25,20", "31,20", "30,21"}));
}

TEST_F(UnitLifeCycleTest, RelinkUnitFindsItsScriptAndCarrierAgain) {
  CUnit& tank = Made(1, "TANK", 20, 20);
  CUnit& scout = Made(1, "SCOUT", 21, 20);
  CScriptInstance* script = scout.mScript;
  scout.mScript = nullptr;
  // Before relinking, mCarrier holds the side from bit 24 up and the carrier's index plus one
  // below it. The tank, unit 0 of side 1, is 1 << 24 | 1; relinking turns that back into the plain
  // index 0.
  scout.mCarrier = static_cast<std::int32_t>(1u << 24 | (static_cast<std::uint32_t>(tank.mIndex) + 1));
  battle->RelinkUnit(scout, false);
  EXPECT_EQ(scout.mScript, script);
  EXPECT_EQ(scout.mCarrier, tank.mIndex);

  // Less the one, the low parts name index 0 of side 0, index 8, which side 1 lacks, and index 1,
  // the scout.
  for (std::uint32_t bad : {0u << 24 | 1u, 1u << 24 | 9u, 1u << 24 | 2u}) {  // other side, no unit, itself
    scout.mCarrier = static_cast<std::int32_t>(bad);
    battle->RelinkUnit(scout, false);
    EXPECT_EQ(scout.mCarrier, -1) << bad;
  }
  // In the stored form 0 means no carrier, unlike the index 0 that relinking produces.
  scout.mCarrier = 0;
  seams.presenter.visuals.clear();
  // With true the unit's visuals are created again as well; the log was cleared so that only this
  // call shows in it.
  battle->RelinkUnit(scout, true);
  EXPECT_EQ(scout.mCarrier, -1);
  EXPECT_EQ(seams.presenter.visuals, (std::vector<std::string>{"create 1001 2"}));
}

// The first call settles winner and countdown, and a delay of -1 picks the default. A later call
// changes neither, yet still closes an open pop-up.
TEST_F(UnitLifeCycleTest, EndBattleKeepsTheFirstWinner) {
  ScreenState(battle).mSelectedUnit = 3;
  ScreenState(battle).mPopupShown = 1;
  battle->EndBattle(1, -1);
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, DEFAULT_END_DELAY);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_EQ(ScreenState(battle).mPopupShown, 0);
  ScreenState(battle).mPopupShown = 1;
  battle->EndBattle(0, 5);
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, DEFAULT_END_DELAY);
  EXPECT_EQ(ScreenState(battle).mPopupShown, 0);

  // With the winner cleared the next call counts as the first again, and its own delay of 5 is
  // used.
  ScreenState(battle).mWinner = NO_WINNER;
  battle->EndBattle(0, 5);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, 5);
}

TEST_F(UnitLifeCycleTest, CloseBattleLetsGoOfEveryUnitAndScript) {
  std::uint32_t before = ui.scripts.GetInstanceCount();
  Made(0, "WALKER", 20, 20);
  Made(1, "TANK", 25, 25);
  // Gives the close something to release, so the null check below means more than that none was
  // made.
  battle->Effects().CreateParticleManager();
  ASSERT_EQ(ui.scripts.GetInstanceCount(), before + 2);
  battle->CloseBattle();
  // Compared with the count from before the units, as the fixture may hold scripts of its own.
  EXPECT_EQ(ui.scripts.GetInstanceCount(), before);
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 0u);
  EXPECT_EQ(battle->GetSide(1).mUnitCount, 0u);
  EXPECT_EQ(battle->GetMap(), nullptr);
  EXPECT_EQ(battle->Effects().GetParticles(), nullptr);
  // The counter starts over, so the next battle's units get the same script ids as this one's.
  EXPECT_EQ(ScreenState(battle).mUnitScriptCounter, FIRST_UNIT_SCRIPT_ID);
  EXPECT_NE(std::find(seams.presenter.visuals.begin(), seams.presenter.visuals.end(), "free 1000"),
            seams.presenter.visuals.end());
}

}  // namespace
}  // namespace battletest
