/*
 * Checks what InitBattle makes of a scenario and how a battle gets from there through force
 * selection to its first turn. A test writes a map and its script under root with Scenario, passes
 * the matching Record to InitBattle, and then reads the screen state, the script log or the calls
 * recorded by the seams. One battle object serves a whole test and is often set up several times,
 * so many checks are about what a new set-up resets and what it keeps. The recorded calls pile up
 * across set-ups, which is why tests clear them just before the step they measure.
 */
#include "battle/UnitsFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "kernel/maths/KernelRandom.h"
#include "script/ScriptManager.h"
#include "support/Fatal.h"
#include "support/TestForcePanel.h"
#include "world/WorldFixtures.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using battletest::UnitsFixture;

// Relative to root. Files are written under root + "/" + kCampaign, while the game seam and the
// setup record get the path without root.
constexpr const char* kCampaign = "CAMPAIGNS/FIX";

// Each fixed script says where it came from when WHO runs.
std::string Who(const std::string& origin) {
  return "FUNCTION WHO()\n{\nLog(\"" + origin + "\")\nRETURN 0\n}\n";
}

// Adds a small file tree and scenario builders to the units fixture, so that a battle can be set
// up from files by InitBattle instead of being put together in memory.
class BattleSetupTest : public UnitsFixture {
 protected:
  // Writes the core copy of three fixed scripts, which a test can override with a campaign copy.
  // The clock is held at 777 because a new battle takes its seed from it, which makes the random
  // draws repeatable.
  BattleSetupTest() {
    testsupport::WriteFileBytes(root + "/CORE/CORE.BSF", Who("core rules"));
    testsupport::WriteFileBytes(root + "/CORE/AI/AI.BSF", Who("core ai"));
    testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/HELPERS.BSF", Who("core helpers"));
    seams.game.campaign = kCampaign;
    seams.clock.now = 777;
  }

  // A 40 x 40 scenario of open ground: two WALKERs of side 0 at (20, 20) and (21, 20), a TANK
  // of side 1 at (25, 25); `edit` changes the map before it is written, and `flags` (when not
  // -1) replaces the FLAGS value the map file is written with.
  void Scenario(const std::string& name, const std::string& script,
                const std::function<void(CBattleMap&)>& edit = nullptr, std::int32_t flags = -1) {
    // The ASSERT_ macros below return from this function, so it has to return void, and a failure
    // here ends only the helper and not the calling test.
    CBattleMap map;
    ASSERT_TRUE(map.ResizeMap(40, 40, 0, 0, nullptr, false, 0));
    Place(map, 0, "WALKER", 20, 20);
    Place(map, 0, "WALKER", 21, 20);
    Place(map, 1, "TANK", 25, 25);
    // Runs after the three standard placements, so a unit added here gets index 2 or higher on
    // side 0 and index 1 or higher on side 1. Tests rely on these indexes when they reach into
    // mPlacements.
    if (edit) edit(map);
    std::string path = root + "/" + kCampaign + "/SCENARIOS/" + name + ".RKM";
    // fopen creates no folders, so the support function writes an empty file first to put the path
    // in place.
    testsupport::WriteFileBytes(path, "");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    map.Save(file, false);
    // Must come before the text is read back below: until the file is closed, part of it may still
    // sit in the stream's buffer.
    std::fclose(file);
    if (flags >= 0) {
      std::string text = testsupport::ReadFileBytes(path);
      std::size_t at = text.find("FLAGS ");
      ASSERT_NE(at, std::string::npos);
      // Replaces from "FLAGS " up to the line break, which stays. With flags 1 the line becomes
      // "FLAGS 1" whatever value Save wrote.
      text.replace(at, text.find('\n', at) - at, "FLAGS " + std::to_string(flags));
      testsupport::WriteFileBytes(path, text);
    }
    // The script shares the map's base name and folder; the record names only the .RKM file. An
    // empty script is enough for a scenario that needs no functions.
    testsupport::WriteFileBytes(root + "/" + kCampaign + "/SCENARIOS/" + name + ".BSF", script);
  }

  // Appends a placement to the side's list and returns it, so that a caller can change it in the
  // same statement. Flag value 1 puts the unit in the force from the start; tests set 0 for a unit
  // that is only offered and 1 << 1 for a reinforcement.
  MapUnitPlacement& Place(CBattleMap& map, std::uint32_t side, const char* squad, std::int32_t x, std::int32_t y) {
    MapUnitPlacement& p = map.mPlacements[side][map.mPlacementCount[side]++];
    p = {};
    p.squadTemplate = Template(squad);
    p.x = x;
    p.y = y;
    p.loadedTemplate = -1;
    p.flags = 1;
    return p;
  }

  // Describes a headless battle, which needs no mesh files. Tests of a battle with a window set
  // headless to false and have to write the two meshes first.
  TBattleSetupRecord Record(const std::string& name) {
    TBattleSetupRecord record;
    record.scenarioPath = std::string(kCampaign) + "/SCENARIOS/" + name + ".RKM";
    record.scenarioName = name;
    record.headless = true;
    return record;
  }

  // Returns a reference, so a test can clear the log between two set-ups and then compare it
  // whole.
  std::vector<std::string>& Log() { return handler->log; }
};

// Logs one entry such as "prestart:0," followed by the number drawn. The entry count shows how
// often the function ran, the first argument shows the mode, and the draw shows the state of the
// seed.
inline const char* kPrestart =
    "FUNCTION PRESTARTBATTLE(MODE)\n{\nLog(\"prestart\", MODE, Rand())\nRETURN 0\n}\n";

