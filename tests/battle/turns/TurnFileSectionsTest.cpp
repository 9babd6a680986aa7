/*
 * Sends the parts of a turn file through write and read against a real battle, covering the replay
 * with its script trace, the chat and the force purchase. The first tests write sections to text,
 * parse that text again and compare the battle's state; some feed hand-made text to show what is
 * dropped, cut, defaulted or refused. The SaveTurnTest cases then go a level up, where the whole
 * file is saved to disk, handed to the lobby seam and looked at there. Both groups set the
 * battle's fields directly through ScreenState, so each test arranges its own starting values
 * before it calls the writer or reader.
 */
#include "battle/turns/TurnFileSections.h"

#include "battle/WrittenText.h"
#include "battle/flow/FlowFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "battle/state/BattleStateLayout.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "data/FileBytes.h"
#include "data/UserFile.h"
#include "world/state/BattleState.h"
#include "script/ScriptTrace.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace battletest {
namespace {

// Received files may come with CR LF line ends.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Parses text as a receiver would. PARSER_ERRORS_RETURN is the error mode the tests pass, as they
// judge a bad section by the reader's result and error text.
std::unique_ptr<CParserFile> Received(const std::string& text) {
  return std::make_unique<CParserFile>(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
}

// Builds a record whose values show up a careless conversion. Both seeds have the top bit set, so
// they do not fit a signed 32-bit number, and the arguments run upwards from -5000 in steps of
// 1000, giving negative, zero and positive ones if there are enough of them. The script id is not
// zero, so a reader that yields 0 has really left it out. A name too long for its field is cut and
// still terminated.
TOrderRecord Order(std::int32_t kind, std::int32_t tick, std::int32_t owner, const char* name) {
  TOrderRecord record;
  record.kind = kind;
  record.tick = tick;
  record.owner = owner;
  record.seedBefore = 0x80000001u + static_cast<std::uint32_t>(tick);
  record.seedAfter = 0xFEDCBA98u;
  record.function = 7;
  for (std::int32_t a = 0; a < ORDER_ARG_COUNT; ++a) record.args[a] = a * 1000 - 5000;
  record.scriptId = 0x1234;
  std::snprintf(record.name, sizeof record.name, "%s", name);
  return record;
}

class TurnFileSectionsTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    // The battle exists only after the base set-up, and the first test dereferences its trace
    // without a check.
    battle->CreateTrace();
  }
};

