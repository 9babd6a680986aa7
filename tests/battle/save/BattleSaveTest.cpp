#include "battle/UnitsFixture.h"
#include "battle/WrittenText.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "battle/state/BattleStateAccess.h"
#include "battle/state/StateRecords.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "data/UserFile.h"
#include "support/TestPaths.h"
#include "world/state/BattleState.h"

#include "world/map/BattleTextManager.h"
#include "support/NumberedName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace battletest {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

std::size_t CountLines(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  for (std::size_t at = ("\n" + text).find("\n" + start); at != std::string::npos; at = ("\n" + text).find("\n" + start, at + 1))
    ++count;
  return count;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class BattleSaveTest : public UnitsFixture {
 protected:
  BattleSaveTest() {
    ScreenState(battle).mLogStateSizes = false;
    ScreenState(battle).mSetup.scenarioName = "DUEL";
    Made(0, "WALKER", 20, 20);
    Made(1, "TANK", 30, 30);
    battle->Effects().CreateParticleManager();
    ScreenState(battle).mSideToMove = 1;
    ScreenState(battle).mViewingSide = 1;
    ScreenState(battle).mCameraTarget[0] = 12.5f;
    ScreenState(battle).mCameraTarget[1] = 7.25f;
    ScreenState(battle).mTurnTick = 40;
    ScreenState(battle).mUniversalVars.SetSlot(0, "gA", 3);
    ScreenState(battle).mUniversalVars.SetSlot(1, "!gRangeDisplay", 0);
    ScreenState(battle).mUniversalVars.SetSlot(5, "gB", -4);
    ScreenState(battle).mUniversalArrays[2].SetSlot(3, "7", 9);
    ScreenState(battle).mMapPins[0][2].mTileX = 3;
    ScreenState(battle).mMapPins[0][2].mTileY = 4;
    ScreenState(battle).mMapPins[0][2].mText = u"Hi";
    ScreenState(battle).mMapPins[1][5].mTileX = 6;
    ScreenState(battle).mMapPins[1][5].mTileY = 8;
    ScreenState(battle).mBriefingCount = 2;
    std::snprintf(ScreenState(battle).mBriefingArgs[0], BRIEFING_ARG_SIZE, "DUEL_MAP");
    std::snprintf(ScreenState(battle).mBriefingArgs[1], BRIEFING_ARG_SIZE, "IDS_DUEL_INTRO");
    ScreenState(battle).mSetup.sourceText = "1=Ann";
  }

  std::string Save(bool skirmish = false) {
    return Written([&](std::FILE* file) { EXPECT_EQ(battle->SaveGame().SaveBattle(file, skirmish), 1); });
  }

  bool Load(const std::string& text) {
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
    return battle->SaveGame().LoadBattle(file);
  }

  // The battle's state as the writer gives it, to tell whether anything changed.
  Records State() {
    BattleState store;
    battle->StateStore().WriteBattleState(&store);
    return RecordsOf(store);
  }
};

TEST_F(BattleSaveTest, TheBattleSectionHoldsTheStateAndItsKeysInOrder) {
  std::string text = Save();
  std::size_t at = 0;
  for (const char* line : {"[SIDEDATA]", "[BATTLE]", "SCE DUEL", "BBSIZE ", "BBCOMP TRUE", "SIDE 1", "SHOW 1",
                           "SX 12.5", "SY 7.25", "VERSION 10100", "FLAGS 0", "BRC 2", "BRS DUEL_MAP",
                           "BRS IDS_DUEL_INTRO", "MPSIDEINFO ", "UVN_0 gA", "UVV_0 3", "UVN_2 gB", "UVV_2 -4",
                           "UVA_2_0 7", "UAV_2_0 9", "PIN_0_2 3 4", "PINT_0_2 ", "PIN_1_5 6 8", "[PLUGIN]"}) {
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in\n" << text;
  }
  // Pairs are numbered over the used slots; a pin without text has no text line.
  EXPECT_EQ(text.find("UVN_3"), std::string::npos);
  EXPECT_EQ(text.find("PINT_1_5"), std::string::npos);
  EXPECT_EQ(CountLines(text, "BRS "), 2u);
  for (const char* absent : {"TURNTICK", "UNIQUEID", "ACHM", "WINNER", "SKIP", "[SKIRMISH]"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  // In a multiplayer force selection a scenario battle's state is not written; a skirmish's is.
  ScreenState(battle).mForcePhase = 2;
  EXPECT_EQ(Save().find("BBSIZE"), std::string::npos);
  seams.game.skirmish = true;
  EXPECT_NE(Written([&](std::FILE* f) { battle->SaveGame().SaveBattle(f, true); }).find("BBSIZE"), std::string::npos);
}

TEST_F(BattleSaveTest, WithoutABattleNothingIsWritten) {
  battle->CloseBattle();
  EXPECT_EQ(Written([&](std::FILE* f) { EXPECT_EQ(battle->SaveGame().SaveBattle(f, true), 1); }), "");
}

TEST_F(BattleSaveTest, ALoadGivesTheSavedBattleBack) {
  // Saved while its end is shown: the loaded battle ends as the saved one would have.
  ScreenState(battle).mWinner = 0;
  ScreenState(battle).mEndCountdown = 25;
  std::string text = Save();
  Records saved = State();
  ScreenState(battle).mSideToMove = 0;
  ScreenState(battle).mViewingSide = 0;
  ScreenState(battle).mCameraTarget[0] = ScreenState(battle).mCameraTarget[1] = 0.0f;
  ScreenState(battle).mTurnTick = 1;
  ScreenState(battle).mWinner = NO_WINNER;
  ScreenState(battle).mEndCountdown = 0;
  battle->GetSide(0).mUnits[0].mTileX = 25;
  ScreenState(battle).mUniversalVars.Clear();
  ScreenState(battle).mMapPins[0][2].Free();
  ScreenState(battle).mBriefingCount = 0;
  seams.ui.calls.clear();

  ASSERT_TRUE(Load(text));
  EXPECT_EQ(ScreenState(battle).mSideToMove, 1);
  EXPECT_EQ(ScreenState(battle).mViewingSide, 1);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[0], 12.5f);
  EXPECT_EQ(ScreenState(battle).mCameraTarget[1], 7.25f);
  EXPECT_EQ(ScreenState(battle).mTurnTick, 40);
  EXPECT_EQ(ScreenState(battle).mWinner, 0);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, 25);
  EXPECT_EQ(ScreenState(battle).mSenderVersion, 0x10100u);
  EXPECT_EQ(ScreenState(battle).mBriefingCount, 2);
  EXPECT_STREQ(ScreenState(battle).mBriefingArgs[1], "IDS_DUEL_INTRO");
  EXPECT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("gB"), -4);
  EXPECT_EQ(ScreenState(battle).mUniversalArrays[2].GetGlobal("7"), 9);
  EXPECT_EQ(ScreenState(battle).mMapPins[0][2].mTileX, 3);
  EXPECT_TRUE(ScreenState(battle).mMapPins[0][2].mText.Compare(CKString(u"Hi")) == 0);
  EXPECT_EQ(ScreenState(battle).mPinsLoaded, 1);
  EXPECT_EQ(ScreenState(battle).mSetup.sourceText, "1=Ann");
  EXPECT_EQ(ScreenState(battle).mLoadedBattle, 1);
  EXPECT_EQ(ScreenState(battle).mHasInitialState, 0);
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mTileX, 20);
  Records now = State();
  ASSERT_EQ(now.size(), saved.size());
  for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], saved[i]) << "record " << i;
  // The next update makes the loaded pins' markers.
  EXPECT_EQ(ScreenState(battle).mMapPinRefresh, 1);
  battle->MapPins().UpdateMapPinMarkers();
  bool marked = false;
  for (std::uint32_t i = 0; i < battle->GetTextManager()->GetCount(); ++i)
    marked |= battle->GetTextManager()->GetEntry(i).id == MapPinMarkerId(0, 2);
  EXPECT_TRUE(marked);

  // Pairs are read up to the first gap: pairs numbered 0, 1 and 3 give slots 0 and 1 (in a
  // force selection, where the binary state does not bring them back).
  ScreenState(battle).mForcePhase = 2;
  text = Save() + Written([&](std::FILE* f) { battle->TurnFiles().WriteMPForce(f); });
  EXPECT_TRUE(HasLine(text, "UVN_2 gB"));
  Replace(text, "UVN_2 ", "UVN_3 ");
  Replace(text, "UVV_2 ", "UVV_3 ");
  ScreenState(battle).mUniversalVars.Clear();
  ASSERT_TRUE(Load(text));
  EXPECT_TRUE(ScreenState(battle).mUniversalVars.HasGlobal("gA"));
  EXPECT_FALSE(ScreenState(battle).mUniversalVars.HasGlobal("gB"));
}