TEST_F(BattleSetupTest, ANewBattleIsReadyInPhaseTwoWithTheClocksSeed) {
  Scenario("S", kPrestart);
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_EQ(battle->GetMap()->GetWidth(), 40);
  ASSERT_NE(battle->GetCombat(), nullptr);
  EXPECT_EQ(battle->GetContext().combat, battle->GetCombat());

  // PRESTARTBATTLE ran once, with MODE, and drew from the seed the clock gave.
  CCombat reference(777);
  std::int32_t draw = static_cast<std::int32_t>(reference.Random());
  EXPECT_EQ(Log(), (std::vector<std::string>{"prestart:0," + std::to_string(draw)}));
  // The reference has drawn exactly once. Equal seeds therefore mean that the set-up drew no
  // synchronised number besides the one in PRESTARTBATTLE; another draw anywhere in InitBattle
  // would break this line.
  EXPECT_EQ(battle->GetCombat()->mSeed, reference.mSeed);
  EXPECT_EQ(seams.metrics.metrics, (std::vector<std::string>{"Battles 1"}));

  // The same clock sets the same battle up again.
  Log().clear();
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(Log(), (std::vector<std::string>{"prestart:0," + std::to_string(draw)}));
}

// A scenario made in the editor sets no briefing: the next battle shows none, never the pages
// the battle before it set.
TEST_F(BattleSetupTest, ABattleStartsWithoutTheLastBattlesBriefing) {
  Scenario("S", kPrestart);
  ScreenState(battle).mBriefingCount = 3;
  std::snprintf(ScreenState(battle).mBriefingArgs[0], BRIEFING_ARG_SIZE, "Briefing");
  std::snprintf(ScreenState(battle).mBriefingArgs[2], BRIEFING_ARG_SIZE, "IDS_CROSSING");
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(ScreenState(battle).mBriefingCount, 0);
  // Walks the whole array and not just the pages counted, so text left behind in page 2 would fail
  // although the count is 0.
  for (const auto& page : ScreenState(battle).mBriefingArgs) EXPECT_STREQ(page, "");
}

// A retreat (or a partner's surrender) in one battle would have the next one, lost on its own
// terms, end with "You resigned the battle."
TEST_F(BattleSetupTest, ABattleStartsWithoutTheLastBattlesRetreat) {
  Scenario("S", kPrestart);
  // Both flags are set by hand on the state that the next set-up inherits, as an earlier battle
  // would have left them.
  ScreenState(battle).mResigned = 1;
  ScreenState(battle).mCoopResigned = 1;
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(ScreenState(battle).mResigned, 0);
  EXPECT_EQ(ScreenState(battle).mCoopResigned, 0);
}

}  // namespace

namespace {

// The campaign has its own core rules and helpers but no AI script, so one set-up shows both the
// override and the fallback to the core copy. The ids must not depend on which copy was taken.
TEST_F(BattleSetupTest, TheCampaignsCopyOfAFixedScriptWinsWithTheSameId) {
  Scenario("S", Who("scenario"));
  testsupport::WriteFileBytes(root + "/" + kCampaign + "/CORE.BSF", Who("campaign rules"));
  testsupport::WriteFileBytes(root + "/" + kCampaign + "/DATA/BATTLE/SCRIPTS/HELPERS.BSF", Who("campaign helpers"));
  battle->InitBattle(Record("S"), false, false);

  // Filled after InitBattle because it copies the script pointers, which belong to the battle just
  // set up.
  struct TCase {
    CScriptInstance* script;
    std::uint32_t id;
    const char* origin;
  } cases[] = {
      {ScreenState(battle).mScenarioScript, SCRIPT_ID_SCENARIO, "scenario"},
      {ScreenState(battle).mCoreScript, SCRIPT_ID_CORE, "campaign rules"},
      {ScreenState(battle).mAIScript, SCRIPT_ID_AI, "core ai"},
      {ScreenState(battle).mHelpersScript, SCRIPT_ID_HELPERS, "campaign helpers"},
  };
  for (const TCase& c : cases) {
    ASSERT_NE(c.script, nullptr) << c.origin;
    EXPECT_EQ(c.script->GetId(), c.id) << c.origin;
    Log().clear();
    battle->CallScriptFunction("WHO", c.script, nullptr);
    // The log entry is the text, a colon and then the arguments. WHO passes no arguments, so the
    // entry ends at the colon, as in "core ai:".
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(c.origin) + ":"}));
  }
}

TEST_F(BattleSetupTest, TheCameraTakesItsDefaultsThenTheMapViewFile) {
  Scenario("S", "");
  // Without any MAPVIEW.TXT every value is its default and the field of view stays 45.
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(ScreenState(battle).mCameraPitch, 45.0f);
  EXPECT_EQ(ScreenState(battle).mCameraZoom, 150.0f);
  EXPECT_EQ(ScreenState(battle).mCameraZoomLimit, BATTLE_DEFAULT_ZOOM_LIMIT);
  EXPECT_EQ(ScreenState(battle).mCameraZoomInLimit, 150.0f);
  EXPECT_EQ(ScreenState(battle).mUnitCameraDistance, 20.0f);
  EXPECT_EQ(ScreenState(battle).mCameraFieldOfView, 45.0f);
  EXPECT_FALSE(ScreenState(battle).mUnitCamera);
  EXPECT_TRUE(seams.view.fieldsOfView.empty());

  // The core file is read when the campaign has none; the campaign's copy wins over it. A key
  // left out keeps its default; a start zoom beyond the limit raises the limit.
  testsupport::WriteFileBytes(root + "/DATA/MAPVIEW.TXT", "[VIEW]\nPITCH 30\nFOV 60\n");
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(ScreenState(battle).mCameraPitch, 30.0f);
  EXPECT_EQ(ScreenState(battle).mCameraFieldOfView, 60.0f);
  // The view is told a field of view only when a file gives one: the set-up without a file made no
  // call, and this one made the single call with 60.
  EXPECT_EQ(seams.view.fieldsOfView, (std::vector<float>{60.0f}));

  testsupport::WriteFileBytes(root + "/" + kCampaign + "/DATA/MAPVIEW.TXT",
                              "[VIEW]\nZOOM 1200\nROTATE 90\nUNITCAMERA TRUE\n");
  battle->InitBattle(Record("S"), false, false);
  // The campaign's file replaces the core file as a whole and is not merged with it. PITCH is back
  // at its default of 45 although the core file still says 30, and as the campaign's file has no
  // FOV line the view gets no further call.
  EXPECT_EQ(ScreenState(battle).mCameraPitch, 45.0f);
  EXPECT_EQ(ScreenState(battle).mCameraZoom, 1200.0f);
  EXPECT_EQ(ScreenState(battle).mCameraZoomLimit, 1200.0f);
  EXPECT_EQ(ScreenState(battle).mCameraRotation, 90.0f);
  EXPECT_TRUE(ScreenState(battle).mUnitCamera);
  EXPECT_EQ(seams.view.fieldsOfView, (std::vector<float>{60.0f}));
}

