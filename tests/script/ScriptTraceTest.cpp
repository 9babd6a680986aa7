/*
 * Checks the script trace, which records random draws and script stacks in two phases and compares
 * the second with the first as records arrive. A test usually records a run in phase 0, switches
 * to phase 1, sets the counter back to 0 and records again, with or without a change. Differences
 * come out as log lines, which a hook collects in gLines. The last test covers the byte form of
 * the records and reading damaged ones.
 */
#include "script/ScriptTrace.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The log hook is a plain function, so the lines it gathers have to live outside the fixture.
std::vector<std::string> gLines;
void RecordLine(const char* text) { gLines.emplace_back(text); }

// The trace only asks whether a draw came from inside a script.
const char kScriptMarker = 0;
// Must never be dereferenced: it points at a single char and is good only as a value that is not
// null.
const CCScript* const kInScript = reinterpret_cast<const CCScript*>(&kScriptMarker);

struct TDraw {
  uint32_t tick;
  uint32_t seed;
  int32_t builtin;
  const char* line;
  int32_t lineNumber;
  int32_t values[4];
};

class ScriptTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLines.clear();
    KernelSetLogHook(&RecordLine);
  }
  // The hook is global and would otherwise go on collecting lines from other tests.
  void TearDown() override { KernelSetLogHook(nullptr); }

  static void Add(CScriptTrace& trace, const TDraw& d, const CCScript* script = kInScript) {
    trace.AddEntry(d.tick, d.seed, d.builtin, "Rand", script, d.line, d.lineNumber, d.values);
  }
  static std::string Joined() {
    std::string all;
    for (const std::string& l : gLines) all += l + "|";
    return all;
  }
};

// Recorded from a fresh trace these get the numbers 0, 1 and 2, and later tests refer to them by
// those numbers.
const TDraw kRun[] = {
    {5, 0x1111, 101, "x = Rand(1, 6)", 12, {1, 6, 0, 0}},
    {5, 0x2222, 101, "y = Rand(0, 99)", 13, {0, 99, 0, 0}},
    {9, 0x3333, 150, "FindRandomSquad(0)", 40, {0, 0, 0, 0}},
};

// The second run numbers its records from where the first began.
TEST_F(ScriptTraceTest, IdenticalRunsReportNothing) {
  CScriptTrace trace;
  for (int run = 0; run < 2; ++run) {
    trace.SetPhase(static_cast<uint8_t>(run));
    // Without this the second run would start at number 4, and the differing numbers alone would
    // be reported.
    trace.SetCount(0);
    for (const TDraw& d : kRun) Add(trace, d);
    trace.SetContext(5, 0xABC);
    trace.Report("CORE.BSF STARTTURN (line 3)\n");
  }
  EXPECT_FALSE(trace.HasReported());
  EXPECT_TRUE(gLines.empty()) << Joined();
  // Draws and stack reports share one counter, so three draws and one report make 4, although they
  // are kept in separate arrays.
  EXPECT_EQ(trace.GetCount(), 4u);
  EXPECT_EQ(trace.GetEntries(0).mArrayCount, 3u);
  EXPECT_EQ(trace.GetEntries(1).mArrayCount, 3u);
  EXPECT_EQ(trace.GetStacks(1).mArrayCount, 1u);
}