TEST_F(TurnFileSectionsTest, TheSectionsComeBackAsWrittenWhateverTheLineEnds) {
  // One record of each of three kinds, with an owner of -1 and an empty name in the last. Two
  // share tick 3: equal ticks count as in order, so all three must come back.
  ScreenState(battle).mReplayOrders = {Order(ORDER_KIND_UNIT, 3, 1002, "UNIT_MOVE"), Order(ORDER_KIND_CUSTOM, 3, 0x5CE00000, "GO"),
                           Order(ORDER_KIND_NO_FUNCTION, 90, -1, "")};
  CScriptTrace& trace = *battle->GetSyncTrace();
  TScriptTraceEntry entry{};
  // The entry, the stack and the count get the numbers 41, 42 and 43, far above the two records
  // held, so that a count taken over from the file differs from one made by counting records.
  entry.number = 41;
  entry.seed = 0xABCDEF01u;
  entry.values[3] = -9;
  std::snprintf(entry.text, sizeof entry.text, "x = Rand()");
  trace.GetEntries(0).add(entry);
  TScriptTraceStack stack{};
  stack.number = 42;
  std::snprintf(stack.text, sizeof stack.text, "UNIT_MOVE > Rand");
  trace.GetStacks(0).add(stack);
  trace.SetCount(43);
  // The first text has a character above 0x7F and one above 0xFF, which a narrow text path would
  // lose. The second is empty and must still come back as a message with its side.
  ScreenState(battle).mChatMessages = {{1, CKString(u"gg \u00e9\u4e2d")}, {0, CKString(u"")}};
  CBattleMap& map = *battle->GetMap();
  map.mPlacementCount[0] = 3;
  // Bit 0 is the chosen mark that travels as TRUE or FALSE. Bit 2 is set as well, to show that the
  // other bits are the receiver's own.
  map.mPlacements[0][1].flags = 0x05;
  map.mPlacementCount[1] = 1;
  map.mPlacements[1][0].flags = 0x01;
  ScreenState(battle).mForcePhase = 2;

  const std::string text = Written([&](std::FILE* f) {
    battle->TurnFiles().WriteReplay(f);
    battle->TurnFiles().WriteMPChat(f);
    battle->TurnFiles().WriteMPForce(f);
  });
  EXPECT_EQ(text.rfind("[REPLAY]\n", 0), 0u) << "the replay section opens the turn-file part without a blank line";
  EXPECT_NE(text.find("\n\n[MPCHAT]\n"), std::string::npos);
  EXPECT_NE(text.find("\nU0_1 TRUE\n"), std::string::npos);
  EXPECT_NE(text.find("\nPHASE 2\n"), std::string::npos) << "the force phase, not the battle phase";

  // The receiver: the same battle with everything cleared.
  const std::vector<TOrderRecord> sent = ScreenState(battle).mReplayOrders;
  ScreenState(battle).mReplayOrders.clear();
  trace.Clear();
  trace.SetCount(0);
  ScreenState(battle).mChatMessages.clear();
  ScreenState(battle).mForcePhase = 0;
  map.mPlacements[0][0].flags = 0x01;  // cleared by the reader: not chosen in the file
  // Bit 2 is already here and bit 0 is not. Reading TRUE must add bit 0 alone, so 0x04 becomes
  // 0x05; a reader that stored the whole value would give 0x01.
  map.mPlacements[0][1].flags = 0x04;
  map.mPlacements[1][0].flags = 0x00;

  // The second pass starts with the orders and messages of the first still in the battle. The
  // sizes of 3 and 2 therefore also prove that a reader replaces its list and does not append to
  // it.
  for (const std::string& received : {text, WithCrLf(text)}) {
    auto file = Received(received);
    std::string error;
    ASSERT_EQ(battle->TurnFiles().ReadReplay(*file, &error), ETurnSection::Read) << error;
    ASSERT_EQ(battle->TurnFiles().ReadMPChat(*file, &error), ETurnSection::Read) << error;
    ASSERT_EQ(battle->TurnFiles().ReadMPForce(*file, &error), ETurnSection::Read) << error;
    ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 3u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const TOrderRecord& got = ScreenState(battle).mReplayOrders[i];
      EXPECT_EQ(got.kind, sent[i].kind);
      EXPECT_EQ(got.tick, sent[i].tick);
      EXPECT_EQ(got.owner, sent[i].owner);
      EXPECT_EQ(got.seedBefore, sent[i].seedBefore);
      EXPECT_EQ(got.seedAfter, sent[i].seedAfter);
      EXPECT_EQ(got.function, sent[i].function);
      EXPECT_EQ(std::memcmp(got.args, sent[i].args, sizeof got.args), 0);
      EXPECT_EQ(got.scriptId, 0u) << "no script travels";
      EXPECT_STREQ(got.name, sent[i].name);
    }
    EXPECT_EQ(trace.GetCount(), 2u) << "the count is the records read, not the file's COUNT of 43";
    ASSERT_EQ(trace.GetEntries(0).mArrayCount, 1u);
    EXPECT_EQ(trace.GetEntries(0)[0].seed, 0xABCDEF01u);
    EXPECT_EQ(trace.GetEntries(0)[0].values[3], -9);
    EXPECT_STREQ(trace.GetEntries(0)[0].text, "x = Rand()");
    ASSERT_EQ(trace.GetStacks(0).mArrayCount, 1u);
    EXPECT_STREQ(trace.GetStacks(0)[0].text, "UNIT_MOVE > Rand");
    ASSERT_EQ(ScreenState(battle).mChatMessages.size(), 2u);
    EXPECT_EQ(ScreenState(battle).mChatMessages[0].side, 1);
    EXPECT_EQ(std::u16string(ScreenState(battle).mChatMessages[0].text.GetText()), u"gg \u00e9\u4e2d");
    EXPECT_EQ(ScreenState(battle).mChatMessages[1].side, 0);
    EXPECT_TRUE(ScreenState(battle).mChatMessages[1].text.IsEmpty());
    EXPECT_EQ(ScreenState(battle).mForcePhase, 2);
    EXPECT_EQ(map.mPlacements[0][0].flags, 0x00);
    EXPECT_EQ(map.mPlacements[0][1].flags, 0x05);
    EXPECT_EQ(map.mPlacements[1][0].flags, 0x01);
    // Empties the trace for the next pass, so that its single entry and single stack come from
    // that pass's own text.
    trace.Clear();
  }
}