// Each case writes a file with a single key, so the other values are defaults and the checked
// value can come only from that line. A refused value does not stop the set-up.
TEST_F(BattleSetupTest, AMapViewValueOutOfAnyCameraRangeIsRefusedAndTheDefaultStays) {
  Scenario("S", "");
  struct Case {
    const char* line;
    // A function instead of a stored value, because the field has to be read after the case's own
    // InitBattle.
    std::function<float(const CBattleDisplay&)> value;
    float expected;
  } cases[] = {
      {"ZOOM nan", [](const CBattleDisplay& b) { return b.State().mCameraZoom; }, 150.0f},
      {"ZOOM 1e30", [](const CBattleDisplay& b) { return b.State().mCameraZoom; }, 150.0f},
      {"ZOOM -5", [](const CBattleDisplay& b) { return b.State().mCameraZoom; }, 150.0f},
      {"ZOOMLIMIT inf", [](const CBattleDisplay& b) { return b.State().mCameraZoomLimit; }, BATTLE_DEFAULT_ZOOM_LIMIT},
      {"PITCH 1e20", [](const CBattleDisplay& b) { return b.State().mCameraPitch; }, 45.0f},
      {"FOV 0", [](const CBattleDisplay& b) { return b.State().mCameraFieldOfView; }, 45.0f},
      {"FOV 179", [](const CBattleDisplay& b) { return b.State().mCameraFieldOfView; }, 45.0f},
      {"UNITCAMERADISTANCE -1e9", [](const CBattleDisplay& b) { return b.State().mUnitCameraDistance; }, 20.0f},
      // In range: taken, and the values that follow from it.
      {"ROTATE -90", [](const CBattleDisplay& b) { return b.State().mCameraHeading; }, -90.0f},
      {"ROTATE 30", [](const CBattleDisplay& b) { return b.State().mCameraHeadingTarget; }, 30.0f},
      {"PITCH 60", [](const CBattleDisplay& b) { return b.State().mCameraPitchTarget; }, 60.0f},
      {"ZOOM 300", [](const CBattleDisplay& b) { return b.State().mCameraZoomStart; }, 300.0f},
  };
  for (const Case& c : cases) {
    testsupport::WriteFileBytes(root + "/DATA/MAPVIEW.TXT", std::string("[VIEW]\n") + c.line + "\n");
    battle->InitBattle(Record("S"), false, false);
    EXPECT_EQ(c.value(*battle), c.expected) << c.line;
  }
  // The only FOV lines among the cases are the two refused ones, so nothing may have reached the
  // view.
  EXPECT_TRUE(seams.view.fieldsOfView.empty());
}