TEST_F(ScriptTraceTest, ExtraDrawFromAScriptIsReportedOutsideAnyScriptIsNot) {
  CScriptTrace outside;
  for (const TDraw& d : kRun) Add(outside, d);
  outside.SetPhase(1);
  outside.SetCount(0);
  for (const TDraw& d : kRun) Add(outside, d);
  // This draw has no partner in phase 0 either, but its script is null, so it must pass without a
  // report.
  Add(outside, {9, 0x4444, 101, "", 0, {}}, nullptr);
  EXPECT_FALSE(outside.HasReported());
  EXPECT_TRUE(gLines.empty()) << Joined();

  CScriptTrace trace;
  for (const TDraw& d : kRun) Add(trace, d);
  trace.SetPhase(1);
  trace.SetCount(0);
  for (const TDraw& d : kRun) Add(trace, d);
  Add(trace, {9, 0x4444, 101, "z = Rand(1, 2)", 41, {1, 2, 0, 0}});
  EXPECT_TRUE(trace.HasReported());
  ASSERT_GE(gLines.size(), 3u);
  // The first number is the entry and the second a hexadecimal mask of what differs; 1 stands for
  // an entry with no partner in the first phase.
  EXPECT_EQ(gLines[0], "OOS on entry: 3 with 1");
  EXPECT_EQ(gLines[1], "VER:10100");
  // The block shows phase and tick, built-in number, name with line number, then the script text
  // with the seed in hexadecimal.
  EXPECT_EQ(gLines[2],
            "OOS FOUND:\nNo matching entry:  extra call in second phase\n\n1:9\n101\nRand (line 41)\n"
            "z = Rand(1, 2) 4444\n\n***********************\n");
}

TEST_F(ScriptTraceTest, EachFieldHasItsMaskBitAndOnlyTheFirstDifferenceIsReported) {
  // Each case changes one field of entry 1 and expects its own bit in the hexadecimal mask: tick
  // 2, built-in 8, line number 10, seed 20, text 40 and values 80. The last case changes tick and
  // seed together, so the bits add up to 22.
  struct Case { TDraw changed; const char* expected; };
  const TDraw& base = kRun[1];
  const Case cases[] = {
      {{6, base.seed, base.builtin, base.line, base.lineNumber, {0, 99, 0, 0}}, "OOS on entry: 1 with 2"},
      {{base.tick, 0x2223, base.builtin, base.line, base.lineNumber, {0, 99, 0, 0}}, "OOS on entry: 1 with 20"},
      {{base.tick, base.seed, 102, base.line, base.lineNumber, {0, 99, 0, 0}}, "OOS on entry: 1 with 8"},
      {{base.tick, base.seed, base.builtin, base.line, 14, {0, 99, 0, 0}}, "OOS on entry: 1 with 10"},
      {{base.tick, base.seed, base.builtin, "y = Rand(0, 98)", base.lineNumber, {0, 99, 0, 0}},
       "OOS on entry: 1 with 40"},
      {{base.tick, base.seed, base.builtin, base.line, base.lineNumber, {0, 98, 0, 0}}, "OOS on entry: 1 with 80"},
      {{7, 0x9, base.builtin, base.line, base.lineNumber, {0, 99, 0, 0}}, "OOS on entry: 1 with 22"},
  };
  for (const Case& c : cases) {
    gLines.clear();
    CScriptTrace trace;
    for (const TDraw& d : kRun) Add(trace, d);
    trace.SetPhase(1);
    trace.SetCount(0);
    Add(trace, kRun[0]);
    Add(trace, c.changed);
    Add(trace, {1, 2, 3, "later", 4, {}});  // a second difference is not reported
    ASSERT_FALSE(gLines.empty());
    EXPECT_EQ(gLines[0], c.expected);
    int reports = 0;
    // rfind from position 0 tests for a prefix, and each match adds 1. The further difference at
    // "later" would raise the count above 2 if it were reported.
    for (const std::string& l : gLines) reports += l.rfind("OOS", 0) == 0;
    EXPECT_EQ(reports, 2) << "one OOS on entry and one OOS FOUND line";
  }
}

TEST_F(ScriptTraceTest, AnEntryNumberDifferenceIsSeen) {
  CScriptTrace trace;
  for (const TDraw& d : kRun) Add(trace, d);
  trace.SetPhase(1);
  // Without resetting the counter the first record of the second run is number 3, not 0.
  Add(trace, kRun[0]);
  ASSERT_FALSE(gLines.empty());
  // The draw is compared with the first one of phase 0 by its place in the array. All else is
  // equal, so only the bit for the number, 4, is set.
  EXPECT_EQ(gLines[0], "OOS on entry: 3 with 4");
}