// What the binary state does not hold but the next tick needs: the sight pass asked for, and
// the computer's way through its turn while it moves (on a player's turn it plans its next
// turn anew when that begins).
TEST_F(BattleSaveTest, TheSightPassAskedForAndTheComputersWayThroughItsTurnGoWithTheSave) {
  seams.game.aiSides = 2;
  ScreenState(battle).mAIUnitCount = 2;
  ScreenState(battle).mAIUnitList[0] = 1;
  ScreenState(battle).mAIUnitList[1] = 0;
  ScreenState(battle).mAIUnitList[5] = 9;
  ScreenState(battle).mAICursor = 1;
  ScreenState(battle).mAIPass = 1;
  ScreenState(battle).mAIPassLimit = 2;
  ScreenState(battle).mAIEndDelay = 40;
  ScreenState(battle).mSelectedUnit = 0;
  battle->GetSide(1).mUnits[0].mAIDone = 1;
  battle->GetCombat()->mLosRequest = 0;
  const std::string text = Save();
  EXPECT_TRUE(HasLine(text, "LOSPASS FALSE"));
  EXPECT_TRUE(HasLine(text, "AITURN 2 1 1 2 40 1"));
  EXPECT_NE(text.find("\nAIUNITS 1 0 0 0 0 9 0 "), std::string::npos) << text;

  ScreenState(battle).mAIUnitCount = 0;
  std::fill(std::begin(ScreenState(battle).mAIUnitList), std::end(ScreenState(battle).mAIUnitList), 0);
  ScreenState(battle).mAICursor = -1;
  ScreenState(battle).mAIPass = ScreenState(battle).mAIPassLimit = ScreenState(battle).mAIEndDelay = 0;
  battle->GetSide(1).mUnits[0].mAIDone = 0;
  battle->GetCombat()->mLosRequest = 1;
  ASSERT_TRUE(Load(text));
  EXPECT_EQ(battle->GetCombat()->mLosRequest, 0);
  EXPECT_EQ(ScreenState(battle).mAIUnitCount, 2);
  EXPECT_EQ(ScreenState(battle).mAIUnitList[0], 1);
  EXPECT_EQ(ScreenState(battle).mAIUnitList[5], 9);
  EXPECT_EQ(ScreenState(battle).mAICursor, 1);
  EXPECT_EQ(ScreenState(battle).mAIPass, 1);
  EXPECT_EQ(ScreenState(battle).mAIPassLimit, 2);
  EXPECT_EQ(ScreenState(battle).mAIEndDelay, 40);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 0);
  EXPECT_EQ(battle->GetSide(1).mUnits[0].mAIDone, 1);

  // A player's turn: the sight pass only.
  seams.game.aiSides = 1;
  battle->GetCombat()->mLosRequest = 1;
  const std::string player = Save();
  EXPECT_TRUE(HasLine(player, "LOSPASS TRUE"));
  EXPECT_EQ(player.find("AITURN"), std::string::npos);
  EXPECT_EQ(player.find("AIUNITS"), std::string::npos);
  battle->GetCombat()->mLosRequest = 0;
  ASSERT_TRUE(Load(player));
  EXPECT_EQ(battle->GetCombat()->mLosRequest, 1);
}