// The function runs for a new battle outside the editor. In versus and co-op it also takes the map
// flag, some points and at least one placement that is not a reinforcement. Versus with flag 1 and
// 500 points runs it; dropping the flag, dropping the points or making all units reinforcements
// each stops it.
TEST_F(BattleSetupTest, PrestartBattleRunsOnlyForANewBattleAndInMultiplayerOnlyWithSomethingToBuy) {
  struct TCase {
    const char* name;
    std::int32_t mode;
    bool fromSave, editor;
    std::uint32_t mapFlags;
    std::int32_t points;
    bool allReinforcements;
    bool prestart;
    // Where two players buy, the first of the force steps by mail opens with the purchase.
    std::uint8_t forcePhase;
  } cases[] = {
      {"single player", GAME_MODE_SINGLE, false, false, 0, 0, false, true, 0},
      {"local play", GAME_MODE_LOCAL, false, false, 0, 0, false, true, 0},
      {"single player with points", GAME_MODE_SINGLE, false, false, 1, 500, false, true, 0},
      {"a saved battle", GAME_MODE_SINGLE, true, false, 1, 500, false, false, 0},
      {"a saved versus battle", GAME_MODE_VERSUS, true, false, 1, 500, false, false, 0},
      {"the editor", GAME_MODE_SINGLE, false, true, 1, 500, false, false, 0},
      {"versus with points", GAME_MODE_VERSUS, false, false, 1, 500, false, true, 1},
      {"co-op with points", GAME_MODE_COOP, false, false, 1, 500, false, true, 1},
      {"versus without points", GAME_MODE_VERSUS, false, false, 1, 0, false, false, 0},
      {"versus without the map flag", GAME_MODE_VERSUS, false, false, 0, 500, false, false, 0},
      {"versus with only reinforcements", GAME_MODE_VERSUS, false, false, 1, 500, true, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback adds 5 so that its answer can be told from the map's own number. Only
    // mPoints[1] is changed below, so for side 0 it gets 0 and returns 5, and the 500 of some
    // cases must not show up in mForcePoints[0].
    Scenario("S", kPrestart + std::string("FUNCTION FORCE_POINTS_CALLBACK(SIDE, POINTS)\n{\nRETURN POINTS + 5\n}\n"),
             [&](CBattleMap& map) {
               map.mPoints[1] = c.points;
               if (!c.allReinforcements) return;
               // Overwrites the 1 that Place set, so that no unit of either side is left to buy.
               for (std::uint32_t s = 0; s < 2; ++s)
                 for (std::uint32_t i = 0; i < map.mPlacementCount[s]; ++i) map.mPlacements[s][i].flags = 1 << 1;
             },
             static_cast<std::int32_t>(c.mapFlags));
    seams.game.mode = c.mode;
    Log().clear();
    battle->InitBattle(Record("S"), c.fromSave, c.editor);
    // An assertion and not an expectation, because the next check reads entry 0. It also catches a
    // second run of PRESTARTBATTLE.
    ASSERT_EQ(Log().size(), c.prestart ? 1u : 0u);
    if (c.prestart) {
      // rfind with position 0 tests for a prefix. The number drawn after the comma is of no
      // interest here.
      EXPECT_EQ(Log()[0].rfind("prestart:" + std::to_string(c.mode) + ",", 0), 0u) << Log()[0];
    }
    // The force points come with PRESTARTBATTLE: the callback's answer for the side to move.
    EXPECT_EQ(ScreenState(battle).mForcePoints[0], c.prestart ? 5 : 0);
    EXPECT_EQ(ScreenState(battle).mLoadingSavedBattle, c.fromSave ? 1 : 0);
    EXPECT_EQ(ScreenState(battle).mForcePhase, c.forcePhase);
    EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  }
}

// Both set-ups read the same map file, and only the fromSave argument differs. The 0xFF bytes of
// the first are gone with its map, so the 0 at the end shows that a loaded battle's plans are left
// as they were read.
TEST_F(BattleSetupTest, ANewBattleForgetsItsComputerTeamsPlansButALoadedOneKeepsThem) {
  // The map file starts every plan at 0; a saved battle's plans come back with its state.
  Scenario("S", "");
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(battle->GetMap()->mAITeams[1][3].state[4], 0xFF);
  // Bytes 11 and 12 mark where the reset ends: 11 is set to 0xFF and 12 keeps the 0 from the file.
  EXPECT_EQ(battle->GetMap()->mAITeams[0][7].state[11], 0xFF);
  EXPECT_EQ(battle->GetMap()->mAITeams[0][7].state[12], 0);
  battle->InitBattle(Record("S"), true, false);
  EXPECT_EQ(battle->GetMap()->mAITeams[1][3].state[4], 0);
}

TEST_F(BattleSetupTest, ADefaultForceAndBeginBattleStartTheFirstTurnForSideZero) {
  // Side 1 may buy one more TANK with its 300 points; a second offered one is beyond them. The
  // map file leaves both out of the force; a script offers them with a selection value.
  Scenario("S", "", [&](CBattleMap& map) {
    for (std::int32_t x : {30, 32}) Place(map, 1, "TANK", x, 25).flags = 0;
  });
  battle->InitBattle(Record("S"), false, false);
  // The fixed TANK has index 0, so 1 and 2 are the two placements added by the edit function at
  // columns 30 and 32.
  for (std::uint32_t i : {1u, 2u}) battle->GetMap()->mPlacements[1][i].SetSelectionValue(1);
  ScreenState(battle).mForcePoints[1] = 300;
  // Has to come before BeginBattle, which makes units of the placements that are in the force by
  // then.
  battle->ApplyDefaultForce();
  battle->BeginBattle();
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_TURNS);
  EXPECT_EQ(ScreenState(battle).mBattleStarted, 1);
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 2u);
  ASSERT_EQ(battle->GetSide(1).mUnitCount, 2u);
  // Offers are bought in placement order, so the TANK at column 30 joins the fixed one and the one
  // at column 32 is left out.
  EXPECT_EQ(battle->GetSide(1).mUnits[1].mTileX, 30);
}

TEST_F(BattleSetupTest, AMultiplayerForceStepIsConfirmedBeforeTheBattleGoesOn) {
  Scenario("S", "");
  seams.game.mode = GAME_MODE_VERSUS;
  battle->InitBattle(Record("S"), false, false);
  // Set by hand: this map has no points to spend, so InitBattle leaves the phase at 0.
  ScreenState(battle).mForcePhase = 1;
  battle->FinishForceSelection();
  // The question does not wait for an answer. The seam keeps the callback, and the test plays the
  // player by calling it with 0 for "no" or 1 for "yes".
  ASSERT_EQ(seams.ui.calls.back(), "confirm");
  ASSERT_NE(seams.ui.confirm, nullptr);
  // "No" leaves the step as it was; "yes" goes on to the other side's step, then to the start.
  seams.ui.confirm(0);
  EXPECT_EQ(ScreenState(battle).mForcePhase, 1);
  seams.ui.confirm(1);
  EXPECT_EQ(ScreenState(battle).mForcePhase, 2);
  battle->FinishForceSelection();
  seams.ui.confirm(1);
  EXPECT_EQ(ScreenState(battle).mForcePhase, 3);
  // Until the battle begins the force exists only as placements. The two WALKERs become units in
  // the last call below.
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 0u);

  // In the last phase the battle begins without a question.
  seams.ui.calls.clear();
  battle->FinishForceSelection();
  EXPECT_EQ(std::count(seams.ui.calls.begin(), seams.ui.calls.end(), std::string("confirm")), 0);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_TURNS);
  EXPECT_EQ(battle->GetSide(0).mUnitCount, 2u);
}