// The upper edge of the accepted ticks. The damaged cases below hold its counterpart,
// MAX_TURN_TICK + 1, which is refused.
TEST_F(TurnFileSectionsTest, ARecordAtTheLastTickATurnReachesIsRead) {
  ScreenState(battle).mReplayOrders = {Order(ORDER_KIND_UNIT, MAX_TURN_TICK, 0, "LAST")};
  auto file = Received(Written([&](std::FILE* f) { battle->TurnFiles().WriteReplay(f); }));
  ScreenState(battle).mReplayOrders.clear();
  ASSERT_EQ(battle->TurnFiles().ReadReplay(*file), ETurnSection::Read);
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u);
  EXPECT_EQ(ScreenState(battle).mReplayOrders[0].tick, MAX_TURN_TICK);
}

TEST_F(TurnFileSectionsTest, ARecordOutOfTickOrderIsWrittenAndReportedAndDroppedOnReading) {
  // The ticks run 9, 4, 9. B goes back in time and is the one record out of order; C is not, as 9
  // is no earlier than A's 9.
  ScreenState(battle).mReplayOrders = {Order(ORDER_KIND_UNIT, 9, 0, "A"), Order(ORDER_KIND_UNIT, 4, 0, "B"),
                           Order(ORDER_KIND_UNIT, 9, 0, "C")};
  ScreenState(battle).mHasInitialState = 1;
  seams.lobby.names[0] = "ann";
  seams.lobby.names[1] = "bob";
  CLogLines log;
  const std::string text = Written([&](std::FILE* f) { battle->TurnFiles().WriteReplay(f); });
  EXPECT_EQ(log.Take("SaveReplayError"), std::vector<std::string>{"SaveReplayError: 1 (1)"});
  EXPECT_EQ(log.Take("Players"), std::vector<std::string>{"Players: ann -vs- bob"});
  EXPECT_EQ(seams.metrics.uploads, 1);
  // The writer reports B but still writes it, so the count covers all three. Dropping it is the
  // reader's work, which leaves A and C.
  EXPECT_NE(text.find("\nCOUNT 3\n"), std::string::npos);

  auto file = Received(text);
  ASSERT_EQ(battle->TurnFiles().ReadReplay(*file), ETurnSection::Read);
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 2u);
  EXPECT_STREQ(ScreenState(battle).mReplayOrders[1].name, "C");
  EXPECT_EQ(log.Take("TO:"), std::vector<std::string>{"TO: 4 (out of order...)"});
}

// The second co-operative partner's turn carries the computer's phase after his end of turn,
// its ticks counted from 0 again: the order of ticks starts over there, and only there.
TEST_F(TurnFileSectionsTest, TheComputersPhaseAfterAPartnersEndStartsItsTicksAgain) {
  TOrderRecord end = Order(ORDER_KIND_TURN_CONTROL, 30, 0, "");
  // Order gives every record function 7, so the function that marks a partner's end of turn has to
  // be set afterwards.
  end.function = ORDER_TURN_CONTROL_COOP_END;
  ScreenState(battle).mReplayOrders = {Order(ORDER_KIND_UNIT, 9, 0, "A"), end, Order(ORDER_KIND_UNIT, 2, 1000, "B"),
                           Order(ORDER_KIND_UNIT, 1, 1000, "C")};
  CLogLines log;
  auto file = Received(Written([&](std::FILE* f) { battle->TurnFiles().WriteReplay(f); }));
  EXPECT_EQ(log.Take("SaveReplayError"), std::vector<std::string>{"SaveReplayError: 1 (0)"})
      << "C is out of order within the computer's phase";
  // The ticks run 9, 30, 2, 1. The drop from 30 to 2 is allowed because the partner's end lies
  // between them, but 1 after 2 is not, so A, the end and B stay and C is dropped.
  ASSERT_EQ(battle->TurnFiles().ReadReplay(*file), ETurnSection::Read);
  ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 3u);
  EXPECT_STREQ(ScreenState(battle).mReplayOrders[2].name, "B");
  EXPECT_EQ(log.Take("TO:"), std::vector<std::string>{"TO: 1 (out of order...)"});
}