TEST_F(ScriptTraceTest, SeedReportShowsBothSidesWithoutTheFirstRunsName) {
  CScriptTrace trace;
  Add(trace, kRun[0]);
  trace.SetPhase(1);
  trace.SetCount(0);
  TDraw changed = kRun[0];
  changed.seed = 0xBEEF;
  Add(trace, changed);
  ASSERT_GE(gLines.size(), 3u);
  EXPECT_EQ(gLines[2],
            "OOS FOUND:\n0:5\n101\n (line 12)\nx = Rand(1, 6) 1111\n\n1:5\n101\nRand (line 12)\n"
            "x = Rand(1, 6) BEEF\n\n***********************\n");
}

TEST_F(ScriptTraceTest, DumpListsBothPhasesAroundTheEntry) {
  CScriptTrace trace;
  Add(trace, kRun[0]);
  trace.SetContext(5, 0x1111);
  trace.Report("CORE.BSF A (line 1)\n");
  trace.SetPhase(1);
  trace.SetCount(0);
  Add(trace, kRun[0]);
  // Drops what recording may have logged, so the indexes below count lines of the dump alone.
  gLines.clear();
  trace.Dump(-1);
  // Numbers 0..20 (the counter is 1): entry 0, stack 1 in phase 0; entry 0 in phase 1.
  ASSERT_EQ(gLines.size(), 2u + 2 * 21 + 1);
  EXPECT_EQ(gLines[0], "TRACE OUTPUT 0");
  EXPECT_EQ(gLines[1], "TRACE:0=5\n101\n<FN> (line 12)\nx = Rand(1, 6) 1111");
  EXPECT_EQ(gLines[2], "1: <No Entry>");
  EXPECT_EQ(gLines[3], "STACK:1=5\n5\n1111\nCORE.BSF A (line 1)\n");
  EXPECT_EQ(gLines[4], "2: <No Entry>");
  EXPECT_EQ(gLines[23], "TRACE OUTPUT 1");
  EXPECT_EQ(gLines[24], "TRACE:0=5\n101\nRand (line 12)\nx = Rand(1, 6) 1111");
  EXPECT_EQ(gLines.back(), "20: <No Entry>");

  gLines.clear();
  // Around a given number the dump runs from 20 below to 19 above, here 80 to 119, which puts 119
  // at index 40 after the heading.
  trace.Dump(100);
  EXPECT_EQ(gLines[1], "80: <No Entry>");
  EXPECT_EQ(gLines[40], "119: <No Entry>");
}

TEST_F(ScriptTraceTest, StackReportsKeepContextAndCutChain) {
  CScriptTrace trace;
  trace.SetContext(17, 0xC0FFEE);
  // Longer than a record keeps: only the first 447 characters of the chain are stored after the
  // tick and context value.
  std::string longChain(600, 'a');
  trace.Report(longChain.c_str());
  trace.Report("CORE.BSF F (line 2)\nbattledisplay.cpp(10) :\nmore");
  const CKArray<TScriptTraceStack>& stacks = trace.GetStacks(0);
  ASSERT_EQ(stacks.mArrayCount, 2u);
  EXPECT_EQ(std::string(stacks[0].text), "17\nC0FFEE\n" + std::string(447, 'a'));
  EXPECT_EQ(stacks[0].tick, 17u);
  // The chain is also cut where the battledisplay.cpp line begins, so neither that line nor what
  // follows it is stored.
  EXPECT_EQ(std::string(stacks[1].text), "17\nC0FFEE\nCORE.BSF F (line 2)\n");
  EXPECT_EQ(stacks[1].number, 1u);

  trace.SetPhase(1);
  trace.SetCount(0);
  trace.SetContext(17, 0xC0FFEE);
  // Same context and same chain as the first record of phase 0, cut in the same way, so the two
  // match.
  trace.Report(longChain.c_str());
  EXPECT_FALSE(trace.HasReported());
  // The context value now differs by one. It is part of the stored text, so the stacks no longer
  // match although the chain is the same.
  trace.SetContext(17, 0xC0FFEF);
  trace.Report("CORE.BSF F (line 2)\n");
  EXPECT_TRUE(trace.HasReported());
  ASSERT_FALSE(gLines.empty());
  EXPECT_EQ(gLines[0],
            "OOS FOUND (Stack):\n0:\n17\nC0FFEE\nCORE.BSF F (line 2)\n\n\n1:\n17\nC0FFEF\nCORE.BSF F (line 2)\n");
  // A stack record the first run did not make counts as matching.
  CScriptTrace extra;
  extra.SetPhase(1);
  extra.Report("anything");
  EXPECT_FALSE(extra.HasReported());
}