TEST_F(BattleSaveTest, ARefusedFileLeavesTheBattleAsItWas) {
  // The computer moves: its way through its turn is in the file too.
  seams.game.aiSides = 2;
  ScreenState(battle).mAIUnitCount = 1;
  const std::string good = Save();
  auto bad = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    Replace(text, from, to);
    return text;
  };
  std::string corruptState = good;
  corruptState[corruptState.find("\nBB ") + 10] ^= 0x07;
  const struct {
    const char* what;
    std::string text;
    const char* warning;
  } cases[] = {
      {"no battle section", bad("[BATTLE]", "[BATTLES]"), "without a battle chunk"},
      {"a side that does not exist", bad("SIDE 1", "SIDE 5"), "side to move 5"},
      {"a viewing side that does not exist", bad("SHOW 1", "SHOW -3"), "viewing side -3"},
      {"a damaged state", corruptState, "orrupt battle state"},
      {"a state cut short", bad("BBSIZE ", "BBSIZE 1"), "BBSIZE"},
      {"a replay missing its records", good + "[REPLAY]\nCOUNT 5\n", "Battle file:"},
      {"a computer's list longer than a side", bad("AITURN 1 ", "AITURN 65 "), "the computer's turn 65"},
      {"a computer's end of turn further off than it waits",
       bad("AITURN 1 -1 0 0 0 0", "AITURN 1 -1 0 0 91 0"), "the computer's turn"},
      {"a computer's list cut short", bad("\nAIUNITS ", "\nAIUNITS 0 0\nAIUNITS_REST "), "the computer's turn"},
      {"a turn tick no turn reaches", bad("SIDE 1", "TURNTICK 2147483647\nSIDE 1"), "turn tick 2147483647"},
  };
  ScreenState(battle).mSideToMove = 0;
  const Records before = State();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.NewLogLines();
    EXPECT_FALSE(Load(c.text));
    EXPECT_NE(ui.NewLogLines().find(c.warning), std::string::npos);
    EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
    EXPECT_EQ(State(), before);
  }
}