// A received section that cannot be what a sender wrote is refused whole: the battle keeps
// what it had.
TEST_F(TurnFileSectionsTest, ADamagedSectionIsRefusedAndChangesNothing) {
  // Binary data takes two characters a byte in the text, so this is one full record of zeros. The
  // next string has one character a byte and thus stands for only half a record.
  const std::string record(2 * ORDER_RECORD_SIZE, '0');
  const std::string half(ORDER_RECORD_SIZE, '0');
  const std::string entry(2 * SCRIPT_TRACE_ENTRY_SIZE, '0');
  // A replay of one record at the tick given, as a writer puts it.
  auto at = [](std::int32_t tick) {
    return Written([&](std::FILE* f) { WriteReplaySection(f, {Order(ORDER_KIND_UNIT, tick, 0, "A")}, nullptr); });
  };
  enum { kReplay, kChat, kForce };
  struct TCase {
    const char* what;
    int section;
    std::string text;
  } cases[] = {
      {"a count above the records", kReplay,
       "[REPLAY]\nCOUNT 2\nR0 " + record.substr(0, 254) + "\nR0 " + record.substr(254) + "\n"},
      {"a short record", kReplay, "[REPLAY]\nCOUNT 1\nR0 " + half + "\n"},
      {"a negative count", kReplay, "[REPLAY]\nCOUNT -1\n"},
      {"a count that is no number", kReplay, "[REPLAY]\nCOUNT\n"},
      {"a short trace entry", kReplay, "[REPLAY]\nCOUNT 0\n[TRACE]\nT0 " + entry.substr(0, 100) + "\n"},
      // The replay would hold the player's input while it fast-forwards there, then run the
      // tick past its end.
      {"a record at a tick no turn reaches", kReplay, at(2147483647)},
      {"a record one tick past a turn's reach", kReplay, at(MAX_TURN_TICK + 1)},
      {"a record before the turn", kReplay, at(-1)},
      {"more chat than lines", kChat, "[MPCHAT]\nMPCT 4000000000\n"},
      {"a force phase beyond the last", kForce, "[MPFORCE]\nPHASE 4\n"},
  };
  for (const TCase& c : cases) {
    // Every case starts again from the same known values, so that a change made by one section
    // cannot be hidden or caused by the case before it. All three are checked below, whichever
    // section was read.
    ScreenState(battle).mReplayOrders = {Order(ORDER_KIND_UNIT, 1, 0, "KEEP")};
    ScreenState(battle).mChatMessages = {{0, CKString(u"keep")}};
    ScreenState(battle).mForcePhase = 1;
    auto file = Received(c.text);
    std::string error;
    const ETurnSection result = c.section == kReplay ? battle->TurnFiles().ReadReplay(*file, &error)
                                : c.section == kChat ? battle->TurnFiles().ReadMPChat(*file, &error)
                                                     : battle->TurnFiles().ReadMPForce(*file, &error);
    EXPECT_EQ(result, ETurnSection::Damaged) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    ASSERT_EQ(ScreenState(battle).mReplayOrders.size(), 1u) << c.what;
    EXPECT_STREQ(ScreenState(battle).mReplayOrders[0].name, "KEEP") << c.what;
    EXPECT_EQ(ScreenState(battle).mChatMessages.size(), 1u) << c.what;
    EXPECT_EQ(ScreenState(battle).mForcePhase, 1) << c.what;
  }
}

