/*
 * Records the draws and call chains of one run and compares those of a second run with them,
 * position by position. AddEntry and Report each build a record, number it from the shared mCount
 * and append it to the list of the current phase; outside phase 0 they first look up the phase 0
 * record at the same index. The first difference sets mReported and calls Dump, which finds
 * records by number instead of position. Numbers are compared too, so the counter must start both
 * runs at the same value (SetCount). SetContext has to come before the Report it describes.
 */
#include "script/ScriptTrace.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/KernelVersion.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A turn makes thousands of draws: the draw lists grow 2048 records at a time.
constexpr uint32_t kEntryStep = 2048;
constexpr uint32_t kStackStep = 32;
// What the stack report keeps of the reported chain.
constexpr int kStackTextKept = 447;

CScriptTrace::GameInfoLogger gGameInfoLogger = nullptr;

// Offsets of the draw record in a file. The built-in's name is not stored (the reader knows
// the built-in by its index); the word at its place is written as zero and skipped on reading.
constexpr uint32_t kEntryNumber = 0, kEntryTick = 4, kEntryBuiltin = 8, kEntryLine = 12, kEntryName = 16,
                   kEntrySeed = 20, kEntryValues = 24, kEntryText = 40;
// A change to the size of a text or of the values would shift the file layout, so it stops the
// build here: 40 + 64 = 104, and below 24 + 16 = 40.
static_assert(kEntryText + sizeof(TScriptTraceEntry::text) == SCRIPT_TRACE_ENTRY_SIZE);
static_assert(kEntryValues + sizeof(TScriptTraceEntry::values) == kEntryText);
constexpr uint32_t kStackText = 8;
static_assert(kStackText + sizeof(TScriptTraceStack::text) == SCRIPT_TRACE_STACK_SIZE);

void CopyText(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

// The interpreter's line text runs on into the rest of the source: keep its first line.
void CopyLine(char* out, size_t size, const char* text) {
  // Testing n + 1 against the size keeps one byte for the terminator. A null text gives an empty
  // string.
  size_t n = 0;
  for (; text && n + 1 < size && text[n] && text[n] != '\n' && text[n] != '\r'; ++n) out[n] = text[n];
  out[n] = '\0';
}

std::string DrawSide(const TScriptTraceEntry& e, int phase, const char* name) {
  return KernelFormat("%d:%d\n%d\n%s (line %d)\n%s %X\n", phase, static_cast<int>(e.tick), static_cast<int>(e.builtin),
                name, static_cast<int>(e.line), e.text, e.seed);
}

// Gives one bit for each field that differs, and 0 for equal records. Bit 1 is left to AddEntry,
// for a draw without a counterpart. The name is not compared, since records read from a file have
// none. Records that differ in line and seed give 16 + 32 = 48, which the log shows in hexadecimal
// as 30.
uint32_t DifferenceMask(const TScriptTraceEntry& a, const TScriptTraceEntry& b) {
  uint32_t mask = 0;
  if (a.tick != b.tick) mask |= 2;
  if (a.number != b.number) mask |= 4;
  if (a.builtin != b.builtin) mask |= 8;
  if (a.line != b.line) mask |= 16;
  if (a.seed != b.seed) mask |= 32;
  if (std::strcmp(a.text, b.text) != 0) mask |= 64;
  if (std::memcmp(a.values, b.values, sizeof(a.values)) != 0) mask |= 128;
  return mask;
}

// A plain search from the front: a record's number is not its index, because draws and stacks take
// numbers from one counter.
template <typename T>
const T* FindNumber(const CKArray<T>& records, uint32_t number) {
  for (const T& r : records)
    if (r.number == number) return &r;
  return nullptr;
}

}  // namespace

void WriteScriptTraceEntry(const TScriptTraceEntry& entry, uint8_t out[SCRIPT_TRACE_ENTRY_SIZE]) {
  KernelWriteLE32(out + kEntryNumber, entry.number);
  KernelWriteLE32(out + kEntryTick, entry.tick);
  KernelWriteLE32(out + kEntryBuiltin, entry.builtin);
  KernelWriteLE32(out + kEntryLine, entry.line);
  KernelWriteLE32(out + kEntryName, 0);
  KernelWriteLE32(out + kEntrySeed, entry.seed);
  for (int i = 0; i < 4; ++i) KernelWriteLE32(out + kEntryValues + 4 * i, static_cast<uint32_t>(entry.values[i]));
  // All 64 bytes go out, also those after the terminator. AddEntry zeroes its record before
  // filling it, so for its records these are zeros and equal draws give equal bytes.
  std::memcpy(out + kEntryText, entry.text, sizeof(entry.text));
}