TEST_F(BattleSetupTest, FinishingTheForceSelectionStartsTheBattleAtTheFirstUnitWithTheMapsRotation) {
  // The panel bought one WALKER of the two offered beside the fixed ones; "yes" to the
  // question that finishes the selection begins the battle, "no" leaves it.
  Scenario("S", "", [&](CBattleMap& map) {
    for (std::int32_t x : {30, 32}) Place(map, 0, "WALKER", x, 22).flags = 0;
  });
  testsupport::WriteFileBytes(root + "/DATA/MAPVIEW.TXT", "[VIEW]\nROTATE 135\n");
  battle->InitBattle(Record("S"), false, false);
  // Stands in for the force panel's script-driven screen; its offers tell the battle that one
  // WALKER was bought.
  auto* panel = new CTestForcePanel(battle);
  panel->offers = {{Template("WALKER"), 1, 2}};
  // Indexes 2 and 3 follow the two fixed WALKERs of side 0.
  for (std::uint32_t i : {2u, 3u}) battle->GetMap()->mPlacements[0][i].SetSelectionValue(1);
  // InitBattle makes UI calls of its own. They are dropped so that an empty list after "no" means
  // the answer did nothing.
  seams.ui.calls.clear();
  CBattleDisplay::OnFinishForceConfirm(0);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  EXPECT_TRUE(seams.ui.calls.empty());

  // The half turn already reads 0 after set-up, so it is moved to a value the start must
  // overwrite. Otherwise the check below would pass even if the battle had not begun.
  ScreenState(battle).mHalfTurn = -5;
  CBattleDisplay::OnFinishForceConfirm(1);
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_TURNS);
  ASSERT_EQ(battle->GetSide(0).mUnitCount, 3u);
  EXPECT_EQ(battle->GetSide(0).mUnits[2].mTileX, 30);
  EXPECT_EQ(seams.view.rotations, (std::vector<float>{135.0f}));
  // The first unit stands on tile 20, 20, and the camera aims at the middle of the tile, half a
  // tile further on each axis.
  EXPECT_EQ(ScreenState(battle).mCameraTarget[0], 20.5f);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[1], 20.5f);
  auto at = [&](const char* call) {
    // Gives the index of the call, or the size of the list when it was not made, so "less than the
    // size" below means that the call is there.
    return std::find(seams.ui.calls.begin(), seams.ui.calls.end(), std::string(call)) - seams.ui.calls.begin();
  };
  EXPECT_LT(at("state BATTLECOMMON 0"), static_cast<std::ptrdiff_t>(seams.ui.calls.size()));
  EXPECT_LT(at("hide Force"), static_cast<std::ptrdiff_t>(seams.ui.calls.size()));
  // Compares only the last two sound calls, since set-up may have made others before them.
  EXPECT_EQ(std::vector<std::string>(seams.sound.calls.end() - 2, seams.sound.calls.end()),
            (std::vector<std::string>{"fade", "music 3"}));
}

// The player has met TAKE of the scenario's two achievements.
TEST_F(BattleSetupTest, WhileAForceIsChosenThePanelGetsTheMapsCornersClockwiseFromTheTopLeft) {
  Scenario("S", "");
  battle->InitBattle(Record("S"), false, false);
  ASSERT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_NO_MAP_INPUT);
  auto* panel = new CTestForcePanel(battle);
  // A camera straight down on the map, whole on the screen: x across, the map's y down the
  // screen; turned half way round; and seen in a mirror (its corners then run the other way).
  const float across = 2.0f / (32.0f * static_cast<float>(battle->GetMap()->GetWidth()));
  // A tile is 32 world units long, so the 40 tiles span 1280 and a scale of 2 / 1280 fits them to
  // the screen's range from -1 to 1.
  const float down = 2.0f / (32.0f * static_cast<float>(battle->GetMap()->GetHeight()));
  const struct {
    const char* camera;
    float x, y;  // each axis as it reaches the screen: 1 as is, -1 turned over
  } cameras[] = {{"straight", 1.0f, 1.0f}, {"turned", -1.0f, -1.0f}, {"mirrored", -1.0f, 1.0f}};
  const float w = static_cast<float>(seams.ui.screenWidth), h = static_cast<float>(seams.ui.screenHeight);
  // The expected rectangle lies 16 tiles in from each edge. On a 40-tile map that is 16 / 40 = 0.4
  // of the screen, so it runs from 0.4 to 0.6 of the width and of the height.
  const float left = 16.0f / static_cast<float>(battle->GetMap()->GetWidth()) * w;
  const float top = 16.0f / static_cast<float>(battle->GetMap()->GetHeight()) * h;
  const float expected[4][2] = {{left, top}, {w - left, top}, {w - left, h - top}, {left, h - top}};
  // The rectangle is centred, so turning or mirroring it lands on the same four screen points.
  // What changes is which map corner lands on which point, and the panel must still get them
  // clockwise from the top left.
  for (const auto& c : cameras) {
    TBattleCameraFrame& frame = seams.view.camera;
    frame = TBattleCameraFrame{};
    frame.view[0][0] = c.x * across;
    // Row 3 is the shift. For the straight camera x = 0 goes to -1 and x = 1280 to 2 - 1 = 1;
    // turned over, the same ends go to 1 and -1.
    frame.view[3][0] = -c.x;
    frame.view[2][1] = c.y * down;  // the map's y runs along -z
    frame.view[3][1] = c.y;
    frame.view[3][3] = 1.0f;
    // With an identity projection the view matrix alone decides the screen position.
    for (int i = 0; i < 4; ++i) frame.projection[i][i] = 1.0f;
    // Cleared so that the corners found for one camera cannot pass for those of the next.
    std::memset(panel->area, 0, sizeof panel->area);
    battle->Update(true, true);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(panel->area[i][0], expected[i][0], 0.5f) << c.camera << " corner " << i;
      EXPECT_NEAR(panel->area[i][1], expected[i][1], 0.5f) << c.camera << " corner " << i;
    }
  }
}