TEST_F(TurnFileSectionsTest, ChatTextsAreCutAtTwoThousandBytesAndMissingPartsGiveDefaults) {
  // 1500 code units: 3000 bytes, of which 2000 are read.
  std::vector<std::uint8_t> longText;
  for (int i = 0; i < 1500; ++i) {
    // The two bytes 0x61 and 0x01 make one little-endian unit, 0x0161. Both bytes differ, so a
    // swapped order or a cut in mid-unit would show.
    longText.push_back('a');
    longText.push_back(0x01);
  }
  longText.push_back(0);
  longText.push_back(0);
  std::string text = Written([&](std::FILE* f) {
    std::fprintf(f, "[MPCHAT]\nMPCT 3\nCP0 1\n");
    WriteTagBinary(f, "CS0", longText.data(), static_cast<std::uint32_t>(longText.size()));
    // Five bytes hold two whole units and a lone byte. The reader keeps "hi" and drops the x.
    // Neither this text nor the cut one above brings a terminator into the part that is read, so
    // the reader cannot rely on finding one.
    const std::uint8_t odd[] = {'h', 0, 'i', 0, 'x'};
    WriteTagBinary(f, "CS1", odd, sizeof odd);
    std::fprintf(f, "CP2 0\n");
  });
  auto file = Received(text);
  ASSERT_EQ(battle->TurnFiles().ReadMPChat(*file), ETurnSection::Read);
  ASSERT_EQ(ScreenState(battle).mChatMessages.size(), 3u);
  EXPECT_EQ(ScreenState(battle).mChatMessages[0].side, 1);
  EXPECT_EQ(ScreenState(battle).mChatMessages[0].text.GetLength(), 1000);
  // 2000 bytes at two a unit leave 1000 units, so index 999 is the last one and must be whole.
  EXPECT_EQ(ScreenState(battle).mChatMessages[0].text.GetText()[999], u'\u0161');
  // Message 1 has a text but no CP1 line, which gives side -1. Message 2 has a side but no CS2
  // line, which gives an empty text.
  EXPECT_EQ(ScreenState(battle).mChatMessages[1].side, -1);
  EXPECT_EQ(std::u16string(ScreenState(battle).mChatMessages[1].text.GetText()), u"hi");
  EXPECT_EQ(ScreenState(battle).mChatMessages[2].side, 0);
  EXPECT_TRUE(ScreenState(battle).mChatMessages[2].text.IsEmpty());
}

TEST_F(TurnFileSectionsTest, AForceCountAboveTheEntriesSetsNoBitBeyondThem) {
  CBattleMap& map = *battle->GetMap();
  map.mPlacementCount[0] = 2;
  map.mPlacementCount[1] = 0;
  // These two lie just past the battle's own counts of 2 and 0. They are cleared first, so that
  // any bit found there afterwards was set by the reader.
  map.mPlacements[0][2].flags = 0;
  map.mPlacements[1][0].flags = 0;
  // The file claims 5 and 1 entries where the battle has 2 and 0. Only U0_0 and U0_1 may take
  // effect; U0_2 and U1_0 are TRUE but out of reach.
  auto file = Received("[MPFORCE]\nPHASE 3\nMPFC0 5\nU0_0 TRUE\nU0_1 FALSE\nU0_2 TRUE\nMPFC1 1\nU1_0 TRUE\n");
  ASSERT_EQ(battle->TurnFiles().ReadMPForce(*file), ETurnSection::Read);
  EXPECT_EQ(ScreenState(battle).mForcePhase, 3);
  EXPECT_EQ(map.mPlacements[0][0].flags & 1, 1);
  EXPECT_EQ(map.mPlacements[0][1].flags & 1, 0);
  EXPECT_EQ(map.mPlacements[0][2].flags, 0);
  EXPECT_EQ(map.mPlacements[1][0].flags, 0);

  // Without the chunk the force phase is none and the bits stay.
  auto none = Received("[BATTLE]\n");
  EXPECT_EQ(battle->TurnFiles().ReadMPForce(*none), ETurnSection::Absent);
  EXPECT_EQ(ScreenState(battle).mForcePhase, 0);
  EXPECT_EQ(map.mPlacements[0][0].flags & 1, 1);
}

// Prepares a battle with one order, one message and a written start state, so that a sent turn has
// something in its sections.
class SaveTurnTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    char path[KERNEL_MAX_PATH];
    ASSERT_TRUE(UserFilePath("SAVES/TEMP.TMP", path));
    turnFile = path;
    std::filesystem::create_directories(std::filesystem::path(turnFile).parent_path());
    // A file left by an earlier run would spoil the check that a failed save leaves none.
    std::filesystem::remove(turnFile);
    ScreenState(battle).mReplayOrders = {Order(ORDER_KIND_UNIT, 3, 0, "UNIT_A")};
    ScreenState(battle).mChatMessages = {{0, CKString(u"hello")}};
    battle->StateStore().WriteBattleState();  // the state of the turn's start
  }
  // Copies by range, so zero bytes in the file would not end the text early. Asking for a turn
  // that was not sent throws from at() and so fails the test.
  std::string Sent(std::size_t i) {
    return std::string(seams.lobby.sent.at(i).begin(), seams.lobby.sent.at(i).end());
  }
  std::string turnFile;
};