void ReadScriptTraceEntry(const uint8_t in[SCRIPT_TRACE_ENTRY_SIZE], TScriptTraceEntry* entry) {
  *entry = TScriptTraceEntry{};
  entry->number = KernelReadLE32(in + kEntryNumber);
  entry->tick = KernelReadLE32(in + kEntryTick);
  entry->builtin = KernelReadLE32(in + kEntryBuiltin);
  entry->line = KernelReadLE32(in + kEntryLine);
  entry->seed = KernelReadLE32(in + kEntrySeed);
  for (int i = 0; i < 4; ++i) entry->values[i] = static_cast<int32_t>(KernelReadLE32(in + kEntryValues + 4 * i));
  std::memcpy(entry->text, in + kEntryText, sizeof(entry->text));
  // The 64 bytes of a file need not hold a zero, while DifferenceMask and the log read the text as
  // a C string.
  entry->text[sizeof(entry->text) - 1] = '\0';
}

void WriteScriptTraceStack(const TScriptTraceStack& stack, uint8_t out[SCRIPT_TRACE_STACK_SIZE]) {
  KernelWriteLE32(out, stack.number);
  KernelWriteLE32(out + 4, stack.tick);
  std::memcpy(out + kStackText, stack.text, sizeof(stack.text));
}

void ReadScriptTraceStack(const uint8_t in[SCRIPT_TRACE_STACK_SIZE], TScriptTraceStack* stack) {
  stack->number = KernelReadLE32(in);
  stack->tick = KernelReadLE32(in + 4);
  std::memcpy(stack->text, in + kStackText, sizeof(stack->text));
  stack->text[sizeof(stack->text) - 1] = '\0';
}

CScriptTrace::CScriptTrace()
    : mEntries0(kEntryStep, kEntryStep), mEntries1(kEntryStep, kEntryStep), mStacks0(0, kStackStep),
      mStacks1(0, kStackStep) {
  // Empty texts let a Report that comes before any SetContext format valid strings.
  mContextTick[0] = '\0';
  mContextSeed[0] = '\0';
}

CScriptTrace::~CScriptTrace() = default;

void CScriptTrace::SetGameInfoLogger(GameInfoLogger logger) { gGameInfoLogger = logger; }

// The counter, the phase and mReported stay as they are; a new run needs its counter and phase set
// separately.
void CScriptTrace::Clear() {
  mEntries0.mArrayCount = 0;
  mEntries1.mArrayCount = 0;
  mStacks0.mArrayCount = 0;
  mStacks1.mArrayCount = 0;
}

void CScriptTrace::AddEntry(uint32_t tick, uint32_t seed, int32_t builtin, const char* name,
                            const CCScript* script, const char* lineText, int32_t line, const int32_t* values) {
  TScriptTraceEntry entry{};
  // Draw, stack, draw take the numbers 0, 1, 2, so the second draw has index 1 in its list but
  // number 2.
  entry.number = mCount++;
  entry.tick = tick;
  entry.builtin = static_cast<uint32_t>(builtin);
  entry.line = static_cast<uint32_t>(line);
  CopyText(entry.name, sizeof(entry.name), name);
  entry.seed = seed;
  if (values) std::memcpy(entry.values, values, sizeof(entry.values));
  CopyLine(entry.text, sizeof(entry.text), lineText);

  if (mPhase == 0) {
    mEntries0.add(entry);
    return;
  }

  // Taken before the add, this is the position the new record will get. With 5 records from the
  // first run, the sixth draw has index 5 and finds no counterpart.
  uint32_t index = mEntries1.mArrayCount;
  const TScriptTraceEntry* first = index < mEntries0.mArrayCount ? &mEntries0[index] : nullptr;
  // A draw outside any script that the first run did not make cannot be placed: it counts
  // as matching.
  uint32_t mask = first ? DifferenceMask(*first, entry) : (script ? 1u : 0u);
  // Stored before any return or report, so that Dump can show the differing draw itself and later
  // draws keep their positions.
  mEntries1.add(entry);
  if (mask == 0 || mReported) return;

  mReported = true;
  // The first run's records may come from a turn file, which keeps no names.
  std::string report = first ? DrawSide(*first, 0, "") : "No matching entry:  extra call in second phase\n";
  report += '\n';
  report += DrawSide(entry, 1, entry.name);
  KernelDebugPrint("OOS on entry: %d with %X", static_cast<int>(entry.number), mask);
  KernelDebugPrint("VER:%X", GetGameVersion());
  KernelDebugPrint("OOS FOUND:\n%s\n***********************\n", report.c_str());
  Dump(static_cast<int32_t>(entry.number));
}