// Answers by the script function's full name, prefix included, while the stars on the panel show
// the name without "ACHIEVEMENT_".
class TakeMet : public CAchievementRecord {
 public:
  bool HasMet(const char*, const char* name) const override { return std::string(name) == "ACHIEVEMENT_TAKE"; }
};

TEST_F(BattleSetupTest, TheForceSelectionShowsItsScreenOrBeginsTheBattleByModeStepAndPreview) {
  Scenario("S", "FUNCTION ACHIEVEMENT_HOLD()\n{\nRETURN 0\n}\nFUNCTION ACHIEVEMENT_TAKE()\n{\nRETURN 0\n}\n");
  TakeMet player;
  seams.game.achievements = &player;
  struct TCase {
    const char* name;
    std::int32_t mode, forcePhase;
    bool preview, scenarioSelection, skip;
    bool begins;
    std::vector<std::string> ui;
  };
  // With skip set, nothing is shown and nothing begins, whatever the rest says. Otherwise a
  // preview begins the battle, with the scenario screen when a scenario is being chosen. Outside a
  // preview, versus and co-op in phase 0 begin at once with briefing 0, and the remaining cases
  // show the force screen with briefing 1 and wait. The local play case shows that
  // scenarioSelection has no effect without a preview.
  const TCase cases[] = {
      {"a save read back", GAME_MODE_VERSUS, 0, true, true, true, false, {}},
      {"single play", GAME_MODE_SINGLE, 0, false, false, false, false, {"show Force", "briefing 1"}},
      {"local play", GAME_MODE_LOCAL, 0, false, true, false, false, {"show Force", "briefing 1"}},
      {"a multiplayer force step", GAME_MODE_VERSUS, 1, false, false, false, false, {"show Force", "briefing 1"}},
      {"multiplayer without force steps", GAME_MODE_VERSUS, 0, false, false, false, true, {"briefing 0"}},
      {"co-op without force steps", GAME_MODE_COOP, 0, false, false, false, true, {"briefing 0"}},
      {"a preview", GAME_MODE_SINGLE, 0, true, false, false, true, {}},
      {"a preview for a scenario choice", GAME_MODE_SINGLE, 0, true, true, false, true, {"show ScenSel"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    seams.game.mode = c.mode;
    seams.game.scenarioSelection = c.scenarioSelection;
    battle->InitBattle(Record("S"), false, false);
    ScreenState(battle).mPreviewMode = c.preview ? 1 : 0;
    // Set after InitBattle, which works out the force phase itself and would overwrite the case's
    // value.
    ScreenState(battle).mForcePhase = static_cast<std::uint8_t>(c.forcePhase);
    // A value that no start leaves behind, so a change from -5 shows that the battle began.
    ScreenState(battle).mHalfTurn = -5;
    seams.ui.calls.clear();
    seams.sound.calls.clear();
    seams.presenter.forceStars.clear();
    seams.presenter.scenarioListFills = 0;

    battle->ShowForceSelect(c.skip);

    // The stars are filled exactly once in each case, even when skip leaves the screen alone. Only
    // TAKE carries "done", as TakeMet answers for that name alone.
    EXPECT_EQ(seams.presenter.forceStars, (std::vector<std::vector<std::string>>{{"HOLD", "TAKE done"}}));
    EXPECT_EQ(ScreenState(battle).mHalfTurn != -5, c.begins);
    const std::vector<std::string> music = {"fade", "music 3"};
    EXPECT_EQ(seams.sound.calls, c.begins ? music : std::vector<std::string>());
    std::vector<std::string> shown;
    // Keeps only the screens shown and the briefing calls; the other UI calls of a start are left
    // out of the comparison.
    for (const std::string& call : seams.ui.calls)
      if (call.rfind("show ", 0) == 0 || call.rfind("briefing ", 0) == 0) shown.push_back(call);
    EXPECT_EQ(shown, c.ui);
    EXPECT_EQ(seams.presenter.scenarioListFills, c.preview && c.scenarioSelection && !c.skip ? 1 : 0);
  }
}

TEST_F(BattleSetupTest, AHeadlessBattleLeavesMeshesAndScreensToThePresenter) {
  // No mesh file exists in this tree: a headless set-up does not look for one. What the
  // battle decides of the screen (the bonus grid, the effects file, the editor) goes with it.
  worldtest::ScopedTweak across(TWEAK_LAYOUT_BONUS_BUTTONS_ACROSS, 4);
  // 4 across and 4 down make 16 buttons, exactly the most that a bonus grid may hold.
  worldtest::ScopedTweak down(TWEAK_LAYOUT_BONUS_BUTTONS_DOWN, 4);
  Scenario("S", "", [&](CBattleMap& map) {
    map.mSideId[0] = 3;
    map.mSideId[1] = 7;
  });
  testsupport::WriteFileBytes(root + "/" + kCampaign + "/EXPLOSIONS.FXF", "[P]\n");
  battle->InitBattle(Record("S"), false, true);
  // The order counts here: the presenter is given the battle before the map.
  EXPECT_EQ(seams.presenter.prepared, (std::vector<std::string>{"battle", "map"}));
  ASSERT_EQ(seams.presenter.battleSetups.size(), 1u);
  EXPECT_EQ(seams.presenter.battleSetups[0].bonusColumns, 4);
  EXPECT_EQ(seams.presenter.battleSetups[0].bonusRows, 4);
  EXPECT_EQ(seams.presenter.battleSetups[0].effectsFile, std::string(kCampaign) + "/EXPLOSIONS.FXF");
  EXPECT_TRUE(seams.presenter.battleSetups[0].editor);

  // The side icons follow the map's side ids.
  auto loaded = [&](const std::string& path) {
    return std::count(seams.assets.textures.begin(), seams.assets.textures.end(), path);
  };
  // A count of exactly 1 also catches an icon that is loaded twice during one set-up.
  EXPECT_EQ(loaded("DATA/UI/TEXTURES/SIDEICON3.TGA"), 1);
  EXPECT_EQ(loaded("DATA/UI/TEXTURES/SIDEICON7.TGA"), 1);
  EXPECT_NE(ScreenState(battle).mSideIcons[0], 0u);
  EXPECT_NE(ScreenState(battle).mSideIcons[0], ScreenState(battle).mSideIcons[1]);
}

// The game's own effects are the battle's effect slot 0, read from the effects file (the
// campaign's copy first) as the window's particles read it: an effect index of slot 0 starts
// its effect, with or without a window. Without a file the slot is empty.
TEST_F(BattleSetupTest, TheGamesOwnEffectsAreSlotZeroFromTheEffectsFile) {
  Scenario("S", "");
  testsupport::WriteFileBytes(root + "/CORE/EXPLOSIONS.FXF",
                              "[P]\n[$E]\nPARTICLE P\n[%BANG]\nEMITTER E\nLOOPS false\nMAXTIME 2\n"
                              "[%SMOKE]\nEMITTER E\nEMITTER E\n");
  battle->InitBattle(Record("S"), false, false);
  CBattleEffectState* effects = battle->Effects().GetParticles();
  ASSERT_NE(effects, nullptr);
  ASSERT_GE(effects->GetEffectDefCount(), 2u);
  // The second argument counts the effects in file order, so 1 is SMOKE. The answer is the index
  // that StartEffect takes, or -1 when the slot has no such effect; index 2 is past the two
  // defined here.
  const std::int32_t smoke = battle->Effects().EffectOfSlot(0, 1);
  ASSERT_GE(smoke, 0);
  EXPECT_EQ(battle->Effects().EffectOfSlot(0, 2), -1);
  const std::int32_t instance = effects->StartEffect(smoke, 5);
  ASSERT_GE(instance, 0);
  EXPECT_EQ(effects->GetInstance(static_cast<std::uint32_t>(instance)).emitterCount, 2u);
  // SMOKE has no LOOPS line and loops by default, while BANG turns looping off.
  EXPECT_TRUE(effects->IsEffectLooping(instance));
  EXPECT_FALSE(effects->IsEffectLooping(effects->StartEffect(battle->Effects().EffectOfSlot(0, 0), 6)));

  // The campaign's file wins; none at all leaves slot 0 empty.
  testsupport::WriteFileBytes(root + "/" + kCampaign + "/EXPLOSIONS.FXF", "[P]\n[$E]\nPARTICLE P\n[%ONLY]\nEMITTER E\n");
  battle->InitBattle(Record("S"), false, false);
  // Index 1 was SMOKE a moment ago. That it is now -1 shows that the campaign's file replaced the
  // core effects instead of adding to them.
  EXPECT_GE(battle->Effects().EffectOfSlot(0, 0), 0);
  EXPECT_EQ(battle->Effects().EffectOfSlot(0, 1), -1);
  // Both copies have to go, because the core file would step in for the campaign's.
  std::filesystem::remove(root + "/" + kCampaign + "/EXPLOSIONS.FXF");
  std::filesystem::remove(root + "/CORE/EXPLOSIONS.FXF");
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(battle->Effects().EffectOfSlot(0, 0), -1);
}

TEST_F(BattleSetupTest, AShownBattleNeedsItsTwoMeshesAndAHeadlessOneNeither) {
  Scenario("S", "");
  TBattleSetupRecord shown = Record("S");
  shown.headless = false;
  EXPECT_FATAL(battle->InitBattle(shown, false, false), "Missing required S3F/S4F file: DATA/UI/3D/QUESTION_MARK.S3F");
  // An empty file will do, as set-up asks only whether the mesh is there. The next attempt then
  // gets past it and names the second mesh.
  testsupport::WriteFileBytes(root + "/DATA/UI/3D/QUESTION_MARK.S3F", "");
  EXPECT_FATAL(battle->InitBattle(shown, false, false), "Missing required S3F/S4F file: DATA/UI/3D/AI_POINT.S3F");
  testsupport::WriteFileBytes(root + "/DATA/UI/3D/AI_POINT.S3F", "");
  battle->InitBattle(shown, false, false);
  EXPECT_TRUE(battle->HasBattle());
}

// 17 across by 1 down is one button over the limit of 16. The record is headless, so the check
// does not depend on a window.
TEST_F(BattleSetupTest, ABonusGridOfMoreThanSixteenButtonsIsFatal) {
  worldtest::ScopedTweak across(TWEAK_LAYOUT_BONUS_BUTTONS_ACROSS, 17);
  worldtest::ScopedTweak down(TWEAK_LAYOUT_BONUS_BUTTONS_DOWN, 1);
  Scenario("S", "");
  EXPECT_FATAL(battle->InitBattle(Record("S"), false, false),
               "You can only define a bonus button area with a max of 16 buttons");
}

// Saving is offered in both two-player modes, and replaying only when the lobby allows it as well.
// The single-player case has a replayable lobby and still gets neither button.
TEST_F(BattleSetupTest, TheMultiplayerButtonsFollowTheModeAndTheLobby) {
  Scenario("S", "");
  struct TCase {
    std::int32_t mode;
    bool replayable;
    bool save, replay;
  } cases[] = {{GAME_MODE_SINGLE, true, false, false},
               {GAME_MODE_VERSUS, false, true, false},
               {GAME_MODE_VERSUS, true, true, true},
               {GAME_MODE_COOP, true, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    seams.game.mode = c.mode;
    seams.lobby.replayable = c.replayable;
    // The buttons are switched on during InitBattle, so the list is cleared before it and not
    // after.
    seams.ui.calls.clear();
    battle->InitBattle(Record("S"), false, false);
    auto shown = [&](const char* call) {
      return std::count(seams.ui.calls.begin(), seams.ui.calls.end(), std::string(call)) > 0;
    };
    EXPECT_EQ(shown("object on BattleMPSave"), c.save);
    EXPECT_EQ(shown("object on BattleReplayMP"), c.replay);
  }
}

TEST_F(BattleSetupTest, TheEditorGetsTheBonusCardsAndAchievementsAPlayedBattleResetsThemWithNone) {
  // The campaign's bonus cards come first, each name once; the list holds 48 at most.
  testsupport::WriteFileBytes(root + "/" + kCampaign + "/BONUS/ZULU.BSF", "");
  testsupport::WriteFileBytes(root + "/CORE/BONUS/ALPHA.BSF", "");
  testsupport::WriteFileBytes(root + "/CORE/BONUS/ZULU.BSF", "");
  Scenario("S", "FUNCTION ACHIEVEMENT_HOLD()\n{\nRETURN 0\n}\n");
  battle->InitBattle(Record("S"), false, false);
  // ZULU comes before ALPHA because the campaign's folder is read first, not by name; its second
  // copy in the core folder is dropped.
  EXPECT_EQ(ScreenState(battle).mScenEdBonusNames, (std::vector<std::string>{"ZULU.BSF", "ALPHA.BSF"}));
  EXPECT_EQ(seams.game.achievementResets, (std::vector<std::string>{"none"}));
  EXPECT_EQ(ScreenState(battle).mAchievementSlots[0].name[0], '\0');

  battle->InitBattle(Record("S"), false, true);
  // The list carries on from the played battle above: "none" is that set-up's entry, and the
  // editor adds the scenario's path.
  EXPECT_EQ(seams.game.achievementResets, (std::vector<std::string>{"none", Record("S").scenarioPath}));
  EXPECT_STREQ(ScreenState(battle).mAchievementSlots[0].name, "HOLD");
  EXPECT_EQ(ScreenState(battle).mAchievementCount, 1u);

  // With ZULU and ALPHA this makes 52 different cards, four more than the list takes. The
  // campaign's card must survive the cut.
  for (int i = 0; i < 50; ++i) {
    testsupport::WriteFileBytes(root + "/CORE/BONUS/CARD" + std::to_string(100 + i) + ".BSF", "");
  }
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(ScreenState(battle).mScenEdBonusNames.size(), 48u);
  EXPECT_EQ(ScreenState(battle).mScenEdBonusNames[0], "ZULU.BSF");
}

TEST_F(BattleSetupTest, SetUpFreesThePinsAndThePointerTileAndFindsTheCompass) {
  Scenario("S", "");
  battle->InitBattle(Record("S"), false, false);
  EXPECT_EQ(ScreenState(battle).mCompass, nullptr);

  // The last pin of the second side, so a reset that stops short on either index is noticed.
  TMapPin& pin = ScreenState(battle).mMapPins[1][MAX_MAP_PINS - 1];
  pin.mTileX = 5;
  pin.mTileY = 6;
  pin.mText = CKString("ford");
  ScreenState(battle).mPointerTile[0] = ScreenState(battle).mPointerTile[1] = 9;
  // Added only after the first set-up, which found no compass and left the pointer null. The
  // lookup must therefore be repeated in the next one.
  CUIObject* compass = ui.Add("BattleCompass", ui.Screen("BattleCommon", 0));
  // Set up as a saved battle this time: pins and pointer tile are reset in that case too.
  battle->InitBattle(Record("S"), true, false);
  for (const auto& side : ScreenState(battle).mMapPins) {
    for (const TMapPin& each : side) {
      EXPECT_TRUE(each.IsFree());
      EXPECT_EQ(each.mTileY, -1);
      EXPECT_TRUE(each.mText.IsEmpty());
    }
  }
  EXPECT_EQ(ScreenState(battle).mPointerTile[0], -1);
  EXPECT_EQ(ScreenState(battle).mPointerTile[1], -1);
  EXPECT_EQ(ScreenState(battle).mCompass, compass);
}

}  // namespace

namespace {

TEST_F(BattleSetupTest, PluginsLoadOnlyInABattleWithAWindowOutsideMultiplayer) {
  Scenario("S", "");
  // Cases with a window need both meshes, or InitBattle would end in a fatal error before it
  // reached the plugins.
  for (const char* mesh : {"QUESTION_MARK.S3F", "AI_POINT.S3F"})
    testsupport::WriteFileBytes(root + "/DATA/UI/3D/" + mesh, "");
  testsupport::WriteFileBytes(root + "/TOOLS/MAPTOOL/UI/MAPTOOL.TXT",
                              "[MAPTOOL]\nTYPE OBJECT\nLEVEL 2\nSCRIPT maptool.bsf\n");
  testsupport::WriteFileBytes(root + "/TOOLS/MAPTOOL/UI/MAPTOOL.BSF",
                              "FUNCTION UI_OBJ_HANDLE(ID, EVENT, DATA)\n{\nRETURN 0\n}\n"
                              "FUNCTION PLUGIN_INIT()\n{\nSetGlobal(\"PLUGIN_INIT\", 1)\nRETURN 0\n}\n");
  struct TCase {
    bool headless;
    std::int32_t mode;
    std::size_t plugins;
  } cases[] = {{true, GAME_MODE_SINGLE, 0},  {false, GAME_MODE_SINGLE, 1}, {false, GAME_MODE_LOCAL, 1},
               {false, GAME_MODE_VERSUS, 0}, {false, GAME_MODE_COOP, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    TBattleSetupRecord record = Record("S");
    record.headless = c.headless;
    seams.game.mode = c.mode;
    battle->InitBattle(record, false, false);
    // The same battle goes through all the cases. Local play after single play still counts 1 and
    // not 2, and versus then drops to 0, so the list starts anew with each set-up.
    EXPECT_EQ(ScreenState(battle).mPlugins.size(), c.plugins);
  }
}

}  // namespace