TEST_F(SaveTurnTest, ATurnGoesToTheLobbyWithItsSectionsAndTheStateItStartedFrom) {
  ASSERT_EQ(battle->TurnFiles().SaveTurnForSending(false), 1);
  ASSERT_EQ(seams.lobby.sent.size(), 1u);
  EXPECT_FALSE(seams.lobby.sentChatOnly[0]);
  const std::string text = Sent(0);
  std::size_t at = 0;
  // Each search starts where the last section was found, so the loop checks the order as well as
  // the presence. [REPLAY] is looked for without a newline before it, as that section adds no
  // blank line of its own.
  for (const char* section : {"[GAME]\n", "[REPLAY]\n", "\n[MPCHAT]\n", "\n[MPFORCE]\n", "\n[INITIAL]\n"}) {
    const std::size_t found = text.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  // What went is what the file holds, and the start state reads back whole.
  std::vector<char> onDisk;
  ASSERT_TRUE(ReadWholeFile(turnFile.c_str(), onDisk));
  EXPECT_EQ(std::string(onDisk.begin(), onDisk.end()), text);
  auto file = Received(text);
  BattleState initial;
  ASSERT_NE(file->FindChunk("INITIAL"), nullptr);
  EXPECT_NE(initial.ReadChunk(*file->FindChunk("INITIAL")), EBattleChunkRead::Corrupt);
  EXPECT_EQ(initial.GetDataSize(), battle->StateStore().GetStore().GetDataSize());
}

TEST_F(SaveTurnTest, AChatOnlyTurnHasNoStartState) {
  ASSERT_EQ(battle->TurnFiles().SaveTurnForSending(true), 1);
  EXPECT_TRUE(seams.lobby.sentChatOnly[0]);
  EXPECT_EQ(Sent(0).find("[INITIAL]"), std::string::npos);
  EXPECT_NE(Sent(0).find("[MPCHAT]"), std::string::npos);
}

// Two failures at different stages. When the save fails, the lobby is not reached at all. When the
// upload fails, the lobby seam has already noted the attempt, which is why one entry is there
// although the result is 0. The failure count goes from 1 to 2, and the winner stays for another
// try.
TEST_F(SaveTurnTest, AFailedSaveOrUploadSendsNothingAndKeepsTheWinner) {
  ScreenState(battle).mWinner = 1;
  seams.game.saveSucceeds = false;
  EXPECT_EQ(battle->TurnFiles().SaveTurnForSending(false), 0);
  EXPECT_TRUE(seams.lobby.sent.empty());
  EXPECT_FALSE(std::filesystem::exists(turnFile)) << "a failed save leaves no file";
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mSendFailures, 1);

  seams.game.saveSucceeds = true;
  seams.lobby.sendSucceeds = false;
  EXPECT_EQ(battle->TurnFiles().SaveTurnForSending(false), 0);
  EXPECT_EQ(seams.lobby.sent.size(), 1u);
  EXPECT_TRUE(seams.lobby.sentWithWinner[0]);
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mSendFailures, 2);
}

// A confirmed step of the force purchase by mail opens the chat to send it; its file hands the
// move on with the purchase and the next step, and has no turn-start state (no battle yet).
TEST_F(SaveTurnTest, AConfirmedForceStepGoesWhenTheChatIsClosed) {
  seams.game.mode = GAME_MODE_VERSUS;
  ScreenState(battle).mForcePhase = 1;
  // Ending the step moves the phase from 1 to 2 before anything is sent, so the file written
  // later, on closing the chat, already carries PHASE 2.
  battle->CompleteEndTurn();
  EXPECT_EQ(ScreenState(battle).mForcePhase, 2);
  EXPECT_EQ(ScreenState(battle).mChatSendMode, 1);
  EXPECT_TRUE(seams.lobby.sent.empty()) << "the player may still add a message";
  battle->Chat().OnChatOK();
  ASSERT_EQ(seams.lobby.sent.size(), 1u);
  EXPECT_FALSE(seams.lobby.sentChatOnly[0]);
  const std::string text = Sent(0);
  EXPECT_NE(text.find("[MPFORCE]\nPHASE 2\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[INITIAL]"), std::string::npos);

  // Outside the steps a turn's chat still goes as a message alone.
  ScreenState(battle).mForcePhase = 0;
  battle->Chat().OnChatOK();
  ASSERT_EQ(seams.lobby.sent.size(), 2u);
  EXPECT_TRUE(seams.lobby.sentChatOnly[1]);
}

}  // namespace
}  // namespace battletest