void CScriptTrace::SetContext(uint32_t tick, uint32_t seed) {
  // The tick is kept as a number for the record's own field and as text for the start of its
  // chain.
  mContextTickValue = tick;
  std::snprintf(mContextTick, sizeof(mContextTick), "%d\n", static_cast<int>(tick));
  std::snprintf(mContextSeed, sizeof(mContextSeed), "%X\n", seed);
}

void CScriptTrace::Report(const char* text) {
  TScriptTraceStack stack{};
  stack.number = mCount++;
  stack.tick = mContextTickValue;
  std::string chain = text ? text : "";
  // Everything from the first "battledisplay" on is dropped, so that part of a chain can't count
  // as a difference.
  size_t cut = chain.find("battledisplay");
  if (cut != std::string::npos) chain.resize(cut);
  // Each context text has at most 31 characters, so the whole is at most 31 + 31 + 447 = 509 and
  // fits the 512 bytes with its terminator.
  std::snprintf(stack.text, sizeof(stack.text), "%s%s%.*s", mContextTick, mContextSeed, kStackTextKept,
                chain.c_str());

  if (mPhase == 0) {
    mStacks0.add(stack);
    return;
  }

  uint32_t index = mStacks1.mArrayCount;
  const TScriptTraceStack* first = index < mStacks0.mArrayCount ? &mStacks0[index] : nullptr;
  // A stack record beyond the end of the first run's list has no counterpart and counts as
  // matching, whereas AddEntry reports an extra draw made inside a script.
  bool differs = first && (first->tick != stack.tick || first->number != stack.number ||
                           std::strcmp(first->text, stack.text) != 0);
  mStacks1.add(stack);
  if (!differs || mReported) return;

  mReported = true;
  std::string report = std::string("0:\n") + first->text + "\n" + "\n1:\n" + stack.text;
  KernelDebugPrint("OOS FOUND (Stack):\n%s", report.c_str());
  Dump(static_cast<int32_t>(stack.number));
}

void CScriptTrace::LogDraws(const CKArray<TScriptTraceEntry>& entries, const CKArray<TScriptTraceStack>& stacks,
                            uint32_t first, uint32_t last, bool ownNames) {
  // A number that went to a stack record logs "<No Entry>" and then its STACK line, since draws
  // and stacks share the counter.
  for (uint32_t n = first; n <= last; ++n) {
    if (const TScriptTraceEntry* e = FindNumber(entries, n)) {
      KernelDebugPrint("TRACE:%d=%d\n%d\n%s (line %d)\n%s %X", static_cast<int>(e->number), static_cast<int>(e->tick),
                       static_cast<int>(e->builtin), ownNames ? e->name : "<FN>", static_cast<int>(e->line), e->text,
                       e->seed);
    } else {
      KernelDebugPrint("%d: <No Entry>", static_cast<int>(n));
    }
    if (const TScriptTraceStack* s = FindNumber(stacks, n))
      KernelDebugPrint("STACK:%d=%d\n%s", static_cast<int>(s->number), static_cast<int>(s->tick), s->text);
  }
}

void CScriptTrace::Dump(int32_t n) {
  uint32_t centre = n < 0 ? mCount : static_cast<uint32_t>(n);
  // The numbers are unsigned, so centre - 20 would wrap round near the start: a centre of 5 gives
  // 0 to 24, a centre of 100 gives 80 to 119.
  uint32_t first = centre > 20 ? centre - 20 : 0;
  uint32_t last = centre + 19;
  if (gGameInfoLogger) gGameInfoLogger();
  KernelDebugPrint("TRACE OUTPUT 0");
  LogDraws(mEntries0, mStacks0, first, last, false);
  KernelDebugPrint("TRACE OUTPUT 1");
  LogDraws(mEntries1, mStacks1, first, last, true);
  if (gGameInfoLogger) gGameInfoLogger();
  // The log is not sent anywhere: sending it waits for the player's consent.
}