TEST(ScriptTraceFile, RecordsHaveFixedLittleEndianForms) {
  TScriptTraceEntry entry{};
  entry.number = 0x01020304;
  entry.tick = 7;
  entry.builtin = 101;
  entry.line = 12;
  std::strcpy(entry.name, "Rand");
  entry.seed = 0xDEADBEEF;
  entry.values[0] = -1;
  entry.values[3] = 9;
  std::strcpy(entry.text, "x = Rand(1, 6)");
  uint8_t bytes[SCRIPT_TRACE_ENTRY_SIZE];
  // Filled with a pattern so that a field the writer skipped would show up as 0xCC bytes instead
  // of passing as zero.
  std::memset(bytes, 0xCC, sizeof(bytes));
  WriteScriptTraceEntry(entry, bytes);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(KernelReadLE32(bytes + 16), 0u) << "no name reference in a file";
  EXPECT_EQ(KernelReadLE32(bytes + 20), 0xDEADBEEFu);
  EXPECT_EQ(KernelReadLE32(bytes + 24), 0xFFFFFFFFu);
  // The four values take offsets 24 to 39 and the text starts at 40, so values[3] is at 36.
  EXPECT_EQ(KernelReadLE32(bytes + 36), 9u);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 40), "x = Rand(1, 6)");

  TScriptTraceEntry read;
  ReadScriptTraceEntry(bytes, &read);
  EXPECT_EQ(read.number, entry.number);
  EXPECT_EQ(read.seed, entry.seed);
  EXPECT_EQ(read.values[0], -1);
  // The entry was written with the name Rand, but the record does not carry it, so the reader must
  // leave the name empty.
  EXPECT_STREQ(read.name, "");
  EXPECT_STREQ(read.text, entry.text);

  // A received record without a terminator is cut, never read past.
  std::memset(bytes + 40, 'q', 64);
  ReadScriptTraceEntry(bytes, &read);
  EXPECT_EQ(std::string(read.text), std::string(63, 'q'));

  TScriptTraceStack stack{};
  stack.number = 3;
  stack.tick = 4;
  std::strcpy(stack.text, "5\nA\nchain");
  uint8_t stackBytes[SCRIPT_TRACE_STACK_SIZE];
  WriteScriptTraceStack(stack, stackBytes);
  // The text starts at offset 8, after number and tick, and has 9 characters, so its terminator is
  // at 17. Everything from there to the end is overwritten.
  std::memset(stackBytes + 8 + 9, 'z', SCRIPT_TRACE_STACK_SIZE - 17);  // over the terminator
  TScriptTraceStack readStack;
  ReadScriptTraceStack(stackBytes, &readStack);
  EXPECT_EQ(readStack.number, 3u);
  EXPECT_EQ(readStack.tick, 4u);
  // With no terminator left in the record, the reader must end the text itself, keeping 511
  // characters.
  EXPECT_EQ(std::strlen(readStack.text), 511u);
}

}  // namespace