// The state a turn began in comes with a received turn and is read back when its replay
// starts, as the battle's own: it is read through at the load, and a file whose start state
// would not read is refused before the replay could stop the game on it.
TEST_F(BattleSaveTest, ATurnsStartStateIsReadThroughBeforeTheFileIsTaken) {
  const std::string good = Save();
  ScreenState(battle).mTurnTick = 3;
  battle->GetSide(0).mUnits[0].SetTile(22, 21);
  BattleState start;
  battle->StateStore().WriteBattleState(&start);
  auto withStart = [&](const Records& records) {
    BattleState store;
    StoreOf(records, store);
    return good + Written([&](std::FILE* f) {
             std::fprintf(f, "\n[INITIAL]\n");
             store.WriteChunk(f);
           });
  };
  const Records whole = RecordsOf(start);
  Records cut = whole;
  cut.resize(cut.size() / 2);

  ScreenState(battle).mTurnTick = 9;
  const Records before = State();
  ui.NewLogLines();
  EXPECT_FALSE(Load(withStart(cut)));
  EXPECT_NE(ui.NewLogLines().find("start state of the file is damaged"), std::string::npos);
  EXPECT_EQ(State(), before);

  ASSERT_TRUE(Load(withStart(whole)));
  EXPECT_EQ(ScreenState(battle).mHasInitialState, 1);
  // The battle is the file's; the store keeps the start for the replay.
  EXPECT_EQ(ScreenState(battle).mTurnTick, 40);
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mTileX, 20);
  ASSERT_TRUE(battle->StateStore().ReadBattleState(nullptr, false));
  EXPECT_EQ(ScreenState(battle).mTurnTick, 3);
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mTileX, 22);
}

TEST_F(BattleSaveTest, TextsFromTheFileAreBoundedAndTheSidesMustBeTheLobbys) {
  std::string text = Save();
  // Nine briefing texts announced: four are kept, the longest a line may hold whole.
  Replace(text, "BRC 2", "BRC 9");
  Replace(text, "BRS DUEL_MAP", "BRS " + std::string(255, 'M'));
  for (int i = 0; i < 5; ++i) Replace(text, "MPSIDEINFO ", "BRS more\nMPSIDEINFO ");
  ASSERT_TRUE(Load(text)) << ui.NewLogLines();
  EXPECT_EQ(ScreenState(battle).mBriefingCount, 4);
  EXPECT_EQ(std::string(ScreenState(battle).mBriefingArgs[0]), std::string(255, 'M'));
  EXPECT_STREQ(ScreenState(battle).mBriefingArgs[3], "more");

  // Multiplayer: the side text decides the local side; a side no battle has gives the lobby's.
  seams.game.mode = GAME_MODE_VERSUS;
  seams.lobby.localName = "ann";
  seams.lobby.localSide = 1;
  ASSERT_TRUE(Load(Save()));
  EXPECT_EQ(ScreenState(battle).mPlayingAs, 1);
  ScreenState(battle).mSetup.sourceText = "7=Ann";
  ui.NewLogLines();
  ASSERT_TRUE(Load(Save()));
  EXPECT_NE(ui.NewLogLines().find("names side 7"), std::string::npos);
  EXPECT_EQ(ScreenState(battle).mPlayingAs, 1);

  // A file whose side to move or local side is not the lobby's is refused.
  ScreenState(battle).mSetup.sourceText = "1=Ann";
  const std::string file = Save();
  seams.lobby.sideToMove = 0;
  EXPECT_FALSE(Load(file));
  seams.lobby.sideToMove = 1;
  seams.lobby.localSide = 0;
  EXPECT_FALSE(Load(file));
  seams.lobby.localSide = 1;
  EXPECT_TRUE(Load(file));
}

// A turn by mail hands the move to the side after the one whose turn it replays, and only a
// turn of the other player's side comes to this one: the program sends a turn before its end
// runs (the file names the sender's side to move), the headless runner from its end (the next
// side); both name the same side for the lobby to agree with.
TEST_F(BattleSaveTest, AReceivedTurnHandsTheMoveOnFromTheSideItReplays) {
  seams.game.mode = GAME_MODE_VERSUS;
  seams.lobby.localName = "ann";
  ScreenState(battle).mSetup.sourceText = "1=Ann";
  seams.lobby.localSide = 1;
  seams.lobby.sideToMove = 1;
  struct Row {
    const char* what;
    std::int32_t replayed;  // the side whose turn the file holds
    std::int32_t saved;     // its side to move as written
    bool taken;
  };
  const Row rows[] = {
      {"the other side's turn sent before its end", 0, 0, true},
      {"the other side's turn sent from its end", 0, 1, true},
      {"ann's own turn sent before its end", 1, 1, false},
      {"ann's own turn sent from its end", 1, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScreenState(battle).mSideToMove = row.replayed;
    BattleState start;
    battle->StateStore().WriteBattleState(&start);
    ScreenState(battle).mSideToMove = row.saved;
    const std::string text = Save() + "[REPLAY]\nCOUNT 0\n" + Written([&](std::FILE* f) {
                               std::fprintf(f, "\n[INITIAL]\n");
                               start.WriteChunk(f);
                             });
    EXPECT_EQ(Load(text), row.taken) << ui.NewLogLines();
    if (!row.taken) {
      EXPECT_EQ(ScreenState(battle).mSideToMove, row.saved) << "a refused file leaves the battle as it was";
    }
  }
}

TEST_F(BattleSaveTest, AReplayWithoutItsInitialStateEndsTheTurnIntoAPendingReplay) {
  std::string text = Save() + "[REPLAY]\nCOUNT 0\n";
  ScreenState(battle).mHalfTurn = 3;
  ASSERT_TRUE(Load(text));
  EXPECT_EQ(ScreenState(battle).mReplayPosition, -2);
}

TEST_F(BattleSaveTest, PluginGlobalsComeBackByNameAndNeverPastTheirField) {
  AddPlugin("FUNCTION PLUGIN_INIT()\n{\nRETURN 0\n}\n");
  AddPlugin("");
  CScriptGlobals& globals = ScreenState(battle).mPlugins[0].script->GetGlobals();
  globals.SetGlobal("gKept", 11);
  globals.SetGlobal("gAlso", 12);
  std::string text = Save();
  EXPECT_NE(text.find("P0_0 "), std::string::npos);
  EXPECT_NE(text.find("P0_1 "), std::string::npos);
  EXPECT_NE(ui.NewLogLines().find("Missing script for a plugin?  P1"), std::string::npos);
  globals.Clear();
  ASSERT_TRUE(Load(text));
  EXPECT_EQ(globals.GetGlobal("gKept"), 11);
  EXPECT_EQ(globals.GetGlobal("gAlso"), 12);
}

// The lines of a binary key as the writer puts them.
std::string BinaryLines(const char* tag, const std::vector<std::uint8_t>& bytes) {
  return Written([&](std::FILE* f) { WriteTagBinary(f, tag, bytes.data(), static_cast<std::uint32_t>(bytes.size())); });
}

// A plug-in global's 68-byte record: the name's bytes as given (no end added), then the value.
std::vector<std::uint8_t> GlobalRecord(const std::string& name, std::int32_t value) {
  std::vector<std::uint8_t> record(sizeof(TScriptGlobal), 0);
  std::memcpy(record.data(), name.data(), std::min(name.size(), sizeof(TScriptGlobal::name)));
  KernelWriteLE32(record.data() + sizeof(TScriptGlobal::name), static_cast<std::uint32_t>(value));
  return record;
}

// A file that names more globals than a table has free slots would stop the game at the first
// name with no slot: it is refused whole. Names the table holds already, or that the file
// names twice, take no second slot.
TEST_F(BattleSaveTest, NamesPastATablesFreeSlotsRefuseTheFile) {
  AddPlugin("FUNCTION PLUGIN_INIT()\n{\nRETURN 0\n}\n");
  CScriptGlobals& plugin = ScreenState(battle).mPlugins[0].script->GetGlobals();
  for (int i = 0; i < 10; ++i) plugin.SetGlobal(("gOld" + std::to_string(i)).c_str(), i);
  // The state brings back gA, !gRangeDisplay and gB (61 slots free), "7" in universal array 2
  // (63 free) and the plug-in's ten (54 free); the keys after it name what the test gives.
  std::string good;
  for (const std::string& line : Lines(Save()))
    if (line.rfind("UVN_", 0) != 0 && line.rfind("UVV_", 0) != 0 && line.rfind("UVA_", 0) != 0 &&
        line.rfind("UAV_", 0) != 0 && line.rfind("P0_", 0) != 0)
      good += line + "\n";
  auto with = [&](const std::string& keys) {
    std::string text = good;
    Replace(text, "[PLUGIN]\n", keys + "[PLUGIN]\n");
    return text;
  };
  // Pairs of keys `name` and `value` numbered from 0, one per name.
  auto pairs = [](const std::string& name, const std::string& value, const std::vector<std::string>& names) {
    std::string keys;
    for (std::size_t n = 0; n < names.size(); ++n)
      keys += name + std::to_string(n) + " " + names[n] + "\n" + value + std::to_string(n) + " 1\n";
    return keys;
  };
  auto named = [](const std::string& prefix, int count, std::vector<std::string> names = {}) {
    for (int n = 0; n < count; ++n) names.push_back(prefix + std::to_string(n));
    return names;
  };
  auto pluginKeys = [&](const std::vector<std::string>& names) {
    std::string keys;
    for (std::size_t n = 0; n < names.size(); ++n)
      keys += BinaryLines(("P0_" + std::to_string(n)).c_str(), GlobalRecord(names[n], 1));
    std::string text = good;
    Replace(text, "[PLUGIN]\n", "[PLUGIN]\n" + keys);
    return text;
  };
  const struct {
    const char* what;
    std::string text;
    bool taken;
  } cases[] = {
      {"62 new universal variables", with(pairs("UVN_", "UVV_", named("gNew", 62))), false},
      {"61 new universal variables", with(pairs("UVN_", "UVV_", named("gNew", 61))), true},
      {"64 variables, three of them held", with(pairs("UVN_", "UVV_", named("gNew", 61, {"gA", "!gRangeDisplay", "gB"}))),
       true},
      {"a new name given twice", with(pairs("UVN_", "UVV_", named("gNew", 61, {"gNew0"}))), true},
      {"64 new names in an array", with(pairs("UVA_2_", "UAV_2_", named("a", 64))), false},
      {"63 new names in an array", with(pairs("UVA_2_", "UAV_2_", named("a", 63))), true},
      {"plug-in globals past its free slots", pluginKeys(named("gNew", 55)), false},
      {"plug-in globals, ten of them held", pluginKeys(named("gNew", 54, named("gOld", 10))), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mSideToMove = 0;
    const Records before = State();
    ui.NewLogLines();
    EXPECT_EQ(Load(c.text), c.taken);
    const std::string log = ui.NewLogLines();
    if (!c.taken) {
      EXPECT_NE(log.find("more globals than the table has free slots"), std::string::npos) << log;
      EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
      EXPECT_EQ(State(), before);
    }
  }
}

// What ARefusedFileLeavesTheBattleAsItWas does not cover: keys of a file from elsewhere that
// are brought into their fields. (A text longer than a line's 255 characters, or a number the
// parser does not take, never reaches the battle: the line or the key is refused first.)
TEST_F(BattleSaveTest, HostileKeysAreBroughtIntoTheirFields) {
  AddPlugin("FUNCTION PLUGIN_INIT()\n{\nRETURN 0\n}\n");
  CScriptGlobals& plugin = ScreenState(battle).mPlugins[0].script->GetGlobals();
  const std::string good = Save();
  // The file with the lines of `tag` (one key or a binary key's run of lines) in place of
  // those it had, or added before [PLUGIN]'s end when it had none.
  auto with = [&](const std::string& tag, const std::string& lines) {
    std::string text, kept;
    std::size_t at = std::string::npos;
    std::size_t start = 0;
    while (start < good.size()) {
      const std::size_t end = good.find('\n', start);
      const std::string line = good.substr(start, end - start + 1);
      if (line.compare(0, tag.size() + 1, tag + " ") == 0) {
        if (at == std::string::npos) at = text.size();
      } else {
        text += line;
      }
      start = end == std::string::npos ? good.size() : end + 1;
    }
    if (at == std::string::npos) at = text.size();
    return text.substr(0, at) + lines + text.substr(at);
  };
  std::string manyRecords;
  for (int n = 0; n < 70; ++n)
    manyRecords += BinaryLines(NumberedName("P0_", n).c_str(), GlobalRecord(NumberedName("g", n), n));
  const std::string longName(80, 'N');
  const struct {
    const char* what;
    std::string text;
    const char* warning;
    std::function<void()> check;
  } cases[] = {
      {"a negative briefing count", with("BRC", "BRC -3\n"), "-3 briefing texts",
       [&] { EXPECT_EQ(ScreenState(battle).mBriefingCount, 0); }},
      {"more briefing texts announced than given", with("BRC", "BRC 4\n"), nullptr,
       [&] { EXPECT_EQ(ScreenState(battle).mBriefingCount, 2); }},
      {"a variable name past its field", with("UVN_0", "UVN_0 " + longName + "\n"), "longer than 63",
       [&] { EXPECT_EQ(ScreenState(battle).mUniversalVars.GetGlobal(longName.substr(0, 63).c_str()), 3); }},
      {"a side text without its end",
       with("MPSIDEINFO", BinaryLines("MPSIDEINFO", std::vector<std::uint8_t>(256, '1'))), nullptr,
       [&] { EXPECT_EQ(ScreenState(battle).mSetup.sourceText, std::string(255, '1')); }},
      {"a pin text past its field", with("PINT_0_2", BinaryLines("PINT_0_2", std::vector<std::uint8_t>(600, 'A'))),
       nullptr,
       [&] {
         EXPECT_EQ(ScreenState(battle).mMapPins[0][2].mText.GetLength(), static_cast<std::int32_t>(MAP_PIN_TEXT_BYTES / 2));
       }},
      {"a pin with one number", with("PIN_1_5", "PIN_1_5 6\n"), nullptr,
       [&] { EXPECT_TRUE(ScreenState(battle).mMapPins[1][5].IsFree()); }},
      {"a pin below the map", with("PIN_1_5", "PIN_1_5 6 70000\n"), "off the map and stays free",
       [&] { EXPECT_TRUE(ScreenState(battle).mMapPins[1][5].IsFree()); }},
      {"a pin at the largest number", with("PIN_1_5", "PIN_1_5 2147483647 8\n"), "off the map and stays free",
       [&] { EXPECT_TRUE(ScreenState(battle).mMapPins[1][5].IsFree()); }},
      {"a pin off the map in a slot this battle uses", with("PIN_0_2", "PIN_0_2 3 70000\n"), "off the map",
       [&] { EXPECT_TRUE(ScreenState(battle).mMapPins[0][2].IsFree()); }},
      {"a camera focus far off the map", with("SX", "SX 1e30\n") , "off the map", [&] {
         EXPECT_EQ(ScreenState(battle).mCameraTarget[0], 64.0f);
         EXPECT_EQ(ScreenState(battle).mCameraTarget[1], 7.25f);
       }},
      {"a camera focus before the map", with("SY", "SY -3000000000\n"), "off the map",
       [&] { EXPECT_EQ(ScreenState(battle).mCameraTarget[1], 0.0f); }},
      {"more plug-in records than the 64 kept", with("P0_0", manyRecords), nullptr, [&] {
         EXPECT_EQ(plugin.GetGlobal("g63"), 63);
         EXPECT_FALSE(plugin.HasGlobal("g64"));
       }},
      {"plug-in records without a name or without its end",
       with("P0_0", BinaryLines("P0_0", GlobalRecord("", 1)) + BinaryLines("P0_1", GlobalRecord(std::string(64, 'L'), 2))),
       nullptr, [&] {
         EXPECT_FALSE(plugin.HasGlobal(""));
         EXPECT_EQ(plugin.GetGlobal(std::string(63, 'L').c_str()), 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mMapPins[1][5].Free();
    plugin.Clear();
    ui.NewLogLines();
    EXPECT_TRUE(Load(c.text));
    const std::string log = ui.NewLogLines();
    if (c.warning) {
      EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    }
    if (c.check) c.check();
  }
}

TEST_F(BattleSaveTest, ASkirmishFileGivesItsMapToTheUserFolderOnlyWhenItIsWhole) {
  const std::string good = Save(true);
  const std::string mapText = Written([&](std::FILE* out) { battle->GetMap()->Save(out, true); });
  char target[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath(SKIRMISH_MAP_FILE, target));
  auto restore = [&](const std::string& text, std::string& path, std::string& reason) {
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
    EXPECT_TRUE(IsSkirmishFile(file));
    return SaveSkirmishMap(file, path, reason);
  };
  std::string path, reason;
  ASSERT_TRUE(restore(good, path, reason)) << reason;
  EXPECT_EQ(path, target);
  EXPECT_EQ(testsupport::ReadFileBytes(path), mapText);
  {
    const std::string plain = Save(false);
    CParserFile file(plain.data(), plain.size(), false, nullptr, PARSER_ERRORS_RETURN);
    EXPECT_FALSE(IsSkirmishFile(file));
  }

  // The [SKIRMISH] section replaced by the blocks of another map file.
  const std::size_t from = good.find("[SKIRMISH]"), to = good.find("\n[PLUGIN]");
  ASSERT_LT(from, to);
  auto withMap = [&](const std::string& map) {
    std::FILE* in = std::tmpfile();
    std::fwrite(map.data(), 1, map.size(), in);
    std::rewind(in);
    std::string blocks = Written([&](std::FILE* out) { WriteSkirmishBlocks(out, in, static_cast<std::uint32_t>(map.size())); });
    std::fclose(in);
    return good.substr(0, from) + blocks + good.substr(to);
  };
  auto bad = [&](const std::string& at, const std::string& with) {
    std::string text = good;
    Replace(text, at, with);
    return text;
  };
  std::string stream = good;
  stream[stream.find("M_0 ") + 24] ^= 0x05;
  const struct {
    const char* what;
    std::string text;
    const char* warning;
  } cases[] = {
      {"the flag without the section", bad("[SKIRMISH]", "[ELSEWHERE]"), "no skirmish map"},
      {"a piece size that is not the writer's", bad("USZ 2048", "USZ 4096"), "no block sizes, or wrong ones"},
      {"a blob size no blob has", bad("CSZ ", "CSZ 9"), "no block sizes, or wrong ones"},
      {"a damaged stream", stream, "damaged at block 0"},
      {"a block without its first line", bad("M_0 ", "X_0 "), "damaged at block 0"},
      {"a map the map reader refuses", withMap("VERSION 2\n[UNITS]\nUNITCOUNT_1 65\n"), "skirmish map of the file is refused"},
  };
  testsupport::WriteFileBytes(target, "kept");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.NewLogLines();
    reason.clear();
    EXPECT_FALSE(restore(c.text, path, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(path.empty());
    const std::string log = ui.NewLogLines();
    EXPECT_NE(log.find(c.warning), std::string::npos) << log << reason;
    EXPECT_EQ(testsupport::ReadFileBytes(target), "kept");
  }
}

// A link planted at the skirmish map's name in the user folder must not carry the write (a
// save's or a received file's) to the file it points at: the map goes to a temporary beside
// it that takes the name, and the file outside keeps its bytes.
TEST_F(BattleSaveTest, ASkirmishMapReplacesALinkPlantedAtItsNameAndNeverWritesThroughIt) {
  namespace fs = std::filesystem;
  char target[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath(SKIRMISH_MAP_FILE, target));
  const std::string outside = testsupport::MakeTempDir("skirmish_link") + "/precious.txt";
  auto plant = [&] {
    testsupport::WriteFileBytes(outside, "precious");
    std::error_code ignored;
    fs::remove(target, ignored);
    fs::create_directories(fs::path(target).parent_path());
    fs::create_symlink(outside, target);
    ASSERT_TRUE(fs::is_symlink(target));
  };
  const std::string mapText = Written([&](std::FILE* out) { battle->GetMap()->Save(out, true); });

  // Saving: the map is cut into the save and the file at the name deleted; the link's file
  // outside is as it was.
  plant();
  const std::string saved = Save(true);
  EXPECT_NE(saved.find("\nUSZ 2048\n"), std::string::npos);
  EXPECT_TRUE(testsupport::ReadFileBytes(outside) == "precious") << "the file outside was written";
  std::error_code missing;
  EXPECT_FALSE(fs::exists(fs::symlink_status(target, missing)));

  // Loading: the map of the file takes the name as a file of its own.
  plant();
  CParserFile file(saved.data(), saved.size(), false, nullptr, PARSER_ERRORS_RETURN);
  std::string path, reason;
  ASSERT_TRUE(SaveSkirmishMap(file, path, reason)) << reason;
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(testsupport::ReadFileBytes(path), mapText);
  EXPECT_TRUE(testsupport::ReadFileBytes(outside) == "precious") << "the file outside was written";
}

TEST(SkirmishMapBlocksTest, AMapGoesInPiecesOf2048AndComesBackWhole) {
  for (std::uint32_t size : {4096u, 5000u, 1u}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> map(size);
    for (std::uint32_t i = 0; i < size; ++i) map[i] = static_cast<std::uint8_t>(i * 7 + i / 100);
    std::FILE* in = std::tmpfile();
    std::fwrite(map.data(), 1, size, in);
    std::rewind(in);
    bool whole = false;
    std::string text = Written([&](std::FILE* out) { whole = WriteSkirmishBlocks(out, in, size); });
    std::fclose(in);
    EXPECT_TRUE(whole);
    const std::uint32_t blocks = (size + 2047) / 2048;
    EXPECT_NE(text.find("M_" + std::to_string(blocks - 1) + " "), std::string::npos);
    EXPECT_EQ(text.find("M_" + std::to_string(blocks) + " "), std::string::npos);
    EXPECT_TRUE(HasLine(text, "USZ 2048"));
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadSkirmishBlocks(*file.FindChunk("SKIRMISH"), back));
    EXPECT_EQ(back, map);

    // A damaged block refuses the whole map.
    std::string damaged = text;
    damaged[damaged.find("M_0 ") + 20] ^= 0x03;
    CParserFile bad(damaged.data(), damaged.size(), false, nullptr, PARSER_ERRORS_RETURN);
    EXPECT_FALSE(ReadSkirmishBlocks(*bad.FindChunk("SKIRMISH"), back));
  }
}

TEST(SkirmishMapBlocksTest, AnEmptyMapGivesTheSectionLineAloneAndFails) {
  std::FILE* in = std::tmpfile();
  bool whole = true;
  std::string text = Written([&](std::FILE* out) { whole = WriteSkirmishBlocks(out, in, 0); });
  std::fclose(in);
  EXPECT_FALSE(whole);
  EXPECT_EQ(text, "[SKIRMISH]\n");
}

}  // namespace
}  // namespace battletest
